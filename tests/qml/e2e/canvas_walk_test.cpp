// The canvas as a person meets it with the keyboard and the pointer: the
// colour picker's loupe while it is held, a copied picture pasted with
// Ctrl+V (the new-canvas page offers the copied picture's size), and what is
// dropped on it: the colour swatches' colours, and brush files, pictures and
// web pictures dragged from another program.
#include "network_walk.h"

#include "../../engine/psbrush/abr_test_writer.h"

#include <QBuffer>
#include <QClipboard>

namespace e2e {
namespace canvas_walk {

inline bool isPasteBlue(QRgb c) { return qRed(c) < 60 && qGreen(c) < 110 && qBlue(c) > 180; }
// A fill fades in over a few frames and the canvas takes no other fill
// until it has: the fill's own colour shows only at its end.
inline bool isFilledBlack(QRgb c) { return qRed(c) < 4 && qGreen(c) < 4 && qBlue(c) < 4; }
inline bool isFilledWhite(QRgb c) { return qRed(c) > 251 && qGreen(c) > 251 && qBlue(c) > 251; }
inline bool isPictureRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 70 && qBlue(c) < 70; }
inline bool isPictureGreen(QRgb c) { return qRed(c) < 70 && qGreen(c) > 150 && qBlue(c) < 90; }

// The colour panel below the folded brushes: its fore colour swatch at the
// top left, the back colour's below and right of it, half under it.
inline QPoint foreSwatch(const QRect& window) { return draw::colourPanel(window).topLeft() + QPoint(22, 22); }
inline QPoint backSwatch(const QRect& window) { return draw::colourPanel(window).topLeft() + QPoint(46, 44); }
// Where the drawing window's notes show: across its foot.
inline QRect toastBand(const QRect& window) { return {window.width() / 2 - 320, window.height() - 110, 640, 100}; }
// The tool options' bar above the canvas, where a placement's Apply shows.
const QRect optionsArea(60, 84, 520, 270);

inline QByteArray pngOf(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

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

    // The pointer from `from` to `to` in short moves, the button held.
    static QStringList pathTo(QPoint from, QPoint to, int steps)
    {
        QStringList path;
        for (int i = 1; i <= steps; ++i) {
            const QPoint p = from + (to - from) * i / steps;
            path += QStringList{QStringLiteral("mousemove")} + numbers({p.x(), p.y()});
        }
        return path;
    }

    // Drags from `from` onto `onto` in the window and lets go there.
    void dragWithin(const ProgramWindow& window, QPoint from, QPoint onto)
    {
        from += window.rect.topLeft();
        onto += window.rect.topLeft();
        xdo(QStringList{QStringLiteral("mousemove")} + numbers({from.x(), from.y()}) +
            QStringList{QStringLiteral("mousedown"), QStringLiteral("1")} + pathTo(from, onto, 30));
        // A few small moves over the target, then the button goes up.
        xdo(pathTo(onto, onto + QPoint(4, 4), 4) + pathTo(onto + QPoint(4, 4), onto, 4) +
            QStringList{QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    // Drags what the arguments name (orv_drag_source's) from another
    // program, a window of its own beside the drawing window, onto the point
    // of the window, as a person drags from a file manager or a browser.
    // The button goes up once the program under the pointer has said it
    // takes the drop; the other program keeps running until the drop's
    // effect shows, since the data is read from it after the drop. True when
    // the drop was taken and its effect came.
    bool dropFromAnotherProgram(const ProgramWindow& window, const QStringList& payload, QPoint onto,
                                const QString& step, const std::function<bool()>& effect)
    {
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/orv_drag_source");
        if (!QFileInfo(program).isExecutable()) {
            ADD_FAILURE() << "build the target orv_drag_source first: " << program.toStdString();
            return false;
        }
        // Beside the window, or over its right edge where the screen ends.
        const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
        const QPoint at(std::min(window.rect.right() + 40, screenWidth - 170), window.rect.top() + 200);
        QProcess source;
        source.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        source.start(program, QStringList{QStringLiteral("--at"), QStringLiteral("%1,%2").arg(at.x()).arg(at.y())} +
                                  payload);
        QString said;
        const auto saw = [&](const char* line) {
            said += QString::fromUtf8(source.readAllStandardOutput());
            return said.contains(QLatin1String(line));
        };
        const auto end = [&](bool ok) {
            source.closeWriteChannel();
            if (!source.waitForFinished(kStepMs))
                source.kill();
            source.waitForFinished(kStepMs);
            return ok;
        };
        if (!source.waitForStarted(kStepMs) || !waitFor(step + QStringLiteral("-source"), [&] { return saw("shown"); }))
            return end(false);
        const QPoint from = at + QPoint(80, 60);
        const QPoint to = onto + window.rect.topLeft();
        xdo(QStringList{QStringLiteral("mousemove")} + numbers({from.x(), from.y()}) +
            QStringList{QStringLiteral("mousedown"), QStringLiteral("1")} + pathTo(from, from + QPoint(-20, 0), 4));
        if (!waitFor(step + QStringLiteral("-started"), [&] { return saw("started"); })) {
            xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
            return end(false);
        }
        xdo(pathTo(from + QPoint(-20, 0), to, 30));
        // The drop is taken once the program said so; each move asks again.
        int wiggle = 0;
        const bool taken = waitFor(step + QStringLiteral("-taken"), [&] {
            if (saw("accepted"))
                return true;
            const QPoint p = to + QPoint(++wiggle % 2, 0);
            xdo(QStringList{QStringLiteral("mousemove")} + numbers({p.x(), p.y()}));
            return false;
        });
        xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
        const bool finished = waitFor(step + QStringLiteral("-finished"), [&] { return saw("finished"); });
        if (!taken || !finished || !said.contains(QLatin1String("finished action=1"))) {
            ADD_FAILURE() << step.toStdString() << ": the drop was not taken; the source said " << said.toStdString();
            return end(false);
        }
        return end(waitFor(step, effect));
    }

    // The placement's Apply: the widest button filled with the accent in
    // the tool options.
    std::optional<QPoint> applyButton(const ProgramWindow& window)
    {
        const std::optional<QRect> button = widestAccentButton(grabIn(window, optionsArea));
        if (!button)
            return std::nullopt;
        return button->center() + optionsArea.topLeft();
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

TEST_F(CanvasWalk, CanvasTakesDroppedColoursBrushFilesPicturesAndWebPictures)
{
    pointAtServers(false);
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    // The files another program offers: a red picture and a brush file of
    // two brushes.
    const QString picture = files.filePath(QStringLiteral("red picture.png"));
    {
        QFile out(picture);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(pngOf({240, 160}, QColor(220, 30, 30)));
    }
    namespace abr = orv::test::abr;
    abr::V6File brushes;
    brushes.tips.push_back({"tip-disc", abr::discAlpha(24, 24), 8, false});
    brushes.descriptor = abr::presetList({abr::preset(QStringLiteral("Drop Ink"), abr::sampledTip("tip-disc", 24, 20)),
                                          abr::preset(QStringLiteral("Drop Soft"), abr::computedTip(30, 40, 15))});
    brushes.hasHierarchy = true;
    brushes.groups = {{QStringLiteral("Drops"), {QStringLiteral("Drop Ink"), QStringLiteral("Drop Soft")}}};
    const QString brushFile = files.filePath(QStringLiteral("drops.abr"));
    ASSERT_TRUE(abr::writeFile(brushFile, abr::v6File(brushes).bytes));
    // A green picture on the loopback web server; a missing one beside it.
    ASSERT_TRUE(m_api.script({{"path", "/pictures/green.png"},
                              {"headers", QJsonObject{{"Content-Type", "image/png"}}},
                              {"body_b64", QString::fromLatin1(pngOf({200, 150}, QColor(30, 190, 40)).toBase64())}}));
    const QString webPicture = m_api.baseUrl() + QStringLiteral("/pictures/green.png");
    const QString missingPicture = m_api.baseUrl() + QStringLiteral("/pictures/missing.png");
    // In English: the notes the drops give are read in the person's language.
    m_env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));

    std::optional<ProgramWindow> homeWin = startAtHome(QStringLiteral("d01-home"));
    ASSERT_TRUE(homeWin.has_value());
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("d01-home")));
    std::optional<ProgramWindow> drawWin = newCanvas(*homeWin, QStringLiteral("d02-canvas"));
    ASSERT_TRUE(drawWin.has_value());
    const QRect w = drawWin->rect;

    // The brushes fold: the colours' swatches come up under their header.
    const QRect panels = draw::panelColumn(w);
    const QImage unfolded = grabIn(*drawWin, panels);
    click(*drawWin, draw::sectionHeader(w, 0));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("d03-colours"),
                        [&] { return differingPixels(grabIn(*drawWin, panels), unfolded, 8) > 2000; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("d03-colours")));
    shot(QStringLiteral("d03-colours"), *drawWin);

    // The fore colour's swatch dragged onto the canvas fills it black.
    const QPoint onCanvas(600, 450);
    dragWithin(*drawWin, foreSwatch(w), onCanvas);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("d04-fore-filled"),
                        [&] { return shareOf(grabIn(*drawWin, draw::canvasArea), isFilledBlack) > 0.95; }));
    shot(QStringLiteral("d04-fore-filled"), *drawWin);
    // The back colour's fills it with paper white again. The canvas takes
    // no fill while the last one still fades in, which a loaded machine
    // draws late: a drop it did not take is given again, as a person does.
    ASSERT_TRUE(actUntil(QStringLiteral("d05-back-filled"),
                         [&] {
                             dragWithin(*drawWin, backSwatch(w), onCanvas);
                             moveTo(*drawWin, draw::restingPoint);
                         },
                         [&] { return shareOf(grabIn(*drawWin, draw::canvasArea), isFilledWhite) > 0.95; }));
    shot(QStringLiteral("d05-back-filled"), *drawWin);
    // And the fore colour is still the one a stroke paints with.
    drag(*drawWin, draw::firstFrom, draw::firstTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("d06-stroke"),
                        [&] { return shareOf(grabIn(*drawWin, draw::firstCovers), isDark) > 0.95; }));
    shot(QStringLiteral("d06-stroke"), *drawWin);

    // A brush file dropped from another program is imported; the note at
    // the foot says so.
    const QImage noNote = grabIn(*drawWin, toastBand(w));
    ASSERT_TRUE(dropFromAnotherProgram(*drawWin, {QStringLiteral("--url"), QUrl::fromLocalFile(brushFile).toString()},
                                       onCanvas, QStringLiteral("d07-brush-file"), [&] {
        return differingPixels(grabIn(*drawWin, toastBand(w)), noNote, 24) > 300;
    }));
    shot(QStringLiteral("d07-brush-file"), *drawWin);
    EXPECT_TRUE(waitFor(QStringLiteral("d07-imported"), [&] {
        const QStringList lines = linesSaid({QStringLiteral("importPsBrushes")});
        return std::any_of(lines.begin(), lines.end(),
                           [](const QString& l) { return l.contains(QLatin1String("ok=true count=2")); });
    }));

    // A web picture that is not there: the note says it could not be
    // downloaded, and the canvas stays as it was.
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("d08-note-gone"),
                        [&] { return differingPixels(grabIn(*drawWin, toastBand(w)), noNote, 24) < 50; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("d08-note-gone")));
    const QImage before = grabIn(*drawWin, draw::canvasArea);
    ASSERT_TRUE(dropFromAnotherProgram(*drawWin, {QStringLiteral("--url"), missingPicture}, onCanvas,
                                       QStringLiteral("d08-missing"), [&] {
        return differingPixels(grabIn(*drawWin, toastBand(w)), noNote, 24) > 300;
    }));
    shot(QStringLiteral("d08-missing"), *drawWin);
    EXPECT_FALSE(linesSaid({QStringLiteral("[ImageDrop] download failed")}).isEmpty());
    // (The brush cursor may still show where the drop was: the pointer
    // left the canvas during a drag, which gives no hover.)
    moveTo(*drawWin, draw::restingPoint);
    EXPECT_TRUE(waitFor(QStringLiteral("d08-unchanged"),
                        [&] { return differingPixels(grabIn(*drawWin, draw::canvasArea), before, 24) < 1000; }));

    // A picture file: placed on the canvas (fitted to it) with the transform
    // tool, then applied.
    ASSERT_TRUE(dropFromAnotherProgram(*drawWin, {QStringLiteral("--url"), QUrl::fromLocalFile(picture).toString()},
                                       onCanvas, QStringLiteral("d09-picture"), [&] {
        return countIf(grabIn(*drawWin, draw::canvasArea), isPictureRed) > 240 * 160 / 2;
    }));
    moveTo(*drawWin, draw::restingPoint);
    std::optional<QPoint> apply;
    ASSERT_TRUE(waitFor(QStringLiteral("d09-picture"), [&] { return (apply = applyButton(*drawWin)).has_value(); }));
    shot(QStringLiteral("d09-picture"), *drawWin);
    click(*drawWin, *apply);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("d10-applied"), [&] { return !applyButton(*drawWin).has_value(); }));

    // A web picture from the loopback server: downloaded and placed.
    ASSERT_TRUE(dropFromAnotherProgram(*drawWin, {QStringLiteral("--url"), webPicture}, onCanvas,
                                       QStringLiteral("d11-web-picture"), [&] {
        return countIf(grabIn(*drawWin, draw::canvasArea), isPictureGreen) > 200 * 150 / 2;
    }));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("d11-web-picture")));
    shot(QStringLiteral("d11-web-picture"), *drawWin);
    EXPECT_EQ(m_api.requests(QStringLiteral("/pictures/green.png")).size(), 1);
    EXPECT_TRUE(qmlWarnings().isEmpty()) << qmlWarnings().join(QLatin1Char('\n')).toStdString();
}

} // namespace canvas_walk
} // namespace e2e
