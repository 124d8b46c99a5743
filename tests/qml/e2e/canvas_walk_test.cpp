// The canvas as a person meets it with the keyboard and the pointer: the
// colour picker's loupe while it is held, and a copied picture pasted with
// Ctrl+V (the new-canvas page offers the copied picture's size).
#include "network_walk.h"

#include <QClipboard>

namespace e2e {
namespace canvas_walk {

inline bool isPasteBlue(QRgb c) { return qRed(c) < 60 && qGreen(c) < 110 && qBlue(c) > 180; }

// The new-canvas dialog across the middle of the home.
inline QRect newCanvasDialog(const QRect& window) { return {window.width() / 2 - 280, 120, 560, window.height() - 240}; }

class CanvasWalk : public EndToEndNetwork {
protected:
    // The new-canvas dialog shown as open is gone from its place: its
    // fields and buttons no longer show there. (The whole home is no
    // measure: a loaded machine may still be drawing its last parts.)
    bool dialogGone(const ProgramWindow& homeWin, const QImage& open)
    {
        return differingPixels(grabIn(homeWin, newCanvasDialog(homeWin.rect)), open, 24) > 5000;
    }

    // A new 800 x 600 canvas from the home, open and at rest.
    std::optional<ProgramWindow> newCanvas(const ProgramWindow& homeWin, const QString& step)
    {
        if (!openNewCanvasDialog(homeWin, step))
            return std::nullopt;
        keys(homeWin, {QStringLiteral("ctrl+a")});
        type(QStringLiteral("800"));
        keys(homeWin, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
        type(QStringLiteral("600"));
        keys(homeWin, {QStringLiteral("Return")});
        std::optional<ProgramWindow> drawWin;
        if (!waitFor(step, [&] { return (drawWin = drawWindow()).has_value(); }) || !waitBlankCanvas(*drawWin, step))
            return std::nullopt;
        return drawWin;
    }

    bool openNewCanvasDialog(const ProgramWindow& homeWin, const QString& step)
    {
        const QImage plainHome = grab(homeWin.rect);
        return actUntil(step, [&] { keys(homeWin, {QStringLiteral("ctrl+n")}); },
                        [&] { return differingPixels(grab(homeWin.rect), plainHome, 0) > 10000; }) &&
               waitStill(homeWin, step);
    }
};

TEST_F(CanvasWalk, CanvasPickerShowsItsLoupeWhileHeldAndTheWindowsProbeTheGraphicsDevice)
{
    pointAtServers(false);
    std::optional<ProgramWindow> homeWin = startAtHome(QStringLiteral("p01-home"));
    ASSERT_TRUE(homeWin.has_value());
    // The new-canvas page records the graphics device's report before any
    // canvas has opened.
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("p01-home")));
    ASSERT_TRUE(openNewCanvasDialog(*homeWin, QStringLiteral("p02-device-probe")));
    const QImage probeDialog = grabIn(*homeWin, newCanvasDialog(homeWin->rect));
    EXPECT_TRUE(waitFor(QStringLiteral("p02-device-probe"),
                        [&] { return !linesSaid({QStringLiteral("opengl major=")}).isEmpty(); }));
    keys(*homeWin, {QStringLiteral("Escape")});
    ASSERT_TRUE(waitFor(QStringLiteral("p02-closed"), [&] { return dialogGone(*homeWin, probeDialog); }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("p02-closed")));
    std::optional<ProgramWindow> drawWin = newCanvas(*homeWin, QStringLiteral("p02-canvas"));
    ASSERT_TRUE(drawWin.has_value());

    drag(*drawWin, draw::firstFrom, draw::firstTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("p03-stroke"),
                        [&] { return shareOf(grabIn(*drawWin, draw::firstCovers), isDark) > 0.95; }));
    // The picker is the tool once its options show above the canvas.
    const QRect options(56, 84, 200, 40);
    const QImage brushOptions = grabIn(*drawWin, options);
    ASSERT_TRUE(actUntil(QStringLiteral("p03-picker"), [&] { keys(*drawWin, {QStringLiteral("i")}); },
                         [&] { return differingPixels(grabIn(*drawWin, options), brushOptions, 24) > 200; }));

    // Held on the stroke, the picker shows its loupe around the pointer.
    const QPoint at(550, 400);
    const QRect around(at.x() - 150, at.y() - 150, 300, 300);
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("p04-before")));
    const QImage before = grabIn(*drawWin, around);
    const QPoint on = at + drawWin->rect.topLeft();
    xdo(QStringList{QStringLiteral("mousemove")} + numbers({on.x(), on.y()}) +
        QStringList{QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove")} +
        numbers({on.x() + 3, on.y()}));
    const bool loupe = waitFor(QStringLiteral("p04-loupe"),
                               [&] { return differingPixels(grabIn(*drawWin, around), before, 24) > 2000; });
    shot(QStringLiteral("p04-loupe"), *drawWin);
    xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(loupe);
    // Let go, the loupe goes.
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("p05-let-go"),
                        [&] { return differingPixels(grabIn(*drawWin, around), before, 24) < 200; }));
    shot(QStringLiteral("p05-let-go"), *drawWin);
}

TEST_F(CanvasWalk, CanvasPastesTheCopiedPictureWithCtrlVAndTheNewCanvasOffersItsSize)
{
    pointAtServers(false);
    QGuiApplication::clipboard()->clear();
    std::optional<ProgramWindow> homeWin = startAtHome(QStringLiteral("v01-home"));
    ASSERT_TRUE(homeWin.has_value());
    const QRect dialog = newCanvasDialog(homeWin->rect);

    // Nothing copied: the dialog as it always was.
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("v01-home")));
    ASSERT_TRUE(openNewCanvasDialog(*homeWin, QStringLiteral("v02-nothing-copied")));
    shot(QStringLiteral("v02-nothing-copied"), *homeWin);
    const QImage plain = grabIn(*homeWin, dialog);
    keys(*homeWin, {QStringLiteral("Escape")});
    ASSERT_TRUE(waitFor(QStringLiteral("v02-closed"), [&] { return dialogGone(*homeWin, plain); }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("v02-closed")));

    // A blue picture copied in another program (this test holds the
    // clipboard): the dialog offers its size.
    QImage copied(300, 100, QImage::Format_RGB32);
    copied.fill(qRgb(20, 60, 230));
    QGuiApplication::clipboard()->setImage(copied);
    ASSERT_TRUE(openNewCanvasDialog(*homeWin, QStringLiteral("v03-copied-size")));
    ASSERT_TRUE(waitFor(QStringLiteral("v03-copied-size"),
                        [&] { return differingPixels(grabIn(*homeWin, dialog), plain, 24) > 300; }));
    shot(QStringLiteral("v03-copied-size"), *homeWin);
    const QImage offered = grabIn(*homeWin, dialog);
    keys(*homeWin, {QStringLiteral("Escape")});
    ASSERT_TRUE(waitFor(QStringLiteral("v03-closed"), [&] { return dialogGone(*homeWin, offered); }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("v03-closed")));

    std::optional<ProgramWindow> drawWin = newCanvas(*homeWin, QStringLiteral("v04-canvas"));
    ASSERT_TRUE(drawWin.has_value());
    ASSERT_EQ(countIf(grabIn(*drawWin, draw::canvasArea), isPasteBlue), 0);
    ASSERT_TRUE(actUntil(QStringLiteral("v05-pasted"), [&] { keys(*drawWin, {QStringLiteral("ctrl+v")}); },
                         [&] { return countIf(grabIn(*drawWin, draw::canvasArea), isPasteBlue) > 300 * 100 / 2; }));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("v05-pasted")));
    shot(QStringLiteral("v05-pasted"), *drawWin);
}

} // namespace canvas_walk
} // namespace e2e
