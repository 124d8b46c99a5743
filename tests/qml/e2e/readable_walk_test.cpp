// The lists that pop up from the screens, read as a person reads them in
// the real program: the home's order of drafts and the layer panel's blend
// modes, at the two window sizes a small laptop and a desk screen give. The
// row under the pointer, and the row kept highlighted once the pointer has
// left, read at 4.5 to 1 or better in the program's own pixels; so do the
// new-canvas dialog's boxes and its Animation choice, ticked and not.
#include "e2e_driver.h"

#include "../../src/main/qml_test_util.h"

namespace {

using namespace e2e;

namespace readable {
// The home's sort box, in the row of the folder's title, at a fixed
// distance from the window's right edge.
inline QPoint sortBox(const QRect& window) { return {window.width() - 704, 63}; }
// The layer panel's blend box, below its section's header; the section
// keeps the foot of the panel column.
inline QPoint blendBox(const QRect& window) { return {draw::panelLeft(window) + 144, draw::upperPanelsBottom(window) + 63}; }
// The list's row under `at`, without the list's edges: the lines around
// `at` whose right end (past the rows' short names, which start at the
// list's left edge `left`) has the colour of the row under the pointer.
inline QRect rowBand(const QImage& window, QPoint at, int left)
{
    const int x = left + 6;
    const int width = 124;
    const auto plain = [&](int y) { return window.pixel(x + width - 1, y); };
    const QRgb background = plain(at.y());
    const auto sameRow = [&](int y) {
        const QRgb c = plain(y);
        return qAbs(qRed(c) - qRed(background)) < 4 && qAbs(qGreen(c) - qGreen(background)) < 4
            && qAbs(qBlue(c) - qBlue(background)) < 4;
    };
    int top = at.y();
    int bottom = at.y();
    while (top > 0 && at.y() - top < 60 && sameRow(top - 1))
        --top;
    while (bottom + 1 < window.height() && bottom - at.y() < 60 && sameRow(bottom + 1))
        ++bottom;
    return {x, top, width, bottom - top + 1};
}
// The new-canvas dialog: 560 px wide in the middle of the window, as tall
// as its rows; its top is where its plain surface starts above the middle,
// read down its left margin.
inline QRect newCanvasDialog(const QImage& window)
{
    const int left = (window.width() - 560) / 2;
    const int x = left + 8;
    const QRgb surface = window.pixel(x, window.height() / 2);
    int top = window.height() / 2;
    while (top > 0 && window.pixel(x, top - 1) == surface)
        --top;
    int bottom = window.height() / 2;
    while (bottom + 1 < window.height() && window.pixel(x, bottom + 1) == surface)
        ++bottom;
    return {left, top - 1, 560, bottom - top + 3};
}
// Parts of the dialog, from its top left corner: the Animation check box
// with its label, the text of the Unit and Canvas boxes.
inline QRect animationLabel(const QRect& dialog) { return {dialog.left() + 52, dialog.top() + 381, 90, 24}; }
inline QPoint animationBox(const QRect& dialog) { return {dialog.left() + 38, dialog.top() + 393}; }
inline QRect unitText(const QRect& dialog) { return {dialog.left() + 446, dialog.top() + 286, 56, 24}; }
inline QRect canvasText(const QRect& dialog) { return {dialog.left() + 215, dialog.top() + 340, 120, 24}; }
// With Animation ticked: the text of the frame rate's box.
inline QRect frameRateText(const QRect& dialog) { return {dialog.left() + 180, dialog.top() + 422, 52, 24}; }
} // namespace readable

class EndToEndReadable : public EndToEndTest, public ::testing::WithParamInterface<QSize> {
protected:
    // Resizes the program's window to the size of this run and waits until
    // the window says it has that size and has drawn it.
    bool sizeWindow(std::optional<ProgramWindow>& window, const QString& step,
                    const std::function<std::optional<ProgramWindow>()>& find)
    {
        const QSize size = GetParam();
        xdo({QStringLiteral("windowsize"), window->id, QString::number(size.width()), QString::number(size.height())});
        return waitFor(step, [&] {
            const std::optional<ProgramWindow> now = find();
            if (now && now->rect.size() == size)
                window = now;
            if (window->rect.size() != size)
                return false;
            // Drawn again at its new size: not one colour all over.
            const QImage shown = grab(window->rect);
            const QRgb corner = shown.pixel(0, 0);
            return countIf(shown, [corner](QRgb c) { return c != corner; }) > 10000;
        }) && waitStill(*window, step);
    }

    // Opens the list from its box (`area` is a part of the window the open
    // list covers), points at one of its rows and reads the row, then
    // leaves it for the free space left of the list and reads the row
    // again. Pictures of both states are kept.
    void expectReadableRow(const ProgramWindow& window, QPoint box, QPoint rest, const QRect& area, QPoint row,
                           int textLeft, const QString& step)
    {
        moveTo(window, rest);
        ASSERT_TRUE(waitStill(window, step));
        // The area is empty while the list is closed (once the screen has
        // settled: a new canvas's layer list shows a note at first); the
        // open list's rows write their names over it.
        QRgb empty = 0;
        const auto open = [&] {
            return countIf(grabIn(window, area), [&empty](QRgb c) { return qAbs(qGray(c) - qGray(empty)) > 60; }) > 150;
        };
        ASSERT_TRUE(waitFor(step, [&] {
            empty = grabIn(window, area).pixel(area.width() / 2, area.height() / 2);
            return !open();
        })) << "the area under the list is not empty";
        ASSERT_TRUE(actUntil(step, [&] { click(window, box); }, open));
        moveTo(window, row);
        ASSERT_TRUE(waitStill(window, step));
        const QImage hoveredShot = grab(window.rect);
        const double hovered = orv::test::rowContrast(hoveredShot.copy(readable::rowBand(hoveredShot, row, textLeft)));
        shot(step + QStringLiteral("-hovered"), window);
        EXPECT_GE(hovered, 4.5) << step.toStdString() << ": the row under the pointer";
        moveTo(window, {area.left() - 40, row.y()});
        ASSERT_TRUE(waitStill(window, step));
        ASSERT_TRUE(open()) << "the list closed";
        const QImage leftShot = grab(window.rect);
        const double left = orv::test::rowContrast(leftShot.copy(readable::rowBand(leftShot, row, textLeft)));
        shot(step + QStringLiteral("-left"), window);
        EXPECT_GE(left, 4.5) << step.toStdString() << ": the row once the pointer left";
        keys(window, {QStringLiteral("Escape")});
        ASSERT_TRUE(waitFor(step, [&] { return !open(); }));
    }
};

TEST_P(EndToEndReadable, PopupListsShowTheRowUnderThePointerReadably)
{
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> homeWin;
    ASSERT_TRUE(waitFor(QStringLiteral("r01-home"), [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs));
    ASSERT_TRUE(sizeWindow(homeWin, QStringLiteral("r01-home"), [&] { return homeWindow(); }));
    shot(QStringLiteral("r01-home"), *homeWin);
    // "By name", the second of the two orders.
    const QPoint sort = readable::sortBox(homeWin->rect);
    expectReadableRow(*homeWin, sort, {sort.x() - 300, sort.y()}, QRect(sort.x() - 60, sort.y() + 25, 120, 60),
                      sort + QPoint(-20, 80), sort.x() - 70, QStringLiteral("r02-sort"));

    // A new canvas; the layer panel's blend modes.
    const QImage plainHome = grab(homeWin->rect);
    ASSERT_TRUE(actUntil(
        QStringLiteral("r03-canvas"), [&] { keys(*homeWin, {QStringLiteral("ctrl+n")}); },
        [&] { return differingPixels(grab(homeWin->rect), plainHome, 0) > 10000; }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("r03-new-canvas")));
    shot(QStringLiteral("r03-new-canvas"), *homeWin);
    // Its boxes and the Animation choice read on the dialog's dark surface.
    {
        const QImage shown = grab(homeWin->rect);
        const QRect dialog = readable::newCanvasDialog(shown);
        const struct {
            const char* what;
            QRect part;
        } parts[] = {
            {"the Animation choice", readable::animationLabel(dialog)},
            {"the Unit box", readable::unitText(dialog)},
            {"the Canvas box", readable::canvasText(dialog)},
        };
        for (const auto& part : parts)
            EXPECT_GE(orv::test::rowContrast(shown.copy(part.part)), 4.5) << part.what;
        // Ticked, it shows its mark and the animation's number boxes.
        const QImage unticked = shown;
        click(*homeWin, readable::animationBox(dialog));
        ASSERT_TRUE(waitFor(QStringLiteral("r03-new-animation"),
                            [&] { return differingPixels(grab(homeWin->rect), unticked, 8) > 200; }));
        ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("r03-new-animation")));
        shot(QStringLiteral("r03-new-animation"), *homeWin);
        const QImage ticked = grab(homeWin->rect);
        const QRect grown = readable::newCanvasDialog(ticked);
        EXPECT_GT(grown.height(), dialog.height()) << "no rows for the animation";
        EXPECT_GE(orv::test::rowContrast(ticked.copy(readable::animationLabel(grown))), 4.5) << "the ticked choice";
        EXPECT_GE(orv::test::rowContrast(ticked.copy(readable::frameRateText(grown))), 4.5) << "the frame rate";
        // Back to a still picture for the rest of the walk.
        click(*homeWin, readable::animationBox(grown));
        ASSERT_TRUE(waitFor(QStringLiteral("r03-new-canvas"), [&] {
            return readable::newCanvasDialog(grab(homeWin->rect)).height() == dialog.height();
        }));
    }
    keys(*homeWin, {QStringLiteral("Return")});
    std::optional<ProgramWindow> drawWin;
    ASSERT_TRUE(waitFor(QStringLiteral("r03-canvas"), [&] { return (drawWin = drawWindow()).has_value(); }));
    ASSERT_TRUE(sizeWindow(drawWin, QStringLiteral("r03-canvas"), [&] { return drawWindow(); }));
    // Open once its layer shows, marked as the current one.
    ASSERT_TRUE(waitFor(QStringLiteral("r03-canvas"), [&] {
        return countIf(grabIn(*drawWin, draw::panelColumn(drawWin->rect)), draw::isCurrentLayerRow) > 2000;
    }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("r03-canvas")));
    shot(QStringLiteral("r03-canvas"), *drawWin);
    const QPoint blend = readable::blendBox(drawWin->rect);
    // The empty part of the layer list, which the open list covers.
    const QRect underBlend(draw::panelLeft(drawWin->rect) + 8, blend.y() + 150, 272, 60);
    expectReadableRow(*drawWin, blend, draw::restingPoint, underBlend, underBlend.center() - QPoint(40, 0),
                      draw::panelLeft(drawWin->rect) + 8, QStringLiteral("r04-blend"));
    keepHangReports();
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, EndToEndReadable, ::testing::Values(QSize(1440, 900), QSize(1280, 720)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

} // namespace
