// The lasso fill and the text tool in the real program, driven from outside
// with X input: an outline drawn with the lasso fill becomes a filled shape,
// undo takes it away and redo brings it back; typed text shows over the
// canvas, is placed, moved, scaled and applied, undone and redone; the draft
// saved, its time-lapse plays both back. Every step leaves a screenshot; the
// output and log must hold no QML warning.
#include "e2e_driver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>

namespace {

using namespace e2e;

namespace tools {
// The tool bar's buttons from the top, 38 px apart: the lasso fill and the
// text tool are the last two.
inline QPoint button(int index) { return {30, 106 + 38 * index}; }
const QPoint brush = button(0);
const QPoint eraser = button(1);
const QPoint fill = button(6);
const QPoint transform = button(5);
const QPoint leaf = button(14);
const QPoint text = button(15);
inline QRect around(QPoint p) { return {p.x() - 14, p.y() - 14, 28, 28}; }
// The tool's own bar or panel, right of the tool bar.
const QRect optionsArea(60, 84, 520, 270);
// The outline drawn with the lasso fill, left of the middle of the canvas,
// and the part of it that must be filled.
const QRect outline(230, 200, 180, 140);
const QRect inside(250, 220, 140, 100);
// Where typed text shows and is moved to: the middle of the canvas view,
// right of the text panel and left of the panel column.
const QRect middle(470, 330, 660, 380);
// The colour panel with its disc, below the folded brushes, as far as the
// upper part of the panel column shows it.
inline QRect colours(const QRect& window)
{
    const QRect panel = draw::colourPanel(window);
    return {panel.left(), panel.top(), panel.width(), std::min(panel.height(), draw::upperPanelsBottom(window) - panel.top())};
}
} // namespace tools

namespace eraser {
// The brushes' list in the section at the top of the panel column, below
// the package tabs, its size row and the track of its size slider.
inline QRect brushList(const QRect& window) { return {draw::panelLeft(window), 190, 288, 230}; }
inline QRect sizeRow(const QRect& window) { return {draw::panelLeft(window), 430, 288, 44}; }
inline QPoint sizeTrack(const QRect& window, double at)
{
    return {draw::panelLeft(window) + 8 + int(270 * at), 463};
}
// The strokes, on the canvas fitted between x 114 and 1082: the pen down the
// left, the eraser across the middle and the foot, the pen again down the
// right across the second eraser band, the eraser last down the far right.
const QPoint penStrokeFrom(250, 200), penStrokeTo(250, 760);
const int penRow = 480;
const QPoint firstEraseFrom(330, 300), firstEraseTo(900, 300);
const int firstEraseColumn = 600;
const QPoint secondEraseFrom(330, 600), secondEraseTo(800, 600);
const int secondEraseColumn = 560;
const QPoint acrossBandFrom(700, 420), acrossBandTo(700, 780);
const int bandRow = 600;
const QPoint lastEraseFrom(955, 200), lastEraseTo(955, 780);
const int lastEraseRow = 450;
// The longest run of pixels that pass the test along one row or column of
// the canvas.
inline int longestRun(const QImage& image, QPoint from, QPoint step, int count, const PixelTest& test)
{
    int best = 0;
    int run = 0;
    for (int i = 0; i < count; ++i) {
        const QPoint p = from + step * i;
        run = image.valid(p) && test(image.pixel(p)) ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}
inline int runAcross(const QImage& window, int y, const PixelTest& test, int from = 130, int to = 1070)
{
    return longestRun(window, {from, y}, {1, 0}, to - from, test);
}
inline int runDown(const QImage& window, int x, const PixelTest& test)
{
    return longestRun(window, {x, 130}, {0, 1}, 710, test);
}
} // namespace eraser

// The accent colour of a chosen tool and of the highlighted button.
bool isAccent(QRgb c) { return account::isAccent(c); }

QRect boundsOf(const QImage& image, const PixelTest& test)
{
    QRect found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixel(x, y)))
                found |= QRect(x, y, 1, 1);
    return found;
}

// The paper of the canvas below the bars, as the bounds of its paper
// pixels; empty while none shows.
QRect paperIn(const QImage& image, int top)
{
    const QRect found = boundsOf(image.copy(0, top, image.width(), image.height() - top), isPaper);
    return found.isEmpty() ? found : found.translated(0, top);
}

// Part of a picture of the canvas, given by where it lay on the drawing
// window's paper, mapped onto another picture of the same canvas.
QRect mapped(const QRect& part, const QRect& fromPaper, const QRect& toPaper)
{
    const double sx = double(toPaper.width()) / fromPaper.width();
    const double sy = double(toPaper.height()) / fromPaper.height();
    return QRect(toPaper.left() + int((part.left() - fromPaper.left()) * sx),
                 toPaper.top() + int((part.top() - fromPaper.top()) * sy), int(part.width() * sx),
                 int(part.height() * sy));
}

// The layers panel at the foot of the panel column: its blend list, the
// entry of "Lighten" in it (separators are not entries) and the
// background's colour swatch.
namespace layers {
inline QPoint blendBox(const QRect& window) { return {draw::panelLeft(window) + 144, window.height() - 337}; }
// The open list runs down from the top of the window, 40 px an entry, while
// the layer's mode is the first.
inline QPoint lightenEntry(const QRect& window) { return {draw::panelLeft(window) + 100, 25 + 40 * 7}; }
// The entry under the pointer.
inline QRect lightenRow(const QRect& window) { return {draw::panelLeft(window) + 60, 25 + 40 * 7 - 12, 150, 24}; }
// The layer's opacity slider below the list's box, which the open list covers.
inline QRect opacityRow(const QRect& window) { return {draw::panelLeft(window) + 40, window.height() - 305, 200, 24}; }
inline QPoint backgroundSwatch(const QRect& window) { return {draw::panelLeft(window) + 61, window.height() - 105}; }
// The colour dialog over the canvas: a red near the top of its field, its
// buttons; and paper left of it, clear of the stroke.
const QPoint pickerRed(726, 238);
const QPoint pickerOk(726, 719);
const QPoint pickerCancel(838, 719);
const QRect paperBesidePicker(130, 450, 350, 300);
} // namespace layers

class EndToEndTools : public EndToEndTest {
protected:
    // Starts the program and opens a new 800 x 600 canvas from the home, as
    // a person does; the steps' pictures are named from `prefix`.
    void startOnNewCanvas(const QString& prefix, std::optional<ProgramWindow>& homeWin,
                          std::optional<ProgramWindow>& drawWin)
    {
        start();
        ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
        ASSERT_TRUE(waitFor(prefix + QStringLiteral("01-home"), [&] { return (homeWin = homeWindow()).has_value(); },
                            kStartMs));
        ASSERT_TRUE(waitFor(prefix + QStringLiteral("01-home"), [&] {
            const QImage window = grab(homeWin->rect);
            const QRgb corner = window.pixel(0, 0);
            return countIf(window, [corner](QRgb c) { return c != corner; }) > 10000;
        }));
        const QImage plainHome = grab(homeWin->rect);
        ASSERT_TRUE(actUntil(
            prefix + QStringLiteral("02-new-canvas"), [&] { keys(*homeWin, {QStringLiteral("ctrl+n")}); },
            [&] { return differingPixels(grab(homeWin->rect), plainHome, 0) > 10000; }));
        keys(*homeWin, {QStringLiteral("ctrl+a")});
        type(QStringLiteral("800"));
        keys(*homeWin, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
        type(QStringLiteral("600"));
        keys(*homeWin, {QStringLiteral("Return")});
        ASSERT_TRUE(waitFor(prefix + QStringLiteral("03-canvas"), [&] { return (drawWin = drawWindow()).has_value(); }));
        ASSERT_GE(drawWin->rect.width(), 1440) << "the layout below expects the window's own size";
        ASSERT_TRUE(waitBlankCanvas(*drawWin, prefix + QStringLiteral("03-canvas")));
        shot(prefix + QStringLiteral("03-canvas"), *drawWin);
    }

    std::optional<ProgramWindow> timeLapseWindow()
    {
        for (const ProgramWindow& w : visibleWindows())
            if (w.name.startsWith(QStringLiteral("Time-lapse")))
                return w;
        return std::nullopt;
    }

    // A closed path along the rectangle's edges in one run of the tool, at
    // a hand's pace: moves sent at once reach the program as one (the
    // display merges queued motions), which would draw no outline at all.
    // The pointer rests a moment at each corner, so a busy program still
    // gets the corners.
    void outline(const ProgramWindow& window, const QRect& r)
    {
        const QPoint corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft() + QPoint(8, 0)};
        QPoint at = corners[0] + window.rect.topLeft();
        QStringList path = QStringList{QStringLiteral("mousemove")} + numbers({at.x(), at.y()})
            + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")};
        for (int c = 1; c < 5; ++c) {
            // Short steps: the program smooths the path over its last few
            // points, which rounds a corner by about that many steps.
            const QPoint edge = corners[c] - corners[c - 1];
            const int steps = std::max(1, std::max(std::abs(edge.x()), std::abs(edge.y())) / 4);
            for (int i = 1; i <= steps; ++i) {
                at = corners[c - 1] + edge * i / steps + window.rect.topLeft();
                path += QStringList{QStringLiteral("mousemove")} + numbers({at.x(), at.y()})
                    + QStringList{QStringLiteral("sleep"), i == steps ? QStringLiteral("0.25") : QStringLiteral("0.015")};
            }
        }
        path += QStringList{QStringLiteral("mouseup"), QStringLiteral("1")};
        xdo(path);
    }

    // The middle of the highlighted button of the tool's bar or panel.
    // The bar's filled accent button: of the filled accent parts side by
    // side (a ticked box is one too), the widest.
    std::optional<QPoint> highlightedButton(const ProgramWindow& window)
    {
        const std::optional<QRect> button = widestAccentButton(grabIn(window, tools::optionsArea));
        if (!button)
            return std::nullopt;
        return button->center() + tools::optionsArea.topLeft();
    }

    bool chosen(const ProgramWindow& window, QPoint tool)
    {
        return countIf(grabIn(window, tools::around(tool)), isAccent) > 20;
    }

    // The red of the canvas's middle: the text.
    QRect textIn(const ProgramWindow& window)
    {
        const QRect found = boundsOf(grabIn(window, tools::middle), isRed);
        return found.isEmpty() ? found : found.translated(tools::middle.topLeft());
    }

    // The text's bounds once a drag has run its course: the same in three
    // looks in a row, and not empty.
    QRect settledText(const ProgramWindow& window, const QString& step)
    {
        QRect last;
        int same = 0;
        waitFor(step, [&] {
            const QRect now = textIn(window);
            same = !now.isEmpty() && now == last ? same + 1 : 0;
            last = now;
            return same >= 3;
        });
        return last;
    }

    // Takes the strongest red of the colour disc once the panel is still.
    bool chooseRed(const ProgramWindow& window, const QString& step)
    {
        const QRect area = tools::colours(window.rect);
        QImage last;
        int same = 0;
        QPoint red;
        if (!waitFor(step, [&] {
                const QImage image = grabIn(window, area);
                same = image == last ? same + 1 : 0;
                last = image;
                if (same < 3)
                    return false;
                int strongest = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = image.width() / 2; x < image.width(); ++x) {
                        const QRgb c = image.pixel(x, y);
                        const int strength = qRed(c) - qMax(qGreen(c), qBlue(c));
                        if (isRed(c) && strength > strongest) {
                            strongest = strength;
                            red = QPoint(x, y);
                        }
                    }
                return strongest > 0;
            }))
            return false;
        click(window, area.topLeft() + red);
        return true;
    }
};

TEST_F(EndToEndTools, ALassoFillAndPlacedTextAreUndoneRedoneAndPlayedInTheTimeLapse)
{
    std::optional<ProgramWindow> homeWin;
    std::optional<ProgramWindow> drawWin;
    startOnNewCanvas(QStringLiteral("w"), homeWin, drawWin);
    if (HasFatalFailure())
        return;

    // The lasso fill, at the end of the tool bar.
    ASSERT_TRUE(actUntil(QStringLiteral("w04-lasso-fill"), [&] { click(*drawWin, tools::leaf); },
                         [&] { return chosen(*drawWin, tools::leaf); }));
    moveTo(*drawWin, draw::restingPoint);
    shot(QStringLiteral("w04-lasso-fill"), *drawWin);

    // An outline drawn with it becomes a filled shape, also when the
    // program was busy the whole time and its press, moves and release
    // come to it in one burst.
    const auto held = pid_t(m_program.processId());
    ASSERT_GT(held, 0);
    ASSERT_EQ(::kill(held, SIGSTOP), 0);
    outline(*drawWin, tools::outline);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_EQ(::kill(held, SIGCONT), 0);
    ASSERT_TRUE(waitFor(QStringLiteral("w05-filled"),
                        [&] { return shareOf(grabIn(*drawWin, tools::inside), isDark) > 0.98; }));
    // The paper just above the outline stays as it was.
    EXPECT_EQ(countIf(grabIn(*drawWin, QRect(tools::outline.left() - 20, tools::outline.top() - 35,
                                             tools::outline.width() + 40, 25)),
                      isDark),
              0);
    shot(QStringLiteral("w05-filled"), *drawWin);

    // Undo takes the whole shape away; redo brings it back.
    keys(*drawWin, {QStringLiteral("ctrl+z")});
    ASSERT_TRUE(waitFor(QStringLiteral("w06-undone"),
                        [&] { return shareOf(grabIn(*drawWin, tools::inside), isPaper) > 0.99; }));
    shot(QStringLiteral("w06-undone"), *drawWin);
    ASSERT_TRUE(waitFor(QStringLiteral("w07-redone"), [&] {
        return countIf(grabIn(*drawWin, draw::redoIcon), [](QRgb c) { return qGray(c) > 180; }) > 10;
    }));
    keys(*drawWin, {QStringLiteral("ctrl+shift+z")});
    ASSERT_TRUE(waitFor(QStringLiteral("w07-redone"),
                        [&] { return shareOf(grabIn(*drawWin, tools::inside), isDark) > 0.98; }));
    shot(QStringLiteral("w07-redone"), *drawWin);

    // Red from the colour disc, for the text: with the brushes folded the
    // colours show below their header.
    const QRect panels = draw::panelColumn(drawWin->rect);
    const QImage unfolded = grabIn(*drawWin, panels);
    click(*drawWin, draw::sectionHeader(drawWin->rect, 0));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("w08-colour"),
                        [&] { return differingPixels(grabIn(*drawWin, panels), unfolded, 8) > 2000; }));
    ASSERT_TRUE(chooseRed(*drawWin, QStringLiteral("w08-colour")));
    moveTo(*drawWin, draw::restingPoint);

    // The text tool: its panel takes the keys, the typed text shows over
    // the middle of the canvas in its frame.
    ASSERT_TRUE(actUntil(QStringLiteral("w09-text-tool"), [&] { click(*drawWin, tools::text); },
                         [&] { return chosen(*drawWin, tools::text) && highlightedButton(*drawWin).has_value(); }));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(textIn(*drawWin).isEmpty());
    type(QStringLiteral("Orvina"));
    QRect typed;
    ASSERT_TRUE(waitFor(QStringLiteral("w10-typed"), [&] { return (typed = textIn(*drawWin)).width() > 150; }));
    EXPECT_TRUE(chosen(*drawWin, tools::text)) << "the letters chose another tool";
    EXPECT_GT(countIf(grabIn(*drawWin, typed.adjusted(-14, -14, 14, 14)),
                      [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) > 90 && qGreen(c) < 150; }),
              100)
        << "no frame around the typed text";
    shot(QStringLiteral("w10-typed"), *drawWin);

    // Placed, it stays where the preview showed it, held by the transform.
    const std::optional<QPoint> place = highlightedButton(*drawWin);
    ASSERT_TRUE(place.has_value());
    click(*drawWin, *place);
    moveTo(*drawWin, draw::restingPoint);
    QRect placed;
    ASSERT_TRUE(waitFor(QStringLiteral("w11-placed"), [&] {
        placed = textIn(*drawWin);
        return chosen(*drawWin, tools::transform) && std::abs(placed.center().x() - typed.center().x()) < 6
            && std::abs(placed.center().y() - typed.center().y()) < 6;
    })) << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
    shot(QStringLiteral("w11-placed"), *drawWin);

    // Moved with the pointer, then scaled by its corner handle.
    const QPoint shift(90, 60);
    drag(*drawWin, placed.center(), placed.center() + shift);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("w12-moved"), [&] {
        const QRect now = textIn(*drawWin);
        return std::abs(now.center().x() - placed.center().x() - shift.x()) < 8
            && std::abs(now.center().y() - placed.center().y() - shift.y()) < 8;
    }));
    const QRect moved = settledText(*drawWin, QStringLiteral("w12-moved"));
    EXPECT_EQ(moved.size(), placed.size());
    shot(QStringLiteral("w12-moved"), *drawWin);
    const QPoint corner = moved.bottomRight() + QPoint(1, 1);
    drag(*drawWin, corner, corner + QPoint(60, 15));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("w13-scaled"), [&] { return textIn(*drawWin).width() > moved.width() + 30; }));
    const QRect scaled = settledText(*drawWin, QStringLiteral("w13-scaled"));
    // Scaled as a whole: its proportions kept.
    EXPECT_NEAR(double(scaled.width()) / scaled.height(), double(moved.width()) / moved.height(), 0.2);
    shot(QStringLiteral("w13-scaled"), *drawWin);

    // Applied: the brush is back, the text stays as placed, without the
    // transform's handles.
    const std::optional<QPoint> apply = highlightedButton(*drawWin);
    ASSERT_TRUE(apply.has_value());
    click(*drawWin, *apply);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("w14-applied"), [&] { return chosen(*drawWin, tools::brush); }));
    QRect applied;
    ASSERT_TRUE(waitFor(QStringLiteral("w14-applied"), [&] {
        applied = textIn(*drawWin);
        return std::abs(applied.center().x() - scaled.center().x()) < 6
            && std::abs(applied.center().y() - scaled.center().y()) < 6 && std::abs(applied.width() - scaled.width()) < 8;
    })) << applied.x() << "," << applied.y() << " " << applied.width() << "x" << applied.height() << " placed as "
        << scaled.x() << "," << scaled.y() << " " << scaled.width() << "x" << scaled.height();
    shot(QStringLiteral("w14-applied"), *drawWin);

    // Undo takes the text away and leaves the filled shape; redo brings it back.
    keys(*drawWin, {QStringLiteral("ctrl+z")});
    ASSERT_TRUE(waitFor(QStringLiteral("w15-text-undone"), [&] { return countIf(grabIn(*drawWin, applied), isRed) == 0; }));
    EXPECT_GT(shareOf(grabIn(*drawWin, tools::inside), isDark), 0.98);
    shot(QStringLiteral("w15-text-undone"), *drawWin);
    ASSERT_TRUE(waitFor(QStringLiteral("w16-text-redone"), [&] {
        return countIf(grabIn(*drawWin, draw::redoIcon), [](QRgb c) { return qGray(c) > 180; }) > 10;
    }));
    keys(*drawWin, {QStringLiteral("ctrl+shift+z")});
    ASSERT_TRUE(waitFor(QStringLiteral("w16-text-redone"), [&] {
        const QRect now = textIn(*drawWin);
        return std::abs(now.center().x() - applied.center().x()) < 6 && std::abs(now.width() - applied.width()) < 8;
    }));
    shot(QStringLiteral("w16-text-redone"), *drawWin);

    // The whole canvas, panels hidden, as the time-lapse must end on it.
    keys(*drawWin, {QStringLiteral("Tab")});
    moveTo(*drawWin, draw::restingPoint);
    QRect drawPaper;
    ASSERT_TRUE(waitFor(QStringLiteral("w17-canvas"), [&] {
        closeHangNotice(*drawWin);
        drawPaper = paperIn(grab(drawWin->rect), 80);
        return drawPaper.height() > 300 && std::abs(double(drawPaper.width()) / drawPaper.height() - 800.0 / 600.0) < 0.01;
    })) << drawPaper.width() << "x" << drawPaper.height();
    shot(QStringLiteral("w17-canvas"), *drawWin);
    // The canvas is fitted to the larger room anew, so the shape and the
    // text are looked for where this picture of it shows them.
    const QImage wholeCanvas = grab(drawWin->rect).copy(drawPaper);
    // The shape's own black, not the dark of a note over the canvas.
    const QRect shownShape = boundsOf(wholeCanvas, [](QRgb c) {
        return qRed(c) < 20 && qGreen(c) < 20 && qBlue(c) < 20;
    }).translated(drawPaper.topLeft());
    const QRect shownText = boundsOf(wholeCanvas, isRed).translated(drawPaper.topLeft());
    ASSERT_GT(shownShape.width(), 40);
    ASSERT_GT(shownText.width(), 40);

    const QString folder = draftFolder();
    ASSERT_FALSE(folder.isEmpty()) << "no draft folder below " << m_home.path().toStdString();
    const QDateTime before = latestChange(folder);
    keys(*drawWin, {QStringLiteral("ctrl+s")});
    ASSERT_TRUE(waitFor(QStringLiteral("w18-save"), [&] { return latestChange(folder) > before; }));
    ASSERT_TRUE(waitFor(QStringLiteral("w18-saved"), [&] {
        closeHangNotice(*drawWin);
        return shareOf(grabIn(*drawWin, draw::busyCard), isPaper) > 0.9;
    }));
    click(*drawWin, draw::backButton);
    ASSERT_TRUE(waitFor(QStringLiteral("w19-home"),
                        [&] { return !drawWindow().has_value() && (homeWin = homeWindow()).has_value(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("w19-home"),
                        [&] { return countIf(grabIn(*homeWin, home::firstCover), isDark) > 200; }));
    shot(QStringLiteral("w19-home"), *homeWin);

    // The time-lapse from the cover's menu plays both edits back.
    const QImage menuClosed = grab(homeWin->rect);
    click(*homeWin, home::firstCover.center(), 3);
    ASSERT_TRUE(waitFor(QStringLiteral("w20-menu"),
                        [&] { return differingPixels(grab(homeWin->rect), menuClosed, 8) > 2000; }));
    ASSERT_TRUE(clickMenuEntry(*homeWin, home::firstCover.center(), 5, 3, QStringLiteral("w20-menu")));
    std::optional<ProgramWindow> lapse;
    ASSERT_TRUE(waitFor(QStringLiteral("w21-time-lapse"), [&] { return (lapse = timeLapseWindow()).has_value(); }));
    moveTo(*lapse, {lapse->rect.width() / 2, 54});
    const auto lapseShows = [&] {
        const QImage window = grab(lapse->rect);
        const QRect paper = paperIn(window.copy(0, 0, window.width(), window.height() - 56), 76);
        if (paper.height() < 300 || std::abs(double(paper.width()) / paper.height() - 800.0 / 600.0) > 0.01)
            return false;
        const QRect filled = mapped(shownShape, drawPaper, paper).adjusted(6, 6, -6, -6);
        const QRect text = mapped(shownText, drawPaper, paper);
        return shareOf(window.copy(filled), isDark) > 0.97 && countIf(window.copy(text), isRed) > 400;
    };
    ASSERT_TRUE(waitFor(QStringLiteral("w22-played"), lapseShows, kStartMs));
    shot(QStringLiteral("w22-played"), *lapse);

    click(*lapse, draw::backButton);
    ASSERT_TRUE(waitFor(QStringLiteral("w23-home"),
                        [&] { return !timeLapseWindow().has_value() && homeWindow().has_value(); }));
    keepHangReports();
    m_program.kill();
    m_program.waitForFinished(kStepMs);
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// The eraser as its panel shows it: choosing the tool shows the erasers
// with the eraser in use, its first stroke is the size the panel gives it,
// its size slider sizes the eraser (never the pen), and each tool keeps its
// own size across switches.
TEST_F(EndToEndTools, TheEraserPanelShowsAndSizesTheEraserInUse)
{
    std::optional<ProgramWindow> homeWin;
    std::optional<ProgramWindow> drawWin;
    startOnNewCanvas(QStringLiteral("e"), homeWin, drawWin);
    if (HasFatalFailure())
        return;
    // The paper left of the panel column, whose swatches are white too.
    const QRect paper = paperIn(grab(drawWin->rect).copy(0, 0, draw::panelLeft(drawWin->rect), drawWin->rect.height()), 76);
    ASSERT_GT(paper.width(), 400);
    const double zoom = paper.width() / 800.0;

    // A pen stroke down the left of the canvas, the pen at its own size,
    // its row marked in the panel.
    const QRect list = eraser::brushList(drawWin->rect);
    const auto markedRow = [&] { return boundsOf(grabIn(*drawWin, list), isAccent); };
    QRect penRow;
    ASSERT_TRUE(waitFor(QStringLiteral("e04-pen"), [&] { return (penRow = markedRow()).height() > 30; }));
    drag(*drawWin, eraser::penStrokeFrom, eraser::penStrokeTo);
    moveTo(*drawWin, draw::restingPoint);
    int penWidth = 0;
    ASSERT_TRUE(waitFor(QStringLiteral("e04-pen"),
                        [&] { return (penWidth = eraser::runAcross(grab(drawWin->rect), eraser::penRow, isDark)) > 4; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("e04-pen")));
    penWidth = eraser::runAcross(grab(drawWin->rect), eraser::penRow, isDark);
    shot(QStringLiteral("e04-pen"), *drawWin);

    // The rest of the paper filled, for the eraser to clear.
    ASSERT_TRUE(actUntil(QStringLiteral("e05-filled"), [&] { click(*drawWin, tools::fill); },
                         [&] { return chosen(*drawWin, tools::fill); }));
    click(*drawWin, draw::canvasArea.center());
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("e05-filled"),
                        [&] { return shareOf(grabIn(*drawWin, draw::canvasArea), isDark) > 0.99; }));
    shot(QStringLiteral("e05-filled"), *drawWin);

    // The eraser: the panel shows the erasers, the one in use marked.
    ASSERT_TRUE(actUntil(QStringLiteral("e06-eraser"), [&] { click(*drawWin, tools::eraser); },
                         [&] { return chosen(*drawWin, tools::eraser); }));
    moveTo(*drawWin, draw::restingPoint);
    QRect eraserRow;
    ASSERT_TRUE(waitFor(QStringLiteral("e06-eraser"), [&] {
        eraserRow = markedRow();
        return eraserRow.height() > 30 && eraserRow != penRow;
    })) << "the panel still marks the pen";
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("e06-eraser")));
    shot(QStringLiteral("e06-eraser"), *drawWin);

    // Its first stroke is its own size as the panel shows it (the hard
    // eraser's 30 px), not the pen's.
    const auto erasedAcross = [&](int x) { return eraser::runDown(grab(drawWin->rect), x, isPaper); };
    drag(*drawWin, eraser::firstEraseFrom, eraser::firstEraseTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("e07-erased"), [&] { return erasedAcross(eraser::firstEraseColumn) > 4; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("e07-erased")));
    const int firstErase = erasedAcross(eraser::firstEraseColumn);
    shot(QStringLiteral("e07-erased"), *drawWin);
    EXPECT_NEAR(firstErase / zoom, 30.0, 4.0) << firstErase << " px on the screen at " << zoom;

    // The size slider sizes the eraser.
    const QRect sizeRow = eraser::sizeRow(drawWin->rect);
    const QImage sizeBefore = grabIn(*drawWin, sizeRow);
    click(*drawWin, eraser::sizeTrack(drawWin->rect, 0.55));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("e08-larger"),
                        [&] { return differingPixels(grabIn(*drawWin, sizeRow), sizeBefore, 24) > 20; }));
    drag(*drawWin, eraser::secondEraseFrom, eraser::secondEraseTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("e08-larger"),
                        [&] { return erasedAcross(eraser::secondEraseColumn) > firstErase * 2; }))
        << erasedAcross(eraser::secondEraseColumn) << " against " << firstErase;
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("e08-larger")));
    const int secondErase = erasedAcross(eraser::secondEraseColumn);
    shot(QStringLiteral("e08-larger"), *drawWin);

    // The pen kept its own size: its stroke across the cleared band is as
    // wide as its first.
    ASSERT_TRUE(actUntil(QStringLiteral("e09-pen-again"), [&] { click(*drawWin, tools::brush); },
                         [&] { return chosen(*drawWin, tools::brush); }));
    ASSERT_TRUE(waitFor(QStringLiteral("e09-pen-again"), [&] { return markedRow() == penRow; }))
        << "the panel does not mark the pen again";
    drag(*drawWin, eraser::acrossBandFrom, eraser::acrossBandTo);
    moveTo(*drawWin, draw::restingPoint);
    const auto penAcrossBand = [&] { return eraser::runAcross(grab(drawWin->rect), eraser::bandRow, isDark, 500, 760); };
    ASSERT_TRUE(waitFor(QStringLiteral("e09-pen-again"), [&] { return penAcrossBand() > 4; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("e09-pen-again")));
    EXPECT_NEAR(penAcrossBand(), penWidth, 3);
    shot(QStringLiteral("e09-pen-again"), *drawWin);

    // And the eraser its new one: its next stroke is as wide as its last.
    ASSERT_TRUE(actUntil(QStringLiteral("e10-eraser-again"), [&] { click(*drawWin, tools::eraser); },
                         [&] { return chosen(*drawWin, tools::eraser); }));
    drag(*drawWin, eraser::lastEraseFrom, eraser::lastEraseTo);
    moveTo(*drawWin, draw::restingPoint);
    const auto lastErase = [&] { return eraser::runAcross(grab(drawWin->rect), eraser::lastEraseRow, isPaper); };
    ASSERT_TRUE(waitFor(QStringLiteral("e10-eraser-again"), [&] { return lastErase() > 4; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("e10-eraser-again")));
    EXPECT_NEAR(lastErase(), secondErase, 4);
    shot(QStringLiteral("e10-eraser-again"), *drawWin);
    keepHangReports();
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// The layers panel previews what its choices would do before they are
// taken: each blend mode the list's highlight rests on shows on the canvas,
// a list closed without a choice leaves the mode as it was, and a chosen
// mode is one undo step; the background follows the colour picker as it
// moves, and a cancelled picker puts the colour back.
TEST_F(EndToEndTools, BlendModesAndTheBackgroundColourArePreviewedOnTheCanvasBeforeTheyAreTaken)
{
    std::optional<ProgramWindow> homeWin;
    std::optional<ProgramWindow> drawWin;
    startOnNewCanvas(QStringLiteral("p"), homeWin, drawWin);
    if (HasFatalFailure())
        return;
    drag(*drawWin, draw::firstFrom, draw::firstTo);
    moveTo(*drawWin, draw::restingPoint);
    const auto strokeShows = [&] { return shareOf(grabIn(*drawWin, draw::firstCovers), isDark) > 0.95; };
    const auto strokeHidden = [&] { return shareOf(grabIn(*drawWin, draw::firstCovers), isPaper) > 0.95; };
    ASSERT_TRUE(waitFor(QStringLiteral("p04-stroke"), strokeShows));
    shot(QStringLiteral("p04-stroke"), *drawWin);

    // The list opened and the pointer resting on "Lighten": a black stroke
    // lightening white paper leaves the paper.
    const QImage closedList = grab(drawWin->rect);
    ASSERT_TRUE(actUntil(QStringLiteral("p05-blend-list"), [&] { click(*drawWin, layers::blendBox(drawWin->rect)); },
                         [&] { return differingPixels(grab(drawWin->rect), closedList, 8) > 5000; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("p05-blend-list")));
    moveTo(*drawWin, layers::lightenEntry(drawWin->rect));
    // The entry under the pointer shows the hover's colour: at its right
    // end, past the name, it differs from the entry two below.
    const auto onLighten = [&] {
        const QImage window = grab(drawWin->rect);
        const QRect row = layers::lightenRow(drawWin->rect);
        const QRgb hovered = window.pixel(row.right(), row.center().y());
        const QRgb plain = window.pixel(row.right(), row.center().y() + 80);
        return qAbs(qGray(hovered) - qGray(plain)) > 4;
    };
    ASSERT_TRUE(waitFor(QStringLiteral("p05-previewing-lighten"), [&] { return onLighten() && strokeHidden(); }))
        << "the mode under the list's highlight does not show on the canvas";
    shot(QStringLiteral("p05-previewing-lighten"), *drawWin);

    // Closed without a choice: the stroke shows as before.
    keys(*drawWin, {QStringLiteral("Escape")});
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("p06-list-closed"), strokeShows));
    const QImage rowBefore = closedList.copy(layers::opacityRow(drawWin->rect));
    ASSERT_TRUE(waitFor(QStringLiteral("p06-list-closed"), [&] {
        return differingPixels(grabIn(*drawWin, layers::opacityRow(drawWin->rect)), rowBefore, 8) < 100;
    }));
    shot(QStringLiteral("p06-list-closed"), *drawWin);

    // Chosen: the mode stays; one undo takes it back.
    ASSERT_TRUE(actUntil(QStringLiteral("p07-blend-chosen"), [&] { click(*drawWin, layers::blendBox(drawWin->rect)); },
                         [&] { return differingPixels(grab(drawWin->rect), closedList, 8) > 5000; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("p07-blend-chosen")));
    moveTo(*drawWin, layers::lightenEntry(drawWin->rect));
    ASSERT_TRUE(waitFor(QStringLiteral("p07-blend-chosen"), [&] { return onLighten() && strokeHidden(); }));
    click(*drawWin, layers::lightenEntry(drawWin->rect));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("p07-blend-chosen"), [&] {
        return differingPixels(grabIn(*drawWin, layers::opacityRow(drawWin->rect)), rowBefore, 8) < 100;
    }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("p07-blend-chosen")));
    EXPECT_TRUE(strokeHidden());
    shot(QStringLiteral("p07-blend-chosen"), *drawWin);
    keys(*drawWin, {QStringLiteral("ctrl+z")});
    ASSERT_TRUE(waitFor(QStringLiteral("p08-blend-undone"), strokeShows));
    shot(QStringLiteral("p08-blend-undone"), *drawWin);

    // The background's picker: the paper takes the colour as the picker
    // moves, before it is confirmed.
    const QImage noDialog = grab(drawWin->rect);
    ASSERT_TRUE(actUntil(QStringLiteral("p09-picker"), [&] { click(*drawWin, layers::backgroundSwatch(drawWin->rect)); },
                         [&] { return differingPixels(grab(drawWin->rect), noDialog, 8) > 20000; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("p09-picker")));
    const auto paperIs = [&](const PixelTest& test) {
        return shareOf(grabIn(*drawWin, layers::paperBesidePicker), test) > 0.95;
    };
    ASSERT_TRUE(paperIs(isPaper));
    click(*drawWin, layers::pickerRed);
    ASSERT_TRUE(waitFor(QStringLiteral("p09-picker-red"), [&] { return paperIs(isRed); }))
        << "the paper does not follow the picker before the colour is confirmed";
    shot(QStringLiteral("p09-picker-red"), *drawWin);
    // Cancelled: the paper is white again.
    click(*drawWin, layers::pickerCancel);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("p10-picker-cancelled"), [&] { return paperIs(isPaper); }));
    shot(QStringLiteral("p10-picker-cancelled"), *drawWin);

    // Confirmed: the red stays, and one undo takes it away.
    ASSERT_TRUE(actUntil(QStringLiteral("p11-picker-confirmed"),
                         [&] { click(*drawWin, layers::backgroundSwatch(drawWin->rect)); },
                         [&] { return differingPixels(grab(drawWin->rect), noDialog, 8) > 20000; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("p11-picker-confirmed")));
    click(*drawWin, layers::pickerRed);
    ASSERT_TRUE(waitFor(QStringLiteral("p11-picker-confirmed"), [&] { return paperIs(isRed); }));
    click(*drawWin, layers::pickerOk);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("p11-picker-confirmed"), [&] {
        return paperIs(isRed) && shareOf(grabIn(*drawWin, draw::firstCovers), isDark) > 0.95;
    }));
    shot(QStringLiteral("p11-picker-confirmed"), *drawWin);
    keys(*drawWin, {QStringLiteral("ctrl+z")});
    ASSERT_TRUE(waitFor(QStringLiteral("p12-colour-undone"), [&] { return paperIs(isPaper); }));
    shot(QStringLiteral("p12-colour-undone"), *drawWin);
    keepHangReports();
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

namespace library {
// The brush panel's header: its buttons from the right, 36 px apart.
inline QPoint headerButton(const QRect& window, int fromRight) { return {draw::panelLeft(window) + 264 - 36 * fromRight, 140}; }
inline QPoint newPackage(const QRect& window) { return headerButton(window, 3); }
inline QPoint newBrush(const QRect& window) { return headerButton(window, 2); }
// The package tabs, and the brush rows below them, 52 px apart.
inline QRect tabs(const QRect& window) { return {draw::panelLeft(window) + 8, 160, 272, 34}; }
inline QRect row(const QRect& window, int index) { return {draw::panelLeft(window) + 8, 200 + 52 * index, 272, 48}; }
// The file dialog's first row, in the dialog centred over the window.
inline QPoint firstFileRow(const QRect& window) { return {window.width() / 2, window.height() / 2 - 260 + 126}; }
// The chosen tab's ground.
inline bool isChosenTab(QRgb c) { return qAbs(qRed(c) - 0x3E) < 4 && qAbs(qGreen(c) - 0x3F) < 4 && qAbs(qBlue(c) - 0x45) < 4; }
// The text of a row: light on the dark panel.
inline bool isText(QRgb c) { return qRed(c) > 150 && qGreen(c) > 150 && qBlue(c) > 150; }
// The brush settings in place of the list: the brush's name as the title,
// the page tabs in three rows, the page between them and the size slider,
// and a place on the column below the page.
const QRect settingsTitle(1150, 126, 200, 28);
const QRect settingsPage(1150, 334, 276, 96);
const QPoint belowPage(1250, 482);
const QPoint dualTab(1244, 249), tipTab(1305, 249), pressureTab(1370, 281);
// With the dual brush page at its end: the attach button, and once a dual
// brush is attached, the swap button.
const QPoint attachDual(1288, 411), swapDual(1288, 371);
// With the pressure page at its end: the lower part of the curve's square,
// and a point in it well below the straight line.
const QRect curveShown(1150, 334, 196, 52);
const QPoint curvePoint(1300, 376);
// The tip page's button, beside the tip's picture.
const QPoint chooseTip(1330, 374);
// The tips' own-picture button, in the tips centred over the window.
const QPoint ownPicture(649, 281);
// The tip's picture on the tip page.
const QRect tipPicture(1152, 334, 80, 80);
} // namespace library

// A package of the painter's own brushes: made, pruned, given a brush
// moved in from another package, that brush given a dual brush (then
// swapped with it), its own pressure curve and a tip from a picture of the
// painter's, renamed, exported and imported back with every brush drawing
// as before.
TEST_F(EndToEndTools, ThePainterMakesRenamesPrunesAndExportsAPackageOfBrushes)
{
    std::optional<ProgramWindow> homeWin;
    std::optional<ProgramWindow> drawWin;
    startOnNewCanvas(QStringLiteral("b"), homeWin, drawWin);
    if (HasFatalFailure())
        return;
    const QRect w = drawWin->rect;
    const QRect list = eraser::brushList(w);
    const auto markedRow = [&] { return boundsOf(grabIn(*drawWin, list), isAccent); };
    // A picture of the painter's own for a tip: a dark ring, in the home
    // folder.
    {
        QImage ring(96, 96, QImage::Format_ARGB32);
        ring.fill(Qt::transparent);
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x) {
                const int d = (x - 48) * (x - 48) + (y - 48) * (y - 48);
                if (d < 44 * 44 && d > 30 * 30)
                    ring.setPixelColor(x, y, Qt::black);
            }
        ASSERT_TRUE(ring.save(m_home.filePath(QStringLiteral("walk-tip.png"))));
    }
    ASSERT_TRUE(waitFor(QStringLiteral("b04-panel"), [&] { return markedRow().height() > 30; }));
    const auto rowHasText = [&](int i) { return countIf(grabIn(*drawWin, library::row(w, i)), library::isText) > 20; };
    // The columns filled with the chosen tab's ground: the text of the
    // other tabs passes through that colour at its edges only.
    const auto chosenTab = [&] {
        const QImage strip = grabIn(*drawWin, library::tabs(w));
        QRect found;
        for (int x = 0; x < strip.width(); ++x) {
            int n = 0;
            for (int y = 0; y < strip.height(); ++y)
                n += library::isChosenTab(strip.pixel(x, y)) ? 1 : 0;
            if (n > strip.height() / 2)
                found |= QRect(x, 0, 1, strip.height());
        }
        return found.translated(library::tabs(w).topLeft());
    };
    // A question opens over the window; typing answers it, Enter takes it.
    const auto answer = [&](const QString& step, QPoint opener, int button, const QString& text) {
        const QImage before = grab(w);
        if (!actUntil(step, [&] { click(*drawWin, opener, button); },
                      [&] { return differingPixels(grab(w), before, 24) > 20000; }))
            return false;
        if (!waitStill(*drawWin, step))
            return false;
        shot(step, *drawWin);
        if (!text.isEmpty())
            type(text);
        keys(*drawWin, {QStringLiteral("Return")});
        moveTo(*drawWin, draw::restingPoint);
        return true;
    };

    // A new package: shown at once, empty.
    ASSERT_TRUE(answer(QStringLiteral("b05-new-package"), library::newPackage(w), 1, QStringLiteral("Walk")));
    ASSERT_TRUE(waitFor(QStringLiteral("b06-package"), [&] { return markedRow().isEmpty() && !rowHasText(0); }));
    QRect firstTab;
    ASSERT_TRUE(waitFor(QStringLiteral("b06-package"), [&] { return (firstTab = chosenTab()).width() > 20; }));
    shot(QStringLiteral("b06-package"), *drawWin);

    // Two brushes made from the one in use; the newest is marked in use.
    ASSERT_TRUE(answer(QStringLiteral("b07-new-brush"), library::newBrush(w), 1, QStringLiteral("Walk pen")));
    ASSERT_TRUE(waitFor(QStringLiteral("b08-brush"), [&] { return markedRow().height() > 30 && rowHasText(0); }));
    ASSERT_TRUE(answer(QStringLiteral("b08-new-brush"), library::newBrush(w), 1, QStringLiteral("Walk spare")));
    ASSERT_TRUE(waitFor(QStringLiteral("b09-two-brushes"), [&] { return rowHasText(0) && rowHasText(1); }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("b09-two-brushes")));
    shot(QStringLiteral("b09-two-brushes"), *drawWin);

    // A right click opens a menu at the pointer; an entry is taken once it
    // stands still.
    const auto fromMenu = [&](const QString& step, QPoint at, int row, int separators) {
        const QImage before = grab(w);
        if (!actUntil(step, [&] { click(*drawWin, at, 3); },
                      [&] { return differingPixels(grab(w), before, 24) > 200; }))
            return false;
        shot(step, *drawWin);
        return clickMenuEntry(*drawWin, at, row, separators, step);
    };
    const auto confirmed = [&](const QString& step, const QImage& before) {
        if (!waitFor(step, [&] { return differingPixels(grab(w), before, 24) > 20000; }) || !waitStill(*drawWin, step))
            return false;
        shot(step, *drawWin);
        keys(*drawWin, {QStringLiteral("Return")});
        moveTo(*drawWin, draw::restingPoint);
        return true;
    };

    // The second row's menu deletes its brush after asking: Rename, Set
    // shortcut, Export, a separator, Delete.
    QImage before = grab(w);
    ASSERT_TRUE(fromMenu(QStringLiteral("b10-brush-menu"), library::row(w, 1).center(), 3, 1));
    ASSERT_TRUE(confirmed(QStringLiteral("b11-delete-asks"), before));
    ASSERT_TRUE(waitFor(QStringLiteral("b12-deleted"), [&] { return rowHasText(0) && !rowHasText(1); }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("b12-deleted")));
    shot(QStringLiteral("b12-deleted"), *drawWin);
    // A brush made in a second package moves into the first when its row
    // is dragged onto the first's tab, which stands left of the second's.
    const QRect walkTab = chosenTab();
    ASSERT_TRUE(answer(QStringLiteral("b13-second-package"), library::newPackage(w), 1, QStringLiteral("Loose")));
    QRect looseTab;
    ASSERT_TRUE(waitFor(QStringLiteral("b14-second-package"), [&] {
        looseTab = chosenTab();
        return looseTab.width() > 20 && looseTab != walkTab && !rowHasText(0);
    }));
    ASSERT_TRUE(answer(QStringLiteral("b14-loose-brush"), library::newBrush(w), 1, QStringLiteral("Walk loose")));
    ASSERT_TRUE(waitFor(QStringLiteral("b15-loose-brush"), [&] { return markedRow().height() > 30 && rowHasText(0); }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("b15-loose-brush")));
    looseTab = chosenTab();
    shot(QStringLiteral("b15-loose-brush"), *drawWin);
    const QPoint walkTabAt(looseTab.left() - 24, looseTab.center().y());
    drag(*drawWin, library::row(w, 0).center(), walkTabAt);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("b16-moved"), [&] { return !rowHasText(0); }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("b16-moved")));
    shot(QStringLiteral("b16-moved"), *drawWin);
    ASSERT_TRUE(actUntil(QStringLiteral("b17-package-of-two"), [&] { click(*drawWin, walkTabAt); },
                         [&] { return rowHasText(0) && rowHasText(1) && chosenTab() != looseTab; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("b17-package-of-two")));
    shot(QStringLiteral("b17-package-of-two"), *drawWin);

    // The settings of the brush in use open in place of the list.
    const auto changes = [&](const QRect& area, const QImage& before, int least) {
        return differingPixels(grabIn(*drawWin, area), before, 24) > least;
    };
    const QRect column = draw::panelColumn(w);
    QImage columnBefore = grabIn(*drawWin, column);
    ASSERT_TRUE(actUntil(QStringLiteral("b18-settings"), [&] { click(*drawWin, library::headerButton(w, 0)); },
                         [&] { return changes(column, columnBefore, 2000); }));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("b18-settings")));
    shot(QStringLiteral("b18-settings"), *drawWin);
    // A page's tab, then the page at rest.
    const auto openPage = [&](const QString& step, QPoint tab) {
        const QImage page = grabIn(*drawWin, library::settingsPage);
        if (!actUntil(step, [&] { click(*drawWin, tab); }, [&] { return changes(library::settingsPage, page, 200); }))
            return false;
        moveTo(*drawWin, draw::restingPoint);
        return waitStill(*drawWin, step);
    };
    // The wheel over a page takes it to its end and then scrolls the panel
    // column on; the wheel below the page, over the column, takes the
    // column back to its top and leaves the page where it is.
    const auto wheel = [&](QPoint at, int notches, bool down) {
        moveTo(*drawWin, at);
        xdo(QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(notches),
                        QStringLiteral("--delay"), QStringLiteral("30"), down ? QStringLiteral("5") : QStringLiteral("4")});
    };
    const auto pageEnd = [&](const QString& step) {
        wheel(library::settingsPage.center(), 16, true);
        if (!waitStill(*drawWin, step))
            return false;
        wheel(library::belowPage, 24, false);
        moveTo(*drawWin, draw::restingPoint);
        return waitStill(*drawWin, step);
    };
    const auto press = [&](const QString& step, QPoint at, const QRect& watched, int least) {
        const QImage before = grabIn(*drawWin, watched);
        if (!actUntil(step, [&] { click(*drawWin, at); }, [&] { return changes(watched, before, least); }))
            return false;
        moveTo(*drawWin, draw::restingPoint);
        if (!waitStill(*drawWin, step))
            return false;
        shot(step, *drawWin);
        return true;
    };

    // A dual brush, the first one offered, attached from its page; then
    // swapped with the main brush, whose name the title shows.
    ASSERT_TRUE(openPage(QStringLiteral("b19-dual"), library::dualTab));
    ASSERT_TRUE(pageEnd(QStringLiteral("b19-dual")));
    shot(QStringLiteral("b19-dual"), *drawWin);
    ASSERT_TRUE(press(QStringLiteral("b20-dual-attached"), library::attachDual, library::settingsPage, 500));
    ASSERT_TRUE(pageEnd(QStringLiteral("b21-swap")));
    shot(QStringLiteral("b21-swap"), *drawWin);
    ASSERT_TRUE(press(QStringLiteral("b22-swapped"), library::swapDual, library::settingsTitle, 50));

    // The new brush's own pressure curve: a press in its square adds a
    // point that bends the line.
    ASSERT_TRUE(openPage(QStringLiteral("b23-pressure"), library::pressureTab));
    ASSERT_TRUE(pageEnd(QStringLiteral("b23-pressure")));
    shot(QStringLiteral("b23-pressure"), *drawWin);
    ASSERT_TRUE(press(QStringLiteral("b24-curve-bent"), library::curvePoint, library::curveShown, 30));

    // A picture of the painter's own becomes the tip: the tip page's button
    // opens the tips, their own-picture button the file dialog, where the
    // picture's path is typed.
    ASSERT_TRUE(openPage(QStringLiteral("b25-tip"), library::tipTab));
    shot(QStringLiteral("b25-tip"), *drawWin);
    ASSERT_TRUE(press(QStringLiteral("b26-tips"), library::chooseTip, QRect(0, 0, w.width(), w.height()), 20000));
    ASSERT_TRUE(press(QStringLiteral("b27-own-picture"), library::ownPicture, QRect(0, 0, w.width(), w.height()), 20000));
    // The dialog opens in the home folder, where the picture is the only one.
    click(*drawWin, library::firstFileRow(w));
    keys(*drawWin, {QStringLiteral("Return")});
    moveTo(*drawWin, draw::restingPoint);
    const auto tipShows = [&] {
        const QImage picture = grabIn(*drawWin, library::tipPicture);
        return countIf(picture, [](QRgb c) { return qGray(c) > 200; }) > 1500 && countIf(picture, isDark) > 300;
    };
    ASSERT_TRUE(waitFor(QStringLiteral("b28-own-tip"), tipShows));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("b28-own-tip")));
    shot(QStringLiteral("b28-own-tip"), *drawWin);

    // Closed, the settings give the list back.
    columnBefore = grabIn(*drawWin, column);
    ASSERT_TRUE(actUntil(QStringLiteral("b29-settings-closed"), [&] { click(*drawWin, library::headerButton(w, 0)); },
                         [&] { return changes(column, columnBefore, 2000) && rowHasText(0); }));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("b29-settings-closed")));
    // The rows are drawn again when the package is shown again: the other
    // package's tab, then this one's.
    const QRect walkChosen = chosenTab();
    ASSERT_TRUE(actUntil(QStringLiteral("b29-settings-closed"), [&] { click(*drawWin, looseTab.center()); },
                         [&] { return !rowHasText(0); }));
    ASSERT_TRUE(actUntil(QStringLiteral("b29-settings-closed"), [&] { click(*drawWin, walkChosen.center()); },
                         [&] { return rowHasText(0) && rowHasText(1); }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("b29-settings-closed")));
    shot(QStringLiteral("b29-settings-closed"), *drawWin);


    // The package's tab renames it.
    const QImage tabsBefore = grabIn(*drawWin, library::tabs(w));
    before = grab(w);
    ASSERT_TRUE(fromMenu(QStringLiteral("b30-package-menu"), chosenTab().center(), 0, 0));
    ASSERT_TRUE(waitFor(QStringLiteral("b31-rename"), [&] { return differingPixels(grab(w), before, 24) > 20000; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("b31-rename")));
    shot(QStringLiteral("b31-rename"), *drawWin);
    type(QStringLiteral("Walk set"));
    keys(*drawWin, {QStringLiteral("Return")});
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("b32-renamed"), [&] {
        return differingPixels(grabIn(*drawWin, library::tabs(w)), tabsBefore, 24) > 20 && chosenTab().width() > 20;
    }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("b32-renamed")));
    shot(QStringLiteral("b32-renamed"), *drawWin);

    // And exports it to one brush file, named in the save dialog.
    before = grab(w);
    ASSERT_TRUE(fromMenu(QStringLiteral("b33-export-menu"), chosenTab().center(), 1, 0));
    ASSERT_TRUE(waitFor(QStringLiteral("b34-save"), [&] { return differingPixels(grab(w), before, 24) > 20000; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("b34-save")));
    shot(QStringLiteral("b34-save"), *drawWin);
    type(QStringLiteral("walkset"));
    keys(*drawWin, {QStringLiteral("Return")});
    moveTo(*drawWin, draw::restingPoint);
    QString written;
    ASSERT_TRUE(waitFor(QStringLiteral("b35-exported"), [&] {
        QDirIterator it(m_home.path(), {QStringLiteral("walkset.bru")}, QDir::Files, QDirIterator::Subdirectories);
        written = it.hasNext() ? it.next() : QString();
        return !written.isEmpty() && QFileInfo(written).size() > 0;
    }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("b35-exported")));
    shot(QStringLiteral("b35-exported"), *drawWin);

    // The import reads the file back into a package of its own: both
    // brushes, in their order, each drawn with the same stroke as the one
    // exported: the tip, the curve and the dual brush came along.
    const auto thumb = [&](int i) {
        return QRect(library::row(w, i).left(), library::row(w, i).top() + 4, 140, 40);
    };
    // The rows' strokes are drawn after the rows show.
    const auto strokeIn = [&](int i) { return countIf(grabIn(*drawWin, thumb(i)), library::isText) > 50; };
    ASSERT_TRUE(waitFor(QStringLiteral("b35-exported"), [&] { return strokeIn(0) && strokeIn(1); }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("b35-exported")));
    const QImage exported[2] = {grabIn(*drawWin, thumb(0)), grabIn(*drawWin, thumb(1))};
    EXPECT_GT(differingPixels(exported[0], exported[1], 24), 100) << "the two brushes draw the same stroke";
    const QRect tabBefore = chosenTab();
    before = grab(w);
    ASSERT_TRUE(actUntil(QStringLiteral("b36-import"), [&] { click(*drawWin, library::headerButton(w, 1)); },
                         [&] { return differingPixels(grab(w), before, 24) > 20000; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("b36-import")));
    shot(QStringLiteral("b36-import"), *drawWin);
    // The dialog opens in the folder the file went to, where it is the only
    // brush file: the list's first row.
    click(*drawWin, library::firstFileRow(w));
    keys(*drawWin, {QStringLiteral("Return")});
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("b37-imported"), [&] {
        const QRect now = chosenTab();
        return now.width() > 20 && now != tabBefore && rowHasText(0) && rowHasText(1) && !rowHasText(2);
    }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("b37-imported")));
    shot(QStringLiteral("b37-imported"), *drawWin);
    const auto sameStrokes = [&] {
        for (int i = 0; i < 2; ++i)
            if (differingPixels(grabIn(*drawWin, thumb(i)), exported[i], 24) >= 140)
                return false;
        return true;
    };
    EXPECT_TRUE(waitFor(QStringLiteral("b37-imported"), sameStrokes));
    for (int i = 0; i < 2; ++i) {
        const QImage imported = grabIn(*drawWin, thumb(i));
        const int shown = countIf(imported, library::isText);
        const int was = countIf(exported[i], library::isText);
        EXPECT_NEAR(shown, was, was / 20) << "row " << i << ": " << shown << " against " << was;
    }
    keepHangReports();
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

namespace arrange {
// The editors open in the middle of the window, 360 px wide, their rows
// 36 px apart: the tick at the left, the up button at the right. The tool
// bar's editor shows its 16 rows, the quick menu's is as tall as the window
// allows, its top 32 px below the window's.
inline QPoint tick(int firstRowY, int row) { return {569, firstRowY + 36 * row}; }
inline QPoint up(int firstRowY, int row) { return {831, firstRowY + 36 * row}; }
constexpr int kBarEditorRow = 172;
constexpr int kMenuEditorRow = 90;
inline QPoint done(int bottom) { return {849, bottom - 30}; }
constexpr int kBarEditorBottom = 785;
constexpr int kMenuEditorBottom = 868;
// The quick menu opens with its corner where the middle button was
// pressed: 4 px of frame, then 36 px rows, a 1 px line, the row that edits it.
const QPoint menuAt(400, 300);
inline QPoint menuEntry(int row) { return menuAt + QPoint(60, 4 + 36 * row + 18); }
inline QPoint menuEdit(int entries) { return menuAt + QPoint(60, 4 + 36 * entries + 1 + 18); }
} // namespace arrange

TEST_F(EndToEndTools, TheToolBarsArrangementAndTheQuickMenuAreKeptAcrossARestart)
{
    std::optional<ProgramWindow> homeWin;
    std::optional<ProgramWindow> drawWin;
    startOnNewCanvas(QStringLiteral("a"), homeWin, drawWin);
    if (HasFatalFailure())
        return;
    // The configuration folder's files, wherever the program's data folder lies.
    const auto configBytes = [&](const QString& name) {
        QDirIterator it(m_home.path(), {name}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (QFileInfo(f).absolutePath().endsWith(QLatin1String("/config")) && f.open(QIODevice::ReadOnly))
                return f.readAll();
        }
        return QByteArray();
    };
    moveTo(*drawWin, draw::restingPoint);
    // The bar's buttons as they come, to know them again by their pictures.
    const auto buttonAt = [&](int i) { return grabIn(*drawWin, tools::around(tools::button(i))); };
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("a03-canvas")));
    std::vector<QImage> icons;
    for (int i = 0; i < 16; ++i)
        icons.push_back(buttonAt(i));
    const auto shows = [&](int at, int icon) { return differingPixels(buttonAt(at), icons[icon], 24) < 10; };
    const auto ticked = [&](QPoint p) { return countIf(grabIn(*drawWin, tools::around(p).adjusted(6, 6, -6, -6)), isAccent) > 100; };
    const auto storedList = [&](const QString& name, const char* key) {
        return QJsonDocument::fromJson(configBytes(name)).object().value(QLatin1String(key)).toArray();
    };

    // The bar's context menu opens its editor.
    const QImage plain = grab(drawWin->rect);
    ASSERT_TRUE(actUntil(QStringLiteral("a04-bar-menu"), [&] { click(*drawWin, tools::button(3), 3); },
                         [&] { return differingPixels(grab(drawWin->rect), plain, 24) > 200; }));
    shot(QStringLiteral("a04-bar-menu"), *drawWin);
    ASSERT_TRUE(clickMenuEntry(*drawWin, tools::button(3), 0, 0, QStringLiteral("a05-bar-editor")));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("a05-bar-editor"), [&] { return ticked(arrange::tick(arrange::kBarEditorRow, 0)); }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("a05-bar-editor")));
    shot(QStringLiteral("a05-bar-editor"), *drawWin);

    // The smudge hidden, the liquefy moved up twice above the eraser.
    click(*drawWin, arrange::tick(arrange::kBarEditorRow, 2));
    ASSERT_TRUE(waitFor(QStringLiteral("a06-smudge-hidden"), [&] {
        return !ticked(arrange::tick(arrange::kBarEditorRow, 2)) && storedList("toolbar.json", "tools").size() == 16;
    }));
    click(*drawWin, arrange::up(arrange::kBarEditorRow, 3));
    ASSERT_TRUE(waitFor(QStringLiteral("a06-liquefy-up"), [&] {
        return storedList("toolbar.json", "tools").at(2).toObject().value("tool") == "liquefy";
    }));
    click(*drawWin, arrange::up(arrange::kBarEditorRow, 2));
    ASSERT_TRUE(waitFor(QStringLiteral("a06-liquefy-up"), [&] {
        return storedList("toolbar.json", "tools").at(1).toObject().value("tool") == "liquefy";
    }));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("a06-arranged")));
    shot(QStringLiteral("a06-arranged"), *drawWin);
    const QJsonArray bar = storedList("toolbar.json", "tools");
    EXPECT_EQ(bar.at(2).toObject(), (QJsonObject{{"tool", "eraser"}, {"shown", true}}));
    EXPECT_EQ(bar.at(3).toObject(), (QJsonObject{{"tool", "smudge"}, {"shown", false}}));
    click(*drawWin, arrange::done(arrange::kBarEditorBottom));
    moveTo(*drawWin, draw::restingPoint);
    // The bar without the smudge, the liquefy second.
    const auto arranged = [&] { return shows(0, 0) && shows(1, 3) && shows(2, 1) && shows(3, 4) && shows(14, 15); };
    ASSERT_TRUE(waitFor(QStringLiteral("a07-bar"), [&] { return arranged() && shareOf(grabIn(*drawWin, draw::canvasArea), isPaper) > 0.99; }));
    shot(QStringLiteral("a07-bar"), *drawWin);

    // The quick menu at the pointer, from the middle button; its last row
    // edits it: the panels' switch added.
    const QImage noMenu = grab(drawWin->rect);
    ASSERT_TRUE(actUntil(QStringLiteral("a08-quick-menu"), [&] { click(*drawWin, arrange::menuAt, 2); },
                         [&] { return differingPixels(grab(drawWin->rect), noMenu, 24) > 2000; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("a08-quick-menu")));
    shot(QStringLiteral("a08-quick-menu"), *drawWin);
    click(*drawWin, arrange::menuEdit(6));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("a09-menu-editor"), [&] { return ticked(arrange::tick(arrange::kMenuEditorRow, 0)); }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("a09-menu-editor")));
    shot(QStringLiteral("a09-menu-editor"), *drawWin);
    click(*drawWin, arrange::tick(arrange::kMenuEditorRow, 7));
    const QJsonArray wanted{"undo", "redo", "tool:brush", "tool:eraser", "tool:eyedropper", "tool:hand", "hidePanels"};
    ASSERT_TRUE(waitFor(QStringLiteral("a10-menu-edited"), [&] { return storedList("quick_menu.json", "entries") == wanted; }));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("a10-menu-edited")));
    shot(QStringLiteral("a10-menu-edited"), *drawWin);
    click(*drawWin, arrange::done(arrange::kMenuEditorBottom));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("a10-menu-edited"), [&] { return shareOf(grabIn(*drawWin, draw::canvasArea), isPaper) > 0.99; }));

    // The program closed from its windows and started again.
    const QByteArray barFile = configBytes(QStringLiteral("toolbar.json"));
    click(*drawWin, home::closeButton(drawWin->rect));
    ASSERT_TRUE(waitFor(QStringLiteral("a11-closed"), [&] { return !drawWindow().has_value() && homeWindow().has_value(); }));
    click(*homeWindow(), home::closeButton(homeWindow()->rect));
    ASSERT_TRUE(waitFor(QStringLiteral("a11-closed"), [&] { return m_program.state() == QProcess::NotRunning; }));
    startOnNewCanvas(QStringLiteral("a2-"), homeWin, drawWin);
    if (HasFatalFailure())
        return;
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("a2-04-bar"), arranged));
    shot(QStringLiteral("a2-04-bar"), *drawWin);

    // The kept quick menu: its seventh entry hides the panels.
    const QImage again = grab(drawWin->rect);
    ASSERT_TRUE(actUntil(QStringLiteral("a2-05-quick-menu"), [&] { click(*drawWin, arrange::menuAt, 2); },
                         [&] { return differingPixels(grab(drawWin->rect), again, 24) > 2000; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("a2-05-quick-menu")));
    shot(QStringLiteral("a2-05-quick-menu"), *drawWin);
    click(*drawWin, arrange::menuEntry(6));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("a2-06-panels-hidden"), [&] {
        return countIf(grabIn(*drawWin, QRect(10, 84, 40, 600)), isAccent) == 0
            && countIf(grabIn(*drawWin, draw::panelColumn(drawWin->rect)), isAccent) == 0;
    }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("a2-06-panels-hidden")));
    shot(QStringLiteral("a2-06-panels-hidden"), *drawWin);
    // Read, not written again.
    EXPECT_EQ(configBytes(QStringLiteral("toolbar.json")), barFile);
    EXPECT_EQ(storedList("quick_menu.json", "entries"), wanted);
    keepHangReports();
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

} // namespace
