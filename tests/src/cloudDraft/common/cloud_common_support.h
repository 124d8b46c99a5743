#pragma once

#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace orv::test {

// A signed-out session of its own (no settings, no server) that a test
// signs in and out directly.
inline std::unique_ptr<UserHelper> makeCloudSession()
{
    return std::make_unique<UserHelper>(nullptr, UserHelperServices{});
}

inline void signIn(UserHelper* session, double id)
{
    QJsonObject user;
    user.insert(QStringLiteral("id"), id);
    session->setUser(user);
    session->setIsLogin(true);
}

inline void signOut(UserHelper* session)
{
    session->setIsLogin(false);
    session->setUser(QJsonObject());
}

// The data root pointed at a fresh folder for one test, restored after.
class CloudRootSandbox {
public:
    CloudRootSandbox()
    {
        m_previous = SettingsHelper::instance()->rootDir();
        SettingsHelper::instance()->setRootDir(m_dir.path() + QStringLiteral("/root"));
    }
    ~CloudRootSandbox() { SettingsHelper::instance()->setRootDir(m_previous); }

    QString root() const { return m_dir.path() + QStringLiteral("/root"); }
    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

struct JqOutput {
    bool ok = false;
    QString text;
    QString error;
};

// Runs jq with a filter over a file; ok when jq accepted the file.
inline JqOutput runJq(const QString& filter, const QString& file)
{
    QProcess jq;
    jq.start(QStringLiteral("jq"), {QStringLiteral("-c"), filter, file});
    JqOutput out;
    if (!jq.waitForFinished(30000)) {
        out.error = QStringLiteral("jq did not finish: ") + jq.errorString();
        return out;
    }
    out.ok = jq.exitStatus() == QProcess::NormalExit && jq.exitCode() == 0;
    out.text = QString::fromUtf8(jq.readAllStandardOutput()).trimmed();
    out.error = QString::fromUtf8(jq.readAllStandardError());
    return out;
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace orv::test
