// The real program driven from outside as a person drives it: X input
// events through xdotool, the screen read back from the display. A new
// canvas in a drawing window at the home's size and place, its layer list in
// view also at 1280 × 720, a stroke, a new layer, a second stroke in another
// colour, undo and
// redo, save, the cover on the home, the same pixels when opened again, the
// recycle bin and back. Every step leaves a screenshot among the artifacts,
// and the run's output and log must hold no QML warning.
#include "e2e_driver.h"

namespace {

using namespace e2e;

TEST_F(EndToEndTest, NewCanvasStrokesLayersUndoSaveReopenRecycleAndRecover)
{
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();

    // The home, empty on a fresh data folder.
    std::optional<ProgramWindow> homeWin;
    ASSERT_TRUE(waitFor(QStringLiteral("01-home"), [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs));
    const QRect homeCover = home::firstCover;
    ASSERT_TRUE(waitFor(QStringLiteral("01-home"), [&] {
        // Drawn, and empty: no picture where the first cover would be.
        const QImage window = grab(homeWin->rect);
        const QRgb corner = window.pixel(0, 0);
        return countIf(window, [corner](QRgb c) { return c != corner; }) > 10000 &&
               countIf(grabIn(*homeWin, homeCover), isPaper) == 0;
    }));
    shot(QStringLiteral("01-home"), *homeWin);

    // New canvas from the keyboard: Ctrl+N, 800 × 600, Enter.
    const QImage plainHome = grab(homeWin->rect);
    ASSERT_TRUE(actUntil(
        QStringLiteral("02-new-canvas-dialog"), [&] { keys(*homeWin, {QStringLiteral("ctrl+n")}); },
        [&] { return differingPixels(grab(homeWin->rect), plainHome, 0) > 10000; }));
    keys(*homeWin, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("800"));
    keys(*homeWin, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    type(QStringLiteral("600"));
    shot(QStringLiteral("02-new-canvas-dialog"), *homeWin);
    keys(*homeWin, {QStringLiteral("Return")});

    // The drawing window opens on the white canvas.
    std::optional<ProgramWindow> drawWin;
    ASSERT_TRUE(waitFor(QStringLiteral("03-canvas"), [&] { return (drawWin = drawWindow()).has_value(); }));
    ASSERT_GE(drawWin->rect.width(), 1440) << "the layout below expects the window's own size";
    EXPECT_EQ(drawWin->rect, homeWin->rect) << "the drawing window opens where the home was, at its size";
    // Loaded: the paper everywhere, the card of the opening gone.
    ASSERT_TRUE(waitBlankCanvas(*drawWin, QStringLiteral("03-canvas")));
    EXPECT_FALSE(homeWindow().has_value()) << "the home hides while a draft is open";
    shot(QStringLiteral("03-canvas"), *drawWin);

    // The layer list is in view beside the open brushes and colours, also
    // in a window of 1280 × 720: the current layer's row shows inside it.
    const auto layerRowShown = [&] {
        return countIf(grabIn(*drawWin, draw::panelColumn(drawWin->rect)), draw::isCurrentLayerRow) > 8000;
    };
    ASSERT_TRUE(waitFor(QStringLiteral("03-layers"), layerRowShown))
        << "no layer row in view at " << drawWin->rect.width() << "x" << drawWin->rect.height();
    const auto resizeTo = [&](const QString& step, QSize size) {
        xdo(QStringList{QStringLiteral("windowsize"), drawWin->id} + numbers({size.width(), size.height()}));
        return waitFor(step, [&] {
            const std::optional<ProgramWindow> now = drawWindow();
            if (!now || now->rect.size() != size)
                return false;
            drawWin = now;
            return true;
        });
    };
    const QSize drawSize = drawWin->rect.size();
    ASSERT_TRUE(resizeTo(QStringLiteral("03-layers-1280x720"), QSize(1280, 720)));
    ASSERT_TRUE(waitFor(QStringLiteral("03-layers-1280x720"), layerRowShown));
    shot(QStringLiteral("03-layers-1280x720"), *drawWin);
    ASSERT_TRUE(resizeTo(QStringLiteral("03-canvas-again"), drawSize));
    ASSERT_TRUE(waitFor(QStringLiteral("03-canvas-again"), [&] {
        return shareOf(grabIn(*drawWin, draw::canvasArea), isPaper) > 0.99 && layerRowShown();
    }));

    // The first stroke, in the brush's black.
    drag(*drawWin, draw::firstFrom, draw::firstTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("04-first-stroke"),
                        [&] { return shareOf(grabIn(*drawWin, draw::firstCovers), isDark) > 0.95; }));
    shot(QStringLiteral("04-first-stroke"), *drawWin);

    // Fold the brushes and the colours, then add a layer.
    const QRect panels = draw::panelColumn(drawWin->rect);
    // These clicks toggle or add, so a late effect is waited for, never
    // clicked for again.
    for (int folded = 0; folded < 2; ++folded) {
        const QImage before = grabIn(*drawWin, panels);
        click(*drawWin, draw::sectionHeader(drawWin->rect, folded));
        moveTo(*drawWin, draw::restingPoint);
        ASSERT_TRUE(waitFor(QStringLiteral("05-fold-panels"),
                            [&] { return differingPixels(grabIn(*drawWin, panels), before, 8) > 2000; }));
    }
    shot(QStringLiteral("05-fold-panels"), *drawWin);
    // A second row joins the list, with the checkered thumbnail of its layer.
    const QRect secondRow = draw::secondLayerRow(drawWin->rect);
    const auto isLight = [](QRgb c) { return qGray(c) > 150; };
    // The list settles once the folds have run their course.
    ASSERT_TRUE(waitFor(QStringLiteral("05-fold-panels"),
                        [&] { return countIf(grabIn(*drawWin, secondRow), isLight) == 0; }))
        << "the new draft has one layer";
    click(*drawWin, draw::newLayerButton(drawWin->rect));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("06-new-layer"),
                        [&] { return countIf(grabIn(*drawWin, secondRow), isLight) > 500; }));
    shot(QStringLiteral("06-new-layer"), *drawWin);

    // Unfold the colours and take a strong red from the picker: the disc's
    // red rim lies at the right, the ring's red at the left.
    click(*drawWin, draw::sectionHeader(drawWin->rect, 1));
    moveTo(*drawWin, draw::restingPoint);
    const QRect colours = draw::colourPanel(drawWin->rect);
    QPoint red(-1, -1);
    // The panel is still unfolding until a few looks in a row agree: a red
    // seen on its way would be clicked where another colour then lies.
    QImage lastLook;
    int sameLooks = 0;
    ASSERT_TRUE(waitFor(QStringLiteral("07-colour"), [&] {
        const QImage image = grabIn(*drawWin, colours);
        sameLooks = image == lastLook ? sameLooks + 1 : 0;
        lastLook = image;
        if (sameLooks < 3)
            return false;
        // The strongest red of the disc: its rightmost red lies where the
        // disc darkens below what still counts as red.
        red = QPoint(-1, -1);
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
    }));
    click(*drawWin, colours.topLeft() + red);
    moveTo(*drawWin, draw::restingPoint);
    shot(QStringLiteral("07-colour"), *drawWin);

    // The second stroke crosses the first, in red and above it.
    drag(*drawWin, draw::secondFrom, draw::secondTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("08-second-stroke"),
                        [&] { return shareOf(grabIn(*drawWin, draw::secondCovers), isRed) > 0.95; }));
    EXPECT_GT(shareOf(grabIn(*drawWin, draw::firstCovers), isDark), 0.9);
    shot(QStringLiteral("08-second-stroke"), *drawWin);

    // Undo takes the red stroke away and leaves the black one; redo brings
    // it back.
    keys(*drawWin, {QStringLiteral("ctrl+z")});
    ASSERT_TRUE(waitFor(QStringLiteral("09-undo"),
                        [&] { return countIf(grabIn(*drawWin, draw::secondCovers), isRed) == 0; }));
    EXPECT_GT(shareOf(grabIn(*drawWin, draw::firstCovers), isDark), 0.95);
    shot(QStringLiteral("09-undo"), *drawWin);
    // The key acts once the window knows there is a step to redo.
    ASSERT_TRUE(waitFor(QStringLiteral("10-redo"), [&] {
        return countIf(grabIn(*drawWin, draw::redoIcon), [](QRgb c) { return qGray(c) > 180; }) > 10;
    }));
    keys(*drawWin, {QStringLiteral("ctrl+shift+z")});
    ASSERT_TRUE(waitFor(QStringLiteral("10-redo"),
                        [&] { return shareOf(grabIn(*drawWin, draw::secondCovers), isRed) > 0.95; }));
    shot(QStringLiteral("10-redo"), *drawWin);
    const QImage painted = grabIn(*drawWin, draw::canvasArea);
    saveShot(QStringLiteral("10-redo-canvas"), painted);

    // Save, and wait for the draft's files to change.
    const QString folder = draftFolder();
    ASSERT_FALSE(folder.isEmpty()) << "no draft folder below " << m_home.path().toStdString();
    const QDateTime before = latestChange(folder);
    keys(*drawWin, {QStringLiteral("ctrl+s")});
    ASSERT_TRUE(waitFor(QStringLiteral("11-save"), [&] { return latestChange(folder) > before; }));
    shot(QStringLiteral("11-save"), *drawWin);
    // The window takes no clicks while its saving card shows.
    ASSERT_TRUE(waitFor(QStringLiteral("11-saved"), [&] {
        closeHangNotice(*drawWin);
        return shareOf(grabIn(*drawWin, draw::busyCard), isPaper) == 1.0;
    }));

    // Back home: the cover shows the picture, both strokes.
    click(*drawWin, draw::backButton);
    ASSERT_TRUE(waitFor(QStringLiteral("12-home-cover"),
                        [&] { return !drawWindow().has_value() && (homeWin = homeWindow()).has_value(); }));
    EXPECT_EQ(homeWin->rect, drawWin->rect) << "the home comes back where the drawing window was, at its size";
    ASSERT_TRUE(waitFor(QStringLiteral("12-home-cover"), [&] {
        const QImage cover = grabIn(*homeWin, homeCover);
        return countIf(cover, isRed) > 20 && countIf(cover, isDark) > 20;
    }));
    {
        // 4:3 as typed: the paper reaches the top and the foot of the cover,
        // where a wide canvas would leave bands.
        const QImage cover = grabIn(*homeWin, homeCover);
        EXPECT_TRUE(isPaper(cover.pixel(150, 6)) && isPaper(cover.pixel(150, cover.height() - 7)));
    }
    shot(QStringLiteral("12-home-cover"), *homeWin);

    // Opened again, the canvas shows the same pixels.
    const QPoint coverCentre = homeCover.center();
    click(*homeWin, coverCentre);
    ASSERT_TRUE(waitFor(QStringLiteral("13-reopened"), [&] { return (drawWin = drawWindow()).has_value(); }));
    moveTo(*drawWin, draw::restingPoint);
    int differing = -1;
    const bool same = QTest::qWaitFor(
        [&] { return (differing = differingPixels(grabIn(*drawWin, draw::canvasArea), painted, 0)) == 0; }, kStepMs);
    saveShot(QStringLiteral("13-reopened-canvas"), grabIn(*drawWin, draw::canvasArea));
    shot(QStringLiteral("13-reopened"), *drawWin);
    ASSERT_TRUE(same) << differing << " canvas pixels differ after opening the draft again";

    // Back without changes: no question.
    click(*drawWin, draw::backButton);
    ASSERT_TRUE(waitFor(QStringLiteral("14-home-again"),
                        [&] { return !drawWindow().has_value() && (homeWin = homeWindow()).has_value(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("14-home-again"),
                        [&] { return countIf(grabIn(*homeWin, homeCover), isRed) > 20; }));
    shot(QStringLiteral("14-home-again"), *homeWin);

    // To the recycle bin from the cover's menu: Open, Rename | Move, Copy |
    // "Move to recycle bin".
    const QImage menuClosed = grab(homeWin->rect);
    click(*homeWin, coverCentre, 3);
    ASSERT_TRUE(waitFor(QStringLiteral("15-menu"),
                        [&] { return differingPixels(grab(homeWin->rect), menuClosed, 8) > 2000; }));
    shot(QStringLiteral("15-menu"), *homeWin);
    ASSERT_TRUE(clickMenuEntry(*homeWin, coverCentre, 4, 2, QStringLiteral("15-menu")));
    ASSERT_TRUE(waitFor(QStringLiteral("16-deleted"),
                        [&] { return countIf(grabIn(*homeWin, homeCover), isRed) == 0; }));
    shot(QStringLiteral("16-deleted"), *homeWin);

    // The bin holds it, cover and all.
    ASSERT_TRUE(actUntil(
        QStringLiteral("17-recycle-bin"), [&] { click(*homeWin, home::recycleBin(homeWin->rect)); },
        [&] { return countIf(grabIn(*homeWin, homeCover), isRed) > 20; }));
    shot(QStringLiteral("17-recycle-bin"), *homeWin);

    // Recover from the bin's menu; it leaves the bin and is back in Drafts.
    const QImage binMenuClosed = grab(homeWin->rect);
    click(*homeWin, coverCentre);
    ASSERT_TRUE(waitFor(QStringLiteral("18-bin-menu"),
                        [&] { return differingPixels(grab(homeWin->rect), binMenuClosed, 8) > 1000; }));
    shot(QStringLiteral("18-bin-menu"), *homeWin);
    // A click in the bin opens the menu at the card's centre.
    ASSERT_TRUE(clickMenuEntry(*homeWin, home::firstCard.center(), 0, 0, QStringLiteral("18-bin-menu")));
    ASSERT_TRUE(waitFor(QStringLiteral("19-recovered"),
                        [&] { return countIf(grabIn(*homeWin, homeCover), isRed) == 0; }));
    ASSERT_TRUE(actUntil(
        QStringLiteral("19-recovered"), [&] { click(*homeWin, home::draftsFolder); },
        [&] { return countIf(grabIn(*homeWin, homeCover), isRed) > 20; }));
    shot(QStringLiteral("19-recovered"), *homeWin);

    // Closing the home ends the program.
    click(*homeWin, home::closeButton(homeWin->rect));
    ASSERT_TRUE(waitFor(QStringLiteral("20-closed"), [&] { return m_program.state() == QProcess::NotRunning; }));

    // The log took the Qt messages of the whole run.
    ASSERT_FALSE(logFiles().isEmpty()) << "no log below " << m_home.path().toStdString();
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    // It says what a person looking into a problem needs: the drafts opened
    // and saved; and not each step of closing a draw screen.
    EXPECT_FALSE(linesSaid({QStringLiteral("openDraft width:")}).isEmpty());
    EXPECT_FALSE(linesSaid({QStringLiteral("manual save end")}).isEmpty());
    const QStringList traces = linesSaid({QStringLiteral("[DrawCloseTrace]"), QStringLiteral("[DrawClose]")});
    EXPECT_TRUE(traces.isEmpty()) << traces.join(QLatin1Char('\n')).toStdString();
}

} // namespace
