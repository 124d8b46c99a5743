// The Qt code generators as the build runs them (the tool its targets name):
// the same input gives the same source in every clone and every run, and a
// changed resource still looks changed to those that cache by file time.
#include "test_env.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QProcess>
#include <QResource>
#include <QTemporaryDir>

namespace {

constexpr int kToolDeadlineMs = 120000;

bool writeGeneratorInput(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readGeneratorOutput(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the tool in folder; returns its stderr when it fails, else nothing.
QString runGenerator(const QString& tool, const QStringList& arguments, const QString& folder)
{
    QProcess run;
    run.setWorkingDirectory(folder);
    run.start(tool, arguments);
    if (!run.waitForFinished(kToolDeadlineMs))
        return QStringLiteral("did not finish: ") + run.errorString();
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromLocal8Bit(run.readAllStandardError());
    return {};
}

bool setModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}

} // namespace

// rcc's time for a file is what QML's disk cache compares: it must follow
// the content, not the checkout's clock.
TEST(QtGenerators, ResourceTimesFollowTheContent)
{
    const QString rcc = orv::test::builtFile(ORV_QT_RCC);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString page = dir.filePath(QStringLiteral("page.txt"));
    ASSERT_TRUE(writeGeneratorInput(dir.filePath(QStringLiteral("probe.qrc")),
                                    "<RCC><qresource prefix=\"/probe\"><file>page.txt</file></qresource></RCC>\n"));

    struct Run {
        const char* name;
        QByteArray content;
        QDateTime modified;
    };
    const QDateTime monday(QDate(2024, 3, 4), QTime(9, 0), Qt::UTC);
    const Run runs[] = {
        {"first", "one", monday},
        {"touched", "one", monday.addDays(200)}, // a fresh clone: same file, new time
        {"edited", "two", monday.addDays(200)},
    };
    QHash<QString, QDateTime> stamp;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        ASSERT_TRUE(writeGeneratorInput(page, run.content));
        ASSERT_TRUE(setModified(page, run.modified));
        const QString out = dir.filePath(QString::fromLatin1(run.name) + QStringLiteral(".rcc"));
        ASSERT_EQ(runGenerator(rcc, {QStringLiteral("--binary"), QStringLiteral("-o"), out, QStringLiteral("probe.qrc")},
                               dir.path()),
                  QString());
        const QString root = QLatin1Char('/') + QString::fromLatin1(run.name);
        ASSERT_TRUE(QResource::registerResource(out, root));
        const QFileInfo inResource(QLatin1Char(':') + root + QStringLiteral("/probe/page.txt"));
        ASSERT_TRUE(inResource.exists());
        stamp.insert(QString::fromLatin1(run.name), inResource.lastModified());
        EXPECT_TRUE(inResource.lastModified().isValid()) << "a resource without a time is never cached";
        QResource::unregisterResource(out, root);
    }
    EXPECT_EQ(stamp.value("touched").toMSecsSinceEpoch(), stamp.value("first").toMSecsSinceEpoch());
    EXPECT_NE(stamp.value("edited").toMSecsSinceEpoch(), stamp.value("first").toMSecsSinceEpoch());
}

// qmlcachegen's C++ for one QML file, compiled from folders of different
// lengths (as clones are) and several times over, is the same text.
TEST(QtGenerators, CompiledQmlIsTheSameInEveryFolderAndRun)
{
    const QString qmlcachegen = orv::test::builtFile(ORV_QT_QMLCACHEGEN);
    const QString probe = orv::test::sourceDir() + QStringLiteral("/" ORV_QML_PROBE);
    const QByteArray qml = readGeneratorOutput(probe);
    ASSERT_FALSE(qml.isEmpty()) << probe.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const QString imports = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
    const QStringList folders = {QStringLiteral("a"), QStringLiteral("a_clone_in_a_longer_folder"),
                                 QStringLiteral("b"), QStringLiteral("another/clone/deeper/down")};
    QByteArray first;
    for (const QString& name : folders) {
        SCOPED_TRACE(name.toStdString());
        const QString folder = dir.filePath(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(writeGeneratorInput(folder + QStringLiteral("/Probe.qml"), qml));
        ASSERT_EQ(runGenerator(qmlcachegen,
                               {QStringLiteral("--resource-path"), QStringLiteral("/Probe.qml"), QStringLiteral("-I"),
                                imports, QStringLiteral("-o"), QStringLiteral("Probe_qml.cpp"),
                                QStringLiteral("Probe.qml")},
                               folder),
                  QString());
        const QByteArray code = readGeneratorOutput(folder + QStringLiteral("/Probe_qml.cpp"));
        ASSERT_TRUE(code.contains("aotBuiltFunctions")) << "the bindings are compiled to C++";
        if (first.isEmpty())
            first = code;
        else
            EXPECT_TRUE(code == first) << "the compiled code differs from the first folder's";
    }
}
