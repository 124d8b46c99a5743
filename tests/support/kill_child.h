#pragma once

// Jobs killed at random moments: the test binary runs itself again with a
// filter naming one child case, which prints "ready" before its job and
// "done <ms>" after it; the parent kills it a chosen time after "ready", or
// after a line the child prints on the way (a step of its job).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace orv::test::kill {

constexpr int kChildDeadlineMs = 180000;

struct ChildRun {
    bool finished = false; // ended by itself (not killed)
    int exitCode = -1;
    qint64 jobMs = -1;     // the child's own report of its job
    QByteArray output;     // what the child printed
};

// Runs the child case with the extra environment; killAfterMs >= 0 kills
// it that long after it announced its job, or after it printed afterLine
// (a whole line, without its end) when one is given.
inline ChildRun runChild(const QString& childCase, const std::vector<std::pair<QString, QString>>& env,
                         int killAfterMs, const QByteArray& afterLine = {})
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : env)
        environment.insert(name, value);
    child.setProcessEnvironment(environment);
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--gtest_filter=") + childCase});
    QByteArray out;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, [&] { out += child.readAllStandardOutput(); });
    bool killed = false;
    QTimer killer;
    killer.setSingleShot(true);
    QObject::connect(&killer, &QTimer::timeout, [&] {
        killed = true;
        child.kill();
    });
    child.start();
    EXPECT_TRUE(child.waitForStarted(kChildDeadlineMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return out.contains("ready\n") || child.state() == QProcess::NotRunning; },
                                kChildDeadlineMs))
        << "the child did not announce its job";
    if (!afterLine.isEmpty())
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return out.contains("\n" + afterLine + "\n") || child.state() == QProcess::NotRunning; },
            kChildDeadlineMs))
            << "the child did not print " << afterLine.toStdString();
    if (killAfterMs >= 0)
        killer.start(killAfterMs);
    EXPECT_TRUE(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, kChildDeadlineMs));
    out += child.readAllStandardOutput();
    ChildRun run;
    run.finished = !killed && child.exitStatus() == QProcess::NormalExit;
    run.exitCode = child.exitCode();
    const int done = int(out.indexOf("done "));
    if (done >= 0)
        run.jobMs = out.mid(done + 5).trimmed().split('\n').value(0).toLongLong();
    run.output = out;
    return run;
}

// The moments to kill a job of jobMs at: spread over its length, the same
// on every run.
inline std::vector<int> moments(qint64 jobMs, int kills, quint32 seed = 0x6b696c6c)
{
    QRandomGenerator gen(seed);
    std::vector<int> out;
    for (int k = 0; k < kills; ++k)
        out.push_back(int(jobMs * (5 + gen.bounded(90)) / 100));
    return out;
}

// In the child: announces the job, runs it, reports its length and ends
// the process with its verdict (no teardown: a killed child has none).
[[noreturn]] inline void runChildJob(const std::function<bool()>& job)
{
    std::printf("ready\n");
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    const bool ok = job();
    std::printf("done %lld\n", static_cast<long long>(timer.elapsed()));
    std::fflush(stdout);
    std::_Exit(ok ? 0 : 1);
}

} // namespace orv::test::kill
