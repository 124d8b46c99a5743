// An animator's GIF exports through the real program, driven from outside
// with X input: a two-frame animation of 1920 x 1080, exported with the
// export dialog's default choices, then at high quality, played once, with
// dithering and the watermark; the dialog opens the third time with those
// choices; a longer export is cancelled from the card of long work. Every
// GIF is read back by gifsicle and ImageMagick (frames, delays, looping).
// Every step leaves a screenshot; the output and log hold no QML warning.
#include "e2e_driver.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace {

using namespace e2e;

namespace gif {
// The timeline's button that adds a frame after the current one.
const QPoint addFrameButton(22, 665);
// The export menu's GIF entry under the top bar's export button.
const QPoint exportButton(330, 54);
const QPoint gifEntry(358, 332);
// The export dialog: its file name, its GIF choices and its accept button.
const QPoint fileName(700, 461);
const QPoint quality(700, 553);
const QPoint qualityHigh(540, 631); // the second entry of the list under it
const QPoint playback(700, 593);
const QPoint playOnce(540, 670);
const QPoint dither(504, 631);
const QPoint watermark(598, 631);
const QPoint accept(980, 673);
// The choices' part of the dialog, and each choice in it: the two boxes'
// rows and the two ticks' squares.
const QRect choices(410, 532, 620, 114);
const QRect choiceParts[] = {QRect(410, 538, 620, 32), QRect(410, 578, 620, 32), QRect(492, 619, 24, 24),
                             QRect(586, 619, 24, 24)};
// The strokes of the two frames and the pixels each covers: their middle
// lines, since a canvas fitted to the space above the timeline shows a
// stroke only a few pixels wide.
const QPoint firstFrom(320, 259), firstTo(620, 259);
const QRect firstCovers(400, 259, 180, 1);
const QPoint secondFrom(726, 160), secondTo(726, 460);
const QRect secondCovers(726, 240, 1, 160);
// Canvas under the card of long work, and the card's Cancel button.
const QRect cardProbe(560, 110, 140, 40);
const QPoint cancelButton(848, 119);

// Where the watermark goes on a 1920 px frame: the top right, 15 % wide.
const QRect watermarkArea(1574, 58, 288, 76);
} // namespace gif

class EndToEndGifExport : public EndToEndTest {
protected:
    // What gifsicle and ImageMagick read of a GIF.
    struct GifReading {
        QString gifsicle;
        QString magick;
        int frames = -1;             // ImageMagick's frame count
        QStringList delays;          // ImageMagick's delay per frame, in hundredths
        int loopLines = 0;           // ImageMagick's "Iterations: 0" (endless) lines
    };

    static QString gifsicleInfo(const QString& gif)
    {
        QProcess gifsicle;
        gifsicle.start(QStringLiteral("gifsicle"), {QStringLiteral("--info"), gif});
        if (gifsicle.waitForFinished(kStepMs) && gifsicle.exitCode() == 0)
            return QString::fromUtf8(gifsicle.readAllStandardOutput());
        return {};
    }

    GifReading readGif(const QString& gif)
    {
        GifReading reading;
        reading.gifsicle = gifsicleInfo(gif);
        QProcess identify;
        identify.start(QStringLiteral("identify"), {QStringLiteral("-verbose"), gif});
        if (identify.waitForFinished(kStepMs) && identify.exitCode() == 0) {
            reading.magick = QString::fromUtf8(identify.readAllStandardOutput());
            reading.frames = int(reading.magick.count(QRegularExpression(QStringLiteral("^Image:"),
                                                                         QRegularExpression::MultilineOption)));
            const QRegularExpression delay(QStringLiteral("^\\s*Delay: (\\d+)x100"), QRegularExpression::MultilineOption);
            for (auto it = delay.globalMatch(reading.magick); it.hasNext();)
                reading.delays << it.next().captured(1);
            reading.loopLines = int(reading.magick.count(QRegularExpression(
                QStringLiteral("^\\s*Iterations: 0$"), QRegularExpression::MultilineOption)));
        }
        return reading;
    }

    // How dark the watermark's place is on the GIF's first frame (0 white).
    double darknessAtWatermark(const QString& gif)
    {
        const QRect a = gif::watermarkArea;
        QProcess convert;
        convert.start(QStringLiteral("convert"),
                      {gif + QStringLiteral("[0]"), QStringLiteral("-crop"),
                       QStringLiteral("%1x%2+%3+%4").arg(a.width()).arg(a.height()).arg(a.x()).arg(a.y()),
                       QStringLiteral("-format"), QStringLiteral("%[fx:1-mean]"), QStringLiteral("info:")});
        if (!convert.waitForFinished(kStepMs) || convert.exitCode() != 0)
            return -1;
        return QString::fromUtf8(convert.readAllStandardOutput()).trimmed().toDouble();
    }

    // Opens the export dialog's GIF page from the export menu.
    bool openGifDialog(const ProgramWindow& win, const QString& step)
    {
        moveTo(win, draw::restingPoint);
        const QImage before = grab(win.rect);
        if (!actUntil(step, [&] { click(win, gif::exportButton); },
                      [&] { return differingPixels(grab(win.rect), before, 8) > 5000; }))
            return false;
        if (!waitStill(win, step))
            return false;
        click(win, gif::gifEntry);
        return waitFor(step, [&] { return differingPixels(grab(win.rect), before, 8) > 20000; }) &&
               waitStill(win, step);
    }

    // The canvas under the card of long work shows again. The notice of a
    // stall, which a loaded machine can raise where the card was, is closed
    // as a person would close it.
    bool cardGone(const ProgramWindow& win, const QString& step)
    {
        return waitFor(step, [&] {
            closeHangNotice(win);
            return shareOf(grabIn(win, gif::cardProbe), isPaper) == 1.0;
        });
    }

    // Picks the second entry of a drop-down list of the dialog. The list is
    // gone once the entry is taken; a click that came while the list was
    // still on its way is given again. The pointer rests away from the
    // dialog meanwhile, so that no hover or tip of what lies under the entry
    // changes the picture.
    bool pickSecond(const ProgramWindow& win, QPoint box, QPoint second, const QString& step)
    {
        moveTo(win, draw::restingPoint);
        if (!waitStill(win, step))
            return false;
        // Where the list opens, below the box: the box itself keeps a focus
        // frame once it was used.
        const QRect listArea(gif::choices.left(), box.y() + 24, gif::choices.width(), second.y() - box.y());
        const QImage closed = grabIn(win, listArea);
        const auto listShown = [&] { return differingPixels(grabIn(win, listArea), closed, 8) > 1000; };
        if (!actUntil(step, [&] { click(win, box); }, listShown))
            return false;
        if (!waitStill(win, step))
            return false;
        const auto take = [&] {
            click(win, second);
            moveTo(win, draw::restingPoint);
        };
        if (!actUntil(step, take, [&] { return !listShown(); }))
            return false;
        return waitStill(win, step);
    }

    // Types the file name and exports; the time from the click to the file
    // being there whole (gifsicle reads it), in seconds, or -1. ImageMagick's
    // full reading takes about half a second of its own and comes after.
    double exportAs(const ProgramWindow& win, const QString& name, int frames, const QString& step)
    {
        click(win, gif::fileName);
        keys(win, {QStringLiteral("ctrl+a")});
        type(name);
        shot(step, win);
        const QString path = m_home.filePath(name);
        QElapsedTimer timer;
        timer.start();
        click(win, gif::accept);
        moveTo(win, draw::restingPoint);
        const QString wanted = QStringLiteral(" %1 images").arg(frames);
        const bool written = waitFor(step + QStringLiteral("-written"), [&] {
            return QFileInfo::exists(path) && gifsicleInfo(path).contains(wanted);
        });
        return written ? double(timer.elapsed()) / 1000.0 : -1;
    }

    // The engine's part of the nth GIF export (from 1), from the draw
    // screen's request to the file in its place, by the log's clock; -1
    // while the log does not hold both ends.
    double engineSeconds(int nth) const
    {
        QList<QDateTime> begins, ends;
        QStringList files = logFiles();
        files.sort(); // one a day, by date
        for (const QString& path : std::as_const(files)) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
                const QString line = raw.trimmed();
                const bool begin = line.endsWith(QLatin1String("exportAs-begin GIF"));
                if (!begin && !line.endsWith(QLatin1String("exportAs-end GIF")))
                    continue;
                const QDateTime when = QDateTime::fromString(line.left(23), QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz"));
                (begin ? begins : ends) << when;
            }
        }
        if (begins.size() < nth || ends.size() < nth || !begins.at(nth - 1).isValid() || !ends.at(nth - 1).isValid())
            return -1;
        return double(begins.at(nth - 1).msecsTo(ends.at(nth - 1))) / 1000.0;
    }

    // Notes the engine's part of the nth export once the log has it.
    void noteEngineSeconds(int nth)
    {
        double seconds = -1;
        (void)QTest::qWaitFor([&] { return (seconds = engineSeconds(nth)) >= 0; }, kStepMs);
        note(seconds >= 0 ? QStringLiteral("  the engine, from the draw screen's request to the file: %1 s").arg(seconds)
                          : QStringLiteral("  the engine's part is not in the log"));
    }

    // The exports the engine's log says have ended.
    int exportsEnded() const
    {
        int ended = 0;
        for (const QString& path : logFiles()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                ended += int(file.readAll().count("exportAs-end GIF"));
        }
        return ended;
    }

    void note(const QString& line)
    {
        QFile out(m_shots + QStringLiteral("/timings.txt"));
        if (out.open(QIODevice::Append))
            out.write((line + QLatin1Char('\n')).toUtf8());
    }
};

TEST_F(EndToEndGifExport, AnAnimationGoesOutAsAGifWithTheChosenQualityLoopingDitherAndWatermark)
{
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> homeWin;
    ASSERT_TRUE(waitFor(QStringLiteral("g01-home"), [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs));
    ASSERT_TRUE(waitFor(QStringLiteral("g01-home"), [&] {
        const QImage window = grab(homeWin->rect);
        const QRgb corner = window.pixel(0, 0);
        return countIf(window, [corner](QRgb c) { return c != corner; }) > 10000;
    }));

    // A new animation of 1920 x 1080.
    const QImage plainHome = grab(homeWin->rect);
    ASSERT_TRUE(actUntil(
        QStringLiteral("g02-new-animation"), [&] { keys(*homeWin, {QStringLiteral("ctrl+n")}); },
        [&] { return differingPixels(grab(homeWin->rect), plainHome, 0) > 10000; }));
    keys(*homeWin, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("1920"));
    keys(*homeWin, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    type(QStringLiteral("1080"));
    const QImage unticked = grab(homeWin->rect);
    click(*homeWin, home::animationChoice);
    ASSERT_TRUE(waitFor(QStringLiteral("g02-new-animation"),
                        [&] { return differingPixels(grab(homeWin->rect), unticked, 8) > 200; }));
    shot(QStringLiteral("g02-new-animation"), *homeWin);
    keys(*homeWin, {QStringLiteral("Return")});

    std::optional<ProgramWindow> drawWin;
    ASSERT_TRUE(waitFor(QStringLiteral("g03-draw"), [&] { return (drawWin = drawWindow()).has_value(); }));
    ASSERT_GE(drawWin->rect.width(), 1440) << "the layout below expects the window's own size";
    ASSERT_TRUE(cardGone(*drawWin, QStringLiteral("g03-draw")));

    // Two frames, a stroke on each.
    drag(*drawWin, gif::firstFrom, gif::firstTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("g04-frame1"),
                        [&] { return shareOf(grabIn(*drawWin, gif::firstCovers), isDark) > 0.9; }));
    click(*drawWin, gif::addFrameButton);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("g05-frame2"),
                        [&] { return shareOf(grabIn(*drawWin, gif::firstCovers), isDark) < 0.1; }));
    drag(*drawWin, gif::secondFrom, gif::secondTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("g05-frame2"),
                        [&] { return shareOf(grabIn(*drawWin, gif::secondCovers), isDark) > 0.9; }));
    shot(QStringLiteral("g05-frame2"), *drawWin);

    // The dialog's defaults: standard quality, looping, no dither, no
    // watermark.
    ASSERT_TRUE(openGifDialog(*drawWin, QStringLiteral("g06-dialog-defaults")));
    shot(QStringLiteral("g06-dialog-defaults"), *drawWin);
    const QImage defaultChoices = grabIn(*drawWin, gif::choices);
    QList<QImage> defaultParts;
    for (const QRect& part : gif::choiceParts)
        defaultParts << grabIn(*drawWin, part);
    const double standardSeconds = exportAs(*drawWin, QStringLiteral("standard.gif"), 2, QStringLiteral("g07-standard"));
    ASSERT_GE(standardSeconds, 0);
    note(QStringLiteral("two frames of 1920x1080, standard quality: %1 s from the click to the file").arg(standardSeconds));
    noteEngineSeconds(1);
    const QString standard = m_home.filePath(QStringLiteral("standard.gif"));
    GifReading reading = readGif(standard);
    EXPECT_TRUE(reading.gifsicle.contains(QStringLiteral("logical screen 1920x1080"))) << reading.gifsicle.toStdString();
    EXPECT_TRUE(reading.gifsicle.contains(QStringLiteral("loop forever"))) << reading.gifsicle.toStdString();
    EXPECT_EQ(reading.gifsicle.count(QStringLiteral("delay 0.08s")), 2) << reading.gifsicle.toStdString();
    EXPECT_EQ(reading.frames, 2);
    EXPECT_EQ(reading.delays, QStringList({QStringLiteral("8"), QStringLiteral("8")}));
    EXPECT_EQ(reading.loopLines, 2) << "ImageMagick reads the endless loop on every frame";
    EXPECT_LT(darknessAtWatermark(standard), 0.01) << "no watermark by default";
    ASSERT_TRUE(cardGone(*drawWin, QStringLiteral("g07-standard")));
    shot(QStringLiteral("g07-standard-done"), *drawWin);

    // High quality, played once, dithered, with the watermark.
    ASSERT_TRUE(openGifDialog(*drawWin, QStringLiteral("g08-dialog-choose")));
    ASSERT_TRUE(pickSecond(*drawWin, gif::quality, gif::qualityHigh, QStringLiteral("g08-quality")));
    ASSERT_TRUE(pickSecond(*drawWin, gif::playback, gif::playOnce, QStringLiteral("g08-playback")));
    click(*drawWin, gif::dither);
    click(*drawWin, gif::watermark);
    moveTo(*drawWin, draw::restingPoint);
    // Every choice shows its change before the picture is kept: a window
    // busy when the ticks were clicked stays still without them for a
    // while, and the ticks the reopened dialog shows would then differ.
    // A tick shows its white check: one still held down shows no check yet,
    // though its square differs from the default all the same.
    ASSERT_TRUE(waitFor(QStringLiteral("g08-dialog-choose"), [&] {
        for (int i = 0; i < defaultParts.size(); ++i) {
            const QImage part = grabIn(*drawWin, gif::choiceParts[i]);
            const auto light = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; };
            if (differingPixels(part, defaultParts.at(i), 24) < 20 || (i >= 2 && countIf(part, light) < 6))
                return false;
        }
        return differingPixels(grabIn(*drawWin, gif::choices), defaultChoices, 24) > 400;
    }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("g08-dialog-choose")));
    const QImage chosenChoices = grabIn(*drawWin, gif::choices);
    shot(QStringLiteral("g08-dialog-chosen"), *drawWin);
    const double chosenSeconds = exportAs(*drawWin, QStringLiteral("chosen.gif"), 2, QStringLiteral("g09-chosen"));
    ASSERT_GE(chosenSeconds, 0);
    note(QStringLiteral("two frames of 1920x1080, high quality, dither, watermark: %1 s").arg(chosenSeconds));
    noteEngineSeconds(2);
    const QString chosen = m_home.filePath(QStringLiteral("chosen.gif"));
    reading = readGif(chosen);
    EXPECT_TRUE(reading.gifsicle.contains(QStringLiteral("logical screen 1920x1080"))) << reading.gifsicle.toStdString();
    EXPECT_FALSE(reading.gifsicle.contains(QStringLiteral("loop"))) << "played once: " << reading.gifsicle.toStdString();
    EXPECT_EQ(reading.gifsicle.count(QStringLiteral("delay 0.08s")), 2) << reading.gifsicle.toStdString();
    EXPECT_EQ(reading.frames, 2);
    EXPECT_EQ(reading.delays, QStringList({QStringLiteral("8"), QStringLiteral("8")}));
    EXPECT_EQ(reading.loopLines, 0) << "no looping block for ImageMagick either";
    EXPECT_GT(darknessAtWatermark(chosen), 0.05) << "the watermark is on the frame";
    ASSERT_TRUE(cardGone(*drawWin, QStringLiteral("g09-chosen")));

    // Frames enough for the export to take a while: four more, empty.
    for (int i = 0; i < 4; ++i) {
        const QImage before = grab(drawWin->rect);
        ASSERT_TRUE(actUntil(
            QStringLiteral("g10-more-frames"), [&] { click(*drawWin, gif::addFrameButton); },
            [&] { return differingPixels(grab(drawWin->rect), before, 8) > 50; }));
        moveTo(*drawWin, draw::restingPoint);
        ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("g10-more-frames")));
    }
    shot(QStringLiteral("g10-more-frames"), *drawWin);

    // The dialog comes back with the last choices, which the preferences
    // keep for the next start too.
    ASSERT_TRUE(openGifDialog(*drawWin, QStringLiteral("g11-dialog-remembers")));
    // A still screen may be a busy window that has not drawn the whole
    // dialog yet: the choices are waited for.
    QImage rememberedChoices;
    EXPECT_TRUE(waitFor(QStringLiteral("g11-dialog-remembers"), [&] {
        rememberedChoices = grabIn(*drawWin, gif::choices);
        return differingPixels(rememberedChoices, chosenChoices, 24) < 40;
    }));
    shot(QStringLiteral("g11-dialog-remembers"), *drawWin);
    EXPECT_GT(differingPixels(rememberedChoices, defaultChoices, 24), 400);
    QString settings;
    QDirIterator ini(m_home.path(), {QStringLiteral("settings.ini")}, QDir::Files | QDir::Hidden,
                     QDirIterator::Subdirectories);
    while (ini.hasNext()) {
        QFile file(ini.next());
        if (file.open(QIODevice::ReadOnly))
            settings += QString::fromUtf8(file.readAll());
    }
    for (const char* kept : {"gifHighQuality=true", "gifPlayOnce=true", "gifDither=true", "gifWatermark=true"})
        EXPECT_TRUE(settings.contains(QLatin1String(kept))) << kept << " in " << settings.toStdString();

    // A cancel from the card of long work as soon as it shows (the frames
    // are encoded side by side and come in close together): no GIF under
    // the name.
    click(*drawWin, gif::fileName);
    keys(*drawWin, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("cancelled.gif"));
    click(*drawWin, gif::accept);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("g12-progress"),
                        [&] { return shareOf(grabIn(*drawWin, gif::cardProbe), isPaper) < 0.5; }));
    shot(QStringLiteral("g12-progress"), *drawWin);
    click(*drawWin, gif::cancelButton);
    moveTo(*drawWin, draw::restingPoint);
    // The engine ends the export, whatever the screen then says of it.
    ASSERT_TRUE(waitFor(QStringLiteral("g13-cancelled"), [&] { return exportsEnded() == 3; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("g13-cancelled")));
    shot(QStringLiteral("g13-cancelled"), *drawWin);
    EXPECT_FALSE(QFileInfo::exists(m_home.filePath(QStringLiteral("cancelled.gif"))))
        << "the cancel came after the export had ended, or did not stop it";
    const QStringList gifs = QDir(m_home.path()).entryList({QStringLiteral("*.gif*")}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(gifs, QStringList({QStringLiteral("chosen.gif"), QStringLiteral("standard.gif")}))
        << "nothing half written is left";

    keepHangReports();
    m_program.kill();
    m_program.waitForFinished(kStepMs);
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

} // namespace
