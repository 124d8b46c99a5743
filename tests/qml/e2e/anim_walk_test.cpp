// An animator's walk through the real program, driven from outside with X
// input: a new animation fitted above its timeline, three frames on two
// tracks drawn over the onion skin, the Layers panel showing the layer of
// the frame at the head through a frame cut and its undo, a sound recorded
// from the microphone (a tone played into a private sound server) and
// trimmed on the timeline, the length changed and the change undone, a play
// range, playback stopped with the head where it was, a track renamed and
// the rename undone from the keyboard, the draft saved with a cover that
// shows the frame alone, opened again as it was left, and exported as MP4
// (a cancelled try first) and as GIF, read back by ffprobe and gifsicle.
// Every step leaves a screenshot; the output and log must hold no QML
// warning.
#include "e2e_driver.h"
#include "../../src/main/qml_test_util.h"

#include "PulseServer.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

using namespace e2e;
using account::isDanger;

namespace anim {
// The timeline docked under the canvas: its two tool rows (playback, the
// length and the range above, the edits below), then the ruler and the
// track rows of 56 px cells right of the 224 px track headers.
const QPoint playButton(22, 633);
const QPoint lengthField(279, 633);
const QPoint addFrameButton(22, 665);
const QPoint addTrackButton(513, 665);
const QPoint recordButton(588, 665);
// The red mark and the time so far beside the record button.
const QRect recordingMark(604, 652, 90, 26);
// The play range's From and To boxes: the numbers between their step
// buttons.
const QRect rangeFromText(573, 624, 28, 18);
const QRect rangeToText(676, 624, 28, 18);
const int cellsLeft = 227;
const int cellWidth = 56;
const int rulerY = 696;
const int trackRowTop = 711;
const int trackRowHeight = 52;
QRect cell(int row, int frame)
{
    return {cellsLeft + cellWidth * frame + 4, trackRowTop + trackRowHeight * row + 6, cellWidth - 8,
            trackRowHeight - 12};
}
QPoint cellCentre(int row, int frame) { return cell(row, frame).center(); }
// A track's row from its first cell to its seventeenth.
QRect trackRow(int row) { return {cellsLeft, trackRowTop + trackRowHeight * row, cellWidth * 17, trackRowHeight}; }
QPoint rulerAt(int frame) { return {cellsLeft + cellWidth * frame + cellWidth / 2, rulerY}; }
// Where the play head's grip shows on the ruler at a frame.
QRect headGrip(int frame) { return {cellsLeft + cellWidth * frame + cellWidth / 2 - 5, rulerY - 8, 10, 16}; }
// A track's name in its header.
QPoint trackName(int row) { return {70, trackRowTop + trackRowHeight * row + 14}; }
QRect trackNameArea(int row) { return {46, trackRowTop + trackRowHeight * row + 4, 110, 20}; }
// A strip of the track's head right of its name, in the row's own colour.
QRect trackRowBand(int row) { return {110, trackRowTop + trackRowHeight * row + 4, 30, 16}; }
// The colour of the active track's head.
inline bool isActiveTrack(QRgb c) { return qAbs(qRed(c) - 31) < 8 && qAbs(qGreen(c) - 78) < 8 && qAbs(qBlue(c) - 110) < 8; }
// The edit row's cut button.
const QPoint cutButton(208, 665);
// The rows of the Layers panel below the folded brushes and colours.
inline QRect layerRows(const QRect& window) { return {draw::panelLeft(window) + 8, 232, 272, 200}; }
// The band of workspace between the fitted canvas and the timeline.
const QRect aboveTimeline(300, 592, 580, 14);
// The program's file dialogs: the first row of the list, the accept button.
const QPoint firstFileRow(493, 306);
const QPoint dialogAccept(979, 673);
// The export menu's entries under the top bar's export button.
const QPoint exportButton(330, 54);
const QPoint gifEntry(358, 332);
const QPoint mp4Entry(358, 412);
// The drawings: one across frame 1, one down frame 2, one on the second
// track; and the bands each covers on the canvas, which shows at 0.8 of its
// size (a 20 px brush draws 5 px wide).
const QPoint firstFrom(320, 259), firstTo(620, 259);
const QRect firstCovers(400, 258, 180, 3);
const QPoint secondFrom(726, 160), secondTo(726, 460);
const QRect secondCovers(725, 240, 3, 160);
const QPoint thirdFrom(330, 520), thirdTo(860, 520);
const QRect thirdCovers(420, 519, 340, 3);
// The left of the card of long work, clear of the drawings and their tint.
const QRect busyCardLeft(540, 110, 160, 70);
// Where a short note shows, at the foot of the window below the tracks.
const QRect noteBand(420, 832, 600, 44);
// The length box's number.
const QRect lengthValue(262, 622, 34, 22);
// The busy card's Cancel button.
const QPoint cancelButton(853, 120);
} // namespace anim

namespace strip {
// The top bar's frames button of a still draft.
const QPoint framesButton(675, 54);
// The strip docked under the canvas: its header row, with the record
// button, and the first of its six sound rows (54 px a frame).
const QPoint recordButton(666, 640);
const QRect firstSoundRow(60, 744, 1070, 16);
} // namespace strip

// The columns of a sound row that a sound covers: its first and last; (-1,
// -1) when none.
QPair<int, int> soundSpan(const QImage& row)
{
    int first = -1, last = -1;
    for (int x = 0; x < row.width(); ++x) {
        int green = 0;
        for (int y = 0; y < row.height(); ++y) {
            const QRgb c = row.pixel(x, y);
            green += qGreen(c) > qRed(c) + 15 && qGreen(c) > qBlue(c) ? 1 : 0;
        }
        if (green * 2 > row.height()) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

bool isBluish(QRgb c) { return qBlue(c) > 150 && qBlue(c) > qRed(c) + 40 && qBlue(c) > qGreen(c) + 40; }
// The way the stroke in the top layer row's thumbnail runs: 'v', 'h', 0 when
// it shows none, '-' when no thumbnail shows. The thumbnail is found by its
// checkerboard's darker squares (the first run of lines holding them, so a
// row below is not taken in), its stroke by every neutral pixel darker than
// the checker: the black core counts as well as the greys at its edges, since
// a stroke that lands on whole pixels has hardly any greys. A thumbnail is
// drawn some time after its row, so a walk waits for what it shows rather
// than for the row to change.
char thumbnailStroke(const QImage& rows)
{
    const auto isChecker = [&](int x, int y) { return (rows.pixel(x, y) & 0xFFFFFF) == 0xCCCCCC; };
    QRect thumbnail;
    for (int y = 0; y < rows.height(); ++y) {
        bool found = false;
        for (int x = 0; x < rows.width(); ++x) {
            if (isChecker(x, y)) {
                thumbnail |= QRect(x, y, 1, 1);
                found = true;
            }
        }
        // A gap taller than a checker square ends the thumbnail.
        if (!found && !thumbnail.isEmpty() && y - thumbnail.bottom() > 8)
            break;
    }
    if (thumbnail.width() < 8 || thumbnail.height() < 8)
        return '-';
    QRect ink;
    int count = 0;
    for (int y = thumbnail.top(); y <= thumbnail.bottom(); ++y) {
        for (int x = thumbnail.left(); x <= thumbnail.right(); ++x) {
            const QRgb c = rows.pixel(x, y);
            const bool neutral = std::abs(qRed(c) - qGreen(c)) < 12 && std::abs(qGreen(c) - qBlue(c)) < 12;
            if (neutral && qGray(c) < 190) {
                ink |= QRect(x, y, 1, 1);
                ++count;
            }
        }
    }
    if (count < 8)
        return 0;
    if (ink.height() > 2 * ink.width())
        return 'v';
    return ink.width() > 2 * ink.height() ? 'h' : '?';
}
bool isGreenish(QRgb c) { return qGreen(c) > qRed(c) + 15 && qGreen(c) > qBlue(c) + 5; }
bool isHeadRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 130 && qBlue(c) < 130; }
// The tint of the place a recording lands on.
bool isReddish(QRgb c) { return qRed(c) > qGreen(c) + 30 && qRed(c) > qBlue(c) + 30; }
// The darker grey of a position past the animation's end.
bool isPastEnd(QRgb c) { return qRed(c) < 30 && qGreen(c) < 30 && qBlue(c) < 32; }

// A tone of the given length made by the ffmpeg command line.
bool makeTone(const QString& path, double seconds)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds),
                  QStringLiteral("-ac"), QStringLiteral("2"), path});
    return ffmpeg.waitForFinished(kStepMs) && ffmpeg.exitCode() == 0;
}

// One tool's output and success.
struct ToolOut {
    bool ok = false;
    QString out;
    QString err;
};
ToolOut runTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    ToolOut r;
    r.ok = p.waitForFinished(kStepMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Loudest sample between two times of a file's sound, in dB.
double peakBetween(const QString& path, double from, double to)
{
    const ToolOut r = runTool(QStringLiteral("ffmpeg"),
                              {QStringLiteral("-v"), QStringLiteral("info"), QStringLiteral("-i"), path,
                               QStringLiteral("-vn"), QStringLiteral("-af"),
                               QStringLiteral("atrim=start=%1:end=%2,volumedetect").arg(from).arg(to),
                               QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("max_volume: (-?[0-9.]+) dB")).match(r.err);
    return m.hasMatch() ? m.captured(1).toDouble() : -1000;
}

// The streams reading from the private sound server's inputs.
int recordingStreams()
{
    const ToolOut r = runTool(QStringLiteral("pactl"),
                              {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
    return r.ok ? int(r.out.trimmed().isEmpty() ? 0 : r.out.trimmed().split(QLatin1Char('\n')).size()) : -1;
}

// Reads the private sound server's input at 20 ms, as a microphone keeps
// it running: unasked, the null sink renders its sound in blocks of up to
// two seconds, and a recording that starts within one hears nothing until
// the block ends. Counts the frames it heard, and tells at which frame it
// first heard a sound louder than asked.
class InputListener {
public:
    InputListener()
    {
        QObject::connect(&m_parec, &QProcess::readyReadStandardOutput, [this] {
            m_pending += m_parec.readAllStandardOutput();
            const qsizetype values = (m_pending.size() - m_pending.size() % 4) / 2;
            const auto* value = reinterpret_cast<const qint16*>(m_pending.constData());
            for (qsizetype i = 0; i < values && m_threshold > 0 && m_heardAt < 0; ++i)
                if (std::abs(float(value[i])) / 32768.0f > m_threshold)
                    m_heardAt = m_frames + i / 2;
            m_frames += values / 2;
            m_pending.remove(0, values * 2);
        });
        m_parec.start(QStringLiteral("parec"), {QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                                                QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                                                QStringLiteral("--latency-msec=20")});
        m_started = m_parec.waitForStarted(kStepMs);
    }
    ~InputListener()
    {
        m_parec.kill();
        m_parec.waitForFinished(kStepMs);
    }
    bool started() const { return m_started; }
    // The frames (44100 a second) heard so far, all that came in read.
    qint64 frames()
    {
        QCoreApplication::processEvents();
        return m_frames;
    }
    // From now on, waits for a sample louder than threshold (0..1).
    void listenFor(float threshold)
    {
        m_threshold = threshold;
        m_heardAt = -1;
    }
    // The frame of that sample; -1 before it came.
    qint64 heardAt() const { return m_heardAt; }

private:
    QProcess m_parec;
    QByteArray m_pending;
    qint64 m_frames = 0;
    float m_threshold = 0;
    qint64 m_heardAt = -1;
    bool m_started = false;
};

class AnimatorWalk : public EndToEndTest {
protected:
    void SetUp() override
    {
        // The program records from the private server's input, which hears
        // what is played into its output.
        orv::test::PulseServer& pulse = orv::test::PulseServer::instance();
        ASSERT_TRUE(pulse.started()) << pulse.error().toStdString();
        EndToEndTest::SetUp();
        m_env.insert(QStringLiteral("PULSE_SERVER"), qEnvironmentVariable("PULSE_SERVER"));
        m_env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), qEnvironmentVariable("PULSE_CLIENTCONFIG"));
    }

    // New canvas, 800 × 600, as an animation; the drawing window once its
    // timeline shows.
    std::optional<ProgramWindow> newAnimation(std::optional<ProgramWindow>& homeWin)
    {
        std::optional<ProgramWindow> drawWin;
        EXPECT_TRUE(waitFor(QStringLiteral("a01-home"), [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs));
        if (!homeWin)
            return drawWin;
        EXPECT_TRUE(waitFor(QStringLiteral("a01-home"), [&] {
            const QImage window = grab(homeWin->rect);
            const QRgb corner = window.pixel(0, 0);
            return countIf(window, [corner](QRgb c) { return c != corner; }) > 10000;
        }));
        shot(QStringLiteral("a01-home"), *homeWin);
        const QImage plainHome = grab(homeWin->rect);
        if (!actUntil(
                QStringLiteral("a02-new-animation"), [&] { keys(*homeWin, {QStringLiteral("ctrl+n")}); },
                [&] { return differingPixels(grab(homeWin->rect), plainHome, 0) > 10000; }))
            return drawWin;
        keys(*homeWin, {QStringLiteral("ctrl+a")});
        type(QStringLiteral("800"));
        keys(*homeWin, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
        type(QStringLiteral("600"));
        const QImage unticked = grab(homeWin->rect);
        click(*homeWin, home::animationChoice);
        if (!waitFor(QStringLiteral("a02-new-animation"),
                     [&] { return differingPixels(grab(homeWin->rect), unticked, 8) > 200; }))
            return drawWin;
        shot(QStringLiteral("a02-new-animation"), *homeWin);
        keys(*homeWin, {QStringLiteral("Return")});
        EXPECT_TRUE(waitFor(QStringLiteral("a03-timeline"), [&] { return (drawWin = drawWindow()).has_value(); }));
        return drawWin;
    }

    // Clicks a cell of the timeline until the play head stands on its frame.
    bool activate(const ProgramWindow& w, int row, int frame, const QString& step)
    {
        return actUntil(step, [&] {
            click(w, anim::cellCentre(row, frame));
            moveTo(w, draw::restingPoint);
        }, [&] { return countIf(grabIn(w, anim::headGrip(frame)), isHeadRed) > 40; });
    }

    // Types a value into the length box and sends it.
    void setLength(const ProgramWindow& w, int seconds)
    {
        click(w, anim::lengthField);
        keys(w, {QStringLiteral("ctrl+a")});
        type(QString::number(seconds));
        keys(w, {QStringLiteral("Return")});
        moveTo(w, draw::restingPoint);
    }

    // Waits for the export's file and for the card of long work to go.
    bool exportAs(const ProgramWindow& w, QPoint entry, const QString& fileName, const QString& step)
    {
        const QImage noMenu = grab(w.rect);
        click(w, anim::exportButton);
        if (!waitFor(step + QStringLiteral("-menu"), [&] { return differingPixels(grab(w.rect), noMenu, 8) > 5000; }))
            return false;
        if (!waitStill(w, step + QStringLiteral("-menu")))
            return false;
        click(w, entry);
        if (!waitFor(step + QStringLiteral("-dialog"), [&] { return differingPixels(grab(w.rect), noMenu, 8) > 20000; }))
            return false;
        keys(w, {QStringLiteral("ctrl+a")});
        type(fileName);
        shot(step + QStringLiteral("-dialog"), w);
        click(w, anim::dialogAccept);
        moveTo(w, draw::restingPoint);
        return true;
    }
};

TEST_F(AnimatorWalk, AnAnimatorDrawsRecordsTrimsPlaysSavesReopensAndExports)
{
    const QString tone = m_home.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(makeTone(tone, 3.0)) << "ffmpeg could not make the tone";
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> homeWin;
    std::optional<ProgramWindow> drawWin = newAnimation(homeWin);
    ASSERT_TRUE(drawWin.has_value());
    ASSERT_GE(drawWin->rect.width(), 1440) << "the layout below expects the window's own size";
    ASSERT_TRUE(waitFor(QStringLiteral("a03-timeline"), [&] {
        return shareOf(grabIn(*drawWin, anim::busyCardLeft), isPaper) == 1.0
            && shareOf(grabIn(*drawWin, anim::cell(0, 0)), isPaper) > 0.5;
    }));
    moveTo(*drawWin, draw::restingPoint);
    // The canvas is fitted to the space the timeline and the panels leave:
    // workspace, not paper, shows just above the timeline.
    EXPECT_EQ(countIf(grabIn(*drawWin, anim::aboveTimeline), isPaper), 0);
    shot(QStringLiteral("a03-timeline"), *drawWin);

    // Frame 1: a stroke across; its cell shows it.
    const QImage blankCell = grabIn(*drawWin, anim::cell(0, 0));
    drag(*drawWin, anim::firstFrom, anim::firstTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("a04-frame1"), [&] {
        return shareOf(grabIn(*drawWin, anim::firstCovers), isDark) > 0.95
            && differingPixels(grabIn(*drawWin, anim::cell(0, 0)), blankCell, 40) > 4;
    }));
    shot(QStringLiteral("a04-frame1"), *drawWin);

    // A second frame: the canvas shows frame 1 tinted under it.
    click(*drawWin, anim::addFrameButton);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("a05-frame2-onion"), [&] {
        return shareOf(grabIn(*drawWin, anim::firstCovers), isBluish) > 0.95
            && countIf(grabIn(*drawWin, anim::cell(0, 1)), isPaper) > 100;
    }));
    shot(QStringLiteral("a05-frame2-onion"), *drawWin);

    // Frame 2: a stroke down, over the tinted frame 1.
    drag(*drawWin, anim::secondFrom, anim::secondTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("a06-frame2"), [&] {
        return shareOf(grabIn(*drawWin, anim::secondCovers), isDark) > 0.95
            && shareOf(grabIn(*drawWin, anim::firstCovers), isBluish) > 0.95;
    }));
    shot(QStringLiteral("a06-frame2"), *drawWin);

    // A second track comes above the first; a drawing on its first position
    // becomes its frame.
    const QImage oneTrack = grabIn(*drawWin, anim::trackRow(1));
    click(*drawWin, anim::addTrackButton);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("a07-track"),
                        [&] { return differingPixels(grabIn(*drawWin, anim::trackRow(1)), oneTrack, 24) > 500; }));
    ASSERT_TRUE(activate(*drawWin, 0, 0, QStringLiteral("a07-track")));
    drag(*drawWin, anim::thirdFrom, anim::thirdTo);
    moveTo(*drawWin, draw::restingPoint);
    const QImage emptyCell = grabIn(*drawWin, anim::cell(0, 2));
    ASSERT_TRUE(waitFor(QStringLiteral("a07-frame3"), [&] {
        return shareOf(grabIn(*drawWin, anim::thirdCovers), isDark) > 0.95
            && differingPixels(grabIn(*drawWin, anim::cell(0, 0)), emptyCell, 40) > 4;
    }));
    shot(QStringLiteral("a07-frame3"), *drawWin);

    // The Layers panel, in view with the brushes and colours folded, shows
    // the layer of the frame the head stands on: the drawing that became the
    // second track's frame, then frame 2 of the first track; once frame 2 is
    // cut the empty position's own, and frame 2's again when the cut is
    // undone. The panels unfold again afterwards.
    const QRect panels = draw::panelColumn(drawWin->rect);
    const auto toggleSection = [&](int foldedAbove, const QString& step) {
        const QImage before = grabIn(*drawWin, panels);
        click(*drawWin, draw::sectionHeader(drawWin->rect, foldedAbove));
        moveTo(*drawWin, draw::restingPoint);
        return waitFor(step, [&] { return differingPixels(grabIn(*drawWin, panels), before, 8) > 2000; });
    };
    ASSERT_TRUE(toggleSection(0, QStringLiteral("a07-layers")));
    ASSERT_TRUE(toggleSection(1, QStringLiteral("a07-layers")));
    const QRect layers = anim::layerRows(drawWin->rect);
    // The drawing on the second track runs across, frame 2's stroke down.
    ASSERT_TRUE(waitFor(QStringLiteral("a07-layers"), [&] { return thumbnailStroke(grabIn(*drawWin, layers)) == 'h'; }))
        << "the Layers panel does not show the drawing's layer";
    shot(QStringLiteral("a07-layers"), *drawWin);
    ASSERT_TRUE(activate(*drawWin, 1, 1, QStringLiteral("a07-layers-frame2")));
    ASSERT_TRUE(waitFor(QStringLiteral("a07-layers-frame2"),
                        [&] { return thumbnailStroke(grabIn(*drawWin, layers)) == 'v'; }))
        << "the Layers panel does not show frame 2's layer";
    shot(QStringLiteral("a07-layers-frame2"), *drawWin);
    click(*drawWin, anim::cutButton);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("a07-layers-cut"), [&] {
        return countIf(grabIn(*drawWin, anim::cell(1, 1)), isPaper) < 20
            && thumbnailStroke(grabIn(*drawWin, layers)) == 0;
    })) << "the Layers panel still shows the cut frame's layer";
    shot(QStringLiteral("a07-layers-cut"), *drawWin);
    keys(*drawWin, {QStringLiteral("ctrl+z")});
    ASSERT_TRUE(waitFor(QStringLiteral("a07-layers-cut-undone"), [&] {
        return countIf(grabIn(*drawWin, anim::cell(1, 1)), isPaper) > 100
            && thumbnailStroke(grabIn(*drawWin, layers)) == 'v';
    })) << "the Layers panel does not show the frame the undo gave back";
    shot(QStringLiteral("a07-layers-cut-undone"), *drawWin);
    ASSERT_TRUE(toggleSection(1, QStringLiteral("a07-panels-unfolded")));
    ASSERT_TRUE(toggleSection(0, QStringLiteral("a07-panels-unfolded")));

    // A sound recorded from the microphone at frame 4 of the second track:
    // the tone plays while the program records, and the recording becomes a
    // clip from the head on, with its waveform.
    ASSERT_TRUE(activate(*drawWin, 0, 3, QStringLiteral("a08-record")));
    // The server's own input already reads its output's monitor, and runs
    // as a microphone's does: the clip holds the tone from when it played.
    InputListener listener;
    ASSERT_TRUE(listener.started());
    ASSERT_TRUE(waitFor(QStringLiteral("a08-input"), [&] { return listener.frames() > 0; }))
        << "the input gives no sound";
    const int streams = recordingStreams();
    ASSERT_GE(streams, 0);
    const qint64 pressedAt = listener.frames();
    click(*drawWin, anim::recordButton);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("a08-record"), [&] { return recordingStreams() > streams; }));
    shot(QStringLiteral("a08-recording"), *drawWin);
    // The tone plays as late after the press as the program took to open its
    // input, which a loaded machine delays: the clip keeps that time as
    // silence, so the tone lands no later than this in the trimmed clip
    // (which starts at frame 6, two frames of the recording left out).
    const double clipStart = 5.0 / 12.0;
    const double toneAt = clipStart + std::max(0.0, double(listener.frames() - pressedAt) / 44100.0 - 2.0 / 12.0);
    {
        QProcess player;
        player.start(QStringLiteral("paplay"), {tone});
        ASSERT_TRUE(player.waitForFinished(kStepMs) && player.exitCode() == 0)
            << player.readAllStandardError().toStdString();
    }
    click(*drawWin, anim::recordButton);
    moveTo(*drawWin, draw::restingPoint);
    const QRect soundCells = anim::cell(0, 3).united(anim::cell(0, 12));
    ASSERT_TRUE(waitFor(QStringLiteral("a09-sound"), [&] {
        const QImage clip = grabIn(*drawWin, soundCells);
        return shareOf(clip, isGreenish) > 0.5
            && countIf(clip, [](QRgb c) { return qGreen(c) > 150 && qGreen(c) > qRed(c) + 40; }) > 40;
    }));
    EXPECT_LT(countIf(grabIn(*drawWin, anim::cell(0, 2)), isGreenish), 20) << "the clip starts at the head";
    shot(QStringLiteral("a09-sound"), *drawWin);

    // Trimmed: its left edge dragged two frames on, so the sound starts at
    // frame 6 with the first part of the recording left out.
    const QPoint edge(anim::cellsLeft + anim::cellWidth * 3, anim::cellCentre(0, 3).y());
    drag(*drawWin, edge, edge + QPoint(2 * anim::cellWidth, 0));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("a10-trimmed"), [&] {
        return countIf(grabIn(*drawWin, anim::cell(0, 3)), isGreenish) < 20
            && countIf(grabIn(*drawWin, anim::cell(0, 4)), isGreenish) < 20
            && shareOf(grabIn(*drawWin, anim::cell(0, 5)), isGreenish) > 0.5;
    }));
    shot(QStringLiteral("a10-trimmed"), *drawWin);

    // The length: one second leaves frames 13 on past the end, kept but
    // marked, and says so; undo gives the ten seconds back; three seconds
    // then stay.
    setLength(*drawWin, 1);
    ASSERT_TRUE(waitFor(QStringLiteral("a11-length"), [&] {
        return shareOf(grabIn(*drawWin, anim::cell(1, 13)), isPastEnd) > 0.8
            && shareOf(grabIn(*drawWin, anim::cell(1, 10)), isPastEnd) < 0.2;
    }));
    ASSERT_TRUE(waitFor(QStringLiteral("a11-length-told"), [&] {
        return countIf(grabIn(*drawWin, anim::noteBand), [](QRgb c) { return qGray(c) > 200; }) > 200;
    }));
    shot(QStringLiteral("a11-length"), *drawWin);
    keys(*drawWin, {QStringLiteral("ctrl+z")});
    ASSERT_TRUE(waitFor(QStringLiteral("a11-length-undone"),
                        [&] { return shareOf(grabIn(*drawWin, anim::cell(1, 13)), isPastEnd) < 0.2; }));
    shot(QStringLiteral("a11-length-undone"), *drawWin);
    // Three seconds, or more where the tone came late, so that the export
    // holds a second of it.
    const int length = std::max(3, int(std::ceil(toneAt + 1.2)));
    setLength(*drawWin, length);

    // The play range: frames 2 to 4, set from the ruler's menu.
    for (const auto& [frame, row] : {std::pair{1, 0}, std::pair{3, 1}}) {
        click(*drawWin, anim::rulerAt(frame), 3);
        ASSERT_TRUE(clickMenuEntry(*drawWin, anim::rulerAt(frame), row, 0, QStringLiteral("a12-range")));
        moveTo(*drawWin, draw::restingPoint);
    }
    const QRect band(anim::cellsLeft + anim::cellWidth + 6, anim::rulerY - 10, 3 * anim::cellWidth - 12, 4);
    ASSERT_TRUE(waitFor(QStringLiteral("a12-range"), [&] {
        return countIf(grabIn(*drawWin, band), [](QRgb c) { return qBlue(c) > qRed(c) + 30; }) > 50;
    }));
    shot(QStringLiteral("a12-range"), *drawWin);
    // The range's ends read in their boxes, and an end typed there is
    // taken: frame 5, then 4 again.
    for (const QRect& box : {anim::rangeFromText, anim::rangeToText})
        EXPECT_GE(orv::test::rowContrast(grabIn(*drawWin, box)), 4.5) << "a number of the play range's boxes";
    const QRect fifth(anim::cellsLeft + 4 * anim::cellWidth + 6, anim::rulerY - 10, anim::cellWidth - 12, 4);
    const auto fifthMarked = [&] {
        return countIf(grabIn(*drawWin, fifth), [](QRgb c) { return qBlue(c) > qRed(c) + 30; }) > 20;
    };
    const auto typeRangeEnd = [&](int frame) {
        click(*drawWin, anim::rangeToText.center());
        keys(*drawWin, {QStringLiteral("ctrl+a")});
        type(QString::number(frame));
        keys(*drawWin, {QStringLiteral("Return")});
        moveTo(*drawWin, draw::restingPoint);
    };
    ASSERT_FALSE(fifthMarked());
    typeRangeEnd(5);
    ASSERT_TRUE(waitFor(QStringLiteral("a12-range-typed"), fifthMarked));
    shot(QStringLiteral("a12-range-typed"), *drawWin);
    typeRangeEnd(4);
    ASSERT_TRUE(waitFor(QStringLiteral("a12-range-typed"), [&] { return !fifthMarked(); }));

    // Play from the empty third position of the first track, and stop: the
    // head is back where it stood, not at the first frame.
    ASSERT_TRUE(activate(*drawWin, 1, 2, QStringLiteral("a13-play")));
    click(*drawWin, anim::playButton);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("a13-play"),
                        [&] { return countIf(grabIn(*drawWin, anim::headGrip(2)), isHeadRed) < 20; }));
    shot(QStringLiteral("a13-playing"), *drawWin);
    click(*drawWin, anim::playButton);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("a13-stopped"), [&] {
        return countIf(grabIn(*drawWin, anim::headGrip(2)), isHeadRed) > 40
            && countIf(grabIn(*drawWin, anim::headGrip(0)), isHeadRed) < 20;
    }));
    shot(QStringLiteral("a13-stopped"), *drawWin);

    // Rename the second track, then undo from the keyboard: the name comes
    // back, since the keys are the canvas's again after the rename.
    // A click on the name makes the track the active one first.
    // A still screen alone would not do: a busy program may not have shown
    // the click yet, and the name's picture would then lack the row's colour
    // that the undone name comes back with.
    click(*drawWin, anim::trackName(0));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("a14-rename"),
                        [&] { return shareOf(grabIn(*drawWin, anim::trackRowBand(0)), anim::isActiveTrack) > 0.9; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("a14-rename")));
    const QImage named = grabIn(*drawWin, anim::trackNameArea(0));
    xdo(QStringList{QStringLiteral("mousemove")}
        + numbers({drawWin->rect.x() + anim::trackName(0).x(), drawWin->rect.y() + anim::trackName(0).y()})
        + QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
    ASSERT_TRUE(waitFor(QStringLiteral("a14-rename"),
                        [&] { return differingPixels(grabIn(*drawWin, anim::trackNameArea(0)), named, 24) > 30; }));
    keys(*drawWin, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("Walk"));
    keys(*drawWin, {QStringLiteral("Return")});
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("a14-renamed")));
    const QImage renamed = grabIn(*drawWin, anim::trackNameArea(0));
    ASSERT_GT(differingPixels(renamed, named, 24), 30);
    shot(QStringLiteral("a14-renamed"), *drawWin);
    // The name went into the log's key trace as typed keys, none named.
    EXPECT_FALSE(keysNamedInTrace().contains(QStringLiteral("WALK"))) << keysNamedInTrace().toStdString();
    keys(*drawWin, {QStringLiteral("ctrl+z")});
    ASSERT_TRUE(waitFor(QStringLiteral("a14-rename-undone"),
                        [&] { return differingPixels(grabIn(*drawWin, anim::trackNameArea(0)), named, 24) < 10; }));
    shot(QStringLiteral("a14-rename-undone"), *drawWin);

    // Save, home: the cover shows what the head's frame shows, without the
    // onion skin's tint of the frames around it.
    ASSERT_TRUE(activate(*drawWin, 1, 1, QStringLiteral("a15-cover-frame")));
    ASSERT_TRUE(waitFor(QStringLiteral("a15-cover-frame"),
                        [&] { return shareOf(grabIn(*drawWin, anim::firstCovers), isBluish) > 0.95; }));
    const QImage rowsSaved = grabIn(*drawWin, anim::trackRow(0).united(anim::trackRow(1)));
    const QImage lengthSaved = grabIn(*drawWin, anim::lengthValue);
    saveShot(QStringLiteral("a15-rows-saved"), rowsSaved);
    const QString folder = draftFolder();
    ASSERT_FALSE(folder.isEmpty()) << "no draft folder below " << m_home.path().toStdString();
    const QDateTime before = latestChange(folder);
    keys(*drawWin, {QStringLiteral("ctrl+s")});
    ASSERT_TRUE(waitFor(QStringLiteral("a15-save"), [&] { return latestChange(folder) > before; }));
    ASSERT_TRUE(waitFor(QStringLiteral("a15-save"), [&] {
        closeHangNotice(*drawWin);
        return shareOf(grabIn(*drawWin, anim::busyCardLeft), isPaper) == 1.0;
    }));
    click(*drawWin, draw::backButton);
    ASSERT_TRUE(waitFor(QStringLiteral("a16-home"),
                        [&] { return !drawWindow().has_value() && (homeWin = homeWindow()).has_value(); }));
    // The cover is read once it has loaded and shows the frame's own stroke
    // down the picture, not the outline and busy sign shown meanwhile. It
    // shows the stroke a pixel or two wide, so grey rather than black.
    const auto strokeShown = [](const QImage& cover) {
        return countIf(cover, [](QRgb c) { return qGray(c) < 140; }) > 20;
    };
    // Inside the card's edge, which is dark grey too.
    const QRect picture = home::firstCover.adjusted(6, 6, -6, -6);
    ASSERT_TRUE(waitFor(QStringLiteral("a16-home"), [&] {
        const QImage cover = grabIn(*homeWin, picture);
        return countIf(cover, isPaper) > 1000 && strokeShown(cover);
    }));
    const QImage cover = grabIn(*homeWin, picture);
    EXPECT_EQ(countIf(cover, isBluish), 0) << "no onion tint on the cover";
    shot(QStringLiteral("a16-home"), *homeWin);

    // Opened again: the tracks, their clips and names, the length and the
    // range as they were left.
    ASSERT_TRUE(drawWin = openCover(*homeWin, home::firstCover.center(), QStringLiteral("a17-reopened")));
    moveTo(*drawWin, draw::restingPoint);
    int differing = -1;
    const bool same = QTest::qWaitFor(
        [&] {
            differing = differingPixels(grabIn(*drawWin, anim::trackRow(0).united(anim::trackRow(1))), rowsSaved, 24);
            return differing < 80;
        },
        kStepMs);
    saveShot(QStringLiteral("a17-rows-reopened"), grabIn(*drawWin, anim::trackRow(0).united(anim::trackRow(1))));
    shot(QStringLiteral("a17-reopened"), *drawWin);
    ASSERT_TRUE(same) << differing << " pixels of the track rows differ after opening the draft again";
    EXPECT_GT(countIf(grabIn(*drawWin, band), [](QRgb c) { return qBlue(c) > qRed(c) + 30; }), 50)
        << "the play range is kept";
    EXPECT_LT(differingPixels(grabIn(*drawWin, anim::lengthValue), lengthSaved, 24), 5) << "the length is kept";

    // An MP4 export cancelled from the card of long work says that it was
    // cancelled, and leaves no file.
    const QString mp4 = m_home.filePath(QStringLiteral("walk.mp4"));
    ASSERT_TRUE(exportAs(*drawWin, anim::mp4Entry, QStringLiteral("walk.mp4"), QStringLiteral("a18-cancel")));
    ASSERT_TRUE(waitFor(QStringLiteral("a18-cancel"),
                        [&] { return shareOf(grabIn(*drawWin, anim::busyCardLeft), isPaper) < 0.5; }));
    click(*drawWin, anim::cancelButton);
    shot(QStringLiteral("a18-cancel-card"), *drawWin);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("a18-cancelled"), [&] {
        return shareOf(grabIn(*drawWin, anim::busyCardLeft), isPaper) == 1.0
            && countIf(grabIn(*drawWin, anim::noteBand), [](QRgb c) { return qGray(c) > 200; }) > 200;
    }));
    shot(QStringLiteral("a18-cancelled"), *drawWin);
    EXPECT_FALSE(QFileInfo::exists(mp4)) << "the cancelled export left its file";

    // The MP4, read by ffprobe: the frames and the sound, which starts where
    // the trimmed clip starts on the timeline.
    ASSERT_TRUE(exportAs(*drawWin, anim::mp4Entry, QStringLiteral("walk.mp4"), QStringLiteral("a19-mp4")));
    ToolOut probe;
    ASSERT_TRUE(waitFor(QStringLiteral("a19-mp4"), [&] {
        if (!QFileInfo::exists(mp4))
            return false;
        probe = runTool(QStringLiteral("ffprobe"),
                        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                         QStringLiteral("stream=codec_type,codec_name"), QStringLiteral("-of"),
                         QStringLiteral("csv=p=0"), mp4});
        return probe.ok && probe.out.contains(QStringLiteral("aac,audio"));
    })) << probe.out.toStdString() << probe.err.toStdString();
    EXPECT_TRUE(probe.out.contains(QStringLiteral("h264,video"))) << probe.out.toStdString();
    EXPECT_LT(peakBetween(mp4, 0.0, clipStart - 0.06), -50.0) << "silence before the clip";
    EXPECT_GT(peakBetween(mp4, std::max(clipStart + 0.1, toneAt), toneAt + 1.0), -35.0)
        << "the recorded tone where it played, " << toneAt << " s in";
    shot(QStringLiteral("a19-mp4"), *drawWin);
    ASSERT_TRUE(waitFor(QStringLiteral("a19-mp4"),
                        [&] { return shareOf(grabIn(*drawWin, anim::busyCardLeft), isPaper) == 1.0; }));

    // The GIF of the first second, read by gifsicle: its 12 frames. (A GIF
    // of high quality takes its time on two shared cores.)
    setLength(*drawWin, 1);
    ASSERT_TRUE(waitFor(QStringLiteral("a20-gif-length"),
                        [&] { return shareOf(grabIn(*drawWin, anim::cell(1, 13)), isPastEnd) > 0.8; }));
    const QString gif = m_home.filePath(QStringLiteral("walk.gif"));
    ASSERT_TRUE(exportAs(*drawWin, anim::gifEntry, QStringLiteral("walk.gif"), QStringLiteral("a20-gif")));
    QString info;
    ASSERT_TRUE(waitFor(QStringLiteral("a20-gif"), [&] {
        if (!QFileInfo::exists(gif))
            return false;
        const ToolOut r = runTool(QStringLiteral("gifsicle"), {QStringLiteral("--info"), gif});
        info = r.out;
        return r.ok && info.contains(QStringLiteral(" 12 images"));
    }, kStartMs)) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("logical screen 800x600"))) << info.toStdString();
    shot(QStringLiteral("a20-gif"), *drawWin);

    keepHangReports();
    m_program.kill();
    m_program.waitForFinished(kStepMs);
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// The sound a stored (inverted) audio file holds, decoded by the ffmpeg
// command line to 16-bit stereo at 44100 Hz; empty when it cannot be read.
QByteArray storedSound(const QString& stored, const QString& plainPath)
{
    QFile in(stored);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray plain = in.readAll();
    for (char& byte : plain)
        byte = char(~byte);
    QFile out(plainPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(plain) != plain.size())
        return {};
    out.close();
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                            plainPath, QStringLiteral("-f"), QStringLiteral("s16le"),
                                            QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-ar"),
                                            QStringLiteral("44100"), QStringLiteral("-")});
    if (!ffmpeg.waitForFinished(kStepMs) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return {};
    return ffmpeg.readAllStandardOutput();
}

// The time of the first sample louder than threshold (0..1); -1 when none is.
double firstSoundAt(const QByteArray& pcm, float threshold)
{
    const auto* values = reinterpret_cast<const qint16*>(pcm.constData());
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        if (std::abs(float(values[i])) / 32768.0f > threshold)
            return double(i / 2) / 44100.0;
    return -1;
}

// Recording on the timeline: while it records, a red mark with the time so
// far shows beside the record button and the clip's place grows on the
// track from the head. The clip runs from the press to the stop, and a click
// heard after the press lies in it where it was heard.
TEST_F(AnimatorWalk, ARecordingShowsWhereItLandsAndKeepsItsFirstSecond)
{
    const QString click = m_home.filePath(QStringLiteral("click.wav"));
    ASSERT_TRUE(makeTone(click, 0.1)) << "ffmpeg could not make the click";
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> homeWin;
    std::optional<ProgramWindow> drawWin = newAnimation(homeWin);
    ASSERT_TRUE(drawWin.has_value());
    ASSERT_GE(drawWin->rect.width(), 1440) << "the layout below expects the window's own size";
    ASSERT_TRUE(waitFor(QStringLiteral("m03-timeline"), [&] {
        return shareOf(grabIn(*drawWin, anim::busyCardLeft), isPaper) == 1.0
            && shareOf(grabIn(*drawWin, anim::cell(0, 0)), isPaper) > 0.5;
    }));
    ASSERT_TRUE(activate(*drawWin, 0, 3, QStringLiteral("m04-head")));
    EXPECT_EQ(countIf(grabIn(*drawWin, anim::recordingMark), isDanger), 0)
        << "a recording mark shows before the recording";
    InputListener listener;
    ASSERT_TRUE(listener.started());
    ASSERT_TRUE(waitFor(QStringLiteral("m04-input"), [&] { return listener.frames() > 0; }))
        << "the input gives no sound";

    // The press and the stop as the input's frames: the sound server's own
    // clock, which the program's recording follows.
    const qint64 pressedAt = listener.frames();
    this->click(*drawWin, anim::recordButton);
    moveTo(*drawWin, draw::restingPoint);
    QImage firstTime;
    ASSERT_TRUE(waitFor(QStringLiteral("m05-recording"), [&] {
        firstTime = grabIn(*drawWin, anim::recordingMark);
        return countIf(firstTime, isDanger) > 40;
    })) << "no red mark while it records";
    // The program took the press by the time its mark showed.
    const double markShownAfter = double(listener.frames() - pressedAt) / 44100.0;
    // A click, heard by the input soon after the press.
    listener.listenFor(0.05f);
    QProcess player;
    player.start(QStringLiteral("paplay"), {click});
    ASSERT_TRUE(player.waitForStarted(kStepMs));
    ASSERT_TRUE(waitFor(QStringLiteral("m05-click"), [&] { return listener.heardAt() >= 0; }))
        << "the input did not hear the click";
    const double clickAt = double(listener.heardAt() - pressedAt) / 44100.0;
    // The time goes on, and the clip's place grows on the track from the head.
    ASSERT_TRUE(waitFor(QStringLiteral("m05-recording"), [&] {
        return differingPixels(grabIn(*drawWin, anim::recordingMark), firstTime, 24) > 10
            && shareOf(grabIn(*drawWin, anim::cell(0, 4)), isReddish) > 0.8
            && shareOf(grabIn(*drawWin, anim::cell(0, 8)), isReddish) > 0.8;
    })) << "the recording shows no time going on or no place where it lands";
    EXPECT_LT(countIf(grabIn(*drawWin, anim::cell(0, 2)), isReddish), 5) << "the clip's place starts before the head";
    shot(QStringLiteral("m05-recording"), *drawWin);
    ASSERT_TRUE(waitFor(QStringLiteral("m06-recording-on"),
                        [&] { return shareOf(grabIn(*drawWin, anim::cell(0, 13)), isReddish) > 0.8; }));
    // The sound heard so far is drawn in the clip as it grows: at least
    // the wave's middle line across a cell it has passed.
    const QRect waveMiddle(anim::cell(0, 8).left(), anim::cell(0, 8).center().y() - 2, anim::cell(0, 8).width(), 5);
    EXPECT_TRUE(waitFor(QStringLiteral("m06-recording-on"),
                        [&] { return countIf(grabIn(*drawWin, waveMiddle), isDanger) > waveMiddle.width() / 2; }))
        << "no waveform in the clip being recorded";
    shot(QStringLiteral("m06-recording-on"), *drawWin);
    const double pressToStop = double(listener.frames() - pressedAt) / 44100.0;
    this->click(*drawWin, anim::recordButton);
    moveTo(*drawWin, draw::restingPoint);
    player.waitForFinished(kStepMs);

    // The clip, and no mark any more.
    ASSERT_TRUE(waitFor(QStringLiteral("m07-recorded"), [&] {
        return countIf(grabIn(*drawWin, anim::cell(0, 3).united(anim::cell(0, 8))), isGreenish) > 100
            && countIf(grabIn(*drawWin, anim::recordingMark), isDanger) == 0;
    }));
    shot(QStringLiteral("m07-recorded"), *drawWin);

    const QString folder = draftFolder();
    const QFileInfoList stored =
        QDir(QDir(folder).filePath(QStringLiteral("audios"))).entryInfoList({QStringLiteral("*.aac")}, QDir::Files);
    ASSERT_EQ(stored.size(), 1) << "no recorded sound in " << folder.toStdString();
    const QByteArray sound = storedSound(stored.front().filePath(), m_home.filePath(QStringLiteral("plain.aac")));
    ASSERT_FALSE(sound.isEmpty());
    // The clip holds at least what came between the two clicks (the lost
    // start was over a second short); a program that took the stop late on a
    // busy machine holds more. The click lies where it was heard, but for the
    // program's own delay in taking the press, which ended before its mark
    // showed.
    const double seconds = double(sound.size()) / 176400.0;
    EXPECT_GT(seconds, pressToStop - 0.15) << "the recording lost its start: " << seconds << " s of " << pressToStop;
    const double clickInClip = firstSoundAt(sound, 0.05f);
    EXPECT_LE(clickInClip, clickAt + 0.05) << "heard " << clickAt << " s after the press, in the clip at " << clickInClip;
    EXPECT_GE(clickInClip, clickAt - markShownAfter - 0.05)
        << "heard " << clickAt << " s after the press, in the clip at " << clickInClip << "; the mark showed "
        << markShownAfter << " s after the press";

    keepHangReports();
    m_program.kill();
    m_program.waitForFinished(kStepMs);
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// The play head held on the ruler scrubs the frames: the canvas shows each
// frame alone, without the onion skin of its neighbours, and the skin comes
// back once the head is let go.
TEST_F(AnimatorWalk, TheOnionSkinHidesWhileThePlayHeadIsScrubbedAndComesBackWhenLetGo)
{
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> homeWin;
    std::optional<ProgramWindow> drawWin = newAnimation(homeWin);
    ASSERT_TRUE(drawWin.has_value());
    ASSERT_GE(drawWin->rect.width(), 1440) << "the layout below expects the window's own size";
    ASSERT_TRUE(waitFor(QStringLiteral("o01-timeline"), [&] {
        return shareOf(grabIn(*drawWin, anim::busyCardLeft), isPaper) == 1.0
            && shareOf(grabIn(*drawWin, anim::cell(0, 0)), isPaper) > 0.5;
    }));
    moveTo(*drawWin, draw::restingPoint);
    drag(*drawWin, anim::firstFrom, anim::firstTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("o01-frame1"),
                        [&] { return shareOf(grabIn(*drawWin, anim::firstCovers), isDark) > 0.95; }));
    click(*drawWin, anim::addFrameButton);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("o01-frame2-onion"), [&] {
        return shareOf(grabIn(*drawWin, anim::firstCovers), isBluish) > 0.95
            && countIf(grabIn(*drawWin, anim::cell(0, 1)), isPaper) > 100;
    }));
    shot(QStringLiteral("o01-frame2-onion"), *drawWin);

    // Held on the ruler over the second frame and moved along it: the empty
    // frame shows alone.
    const QPoint held = anim::rulerAt(1) + drawWin->rect.topLeft();
    xdo(QStringList{QStringLiteral("mousemove")} + numbers({held.x() - 10, held.y()})
        + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int dx = -8; dx <= 10; dx += 2)
        xdo(QStringList{QStringLiteral("mousemove")} + numbers({held.x() + dx, held.y()}));
    const bool alone = waitFor(QStringLiteral("o02-scrubbing"),
                               [&] { return shareOf(grabIn(*drawWin, anim::firstCovers), isPaper) > 0.95; });
    shot(QStringLiteral("o02-scrubbing"), *drawWin);
    xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(alone) << "the onion skin stays on the canvas while the head is scrubbed";

    // Let go: the skin of the first frame is back under the second.
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("o03-let-go"),
                        [&] { return shareOf(grabIn(*drawWin, anim::firstCovers), isBluish) > 0.95; }));
    shot(QStringLiteral("o03-let-go"), *drawWin);
    keepHangReports();
    EXPECT_TRUE(qmlWarnings().isEmpty()) << qmlWarnings().join(QLatin1Char('\n')).toStdString();
}

// A still draft's frame strip: a sound recorded with its record button
// lands at the play position, is placed, and is trimmed by dragging its
// right and then its left edge, each drag one step that undo takes back.
TEST_F(AnimatorWalk, AFrameStripSoundIsRecordedPlacedAndTrimmedByItsEdges)
{
    const QString tone = m_home.filePath(QStringLiteral("tone.wav"));
    // Short: the recording, from the press to the stop, ends inside the
    // strip's view.
    ASSERT_TRUE(makeTone(tone, 0.5)) << "ffmpeg could not make the tone";
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> homeWin;
    ASSERT_TRUE(waitFor(QStringLiteral("s01-home"), [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs));
    ASSERT_TRUE(waitFor(QStringLiteral("s01-home"), [&] {
        const QImage window = grab(homeWin->rect);
        const QRgb corner = window.pixel(0, 0);
        return countIf(window, [corner](QRgb c) { return c != corner; }) > 10000;
    }));
    const QImage plainHome = grab(homeWin->rect);
    ASSERT_TRUE(actUntil(
        QStringLiteral("s02-new-canvas"), [&] { keys(*homeWin, {QStringLiteral("ctrl+n")}); },
        [&] { return differingPixels(grab(homeWin->rect), plainHome, 0) > 10000; }));
    keys(*homeWin, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("800"));
    keys(*homeWin, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    type(QStringLiteral("600"));
    keys(*homeWin, {QStringLiteral("Return")});
    std::optional<ProgramWindow> drawWin;
    ASSERT_TRUE(waitFor(QStringLiteral("s03-canvas"), [&] { return (drawWin = drawWindow()).has_value(); }));
    ASSERT_TRUE(waitBlankCanvas(*drawWin, QStringLiteral("s03-canvas")));
    const QImage noStrip = grab(drawWin->rect);
    click(*drawWin, strip::framesButton);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("s04-strip"),
                        [&] { return differingPixels(grab(drawWin->rect), noStrip, 8) > 20000; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("s04-strip")));
    shot(QStringLiteral("s04-strip"), *drawWin);

    // Recorded at the play position, the start of the first frame: a new
    // sound on the first row, from an input that runs as a microphone's does.
    InputListener listener;
    ASSERT_TRUE(listener.started());
    ASSERT_TRUE(waitFor(QStringLiteral("s05-input"), [&] { return listener.frames() > 0; }))
        << "the input gives no sound";
    const int streams = recordingStreams();
    ASSERT_GE(streams, 0);
    click(*drawWin, strip::recordButton);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("s05-record"), [&] { return recordingStreams() > streams; }));
    {
        QProcess player;
        player.start(QStringLiteral("paplay"), {tone});
        ASSERT_TRUE(player.waitForFinished(kStepMs) && player.exitCode() == 0)
            << player.readAllStandardError().toStdString();
    }
    click(*drawWin, strip::recordButton);
    moveTo(*drawWin, draw::restingPoint);
    const auto span = [&] { return soundSpan(grabIn(*drawWin, strip::firstSoundRow)); };
    ASSERT_TRUE(waitFor(QStringLiteral("s05-recorded"), [&] {
        const QPair<int, int> s = span();
        return s.first >= 0 && s.first < 10 && s.second - s.first > 300;
    })) << span().first << ".." << span().second;
    shot(QStringLiteral("s05-recorded"), *drawWin);

    // Placed a frame later by a drag of its body.
    const int y = strip::firstSoundRow.center().y();
    const QPair<int, int> recorded = span();
    const QPoint body(strip::firstSoundRow.x() + (recorded.first + recorded.second) / 2, y);
    drag(*drawWin, body, body + QPoint(54, 0));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("s06-placed"), [&] { return std::abs(span().first - (recorded.first + 54)) <= 3; }))
        << span().first;
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("s06-placed")));
    const QPair<int, int> placed = span();
    shot(QStringLiteral("s06-placed"), *drawWin);

    // Its right edge dragged two frames back: it ends earlier; undo gives
    // the end back.
    const QPoint right(strip::firstSoundRow.x() + placed.second - 2, y);
    drag(*drawWin, right, right - QPoint(108, 0));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("s07-trim-end"), [&] {
        const QPair<int, int> s = span();
        return std::abs(s.second - (placed.second - 108)) <= 4 && std::abs(s.first - placed.first) <= 2;
    })) << span().first << ".." << span().second;
    shot(QStringLiteral("s07-trim-end"), *drawWin);
    keys(*drawWin, {QStringLiteral("ctrl+z")});
    ASSERT_TRUE(waitFor(QStringLiteral("s07-trim-end-undone"),
                        [&] { return std::abs(span().second - placed.second) <= 3; }))
        << span().first << ".." << span().second;
    shot(QStringLiteral("s07-trim-end-undone"), *drawWin);

    // Its left edge dragged two frames on: it starts later and ends where
    // it did.
    const QPoint left(strip::firstSoundRow.x() + placed.first + 2, y);
    drag(*drawWin, left, left + QPoint(108, 0));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("s08-trim-start"), [&] {
        const QPair<int, int> s = span();
        return std::abs(s.first - (placed.first + 108)) <= 4 && std::abs(s.second - placed.second) <= 3;
    })) << span().first << ".." << span().second;
    shot(QStringLiteral("s08-trim-start"), *drawWin);

    keepHangReports();
    m_program.kill();
    m_program.waitForFinished(kStepMs);
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// The walk's reading of a layer row's thumbnail, on rows drawn as the panel
// draws them: a dark row, a checker thumbnail, and a stroke with soft edges
// (most runs) or landing on whole pixels (a run on a loaded machine showed
// one, with five greys in all, read as no stroke).
QImage layerRowsWith(const std::function<void(QImage&, QPoint)>& stroke, int thumbnails = 1)
{
    QImage rows(272, 200, QImage::Format_RGB32);
    rows.fill(qRgb(0x1e, 0x4a, 0x6e));
    for (int n = 0; n < thumbnails; ++n) {
        const QPoint origin(37, 10 + 48 * n);
        for (int y = 0; y < 38; ++y)
            for (int x = 0; x < 38; ++x)
                rows.setPixel(origin + QPoint(x, y), ((x / 9 + y / 9) % 2) ? 0xFFCCCCCCu : 0xFFFFFFFFu);
        if (n == 0)
            stroke(rows, origin);
    }
    return rows;
}
QRgb grey(int level) { return qRgb(level, level, level); }

TEST(AnimatorWalkReading, TheThumbnailsStrokeIsReadFromItsInkWhateverItsEdges)
{
    const auto down = [](bool soft) {
        return [soft](QImage& rows, QPoint at) {
            for (int y = 2; y < 36; ++y) {
                rows.setPixel(at + QPoint(18, y), grey(3));
                rows.setPixel(at + QPoint(19, y), grey(10));
                rows.setPixel(at + QPoint(17, y), grey(soft && y % 3 == 0 ? 120 : 190));
            }
            rows.setPixel(at + QPoint(18, 1), grey(134));
            rows.setPixel(at + QPoint(19, 1), grey(143));
            rows.setPixel(at + QPoint(18, 36), grey(50));
        };
    };
    const auto across = [](QImage& rows, QPoint at) {
        for (int x = 3; x < 35; ++x) {
            rows.setPixel(at + QPoint(x, 20), grey(4));
            rows.setPixel(at + QPoint(x, 21), grey(160));
        }
    };
    const auto none = [](QImage&, QPoint) {};
    struct Case {
        const char* name;
        QImage rows;
        char expected;
    };
    const Case cases[] = {
        {"soft vertical", layerRowsWith(down(true)), 'v'},
        {"crisp vertical", layerRowsWith(down(false)), 'v'},
        {"horizontal", layerRowsWith(across), 'h'},
        {"empty thumbnail", layerRowsWith(none), 0},
        {"top row of two", layerRowsWith(down(false), 2), 'v'},
        {"no thumbnail", layerRowsWith(none, 0), '-'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(thumbnailStroke(c.rows), c.expected) << c.name;
}

} // namespace
