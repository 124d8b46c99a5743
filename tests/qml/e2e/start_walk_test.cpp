// What the main window does on its own as it starts and runs: after crashes
// of the last run it says whom to turn to, and a file opened with the
// program while it runs comes to the running program.
#include "network_walk.h"

#include "test_files.h"

#include <QDateTime>

namespace e2e {
namespace start_walk {

// The crash records as the crash handlers leave them in the data folder.
QByteArray crashRecords(int count)
{
    // 100 ns steps since 1601, as the history keeps them.
    constexpr quint64 kUnixEpoch = 116444736000000000ULL;
    QByteArray out;
    const quint64 now = kUnixEpoch + quint64(QDateTime::currentMSecsSinceEpoch()) * 10000ULL;
    for (int i = 0; i < count; ++i) {
        const quint64 when = now - quint64(i + 1) * 60ULL * 10000000ULL;
        for (int b = 0; b < 8; ++b)
            out.append(char((when >> (8 * b)) & 0xFF));
    }
    return out;
}

// The prompt across the middle of the home, and its highlighted button.
inline QRect promptArea(const QRect& window) { return {window.width() / 2 - 260, window.height() / 2 - 160, 520, 320}; }

struct CrashCase {
    const char* name;
    int recentCrashes;
    bool graphicsFlag;
    // Only the customer service's prompt forgets the crashes themselves.
    bool historyCleared;
    const char* acknowledged;
};

// Writes a record the crash handlers leave, as they write it.
bool writeCrashFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

class EndToEndStart : public EndToEndNetwork, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(EndToEndStart, AfterCrashesTheHomeSaysWhomToTurnToOnceAndClearsTheRecords)
{
    const CrashCase c = GetParam();
    pointAtServers(false);
    const QString history = dataRoot() + QStringLiteral("/config/FatalCrashHistory.bin");
    const QString flag = dataRoot() + QStringLiteral("/config/AmdDriverCrash.flag");
    if (c.recentCrashes > 0)
        ASSERT_TRUE(writeCrashFile(history, crashRecords(c.recentCrashes)));
    if (c.graphicsFlag)
        ASSERT_TRUE(writeCrashFile(flag, "graphics-driver"));

    std::optional<ProgramWindow> homeWin = startAtHome(QStringLiteral("c01-home"));
    ASSERT_TRUE(homeWin.has_value());
    const QRect area = promptArea(homeWin->rect);
    QRect button;
    ASSERT_TRUE(waitFor(QStringLiteral("c02-prompt"), [&] {
        button = boxOf(grabIn(*homeWin, area), isAccentBlue);
        return button.width() > 120 && button.height() > 20;
    }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("c02-prompt")));
    shot(QStringLiteral("c02-prompt"), *homeWin);
    // Shown once: its records are gone as it shows.
    ASSERT_TRUE(waitFor(QStringLiteral("c03-cleared"),
                        [&] { return QFileInfo::exists(history) != c.historyCleared && !QFileInfo::exists(flag); }));
    EXPECT_FALSE(linesSaid({QString::fromLatin1(c.acknowledged)}).isEmpty()) << c.acknowledged;

    // A click beside the prompt does not close it; its later button does.
    button = button.translated(area.topLeft());
    const QImage withPrompt = grabIn(*homeWin, area);
    click(*homeWin, {60, homeWin->rect.height() / 2});
    moveTo(*homeWin, draw::restingPoint);
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("c04-still-open")));
    EXPECT_LT(differingPixels(grabIn(*homeWin, area), withPrompt, 24), 400);
    // Its words are light on the card; closed, most of them are gone.
    const auto light = [](QRgb px) { return qRed(px) > 200 && qGreen(px) > 200 && qBlue(px) > 200; };
    const int words = countIf(withPrompt, light);
    ASSERT_GT(words, 400);
    const auto wordsGone = [&] {
        const QImage now = grabIn(*homeWin, area);
        int gone = 0;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x)
                gone += light(withPrompt.pixel(x, y)) && !light(now.pixel(x, y)) ? 1 : 0;
        return gone > words * 2 / 3;
    };
    const QPoint later(button.left() - 60, button.center().y());
    ASSERT_TRUE(actUntil(QStringLiteral("c05-closed"), [&] { click(*homeWin, later); }, wordsGone));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("c05-closed")));
    shot(QStringLiteral("c05-closed"), *homeWin);
}

INSTANTIATE_TEST_SUITE_P(
    Crashes, EndToEndStart,
    ::testing::Values(CrashCase{"ThreeInAnHour", 3, true, true, "[CrashPrompt] Customer service prompt acknowledged, history cleared: true"},
                      CrashCase{"GraphicsDriver", 1, true, false, "[CrashPrompt] Graphics driver prompt acknowledged"}),
    [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

TEST_F(EndToEndNetwork, StartAgainWithAPictureOpensItInTheRunningProgram)
{
    pointAtServers(false);
    std::optional<ProgramWindow> homeWin = startAtHome(QStringLiteral("f01-home"));
    ASSERT_TRUE(homeWin.has_value());
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("f01-home")));
    shot(QStringLiteral("f01-home"), *homeWin);

    // A red picture, opened with the program from a file manager.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(qRgb(220, 20, 20));
    const QString path = m_home.filePath(QStringLiteral("Poppy field.png"));
    ASSERT_TRUE(picture.save(path));
    QProcess second;
    second.setProcessEnvironment(m_env);
    second.setWorkingDirectory(m_home.path());
    second.setStandardOutputFile(m_home.filePath(QStringLiteral("second-stdout.txt")));
    second.setStandardErrorFile(m_home.filePath(QStringLiteral("second-stderr.txt")));
    second.start(builtProgram(), {path});
    ASSERT_TRUE(second.waitForFinished(kStartMs));
    EXPECT_TRUE(orv::test::readFile(dataRoot() + QStringLiteral("/config/application.data")).contains("Poppy field.png"));

    // The running program makes a draft of it and opens it.
    std::optional<ProgramWindow> drawWin;
    ASSERT_TRUE(waitFor(QStringLiteral("f02-opened"),
                        [&] { return (drawWin = namedWindow(QStringLiteral("Poppy field"))).has_value(); }, kStartMs));
    ASSERT_TRUE(waitFor(QStringLiteral("f02-opened"),
                        [&] { return shareOf(grabIn(*drawWin, QRect(500, 400, 200, 100)), isRed) > 0.9; }, kStartMs));
    // Opened to work on: the card of the opening has gone.
    ASSERT_TRUE(waitFor(QStringLiteral("f02-opened"),
                        [&] { return shareOf(grabIn(*drawWin, draw::busyCard), isRed) > 0.95; }, kStartMs));
    shot(QStringLiteral("f02-opened"), *drawWin);
    EXPECT_EQ(m_program.state(), QProcess::Running);
}

} // namespace start_walk
} // namespace e2e
