#include "LoggerManager.h"
#include "OrvLog.h"
#include "TaskQueueThread.h"
#include "file_test_util.h"
#include "thread_facts.h"
#include "thread_test_util.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <future>
#include <thread>

using namespace orv::test;
using orv::test::Gate;

namespace {
// A logger of the test's own, with a way to wait until its thread is idle.
class TestLogger : public LoggerManager {
public:
    TestLogger() { onInit(); }
    ~TestLogger() override
    {
        drain();
        logThread()->stop();
    }
    // Holds the log thread as a slow disk would.
    void stall(Gate& gate)
    {
        auto entered = std::make_shared<std::promise<void>>();
        std::future<void> inJob = entered->get_future();
        logThread()->post([&gate, entered] {
            entered->set_value();
            gate.wait();
        });
        inJob.wait();
    }
    void drain()
    {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        logThread()->post([done] { done->set_value(); });
        finished.wait();
    }
};

QString todaysFile(const QString& folder)
{
    return folder + "/" + QDate::currentDate().toString("yyyy-MM-dd") + ".log";
}

QString numbered(int i)
{
    return QString("line %1\n").arg(i);
}

QString joined(int from, int to)
{
    QString text;
    for (int i = from; i <= to; ++i)
        text += numbered(i);
    return text;
}
} // namespace

TEST(OrvLogFormat, LinesFollowTheFixedLayout)
{
    struct Case { const char* function; int line; QString message; QString expected; };
    const QDateTime time(QDate(2024, 3, 7), QTime(14, 5, 9));
    const Case cases[] = {
        {"Database::deleteDraft", 526, "gone", "[03-07 14:05:09][18236][Database::deleteDraft 526] gone\n"},
        {nullptr, 12, "no function", "[03-07 14:05:09][18236][ 12] no function\n"},
        {"f", 1, "50% of %1 and\nnext", "[03-07 14:05:09][18236][f 1] 50% of %1 and\nnext\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatOrvLogLine(time, 18236, c.function, c.line, c.message), c.expected);
}

TEST(LoggerManagerTest, LinesBeforeOpenLandInTheFirstFileAtFlush)
{
    TestLogger logger;
    const QString folder = freshDir("draftLog") + "/draft-a";
    logger.write(numbered(1));
    logger.write(numbered(2));
    logger.open(folder); // creates the folder
    logger.flush();
    logger.drain();
    EXPECT_EQ(QString::fromUtf8(readFile(todaysFile(folder))), joined(1, 2));
}

TEST(LoggerManagerTest, CallersNeverWaitForTheLogThread)
{
    TestLogger logger;
    const QString folder = freshDir("stalled");
    logger.open(folder);
    logger.drain();
    Gate gate;
    logger.stall(gate);
    for (int i = 1; i <= 150; ++i)
        logger.write(numbered(i)); // would hang here if a write waited for the file
    logger.flush();
    EXPECT_EQ(QFileInfo(todaysFile(folder)).size(), 0);
    gate.open();
    logger.drain();
    EXPECT_EQ(QString::fromUtf8(readFile(todaysFile(folder))), joined(1, 150));
}

TEST(LoggerManagerTest, WritesOnlyOnceMoreThanOneHundredLinesWait)
{
    TestLogger logger;
    const QString folder = freshDir("batch");
    logger.open(folder);
    for (int i = 1; i <= LoggerManager::kBatchLines; ++i)
        logger.write(numbered(i));
    logger.drain();
    EXPECT_EQ(QFileInfo(todaysFile(folder)).size(), 0);

    logger.write(numbered(101));
    logger.drain();
    EXPECT_EQ(QString::fromUtf8(readFile(todaysFile(folder))), joined(1, 101));
}

TEST(LoggerManagerTest, CloseDropsUnflushedLinesAndFlushFirstKeepsThem)
{
    TestLogger logger;
    const QString folder = freshDir("close");
    logger.open(folder);
    logger.write(numbered(1));
    logger.flush();
    logger.close();
    logger.open(folder); // same day: the same file, appended to
    logger.write(numbered(2));
    logger.close();
    logger.open(folder);
    logger.write(numbered(3));
    logger.flush();
    logger.close();
    logger.drain();
    EXPECT_EQ(QString::fromUtf8(readFile(todaysFile(folder))), numbered(1) + numbered(3));
}

TEST(LoggerManagerTest, UnopenableFolderKeepsTheFileClosed)
{
    TestLogger logger;
    const QString blocker = freshDir("blocked") + "/file";
    writeFile(blocker, "x");
    logger.open(blocker + "/draft");
    logger.write(numbered(1));
    logger.flush(); // no file: the pending lines are dropped
    const QString folder = freshDir("later");
    logger.open(folder);
    logger.write(numbered(2));
    logger.flush();
    logger.drain();
    EXPECT_EQ(readFile(blocker), "x");
    EXPECT_EQ(QString::fromUtf8(readFile(todaysFile(folder))), numbered(2));
}

namespace {
QMutex g_echoedMutex;
QStringList g_echoed; // under g_echoedMutex
void captureEcho(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtInfoMsg) {
        QMutexLocker lock(&g_echoedMutex);
        g_echoed.append(text);
    }
}
QStringList echoedLines()
{
    QMutexLocker lock(&g_echoedMutex);
    return g_echoed;
}
} // namespace

TEST(OrvLogTest, LinesFromManyThreadsAllReachTheDraftFileInThreadOrder)
{
    const QString folder = freshDir("orvlog");
    LoggerManager* logger = LoggerManager::getInstance();
    logger->open(folder);

    constexpr int kThreads = 4;
    constexpr int kLines = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                OrvLog("Writer::run", t, QString("t%1 n%2").arg(t).arg(i), false);
        });
    }
    for (std::thread& th : threads)
        th.join();
    QtMessageHandler previous = qInstallMessageHandler(&captureEcho);
    OrvLog("Echo::check", 7, "echoed text", true);
    qInstallMessageHandler(previous);
    logger->flush();

    const QString path = todaysFile(folder);
    ASSERT_TRUE(waitUntil([&] { return readFile(path).count('\n') == kThreads * kLines + 1; }));
    const QStringList lines = QString::fromUtf8(readFile(path)).split('\n', Qt::SkipEmptyParts);
    const QRegularExpression layout(R"(^\[\d\d-\d\d \d\d:\d\d:\d\d\]\[(\d+)\]\[Writer::run (\d)\] t(\d) n(\d+)$)");
    std::vector<int> next(kThreads, 0);
    for (const QString& line : lines.mid(0, kThreads * kLines)) {
        const auto m = layout.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        const int t = m.captured(3).toInt();
        EXPECT_EQ(m.captured(2).toInt(), t);
        EXPECT_EQ(m.captured(4).toInt(), next[t]++) << "thread order";
    }
    EXPECT_TRUE(lines.last().endsWith("[Echo::check 7] echoed text"));
    EXPECT_EQ(echoedLines(), QStringList{"[OrvLog] echoed text"});
    logger->close();
}
