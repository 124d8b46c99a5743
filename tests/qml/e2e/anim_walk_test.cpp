// An animator's walk through the real program, driven from outside with X
// input: a new animation draft, a drawing on the first frame, a second frame
// drawn over the onion skin of the first, playback, a sound imported onto the
// timeline and undone, a GIF exported and read back by gifsicle, the draft
// saved and opened again with its timeline, while the program's watchdog
// sees no hang. Every step leaves a screenshot; the output and log must hold
// no QML warning.
#include "e2e_driver.h"

#include <QRegularExpression>

namespace {

using namespace e2e;

namespace anim {
// The new-canvas dialog on the home, with its animation choice ticked.
const QPoint animationChoice(403, 454);
// The timeline docked under the canvas: its two tool rows (playback above,
// the edits below), then the ruler and the first track's row of 54 px cells
// starting right of the track header.
const QPoint playButton(22, 633);
const QPoint addFrameButton(22, 665);
const QPoint importSoundButton(557, 665);
const int cellsLeft = 227;
const int cellWidth = 56;
const int trackRowTop = 711;
const int trackRowHeight = 52;
QRect cell(int frame) { return {cellsLeft + cellWidth * frame + 4, trackRowTop + 6, cellWidth - 8, trackRowHeight - 12}; }
// The first track's row from its first cell to its sixth.
QRect trackRow() { return {cellsLeft, trackRowTop, cellWidth * 6, trackRowHeight}; }
// The program's file dialogs: the first row of the list, the accept button.
const QPoint firstFileRow(493, 306);
const QPoint dialogAccept(979, 673);
// The export menu's GIF entry under the top bar's export button.
const QPoint exportButton(330, 54);
const QPoint gifEntry(358, 332);
// The two drawings: one across frame 1, one down frame 2, and the bands
// each covers on the canvas.
const QPoint firstFrom(320, 259), firstTo(620, 259);
const QRect firstCovers(400, 255, 180, 6);
const QPoint secondFrom(726, 160), secondTo(726, 460);
const QRect secondCovers(723, 240, 6, 160);
// The left of the card of long work, clear of both drawings and their tint.
const QRect busyCardLeft(540, 92, 160, 90);
} // namespace anim

bool isBluish(QRgb c) { return qBlue(c) > 150 && qBlue(c) > qRed(c) + 40 && qBlue(c) > qGreen(c) + 40; }
bool isGreenish(QRgb c) { return qGreen(c) > qRed(c) + 15 && qGreen(c) > qBlue(c) + 5; }

TEST_F(EndToEndTest, AnAnimationDraftIsDrawnPlayedScoredExportedAndOpenedAgain)
{
    // A short sound to import, and a place for the GIF, in the user's home.
    const QString sound = m_home.filePath(QStringLiteral("tone.m4a"));
    {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"),
                                                QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                                                QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=2"),
                                                sound});
        ASSERT_TRUE(ffmpeg.waitForFinished(kStepMs) && ffmpeg.exitCode() == 0) << "ffmpeg could not make the sound";
    }
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();

    std::optional<ProgramWindow> homeWin;
    ASSERT_TRUE(waitFor(QStringLiteral("a01-home"), [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs));
    ASSERT_TRUE(waitFor(QStringLiteral("a01-home"), [&] {
        const QImage window = grab(homeWin->rect);
        const QRgb corner = window.pixel(0, 0);
        return countIf(window, [corner](QRgb c) { return c != corner; }) > 10000;
    }));
    shot(QStringLiteral("a01-home"), *homeWin);

    // New canvas, 800 × 600, as an animation.
    const QImage plainHome = grab(homeWin->rect);
    ASSERT_TRUE(actUntil(
        QStringLiteral("a02-new-animation"), [&] { keys(*homeWin, {QStringLiteral("ctrl+n")}); },
        [&] { return differingPixels(grab(homeWin->rect), plainHome, 0) > 10000; }));
    keys(*homeWin, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("800"));
    keys(*homeWin, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    type(QStringLiteral("600"));
    const QImage unticked = grab(homeWin->rect);
    click(*homeWin, anim::animationChoice);
    ASSERT_TRUE(waitFor(QStringLiteral("a02-new-animation"),
                        [&] { return differingPixels(grab(homeWin->rect), unticked, 8) > 200; }));
    shot(QStringLiteral("a02-new-animation"), *homeWin);
    keys(*homeWin, {QStringLiteral("Return")});

    std::optional<ProgramWindow> drawWin;
    ASSERT_TRUE(waitFor(QStringLiteral("a03-timeline"), [&] { return (drawWin = drawWindow()).has_value(); }));
    ASSERT_GE(drawWin->rect.width(), 1440) << "the layout below expects the window's own size";
    ASSERT_TRUE(waitFor(QStringLiteral("a03-timeline"), [&] {
        return shareOf(grabIn(*drawWin, anim::busyCardLeft), isPaper) == 1.0 &&
               shareOf(grabIn(*drawWin, anim::cell(0)), isPaper) > 0.5;
    }));
    moveTo(*drawWin, draw::restingPoint);
    shot(QStringLiteral("a03-timeline"), *drawWin);

    // Frame 1: a stroke across; its cell shows it.
    const QImage blankCell = grabIn(*drawWin, anim::cell(0));
    drag(*drawWin, anim::firstFrom, anim::firstTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("a04-frame1"), [&] {
        return shareOf(grabIn(*drawWin, anim::firstCovers), isDark) > 0.95 &&
               differingPixels(grabIn(*drawWin, anim::cell(0)), blankCell, 40) > 4;
    }));
    shot(QStringLiteral("a04-frame1"), *drawWin);

    // A second frame: the canvas shows frame 1 tinted under it.
    click(*drawWin, anim::addFrameButton);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("a05-frame2-onion"), [&] {
        return shareOf(grabIn(*drawWin, anim::firstCovers), isBluish) > 0.95 &&
               countIf(grabIn(*drawWin, anim::cell(1)), isPaper) > 100;
    }));
    shot(QStringLiteral("a05-frame2-onion"), *drawWin);

    // Frame 2: a stroke down, over the tinted frame 1.
    drag(*drawWin, anim::secondFrom, anim::secondTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("a06-frame2"), [&] {
        return shareOf(grabIn(*drawWin, anim::secondCovers), isDark) > 0.95 &&
               shareOf(grabIn(*drawWin, anim::firstCovers), isBluish) > 0.95;
    }));
    shot(QStringLiteral("a06-frame2"), *drawWin);

    // Play: frame 1 and frame 2 come in turn, without the tint.
    click(*drawWin, anim::playButton);
    moveTo(*drawWin, draw::restingPoint);
    bool sawFirst = false;
    bool sawSecond = false;
    ASSERT_TRUE(waitFor(QStringLiteral("a07-play"), [&] {
        const double first = shareOf(grabIn(*drawWin, anim::firstCovers), isDark);
        const double second = shareOf(grabIn(*drawWin, anim::secondCovers), isDark);
        if (first > 0.95 && second < 0.05 && !sawFirst) {
            sawFirst = true;
            shot(QStringLiteral("a07-play-frame1"), *drawWin);
        }
        if (second > 0.95 && first < 0.05 && !sawSecond) {
            sawSecond = true;
            shot(QStringLiteral("a07-play-frame2"), *drawWin);
        }
        return sawFirst && sawSecond;
    }));
    click(*drawWin, anim::playButton);
    moveTo(*drawWin, draw::restingPoint);

    // A sound from the file dialog: its clip shows on the timeline with its
    // waveform.
    // The button takes clicks once the playback has ended.
    const QImage noDialog = grab(drawWin->rect);
    ASSERT_TRUE(actUntil(
        QStringLiteral("a08-sound-dialog"), [&] { click(*drawWin, anim::importSoundButton); },
        [&] { return differingPixels(grab(drawWin->rect), noDialog, 8) > 20000; }));
    click(*drawWin, anim::firstFileRow);
    shot(QStringLiteral("a08-sound-dialog"), *drawWin);
    click(*drawWin, anim::dialogAccept);
    moveTo(*drawWin, draw::restingPoint);
    const QRect soundCells = anim::cell(2).united(anim::cell(5));
    ASSERT_TRUE(waitFor(QStringLiteral("a09-sound"), [&] {
        const QImage clip = grabIn(*drawWin, soundCells);
        // The clip's body, and the bars of its waveform drawn in a colour of
        // their own.
        return shareOf(clip, isGreenish) > 0.5 &&
               countIf(clip, [](QRgb c) { return qGreen(c) > 150 && qGreen(c) > qRed(c) + 40; }) > 40;
    }));
    shot(QStringLiteral("a09-sound"), *drawWin);

    // Undo takes the sound away again.
    keys(*drawWin, {QStringLiteral("ctrl+z")});
    ASSERT_TRUE(waitFor(QStringLiteral("a10-undo-sound"),
                        [&] { return countIf(grabIn(*drawWin, soundCells), isGreenish) < 20; }));
    shot(QStringLiteral("a10-undo-sound"), *drawWin);

    // Export a GIF: two frames, read back by gifsicle.
    const QString gif = m_home.filePath(QStringLiteral("walk.gif"));
    const QImage noMenu = grab(drawWin->rect);
    click(*drawWin, anim::exportButton);
    ASSERT_TRUE(waitFor(QStringLiteral("a11-export-menu"),
                        [&] { return differingPixels(grab(drawWin->rect), noMenu, 8) > 5000; }));
    shot(QStringLiteral("a11-export-menu"), *drawWin);
    click(*drawWin, anim::gifEntry);
    ASSERT_TRUE(waitFor(QStringLiteral("a12-export-dialog"),
                        [&] { return differingPixels(grab(drawWin->rect), noMenu, 8) > 20000; }));
    keys(*drawWin, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("walk.gif"));
    shot(QStringLiteral("a12-export-dialog"), *drawWin);
    click(*drawWin, anim::dialogAccept);
    moveTo(*drawWin, draw::restingPoint);
    QString info;
    ASSERT_TRUE(waitFor(QStringLiteral("a13-gif"), [&] {
        if (!QFileInfo::exists(gif))
            return false;
        QProcess gifsicle;
        gifsicle.start(QStringLiteral("gifsicle"), {QStringLiteral("--info"), gif});
        if (!gifsicle.waitForFinished(kStepMs) || gifsicle.exitCode() != 0)
            return false;
        info = QString::fromUtf8(gifsicle.readAllStandardOutput());
        return info.contains(QStringLiteral(" 2 images"));
    })) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("logical screen 800x600"))) << info.toStdString();
    shot(QStringLiteral("a13-gif"), *drawWin);
    ASSERT_TRUE(waitFor(QStringLiteral("a13-gif"),
                        [&] { return shareOf(grabIn(*drawWin, anim::busyCardLeft), isPaper) == 1.0; }));

    // Save, home, open again: the same track with the same frames.
    const QImage rowSaved = grabIn(*drawWin, anim::trackRow());
    saveShot(QStringLiteral("a14-row-saved"), rowSaved);
    const QString folder = draftFolder();
    ASSERT_FALSE(folder.isEmpty()) << "no draft folder below " << m_home.path().toStdString();
    const QDateTime before = latestChange(folder);
    keys(*drawWin, {QStringLiteral("ctrl+s")});
    ASSERT_TRUE(waitFor(QStringLiteral("a14-save"), [&] { return latestChange(folder) > before; }));
    ASSERT_TRUE(waitFor(QStringLiteral("a14-save"), [&] {
        closeHangNotice(*drawWin);
        return shareOf(grabIn(*drawWin, anim::busyCardLeft), isPaper) == 1.0;
    }));
    click(*drawWin, draw::backButton);
    ASSERT_TRUE(waitFor(QStringLiteral("a15-home"),
                        [&] { return !drawWindow().has_value() && (homeWin = homeWindow()).has_value(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("a15-home"),
                        [&] { return countIf(grabIn(*homeWin, home::firstCover), isPaper) > 1000; }));
    shot(QStringLiteral("a15-home"), *homeWin);
    click(*homeWin, home::firstCover.center());
    ASSERT_TRUE(waitFor(QStringLiteral("a16-reopened"), [&] { return (drawWin = drawWindow()).has_value(); }));
    moveTo(*drawWin, draw::restingPoint);
    int differing = -1;
    const bool same = QTest::qWaitFor(
        [&] { return (differing = differingPixels(grabIn(*drawWin, anim::trackRow()), rowSaved, 24)) < 40; },
        kStepMs);
    saveShot(QStringLiteral("a16-row-reopened"), grabIn(*drawWin, anim::trackRow()));
    shot(QStringLiteral("a16-reopened"), *drawWin);
    ASSERT_TRUE(same) << differing << " pixels of the track's row differ after opening the draft again";

    keepHangReports();

    m_program.kill();
    m_program.waitForFinished(kStepMs);
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

} // namespace
