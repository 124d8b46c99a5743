// The single-instance guard and the restart after the event loop.
#include "main/StartupGuard.h"
#include "main/StartupProgram.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

using orv::app::SingleInstanceGuard;

constexpr int kGuardDeadlineMs = 30000;

TEST(StartupGuard, SecondHolderIsTurnedAwayUntilTheFirstReleases)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/nested/guard.lock");
    SingleInstanceGuard first(path);
    SingleInstanceGuard second(path);

    EXPECT_EQ(first.acquire(), SingleInstanceGuard::Result::Acquired);
    EXPECT_TRUE(first.isHeld());
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(second.acquire(), SingleInstanceGuard::Result::AnotherInstance);
    EXPECT_FALSE(second.isHeld());
    // Asking again while holding it changes nothing.
    EXPECT_EQ(first.acquire(), SingleInstanceGuard::Result::Acquired);

    first.release();
    EXPECT_FALSE(first.isHeld());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(second.acquire(), SingleInstanceGuard::Result::Acquired);
}

TEST(StartupGuard, DestructionReleases)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/guard.lock");
    {
        SingleInstanceGuard first(path);
        ASSERT_EQ(first.acquire(), SingleInstanceGuard::Result::Acquired);
    }
    SingleInstanceGuard next(path);
    EXPECT_EQ(next.acquire(), SingleInstanceGuard::Result::Acquired);
}

TEST(StartupGuard, FileOfADeadOwnerDoesNotStopTheNextStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/guard.lock");

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The layout of the lock file: process id, program name, host name; the
    // id is that of a shell that has ended.
    QProcess probe;
    probe.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    ASSERT_TRUE(probe.waitForFinished(kGuardDeadlineMs));
    const QByteArray pid = probe.readAllStandardOutput().trimmed();
    file.write(pid + "\norvina\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    file.close();

    SingleInstanceGuard next(path);
    EXPECT_EQ(next.acquire(), SingleInstanceGuard::Result::Acquired);
}

TEST(StartupGuard, UnusableFolderStartsWithoutTheGuard)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file where the guard's folder should be.
    const QString blocker = dir.path() + QStringLiteral("/file");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    SingleInstanceGuard guard(blocker + QStringLiteral("/guard.lock"));
    EXPECT_EQ(guard.acquire(), SingleInstanceGuard::Result::Unavailable);
    EXPECT_FALSE(guard.isHeld());
}

TEST(StartupGuard, DefaultPathIsPerUserRuntimeFolder)
{
    const QString path = SingleInstanceGuard::defaultLockPath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/C524A0BF-FFF1-2594-D22C-A8A9FBFD6786.lock"))) << path.toStdString();
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR"))) << path.toStdString();
}

TEST(StartupRestart, GuardIsFreeWhenTheNewProcessStarts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/guard.lock");
    struct Case {
        int code;
        bool restarts;
    };
    const Case cases[] = {{931, true}, {932, true}, {777, true}, {0, false}, {1, false}, {-1, false}};
    for (const Case& c : cases) {
        SingleInstanceGuard guard(path);
        ASSERT_EQ(guard.acquire(), SingleInstanceGuard::Result::Acquired);
        int starts = 0;
        SingleInstanceGuard::Result newcomer = SingleInstanceGuard::Result::Unavailable;
        QString startedProgram;
        const bool restarted = orv::app::restartForExitCode(
            c.code, QUrl(), guard, QStringLiteral("/opt/orvina/orvina"),
            [&](const QString& program, const QStringList&) {
                ++starts;
                startedProgram = program;
                // What the new process meets when it takes the guard.
                SingleInstanceGuard probe(path);
                newcomer = probe.acquire();
                return true;
            });
        EXPECT_EQ(restarted, c.restarts) << c.code;
        EXPECT_EQ(starts, c.restarts ? 1 : 0) << c.code;
        if (c.restarts) {
            EXPECT_EQ(newcomer, SingleInstanceGuard::Result::Acquired) << c.code;
            EXPECT_EQ(startedProgram, QStringLiteral("/opt/orvina/orvina"));
        } else {
            // No restart: the guard stays with the ending process until main returns.
            EXPECT_TRUE(guard.isHeld()) << c.code;
        }
    }
}

// A tiny program that writes its arguments, one a line, beside itself.
QString writeRecorder(const QString& folder)
{
    const QString script = folder + QStringLiteral("/recorder.sh");
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\n"
               "out=\"$(dirname \"$0\")/arguments.txt\"\n"
               "printf '%s\\n' \"$#\" \"$@\" > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return script;
}

TEST(StartupRestart, DetachedStartCarriesTheArgumentsOfTheCode)
{
    struct Case {
        int code;
        QUrl newFolder;
        QByteArray expected;
    };
    const Case cases[] = {
        {931, QUrl::fromLocalFile(QStringLiteral("/data/my drafts")), "1\n-newFolder=/data/my drafts\n"},
        {932, QUrl(), "1\n-fixData\n"},
        {777, QUrl(), "0\n"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString recorder = writeRecorder(dir.path());
        ASSERT_FALSE(recorder.isEmpty());
        SingleInstanceGuard guard(dir.path() + QStringLiteral("/guard.lock"));
        ASSERT_EQ(guard.acquire(), SingleInstanceGuard::Result::Acquired);

        ASSERT_TRUE(orv::app::restartForExitCode(c.code, c.newFolder, guard, recorder)) << c.code;
        EXPECT_FALSE(guard.isHeld());
        const QString out = dir.path() + QStringLiteral("/arguments.txt");
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(out); }, kGuardDeadlineMs)) << c.code;
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.expected) << c.code;
    }
}

} // namespace
