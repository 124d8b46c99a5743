// A draft's time-lapse in the real program, driven from outside with X
// input: twenty strokes painted and saved, the draft's menu on the home
// opens its time-lapse, which plays; played again from the start, paused
// part-way, skipped to the end, where the canvas shows the draft as it was
// painted, sought back to the middle with the seek bar and on to the end
// again, and exported as a video that ffprobe reads. Every step leaves a screenshot; the output and log must hold no
// QML warning.
#include "e2e_driver.h"

#include "PulseServer.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace {

using namespace e2e;

namespace lapse {
// Horizontal strokes across the 800 × 600 canvas, in the drawing window's
// points, one every 27 px from y 200, below where the card of long work
// shows.
constexpr int kStrokes = 20;
inline int strokeY(int i) { return 200 + 27 * i; }
const int strokeLeft = 420, strokeRight = 1000;
// The longest a replay may take to reach the end, well inside the run's own
// time limit.
constexpr int kPlayedMs = 240000;
// The replay window's bars: the top one with the export button at its
// right end, the controls along the foot.
inline QPoint exportButton(const QRect& window) { return {window.width() - 26, 54}; }
inline QPoint playButton(const QRect& window) { return {26, window.height() - 28}; }
inline QPoint endButton(const QRect& window) { return {window.width() - 8 - 96 - 4 - 48 - 4 - 18, window.height() - 28}; }
// The middle of the seek bar, between the start and the end buttons.
inline QPoint seekBarMiddle(const QRect& window) { return {(88 + window.width() - 200) / 2, window.height() - 28}; }
// Where the canvas may show: between the bars.
inline QRect stage(const QRect& window) { return {0, 76, window.width(), window.height() - 76 - 56}; }
// The file dialog's accept button in a 1440 × 900 window.
const QPoint dialogAccept(979, 673);
} // namespace lapse

// The paper in image: the rows and columns where more than half the pixels
// are paper, so that a stray light pixel of the bars around counts for
// nothing. Empty when there is none.
QRect lapsePaperIn(const QImage& image)
{
    std::vector<int> rows(image.height()), columns(image.width());
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (isPaper(line[x])) {
                ++rows[y];
                ++columns[x];
            }
        }
    }
    const auto span = [](const std::vector<int>& counts) {
        const int most = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
        int first = -1, last = -1;
        for (int i = 0; i < int(counts.size()); ++i) {
            if (most > 0 && counts[i] * 2 > most) {
                first = first < 0 ? i : first;
                last = i;
            }
        }
        return std::pair<int, int>(first, last);
    };
    const auto [top, bottom] = span(rows);
    const auto [left, right] = span(columns);
    if (top < 0 || left < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The canvas shown in part of a window, at the size of the draft's picture.
QImage lapseCanvasShown(const QImage& part, const QRect& paper, const QSize& size)
{
    const QImage canvas = part.copy(paper);
    return canvas.size() == size ? canvas : canvas.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Pixels of a with no pixel of b within radius (in each direction) closer
// than tolerance in every channel; a and b have one size.
int lapseUnmatchedPixels(const QImage& a, const QImage& b, int radius, int tolerance, QImage* mask = nullptr)
{
    const auto near = [tolerance](QRgb p, QRgb q) {
        return std::abs(qRed(p) - qRed(q)) <= tolerance && std::abs(qGreen(p) - qGreen(q)) <= tolerance
            && std::abs(qBlue(p) - qBlue(q)) <= tolerance;
    };
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            // The same place first: most pixels match there.
            bool matched = near(p, b.pixel(x, y));
            for (int dy = -radius; dy <= radius && !matched; ++dy) {
                for (int dx = -radius; dx <= radius && !matched; ++dx) {
                    const int bx = x + dx, by = y + dy;
                    matched = bx >= 0 && by >= 0 && bx < b.width() && by < b.height() && near(p, b.pixel(bx, by));
                }
            }
            n += matched ? 0 : 1;
            if (mask && !matched)
                mask->setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    return n;
}

// How many of the strokes a picture of the canvas shows, by the dark share
// of the line through the middle of each; drawPaper is where the drawing
// window showed the canvas.
int lapseStrokesShown(const QImage& canvas, const QRect& drawPaper)
{
    int n = 0;
    for (int i = 0; i < lapse::kStrokes; ++i) {
        const int y = (lapse::strokeY(i) - drawPaper.top()) * canvas.height() / drawPaper.height();
        const int left = (lapse::strokeLeft + 40 - drawPaper.left()) * canvas.width() / drawPaper.width();
        const int right = (lapse::strokeRight - 40 - drawPaper.left()) * canvas.width() / drawPaper.width();
        const QImage line = canvas.copy(QRect(left, y, right - left, 1));
        n += shareOf(line, isDark) > 0.9 ? 1 : 0;
    }
    return n;
}

class EndToEndTimeLapse : public EndToEndTest {
protected:
    std::optional<ProgramWindow> timeLapseWindow()
    {
        for (const ProgramWindow& w : visibleWindows())
            if (w.name.startsWith(QStringLiteral("Time-lapse")))
                return w;
        return std::nullopt;
    }

    // A new 800 × 600 canvas with the strokes painted and saved, back on the
    // home; then its time-lapse opened from the cover's menu. Fills m_drawn
    // with the canvas as the drawing window showed it.
    void paintAndOpenTimeLapse()
    {
        start();
        ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
        std::optional<ProgramWindow> homeWin;
        ASSERT_TRUE(waitFor(QStringLiteral("t01-home"), [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs));
        ASSERT_TRUE(waitFor(QStringLiteral("t01-home"), [&] {
            const QImage window = grab(homeWin->rect);
            const QRgb corner = window.pixel(0, 0);
            return countIf(window, [corner](QRgb c) { return c != corner; }) > 10000;
        }));
        const QImage plainHome = grab(homeWin->rect);
        ASSERT_TRUE(actUntil(
            QStringLiteral("t02-new-canvas"), [&] { keys(*homeWin, {QStringLiteral("ctrl+n")}); },
            [&] { return differingPixels(grab(homeWin->rect), plainHome, 0) > 10000; }));
        keys(*homeWin, {QStringLiteral("ctrl+a")});
        type(QStringLiteral("800"));
        keys(*homeWin, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
        type(QStringLiteral("600"));
        keys(*homeWin, {QStringLiteral("Return")});

        std::optional<ProgramWindow> drawWin;
        ASSERT_TRUE(waitFor(QStringLiteral("t03-canvas"), [&] { return (drawWin = drawWindow()).has_value(); }));
        ASSERT_GE(drawWin->rect.width(), 1440) << "the layout below expects the window's own size";
        ASSERT_TRUE(waitBlankCanvas(*drawWin, QStringLiteral("t03-canvas")));
        for (int i = 0; i < lapse::kStrokes; ++i) {
            drag(*drawWin, {lapse::strokeLeft, lapse::strokeY(i)}, {lapse::strokeRight, lapse::strokeY(i)});
            moveTo(*drawWin, draw::restingPoint);
            const QRect covers(lapse::strokeLeft + 40, lapse::strokeY(i) - 1, lapse::strokeRight - lapse::strokeLeft - 80, 3);
            ASSERT_TRUE(waitFor(QStringLiteral("t04-strokes"), [&] { return shareOf(grabIn(*drawWin, covers), isDark) > 0.95; }))
                << "stroke " << i;
        }
        // The whole canvas shows, fitted to the part of the window the panels
        // leave free: its paper has the draft's shape.
        moveTo(*drawWin, draw::restingPoint);
        const QRect search(0, 40, drawWin->rect.width(), drawWin->rect.height() - 40);
        // The picture the replay must end on is taken with no stall notice
        // over it: a person closes the notice before looking.
        ASSERT_TRUE(waitFor(QStringLiteral("t04-strokes"), [&] {
            closeHangNotice(*drawWin);
            if (hangNotice(*drawWin))
                return false;
            m_drawPaper = lapsePaperIn(grabIn(*drawWin, search)).translated(search.topLeft());
            if (m_drawPaper.height() <= 300
                || std::abs(double(m_drawPaper.width()) / m_drawPaper.height() - 800.0 / 600.0) >= 0.01)
                return false;
            m_drawn = grabIn(*drawWin, m_drawPaper);
            return !hangNotice(*drawWin);
        })) << m_drawPaper.width() << "x" << m_drawPaper.height() << " at " << m_drawPaper.x() << "," << m_drawPaper.y();
        shot(QStringLiteral("t04-strokes"), *drawWin);
        saveShot(QStringLiteral("t04-drawn-canvas"), m_drawn);

        const QString folder = draftFolder();
        ASSERT_FALSE(folder.isEmpty()) << "no draft folder below " << m_home.path().toStdString();
        const QDateTime before = latestChange(folder);
        keys(*drawWin, {QStringLiteral("ctrl+s")});
        ASSERT_TRUE(waitFor(QStringLiteral("t05-save"), [&] { return latestChange(folder) > before; }));
        ASSERT_TRUE(waitFor(QStringLiteral("t05-saved"), [&] {
            closeHangNotice(*drawWin);
            return shareOf(grabIn(*drawWin, draw::busyCard), isPaper) == 1.0;
        }));
        click(*drawWin, draw::backButton);
        ASSERT_TRUE(waitFor(QStringLiteral("t06-home"),
                            [&] { return !drawWindow().has_value() && (homeWin = homeWindow()).has_value(); }));
        ASSERT_TRUE(waitFor(QStringLiteral("t06-home"),
                            [&] { return countIf(grabIn(*homeWin, home::firstCover), isDark) > 200; }));

        // The cover's menu: Open, Rename | Move, Copy | Delete | then the
        // time-lapse first among the rarer actions.
        const QImage menuClosed = grab(homeWin->rect);
        click(*homeWin, home::firstCover.center(), 3);
        ASSERT_TRUE(waitFor(QStringLiteral("t07-menu"),
                            [&] { return differingPixels(grab(homeWin->rect), menuClosed, 8) > 2000; }));
        shot(QStringLiteral("t07-menu"), *homeWin);
        ASSERT_TRUE(clickMenuEntry(*homeWin, home::firstCover.center(), 5, 3, QStringLiteral("t07-menu")));
        ASSERT_TRUE(waitFor(QStringLiteral("t08-time-lapse"), [&] { return (m_lapse = timeLapseWindow()).has_value(); }));
        ASSERT_EQ(m_lapse->rect.size(), QSize(1440, 900)) << "the layout below expects the window's own size";
        EXPECT_FALSE(homeWindow().has_value()) << "the home hides while the time-lapse shows";
    }

    // The paper of the replay window's canvas, in the draft's shape; empty
    // while none shows.
    QRect lapsePaper()
    {
        const QRect stage = lapse::stage(m_lapse->rect);
        const QRect paper = lapsePaperIn(grabIn(*m_lapse, stage));
        if (paper.height() < 300 || std::abs(double(paper.width()) / paper.height() - 800.0 / 600.0) > 0.01)
            return {};
        return paper.translated(stage.topLeft());
    }

    // The replay's canvas now, at the size of the drawn one; null while no
    // canvas shows.
    QImage lapseCanvas()
    {
        const QRect paper = lapsePaper();
        if (paper.isEmpty())
            return {};
        return lapseCanvasShown(grabIn(*m_lapse, paper), QRect(QPoint(0, 0), paper.size()), m_drawn.size());
    }

    // The replay shows the draft as painted: every stroke, and the picture
    // the drawing window showed. The two show the canvas at different zooms,
    // so resampling moves edges by a pixel or two, and a thin stroke comes
    // out a pixel or two thinner when replayed: a pixel counts as shown when
    // the other picture has one like it within three pixels, at half the
    // drawn size, and a few edges may stay unmatched. Half the strokes
    // missing leave several times the two percent allowed, and any stroke
    // missing fails the count of strokes.
    bool showsTheDraft(int* differing = nullptr)
    {
        const QImage now = lapseCanvas();
        if (now.isNull())
            return false;
        const QSize half = m_drawn.size() / 2;
        const QImage a = now.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage b = m_drawn.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_unmatched = a.convertToFormat(QImage::Format_RGB32);
        const int n = lapseUnmatchedPixels(a, b, 3, 64, &m_unmatched) + lapseUnmatchedPixels(b, a, 3, 64, &m_unmatched);
        if (differing)
            *differing = n;
        return lapseStrokesShown(now, m_drawPaper) == lapse::kStrokes && n <= half.width() * half.height() / 50;
    }

    int strokesNow()
    {
        const QImage now = lapseCanvas();
        return now.isNull() ? -1 : lapseStrokesShown(now, m_drawPaper);
    }

    // The time-lapse played to the end. At one times speed the replay keeps
    // the pace its frames are drawn at, and on a busy machine that is well
    // below the painting's own: what times out is a canvas that has stopped
    // coming nearer the draft, not the length of the whole replay.
    void waitForTheEnd(const QString& step)
    {
        int differing = -1;
        int fewest = std::numeric_limits<int>::max();
        QDeadlineTimer still(kStepMs);
        bool shown = false;
        (void)QTest::qWaitFor(
            [&] {
                shown = showsTheDraft(&differing);
                if (differing >= 0 && differing < fewest) {
                    fewest = differing;
                    still.setRemainingTime(kStepMs);
                }
                return shown || still.hasExpired();
            },
            lapse::kPlayedMs);
        if (!shown)
            timedOut(step);
        saveShot(step + QStringLiteral("-canvas"), lapseCanvas());
        shot(step, *m_lapse);
        if (!shown)
            saveShot(step + QStringLiteral("-unmatched"), m_unmatched);
        ASSERT_TRUE(shown) << differing << " pixels differ";
    }

    // Where the pointer rests between clicks: the middle of the top bar,
    // away from its buttons, so no hover state or tooltip shows.
    void restPointer() { moveTo(*m_lapse, {m_lapse->rect.width() / 2, 54}); }

    QImage m_drawn;
    QRect m_drawPaper;
    QImage m_unmatched; // the last comparison's unmatched pixels in red
    std::optional<ProgramWindow> m_lapse;
};

TEST_F(EndToEndTimeLapse, ATimeLapseIsPlayedPausedSkippedToTheEndAndExportedAsAnMp4ThatFfprobeReads)
{
    ASSERT_NO_FATAL_FAILURE(paintAndOpenTimeLapse());
    restPointer();

    // It plays at once, on a canvas of the draft's shape, to the end. The
    // button shows "pause" while playing, "play" once stopped.
    const QRect playIcon(lapse::playButton(m_lapse->rect) - QPoint(12, 12), QSize(24, 24));
    ASSERT_TRUE(waitFor(QStringLiteral("t09-playing"), [&] {
        const int n = strokesNow();
        return !lapsePaper().isEmpty() && n >= 0 && n < lapse::kStrokes;
    }));
    const QImage pauseIcon = grabIn(*m_lapse, playIcon);
    shot(QStringLiteral("t09-playing"), *m_lapse);
    ASSERT_NO_FATAL_FAILURE(waitForTheEnd(QStringLiteral("t10-played")));
    // The last stroke can show before the replay reports its end; a person
    // waits for the button to turn back to "play".
    ASSERT_TRUE(waitFor(QStringLiteral("t10-stopped"),
                        [&] { return differingPixels(grabIn(*m_lapse, playIcon), pauseIcon, 40) > 10; }));

    // Play again: from the start, stroke after stroke; paused part-way.
    click(*m_lapse, lapse::playButton(m_lapse->rect));
    int shown = -1;
    ASSERT_TRUE(waitFor(QStringLiteral("t11-replaying"), [&] {
        shown = strokesNow();
        return shown >= 1 && shown <= lapse::kStrokes / 2;
    })) << shown << " strokes showing";
    click(*m_lapse, lapse::playButton(m_lapse->rect));
    restPointer();
    ASSERT_TRUE(waitFor(QStringLiteral("t12-paused"),
                        [&] { return differingPixels(grabIn(*m_lapse, playIcon), pauseIcon, 40) > 10; }));
    const QImage paused = lapseCanvas();
    const int pausedAt = lapseStrokesShown(paused, m_drawPaper);
    saveShot(QStringLiteral("t12-paused-canvas"), paused);
    shot(QStringLiteral("t12-paused"), *m_lapse);
    EXPECT_LT(pausedAt, lapse::kStrokes);

    // Meanwhile, the speed changes: the paused canvas stays as it was.
    const QPoint speedBox(m_lapse->rect.width() - 8 - 48, m_lapse->rect.height() - 28);
    const QImage noPopup = grab(m_lapse->rect);
    click(*m_lapse, speedBox);
    ASSERT_TRUE(waitFor(QStringLiteral("t13-speed"),
                        [&] { return differingPixels(grab(m_lapse->rect), noPopup, 8) > 500; }));
    // Keys reach the list once it has opened; then the pointer leaves the
    // box, whose hover would raise its tooltip over the window compared.
    ASSERT_TRUE(waitStill(*m_lapse, QStringLiteral("t13-speed-open")));
    shot(QStringLiteral("t13-speed"), *m_lapse);
    keys(*m_lapse, {QStringLiteral("Down"), QStringLiteral("Return")});
    restPointer();
    ASSERT_TRUE(waitFor(QStringLiteral("t13-speed-chosen"),
                        [&] { return differingPixels(grab(m_lapse->rect), noPopup, 8) < 500; }));
    EXPECT_EQ(differingPixels(lapseCanvas(), paused, 0), 0) << "the canvas moved on while paused";

    // Skip to the end: the canvas is the draft as painted.
    click(*m_lapse, lapse::endButton(m_lapse->rect));
    ASSERT_NO_FATAL_FAILURE(waitForTheEnd(QStringLiteral("t14-end")));

    // The seek bar clicked at its middle: the replay goes back and stands
    // there with about half the strokes, then skips to the end again.
    click(*m_lapse, lapse::seekBarMiddle(m_lapse->rect));
    restPointer();
    int half = -1;
    ASSERT_TRUE(waitFor(QStringLiteral("t14-seek-back"), [&] {
        half = strokesNow();
        return half >= lapse::kStrokes / 4 && half <= lapse::kStrokes * 3 / 4;
    })) << half << " strokes showing";
    ASSERT_TRUE(waitFor(QStringLiteral("t14-seek-paused"),
                        [&] { return differingPixels(grabIn(*m_lapse, playIcon), pauseIcon, 40) > 10; }));
    ASSERT_TRUE(waitStill(*m_lapse, QStringLiteral("t14-seek-still")));
    const int stood = strokesNow();
    EXPECT_TRUE(stood >= lapse::kStrokes / 4 && stood <= lapse::kStrokes * 3 / 4) << stood << " strokes showing";
    shot(QStringLiteral("t14-seek-back"), *m_lapse);
    click(*m_lapse, lapse::endButton(m_lapse->rect));
    ASSERT_NO_FATAL_FAILURE(waitForTheEnd(QStringLiteral("t14-end-again")));

    // Exported from there: a video that ffprobe reads.
    const QImage noDialog = grab(m_lapse->rect);
    click(*m_lapse, lapse::exportButton(m_lapse->rect));
    ASSERT_TRUE(waitFor(QStringLiteral("t15-export-dialog"),
                        [&] { return differingPixels(grab(m_lapse->rect), noDialog, 8) > 20000; }));
    keys(*m_lapse, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("lapse.mp4"));
    shot(QStringLiteral("t15-export-dialog"), *m_lapse);
    click(*m_lapse, lapse::dialogAccept);
    restPointer();

    const QString video = m_home.filePath(QStringLiteral("lapse.mp4"));
    QJsonObject stream;
    ASSERT_TRUE(waitFor(QStringLiteral("t16-video"), [&] {
        if (!QFileInfo::exists(video))
            return false;
        QProcess ffprobe;
        ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                  QStringLiteral("-show_streams"), QStringLiteral("-count_frames"),
                                                  QStringLiteral("-of"), QStringLiteral("json"), video});
        if (!ffprobe.waitForFinished(kStepMs) || ffprobe.exitCode() != 0)
            return false;
        const QJsonArray streams = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object()["streams"].toArray();
        if (streams.isEmpty())
            return false;
        stream = streams.first().toObject();
        return true;
    }));
    shot(QStringLiteral("t16-video"), *m_lapse);
    EXPECT_EQ(stream["codec_name"].toString(), QStringLiteral("h264"));
    EXPECT_EQ(stream["width"].toInt(), 800);
    EXPECT_EQ(stream["height"].toInt(), 600);
    EXPECT_GT(stream["nb_read_frames"].toString().toInt(), 1);

    // Back to the drafts.
    click(*m_lapse, draw::backButton);
    ASSERT_TRUE(waitFor(QStringLiteral("t17-home"),
                        [&] { return !timeLapseWindow().has_value() && homeWindow().has_value(); }));
    keepHangReports();
    m_program.kill();
    m_program.waitForFinished(kStepMs);
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    // The encoder's own chatter (its option string on every export) stays
    // out of the output and the log.
    const QStringList chatter = linesSaid({QStringLiteral("libx264"), QStringLiteral("options: cabac")});
    EXPECT_TRUE(chatter.isEmpty()) << chatter.join(QLatin1Char('\n')).toStdString();
}

// Every draft folder below home, sorted.
QStringList lapseDraftFolders(const QString& home)
{
    QStringList out;
    QDirIterator it(home, {QStringLiteral("info")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.absolutePath().contains(QStringLiteral("/drafts/")))
            out << info.absolutePath();
    }
    out.sort();
    return out;
}

// The files of a draft folder and their bytes.
QMap<QString, QByteArray> lapseFolderFiles(const QString& folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            out[QDir(folder).relativeFilePath(path)] = f.readAll();
    }
    return out;
}

// The files that differ between two pictures of a folder.
QString lapseChangedFiles(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
{
    QStringList changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key()))
            changed << QStringLiteral("gone: ") + it.key();
        else if (after.value(it.key()) != it.value())
            changed << QStringLiteral("changed: ") + it.key();
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key()))
            changed << QStringLiteral("new: ") + it.key();
    return changed.join(QStringLiteral(", "));
}

// A time-lapse paused part-way and cut there: the cut process plays to its
// end, and is saved as a new draft that opens with the strokes the cut
// kept, while the draft played keeps every file as it was.
TEST_F(EndToEndTimeLapse, ATimeLapseCutPartWayIsSavedAsANewDraftAndTheDraftPlayedStaysAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(paintAndOpenTimeLapse());
    restPointer();

    // The view follows the painter's view changes from here on.
    const QPoint follow(m_lapse->rect.width() - 454, 54);
    click(*m_lapse, follow);
    restPointer();
    // Paused once more than half of the strokes show.
    const QRect playIcon(lapse::playButton(m_lapse->rect) - QPoint(12, 12), QSize(24, 24));
    QImage pauseIcon;
    ASSERT_TRUE(waitFor(QStringLiteral("u09-playing"), [&] {
        const int n = strokesNow();
        if (n >= 1 && pauseIcon.isNull())
            pauseIcon = grabIn(*m_lapse, playIcon);
        return n >= 11 && n < lapse::kStrokes - 2;
    }, lapse::kPlayedMs));
    click(*m_lapse, lapse::playButton(m_lapse->rect));
    restPointer();
    ASSERT_TRUE(waitFor(QStringLiteral("u10-paused"),
                        [&] { return differingPixels(grabIn(*m_lapse, playIcon), pauseIcon, 40) > 10; }));
    ASSERT_TRUE(waitStill(*m_lapse, QStringLiteral("u10-paused")));
    const int pausedAt = strokesNow();
    shot(QStringLiteral("u10-paused"), *m_lapse);
    // The draft as the replay opened it (its opening may fold the records'
    // lists into one another, as any opening does).
    const QString played = draftFolder();
    const QMap<QString, QByteArray> playedFiles = lapseFolderFiles(played);
    ASSERT_FALSE(playedFiles.isEmpty());

    // Cut there: the cut process plays from the start to its end.
    const QPoint cutHere(m_lapse->rect.width() - 228, 54);
    click(*m_lapse, cutHere);
    restPointer();
    ASSERT_TRUE(waitFor(QStringLiteral("u11-cut-playing"), [&] { return strokesNow() < pausedAt; }));
    shot(QStringLiteral("u11-cut-playing"), *m_lapse);
    ASSERT_TRUE(waitFor(QStringLiteral("u12-cut-played"), [&] {
        return differingPixels(grabIn(*m_lapse, playIcon), pauseIcon, 40) > 10 && strokesNow() >= pausedAt;
    }, lapse::kPlayedMs));
    ASSERT_TRUE(waitStill(*m_lapse, QStringLiteral("u12-cut-played")));
    const int kept = strokesNow();
    shot(QStringLiteral("u12-cut-played"), *m_lapse);
    EXPECT_GE(kept, pausedAt);
    EXPECT_LE(kept, pausedAt + 1) << "the cut kept more than was shown";

    // Saved as a new draft.
    const QPoint saveCut(m_lapse->rect.width() - 26 - 24 - 100, 54);
    click(*m_lapse, saveCut);
    restPointer();
    // The copy's folder comes first and its files after: the save has
    // ended once the log says the copy is kept.
    ASSERT_TRUE(waitFor(QStringLiteral("u13-saved"), [&] {
        return lapseDraftFolders(m_home.path()).size() == 2
            && !linesSaid({QStringLiteral("kept as a new draft")}).isEmpty();
    }));
    ASSERT_TRUE(waitStill(*m_lapse, QStringLiteral("u13-saved")));
    shot(QStringLiteral("u13-saved"), *m_lapse);
    EXPECT_EQ(lapseChangedFiles(playedFiles, lapseFolderFiles(played)).toStdString(), "")
        << "the cut was saved over the draft played " << played.toStdString() << " of "
        << lapseDraftFolders(m_home.path()).join(QLatin1Char(' ')).toStdString();

    // The new draft, second on the home (it keeps the creation time of the
    // draft it was cut from, and comes after it), opens with the strokes
    // kept.
    click(*m_lapse, draw::backButton);
    std::optional<ProgramWindow> homeWin;
    const QRect secondCover = home::cover(1);
    ASSERT_TRUE(waitFor(QStringLiteral("u14-home"),
                        [&] { return !timeLapseWindow().has_value() && (homeWin = homeWindow()).has_value(); }));
    // A cover's paper with strokes on it; the home's own background is
    // dark too.
    ASSERT_TRUE(waitFor(QStringLiteral("u14-home"), [&] {
        const QImage cover = grabIn(*homeWin, secondCover);
        return countIf(cover, isPaper) > 2000 && countIf(cover, isDark) > 200;
    }));
    shot(QStringLiteral("u14-home"), *homeWin);
    click(*homeWin, secondCover.center());
    std::optional<ProgramWindow> drawWin;
    ASSERT_TRUE(waitFor(QStringLiteral("u15-cut-draft"), [&] { return (drawWin = drawWindow()).has_value(); }));
    int shownInDraft = -1;
    ASSERT_TRUE(waitFor(QStringLiteral("u15-cut-draft"), [&] {
        closeHangNotice(*drawWin);
        int n = 0;
        for (int i = 0; i < lapse::kStrokes; ++i) {
            const QRect covers(lapse::strokeLeft + 40, lapse::strokeY(i) - 1, lapse::strokeRight - lapse::strokeLeft - 80, 3);
            n += shareOf(grabIn(*drawWin, covers), isDark) > 0.95 ? 1 : 0;
        }
        shownInDraft = n;
        return n == kept;
    })) << shownInDraft << " strokes in the new draft, " << kept << " kept by the cut";
    shot(QStringLiteral("u15-cut-draft"), *drawWin);
    EXPECT_EQ(lapseChangedFiles(playedFiles, lapseFolderFiles(played)).toStdString(), "")
        << "opening the new draft changed the draft played";

    keepHangReports();
    m_program.kill();
    m_program.waitForFinished(kStepMs);
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// The longest dark run along a row (across) or a column (down) of a
// picture of the canvas.
int lapseLongestRun(const QImage& canvas, bool across)
{
    int most = 0;
    const int lines = across ? canvas.height() : canvas.width();
    const int length = across ? canvas.width() : canvas.height();
    for (int i = 0; i < lines; ++i) {
        int run = 0;
        for (int j = 0; j < length; ++j) {
            run = isDark(across ? canvas.pixel(j, i) : canvas.pixel(i, j)) ? run + 1 : 0;
            most = std::max(most, run);
        }
    }
    return most;
}

// An animation of two frames, a stroke across on the first, one down on the
// second, another across on the first, saved with the second showing: its
// time-lapse shows each stroke on its own frame, never the second frame's
// stroke over the first's, and ends on the second frame as the painter left
// it, though the last stroke lies on the first.
TEST_F(EndToEndTimeLapse, AnAnimationsTimeLapseShowsEachStrokeOnItsOwnFrameAndEndsOnTheFrameLeftShowing)
{
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> homeWin;
    ASSERT_TRUE(waitFor(QStringLiteral("n01-home"), [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs));
    ASSERT_TRUE(waitFor(QStringLiteral("n01-home"), [&] {
        const QImage window = grab(homeWin->rect);
        const QRgb corner = window.pixel(0, 0);
        return countIf(window, [corner](QRgb c) { return c != corner; }) > 10000;
    }));
    const QImage plainHome = grab(homeWin->rect);
    ASSERT_TRUE(actUntil(
        QStringLiteral("n02-new-animation"), [&] { keys(*homeWin, {QStringLiteral("ctrl+n")}); },
        [&] { return differingPixels(grab(homeWin->rect), plainHome, 0) > 10000; }));
    keys(*homeWin, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("800"));
    keys(*homeWin, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    type(QStringLiteral("600"));
    const QImage unticked = grab(homeWin->rect);
    click(*homeWin, home::animationChoice);
    ASSERT_TRUE(waitFor(QStringLiteral("n02-new-animation"),
                        [&] { return differingPixels(grab(homeWin->rect), unticked, 8) > 200; }));
    keys(*homeWin, {QStringLiteral("Return")});

    // The timeline docked under the canvas: its add-frame button. The canvas
    // is fitted above it at 0.8 of its size (the 20 px brush draws 5 px
    // wide): the bands each stroke covers, and the left of the card of long
    // work, clear of the strokes.
    const QPoint addFrameButton(22, 665);
    const QRect acrossCovers(400, 258, 180, 3);
    const QRect againCovers(400, 358, 180, 3);
    const QRect downCovers(725, 240, 3, 160);
    const QRect busyCardLeft(540, 110, 160, 70);
    std::optional<ProgramWindow> drawWin;
    ASSERT_TRUE(waitFor(QStringLiteral("n03-canvas"), [&] { return (drawWin = drawWindow()).has_value(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("n03-canvas"),
                        [&] { return shareOf(grabIn(*drawWin, busyCardLeft), isPaper) == 1.0; }));
    moveTo(*drawWin, draw::restingPoint);
    drag(*drawWin, {320, 259}, {620, 259});
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("n04-frame1"),
                        [&] { return shareOf(grabIn(*drawWin, acrossCovers), isDark) > 0.95; }));
    shot(QStringLiteral("n04-frame1"), *drawWin);
    click(*drawWin, addFrameButton);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("n05-frame2"),
                        [&] { return shareOf(grabIn(*drawWin, acrossCovers), isDark) < 0.05; }));
    drag(*drawWin, {726, 160}, {726, 460});
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("n05-frame2"),
                        [&] { return shareOf(grabIn(*drawWin, downCovers), isDark) > 0.95; }));
    shot(QStringLiteral("n05-frame2"), *drawWin);
    // The timeline's cells of the first track, 56 px apart from x 227.
    const auto cellCentre = [](int frame) { return QPoint(227 + 56 * frame + 28, 737); };
    click(*drawWin, cellCentre(0));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("n05-frame1-again"),
                        [&] { return shareOf(grabIn(*drawWin, acrossCovers), isDark) > 0.95; }));
    drag(*drawWin, {320, 359}, {620, 359});
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("n05-frame1-again"),
                        [&] { return shareOf(grabIn(*drawWin, againCovers), isDark) > 0.95; }));
    shot(QStringLiteral("n05-frame1-again"), *drawWin);
    click(*drawWin, cellCentre(1));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("n05-frame2-shown"), [&] {
        return shareOf(grabIn(*drawWin, downCovers), isDark) > 0.95
            && shareOf(grabIn(*drawWin, againCovers), isDark) < 0.05;
    }));
    shot(QStringLiteral("n05-frame2-shown"), *drawWin);

    const QString folder = draftFolder();
    ASSERT_FALSE(folder.isEmpty()) << "no draft folder below " << m_home.path().toStdString();
    const QDateTime before = latestChange(folder);
    keys(*drawWin, {QStringLiteral("ctrl+s")});
    ASSERT_TRUE(waitFor(QStringLiteral("n06-save"), [&] { return latestChange(folder) > before; }));
    ASSERT_TRUE(waitFor(QStringLiteral("n06-saved"), [&] {
        closeHangNotice(*drawWin);
        return shareOf(grabIn(*drawWin, busyCardLeft), isPaper) == 1.0;
    }));
    click(*drawWin, draw::backButton);
    ASSERT_TRUE(waitFor(QStringLiteral("n07-home"),
                        [&] { return !drawWindow().has_value() && (homeWin = homeWindow()).has_value(); }));
    // The cover shows the second frame's stroke a pixel or two wide, so grey
    // rather than black.
    ASSERT_TRUE(waitFor(QStringLiteral("n07-home"), [&] {
        return countIf(grabIn(*homeWin, home::firstCover), [](QRgb c) { return qGray(c) < 140; }) > 20;
    }));
    // A menu that closed as the home laid its covers out again is opened
    // again, as a person opens it.
    const QImage menuClosed = grab(homeWin->rect);
    ASSERT_TRUE(actUntil(
        QStringLiteral("n09-time-lapse"),
        [&] {
            click(*homeWin, home::firstCover.center(), 3);
            if (QTest::qWaitFor([&] { return differingPixels(grab(homeWin->rect), menuClosed, 8) > 2000; },
                                kRetryMs))
                clickMenuEntry(*homeWin, home::firstCover.center(), 5, 3, QStringLiteral("n08-menu"));
        },
        [&] { return (m_lapse = timeLapseWindow()).has_value(); }));
    restPointer();

    // Played at the painter's pace: each look at the canvas shows the
    // stroke across, the stroke down, or neither, never both.
    const QRect playIcon(lapse::playButton(m_lapse->rect) - QPoint(12, 12), QSize(24, 24));
    QImage playingIcon;
    bool sawAcross = false, sawBoth = false, stopped = false;
    QImage last;
    ASSERT_TRUE(waitFor(QStringLiteral("n10-playing"), [&] {
        const QRect stage = lapse::stage(m_lapse->rect);
        const QRect paper = lapsePaperIn(grabIn(*m_lapse, stage));
        if (paper.height() < 300)
            return false;
        const QImage canvas = grabIn(*m_lapse, paper.translated(stage.topLeft()));
        const bool across = lapseLongestRun(canvas, true) > canvas.width() / 8;
        const bool down = lapseLongestRun(canvas, false) > canvas.height() / 8;
        if (across && down && !sawBoth) {
            sawBoth = true;
            saveShot(QStringLiteral("n10-both-strokes"), canvas);
        }
        sawAcross = sawAcross || (across && !down);
        last = canvas;
        const QImage icon = grabIn(*m_lapse, playIcon);
        if (playingIcon.isNull() && (across || down))
            playingIcon = icon;
        stopped = !playingIcon.isNull() && differingPixels(icon, playingIcon, 40) > 10;
        return stopped;
    }, lapse::kPlayedMs));
    // The picture the replay ended on, once it is drawn.
    ASSERT_TRUE(waitStill(*m_lapse, QStringLiteral("n11-end")));
    {
        const QRect stage = lapse::stage(m_lapse->rect);
        const QRect paper = lapsePaperIn(grabIn(*m_lapse, stage));
        last = grabIn(*m_lapse, paper.translated(stage.topLeft()));
    }
    saveShot(QStringLiteral("n11-end-canvas"), last);
    shot(QStringLiteral("n11-end"), *m_lapse);
    EXPECT_TRUE(sawAcross) << "the first frame's stroke never showed on its own";
    EXPECT_FALSE(sawBoth) << "the second frame's stroke showed over the first frame";
    EXPECT_GT(lapseLongestRun(last, false), last.height() / 4) << "the end does not show the second frame";
    EXPECT_LT(lapseLongestRun(last, true), last.width() / 8) << "the end shows the first frame";

    click(*m_lapse, draw::backButton);
    ASSERT_TRUE(waitFor(QStringLiteral("n12-home"),
                        [&] { return !timeLapseWindow().has_value() && homeWindow().has_value(); }));
    keepHangReports();
    m_program.kill();
    m_program.waitForFinished(kStepMs);
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

namespace twoTracks {
// The timeline docked under the canvas: its tool rows, the ruler and the
// track rows of 56 px cells right of the 224 px track headers; a new track
// comes above the first.
const QPoint addFrameButton(22, 665);
const QPoint addTrackButton(513, 665);
const QPoint importSoundButton(551, 665);
const QPoint recordButton(588, 665);
// The first row of a file dialog's list.
const QPoint firstFileRow(493, 306);
const QPoint lengthField(279, 633);
inline QPoint cellCentre(int row, int frame) { return {227 + 56 * frame + 28, 711 + 52 * row + 26}; }
inline QPoint rulerAt(int frame) { return {227 + 56 * frame + 28, 696}; }
inline QRect headGrip(int frame) { return {227 + 56 * frame + 28 - 5, 688, 10, 16}; }
inline bool isHeadShown(QRgb c) { return qRed(c) > 180 && qGreen(c) < 130 && qBlue(c) < 130; }
// The ruler's band of a play range over frames 2 to 4.
const QRect rangeBand(227 + 56 + 6, 686, 3 * 56 - 12, 4);
inline bool isRangeBlue(QRgb c) { return qBlue(c) > qRed(c) + 30; }
// The strokes on the canvas, which shows at 0.8 of its size above the
// timeline: across frame 1 and down frame 2 of the first track, and a
// diagonal on the second track's first position, clear of both.
const QPoint acrossFrom(320, 259), acrossTo(620, 259);
const QPoint downFrom(726, 160), downTo(726, 460);
const QPoint diagonalFrom(340, 520), diagonalTo(640, 300);
// The left of the card of long work, clear of the strokes.
const QRect busyCardLeft(540, 110, 160, 70);
// Where the canvas may show above the timeline.
const QRect canvasAbove(100, 84, 1000, 508);
} // namespace twoTracks

// The share of a segment (in the canvas's own 0..1 coordinates) that a
// picture of the canvas shows dark, sampled along its middle part.
double segmentShown(const QImage& canvas, QPointF from, QPointF to)
{
    if (canvas.isNull())
        return 0;
    const int radius = std::max(2, canvas.width() / 160);
    int dark = 0, samples = 0;
    for (double t = 0.15; t <= 0.851; t += 0.05, ++samples) {
        const QPointF p = from + (to - from) * t;
        const int cx = int(p.x() * canvas.width()), cy = int(p.y() * canvas.height());
        bool found = false;
        for (int dy = -radius; dy <= radius && !found; ++dy)
            for (int dx = -radius; dx <= radius && !found; ++dx) {
                const int x = cx + dx, y = cy + dy;
                found = x >= 0 && y >= 0 && x < canvas.width() && y < canvas.height() && qGray(canvas.pixel(x, y)) < 110;
            }
        dark += found ? 1 : 0;
    }
    return samples ? double(dark) / samples : 0;
}

// Which of the three strokes a picture of the canvas shows.
struct StrokesSeen {
    bool across = false, down = false, diagonal = false;
    bool any() const { return across || down || diagonal; }
    // The second frame's stroke with a stroke of another frame: a picture no
    // frame ever had.
    bool mixed() const { return down && (across || diagonal); }
};

class TwoTrackStrokes {
public:
    explicit TwoTrackStrokes(const QRect& drawPaper) : m_paper(drawPaper) {}
    StrokesSeen of(const QImage& canvas) const
    {
        const auto shown = [&](QPoint a, QPoint b) { return segmentShown(canvas, at(a), at(b)) > 0.8; };
        return {shown(twoTracks::acrossFrom, twoTracks::acrossTo), shown(twoTracks::downFrom, twoTracks::downTo),
                shown(twoTracks::diagonalFrom, twoTracks::diagonalTo)};
    }

private:
    QPointF at(QPoint p) const
    {
        return {double(p.x() - m_paper.left()) / m_paper.width(), double(p.y() - m_paper.top()) / m_paper.height()};
    }
    QRect m_paper;
};

// An animation of two tracks: a stroke across on frame 1 and one down on
// frame 2 of the first, a diagonal drawn on the second track's empty first
// position, which becomes its frame; the length changed, undone and set
// again, a play range, a sound imported and one recorded and trimmed; saved
// with frame 2 showing. Its time-lapse never
// shows frame 2's stroke with another frame's, shows the diagonal on its own
// frame and ends on frame 2; its video shows the diagonal too. Opened again,
// the range switched off and left at once: the window asks, the answer Save
// keeps it; left unchanged, it goes without a question.
TEST_F(EndToEndTimeLapse, ADrawingOnASecondTracksEmptyPositionPlaysOnItsOwnFrameAndARangeChangeIsAskedAbout)
{
    using namespace twoTracks;
    // The program records from the private sound server's input, which
    // hears what is played into its output.
    orv::test::PulseServer& pulse = orv::test::PulseServer::instance();
    ASSERT_TRUE(pulse.started()) << pulse.error().toStdString();
    m_env.insert(QStringLiteral("PULSE_SERVER"), qEnvironmentVariable("PULSE_SERVER"));
    m_env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), qEnvironmentVariable("PULSE_CLIENTCONFIG"));
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> homeWin;
    ASSERT_TRUE(waitFor(QStringLiteral("w01-home"), [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs));
    ASSERT_TRUE(waitFor(QStringLiteral("w01-home"), [&] {
        const QImage window = grab(homeWin->rect);
        const QRgb corner = window.pixel(0, 0);
        return countIf(window, [corner](QRgb c) { return c != corner; }) > 10000;
    }));
    const QImage plainHome = grab(homeWin->rect);
    ASSERT_TRUE(actUntil(
        QStringLiteral("w02-new-animation"), [&] { keys(*homeWin, {QStringLiteral("ctrl+n")}); },
        [&] { return differingPixels(grab(homeWin->rect), plainHome, 0) > 10000; }));
    keys(*homeWin, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("800"));
    keys(*homeWin, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    type(QStringLiteral("600"));
    const QImage unticked = grab(homeWin->rect);
    click(*homeWin, home::animationChoice);
    ASSERT_TRUE(waitFor(QStringLiteral("w02-new-animation"),
                        [&] { return differingPixels(grab(homeWin->rect), unticked, 8) > 200; }));
    keys(*homeWin, {QStringLiteral("Return")});

    std::optional<ProgramWindow> drawWin;
    ASSERT_TRUE(waitFor(QStringLiteral("w03-canvas"), [&] { return (drawWin = drawWindow()).has_value(); }));
    ASSERT_GE(drawWin->rect.width(), 1440) << "the layout below expects the window's own size";
    moveTo(*drawWin, draw::restingPoint);
    QRect paper;
    ASSERT_TRUE(waitFor(QStringLiteral("w03-canvas"), [&] {
        if (shareOf(grabIn(*drawWin, busyCardLeft), isPaper) != 1.0)
            return false;
        paper = lapsePaperIn(grabIn(*drawWin, canvasAbove)).translated(canvasAbove.topLeft());
        return paper.height() > 300 && std::abs(double(paper.width()) / paper.height() - 800.0 / 600.0) < 0.01;
    })) << paper.width() << "x" << paper.height();
    shot(QStringLiteral("w03-canvas"), *drawWin);
    const TwoTrackStrokes strokes(paper);
    const auto drawnNow = [&] { return strokes.of(grabIn(*drawWin, paper)); };

    drag(*drawWin, acrossFrom, acrossTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("w04-frame1"), [&] { return drawnNow().across; }));
    shot(QStringLiteral("w04-frame1"), *drawWin);
    click(*drawWin, addFrameButton);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("w05-frame2"), [&] { return !drawnNow().across; }));
    drag(*drawWin, downFrom, downTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("w05-frame2"), [&] { return drawnNow().down; }));
    shot(QStringLiteral("w05-frame2"), *drawWin);

    // The second track, above the first; its first position is empty until
    // the diagonal drawn there makes its frame.
    const QImage oneTrack = grabIn(*drawWin, QRect(227, 711, 56 * 6, 104));
    click(*drawWin, addTrackButton);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("w06-track"), [&] {
        return differingPixels(grabIn(*drawWin, QRect(227, 711, 56 * 6, 104)), oneTrack, 24) > 500;
    }));
    ASSERT_TRUE(actUntil(QStringLiteral("w06-track"), [&] {
        click(*drawWin, cellCentre(0, 0));
        moveTo(*drawWin, draw::restingPoint);
    }, [&] { return countIf(grabIn(*drawWin, headGrip(0)), isHeadShown) > 40 && drawnNow().across; }));
    drag(*drawWin, diagonalFrom, diagonalTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("w06-diagonal"), [&] { return drawnNow().diagonal; }));
    shot(QStringLiteral("w06-diagonal"), *drawWin);

    // The length: one second, undone, then three.
    const auto setLength = [&](int seconds) {
        click(*drawWin, lengthField);
        keys(*drawWin, {QStringLiteral("ctrl+a")});
        type(QString::number(seconds));
        keys(*drawWin, {QStringLiteral("Return")});
        moveTo(*drawWin, draw::restingPoint);
    };
    // A position past the end shows darker.
    const QRect pastOneSecond(227 + 56 * 13 + 4, 711 + 52 + 6, 48, 40);
    const auto isPastEnd = [](QRgb c) { return qRed(c) < 30 && qGreen(c) < 30 && qBlue(c) < 32; };
    setLength(1);
    ASSERT_TRUE(waitFor(QStringLiteral("w07-length"),
                        [&] { return shareOf(grabIn(*drawWin, pastOneSecond), isPastEnd) > 0.8; }));
    shot(QStringLiteral("w07-length"), *drawWin);
    keys(*drawWin, {QStringLiteral("ctrl+z")});
    ASSERT_TRUE(waitFor(QStringLiteral("w07-length-undone"),
                        [&] { return shareOf(grabIn(*drawWin, pastOneSecond), isPastEnd) < 0.2; }));
    setLength(3);
    // The play range: frames 2 to 4, from the ruler's menu.
    for (const auto& [frame, row] : {std::pair{1, 0}, std::pair{3, 1}}) {
        click(*drawWin, rulerAt(frame), 3);
        ASSERT_TRUE(clickMenuEntry(*drawWin, rulerAt(frame), row, 0, QStringLiteral("w08-range")));
        moveTo(*drawWin, draw::restingPoint);
    }
    ASSERT_TRUE(waitFor(QStringLiteral("w08-range"), [&] { return countIf(grabIn(*drawWin, rangeBand), isRangeBlue) > 50; }));
    shot(QStringLiteral("w08-range"), *drawWin);
    // A sound imported from the file dialog, which opens on the pictures
    // folder: its only file.
    {
        const QString pictures = m_home.filePath(QStringLiteral("Pictures"));
        ASSERT_TRUE(QDir().mkpath(pictures));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                                                QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                                QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                QStringLiteral("sine=frequency=440:sample_rate=44100:duration=1"),
                                                QStringLiteral("-ac"), QStringLiteral("2"),
                                                pictures + QStringLiteral("/tone.wav")});
        ASSERT_TRUE(ffmpeg.waitForFinished(kStepMs) && ffmpeg.exitCode() == 0);
    }
    const QRect trackRows(227, 711, 56 * 17, 156);
    const auto isGreenish = [](QRgb c) { return qGreen(c) > qRed(c) + 15 && qGreen(c) > qBlue(c) + 5; };
    const QImage noSoundDialog = grab(drawWin->rect);
    click(*drawWin, importSoundButton);
    ASSERT_TRUE(waitFor(QStringLiteral("w09-sound-dialog"),
                        [&] { return differingPixels(grab(drawWin->rect), noSoundDialog, 8) > 20000; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("w09-sound-dialog")));
    click(*drawWin, firstFileRow);
    shot(QStringLiteral("w09-sound-dialog"), *drawWin);
    click(*drawWin, lapse::dialogAccept);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("w09-sound"), [&] { return countIf(grabIn(*drawWin, trackRows), isGreenish) > 200; }));
    shot(QStringLiteral("w09-sound"), *drawWin);
    // A sound recorded from the microphone at the fourth position of the
    // first track (the tone played into the private sound server), then
    // trimmed by its left edge two positions on.
    const auto recordingStreams = [] {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
        if (!pactl.waitForFinished(kStepMs) || pactl.exitCode() != 0)
            return -1;
        const QString out = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
        return out.isEmpty() ? 0 : int(out.split(QLatin1Char('\n')).size());
    };
    ASSERT_TRUE(actUntil(QStringLiteral("w09-record"), [&] {
        click(*drawWin, cellCentre(1, 3));
        moveTo(*drawWin, draw::restingPoint);
    }, [&] { return countIf(grabIn(*drawWin, headGrip(3)), isHeadShown) > 40; }));
    const int streams = recordingStreams();
    ASSERT_GE(streams, 0);
    click(*drawWin, recordButton);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("w09-record"), [&] { return recordingStreams() > streams; }));
    shot(QStringLiteral("w09-recording"), *drawWin);
    {
        QProcess player;
        player.start(QStringLiteral("paplay"), {m_home.filePath(QStringLiteral("Pictures/tone.wav"))});
        ASSERT_TRUE(player.waitForFinished(kStepMs) && player.exitCode() == 0)
            << player.readAllStandardError().toStdString();
    }
    click(*drawWin, recordButton);
    moveTo(*drawWin, draw::restingPoint);
    const QRect recordedCells(227 + 56 * 3 + 4, 711 + 52 + 6, 56 * 4 - 8, 40);
    ASSERT_TRUE(waitFor(QStringLiteral("w09-recorded"),
                        [&] { return shareOf(grabIn(*drawWin, recordedCells), isGreenish) > 0.5; }));
    shot(QStringLiteral("w09-recorded"), *drawWin);
    const QPoint edge(227 + 56 * 3, cellCentre(1, 3).y());
    drag(*drawWin, edge, edge + QPoint(2 * 56, 0));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("w09-trimmed"), [&] {
        return countIf(grabIn(*drawWin, QRect(227 + 56 * 3 + 4, 711 + 52 + 6, 48, 40)), isGreenish) < 20
            && shareOf(grabIn(*drawWin, QRect(227 + 56 * 5 + 4, 711 + 52 + 6, 48, 40)), isGreenish) > 0.5;
    }));
    shot(QStringLiteral("w09-trimmed"), *drawWin);
    // Left showing frame 2 of the first track.
    ASSERT_TRUE(actUntil(QStringLiteral("w09-frame2"), [&] {
        click(*drawWin, cellCentre(1, 1));
        moveTo(*drawWin, draw::restingPoint);
    }, [&] {
        const StrokesSeen seen = drawnNow();
        return seen.down && !seen.diagonal && !seen.across;
    }));
    shot(QStringLiteral("w09-frame2"), *drawWin);

    const QString folder = draftFolder();
    ASSERT_FALSE(folder.isEmpty()) << "no draft folder below " << m_home.path().toStdString();
    const QDateTime before = latestChange(folder);
    keys(*drawWin, {QStringLiteral("ctrl+s")});
    ASSERT_TRUE(waitFor(QStringLiteral("w10-save"), [&] { return latestChange(folder) > before; }));
    ASSERT_TRUE(waitFor(QStringLiteral("w10-saved"), [&] {
        closeHangNotice(*drawWin);
        return shareOf(grabIn(*drawWin, busyCardLeft), isPaper) == 1.0;
    }));
    click(*drawWin, draw::backButton);
    ASSERT_TRUE(waitFor(QStringLiteral("w11-home"),
                        [&] { return !drawWindow().has_value() && (homeWin = homeWindow()).has_value(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("w11-home"), [&] {
        return countIf(grabIn(*homeWin, home::firstCover), [](QRgb c) { return qGray(c) < 140; }) > 20;
    }));
    shot(QStringLiteral("w11-home"), *homeWin);
    const QImage menuClosed = grab(homeWin->rect);
    click(*homeWin, home::firstCover.center(), 3);
    ASSERT_TRUE(waitFor(QStringLiteral("w12-menu"),
                        [&] { return differingPixels(grab(homeWin->rect), menuClosed, 8) > 2000; }));
    ASSERT_TRUE(clickMenuEntry(*homeWin, home::firstCover.center(), 5, 3, QStringLiteral("w12-menu")));
    ASSERT_TRUE(waitFor(QStringLiteral("w13-time-lapse"), [&] { return (m_lapse = timeLapseWindow()).has_value(); }));
    restPointer();

    // Played at the painter's pace, looked at until it stops.
    const QRect playIcon(lapse::playButton(m_lapse->rect) - QPoint(12, 12), QSize(24, 24));
    QImage playingIcon;
    bool sawDiagonal = false, sawMixed = false;
    QImage last;
    ASSERT_TRUE(waitFor(QStringLiteral("w14-playing"), [&] {
        const QRect stage = lapse::stage(m_lapse->rect);
        const QRect shown = lapsePaperIn(grabIn(*m_lapse, stage));
        if (shown.height() < 300)
            return false;
        const QImage canvas = grabIn(*m_lapse, shown.translated(stage.topLeft()));
        const StrokesSeen seen = strokes.of(canvas);
        if (seen.diagonal && !sawDiagonal) {
            sawDiagonal = true;
            saveShot(QStringLiteral("w14-diagonal-on-its-frame"), canvas);
        }
        if (seen.mixed() && !sawMixed) {
            sawMixed = true;
            saveShot(QStringLiteral("w14-mixed-frames"), canvas);
        }
        last = canvas;
        const QImage icon = grabIn(*m_lapse, playIcon);
        if (playingIcon.isNull() && seen.any())
            playingIcon = icon;
        return !playingIcon.isNull() && differingPixels(icon, playingIcon, 40) > 10;
    }, lapse::kPlayedMs));
    ASSERT_TRUE(waitStill(*m_lapse, QStringLiteral("w15-end")));
    {
        const QRect stage = lapse::stage(m_lapse->rect);
        last = grabIn(*m_lapse, lapsePaperIn(grabIn(*m_lapse, stage)).translated(stage.topLeft()));
    }
    saveShot(QStringLiteral("w15-end-canvas"), last);
    shot(QStringLiteral("w15-end"), *m_lapse);
    EXPECT_TRUE(sawDiagonal) << "the second track's diagonal never showed";
    EXPECT_FALSE(sawMixed) << "frame 2's stroke showed with a stroke of another frame";
    const StrokesSeen end = strokes.of(last);
    EXPECT_TRUE(end.down && !end.across && !end.diagonal) << "the end does not show frame 2 alone";

    // Its video shows the diagonal, and never frame 2's stroke with another.
    const QImage noDialog = grab(m_lapse->rect);
    click(*m_lapse, lapse::exportButton(m_lapse->rect));
    ASSERT_TRUE(waitFor(QStringLiteral("w16-export-dialog"),
                        [&] { return differingPixels(grab(m_lapse->rect), noDialog, 8) > 20000; }));
    keys(*m_lapse, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("two-tracks.mp4"));
    click(*m_lapse, lapse::dialogAccept);
    restPointer();
    // The dialog opens where the sound came from.
    const QString video = m_home.filePath(QStringLiteral("Pictures/two-tracks.mp4"));
    const QString framesDir = m_home.filePath(QStringLiteral("video-frames"));
    ASSERT_TRUE(QDir().mkpath(framesDir));
    QStringList frames;
    ASSERT_TRUE(waitFor(QStringLiteral("w17-video"), [&] {
        if (!QFileInfo::exists(video))
            return false;
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                                                QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), video,
                                                QStringLiteral("-vf"), QStringLiteral("scale=400:300"),
                                                framesDir + QStringLiteral("/f%04d.png")});
        if (!ffmpeg.waitForFinished(kStepMs) || ffmpeg.exitCode() != 0)
            return false;
        frames = QDir(framesDir).entryList({QStringLiteral("f*.png")}, QDir::Files, QDir::Name);
        return frames.size() > 1;
    }));
    shot(QStringLiteral("w17-video"), *m_lapse);
    const TwoTrackStrokes videoStrokes(QRect(paper.topLeft(), paper.size()));
    bool videoDiagonal = false;
    int videoMixed = 0;
    for (const QString& name : frames) {
        const StrokesSeen seen = videoStrokes.of(QImage(framesDir + QLatin1Char('/') + name));
        videoDiagonal = videoDiagonal || seen.diagonal;
        if (seen.mixed() && videoMixed++ == 0)
            saveShot(QStringLiteral("w17-video-mixed-frames"), QImage(framesDir + QLatin1Char('/') + name));
        if (seen.diagonal && !seen.down && videoDiagonal)
            saveShot(QStringLiteral("w17-video-diagonal"), QImage(framesDir + QLatin1Char('/') + name));
    }
    EXPECT_TRUE(videoDiagonal) << "the video never shows the diagonal, " << frames.size() << " frames";
    EXPECT_EQ(videoMixed, 0) << "video frames with frame 2's stroke and another frame's";

    click(*m_lapse, draw::backButton);
    ASSERT_TRUE(waitFor(QStringLiteral("w18-home"),
                        [&] { return !timeLapseWindow().has_value() && (homeWin = homeWindow()).has_value(); }));

    // Opened again, the range switched off, and back at once: the window
    // asks; Save keeps the change.
    const auto openDraft = [&](const QString& step) {
        return (drawWin = openCover(*homeWin, home::firstCover.center(), step)).has_value()
            && waitFor(step, [&] {
                   moveTo(*drawWin, draw::restingPoint);
                   return shareOf(grabIn(*drawWin, busyCardLeft), isPaper) == 1.0 && drawnNow().down;
               });
    };
    ASSERT_TRUE(openDraft(QStringLiteral("w19-reopened")));
    ASSERT_TRUE(waitFor(QStringLiteral("w19-reopened"), [&] { return countIf(grabIn(*drawWin, rangeBand), isRangeBlue) > 50; }));
    shot(QStringLiteral("w19-reopened"), *drawWin);
    click(*drawWin, rulerAt(1), 3);
    ASSERT_TRUE(clickMenuEntry(*drawWin, rulerAt(1), 2, 0, QStringLiteral("w20-range-off")));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("w20-range-off"), [&] { return countIf(grabIn(*drawWin, rangeBand), isRangeBlue) < 10; }));
    shot(QStringLiteral("w20-range-off"), *drawWin);
    const QImage noQuestion = grab(drawWin->rect);
    click(*drawWin, draw::backButton);
    moveTo(*drawWin, draw::restingPoint);
    // The question's Save button is the one filled with the accent.
    const QRect question(420, 250, 600, 400);
    QRect save;
    ASSERT_TRUE(waitFor(QStringLiteral("w21-asked"), [&] {
        if (!drawWindow().has_value())
            return true;
        const QImage part = grabIn(*drawWin, question);
        save = QRect();
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                if (account::isAccent(part.pixel(x, y)) && differingPixels(part.copy(x, y, 1, 1), noQuestion.copy(question.x() + x, question.y() + y, 1, 1), 8) > 0)
                    save |= QRect(x, y, 1, 1);
        return save.width() > 40 && save.height() > 16;
    }));
    ASSERT_TRUE(drawWindow().has_value()) << "the window went without asking about the play range";
    shot(QStringLiteral("w21-asked"), *drawWin);
    click(*drawWin, save.translated(question.topLeft()).center());
    ASSERT_TRUE(waitFor(QStringLiteral("w22-home"),
                        [&] { return !drawWindow().has_value() && (homeWin = homeWindow()).has_value(); }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("w22-home")));
    ASSERT_TRUE(openDraft(QStringLiteral("w23-kept")));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("w23-kept")));
    shot(QStringLiteral("w23-kept"), *drawWin);
    EXPECT_LT(countIf(grabIn(*drawWin, rangeBand), isRangeBlue), 10) << "the range switched off is back on";
    // Left unchanged: no question.
    click(*drawWin, draw::backButton);
    ASSERT_TRUE(waitFor(QStringLiteral("w24-home"),
                        [&] { return !drawWindow().has_value() && homeWindow().has_value(); }));
    shot(QStringLiteral("w24-home"), *homeWindow());

    keepHangReports();
    m_program.kill();
    m_program.waitForFinished(kStepMs);
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

} // namespace
