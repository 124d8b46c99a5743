#pragma once

// A data root of its own for each test, the cloud draft database created in
// it, and the sqlite3 command line to read what the program wrote.

#include "cloudDraft/dao/CloudDraftDbManager.h"
#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "helper/SettingsHelper.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace orv::test::clouddb {

constexpr int kWaitMs = 60000;

// Quotes of both kinds, LIKE wildcards, a statement end, a comment and CJK
// text: any of them breaks or changes SQL that is pasted together.
inline QString trickyText()
{
    return QStringLiteral("O'Brien \"q\" 100% a_b; DROP TABLE cloud_draft; -- 草稿 ✓");
}

inline bool waitUntil(const std::function<bool()>& done, int deadlineMs = kWaitMs)
{
    return QTest::qWaitFor(done, deadlineMs);
}

// Output of the sqlite3 command line on a database file; fails the test
// when the command does.
inline QString sqliteCli(const QString& path, const QStringList& options, const QString& statements)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), QStringList{QStringLiteral("-batch")} + options + QStringList{path});
    if (!process.waitForStarted(kWaitMs)) {
        ADD_FAILURE() << "sqlite3 did not start";
        return {};
    }
    process.write(statements.toUtf8());
    process.write("\n");
    process.closeWriteChannel();
    if (!process.waitForFinished(kWaitMs)) {
        ADD_FAILURE() << "sqlite3 did not finish";
        process.kill();
        process.waitForFinished(kWaitMs);
        return {};
    }
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString() << " for " << statements.toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

class CloudDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_savedRoot = SettingsHelper::instance()->rootDir();
        useRoot(m_root.path());
    }

    void TearDown() override { SettingsHelper::instance()->setRootDir(m_savedRoot); }

    void useRoot(const QString& root)
    {
        m_currentRoot = root;
        SettingsHelper::instance()->setRootDir(root);
    }

    // What start-up does: the manager's first use creates the database,
    // later uses create it again in the current data root.
    bool init()
    {
        orv::app::CloudDraftImplManager* manager = orv::app::CloudDraftImplManager::instance();
        return manager && manager->initDatabase();
    }

    QString dbDir() const { return m_currentRoot + QStringLiteral("/db"); }
    QString dbPath() const { return dbDir() + QStringLiteral("/orvina.db"); }

    QString cli(const QString& statements) { return sqliteCli(dbPath(), {}, statements).trimmed(); }

    // The rows of a query as JSON objects, column name to value.
    QJsonArray rows(const QString& select)
    {
        const QString out = sqliteCli(dbPath(), {QStringLiteral("-json")}, select).trimmed();
        if (out.isEmpty())
            return {};
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(out.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << out.toStdString();
        return document.array();
    }

    // One column of a query as texts, one per row.
    QStringList column(const QString& select)
    {
        const QString out = cli(select);
        return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
    }

    QTemporaryDir m_root;
    QString m_savedRoot;
    QString m_currentRoot;
};

} // namespace orv::test::clouddb
