// A damaged animation in the real program, driven from outside with X
// input: three frames drawn and saved, then each frame layer's file cut in
// half. Opening it is refused as a still draft with damaged layers is, with
// the offer to rebuild it into a new draft beside it; nothing writes over
// the damaged draft, the auto-save included. Taken, the offer opens the rebuilt animation with its three frames, and
// the damaged draft keeps its files. Every step leaves a screenshot; the
// output and log must hold no QML warning.
#include "e2e_driver.h"

#include "DrawModel.pb.h"
#include "common/CommonHelpers.h"

namespace {

using namespace e2e;

namespace frames {
// The timeline docked under the canvas: its edit row's add-frame button and
// the first track's cells, 56 px wide right of the 224 px track headers.
const QPoint addFrameButton(22, 665);
const int cellsLeft = 227;
const int cellWidth = 56;
const int firstRowTop = 711;
const int rowHeight = 52;
inline QRect cell(int frame) { return {cellsLeft + cellWidth * frame + 4, firstRowTop + 6, cellWidth - 8, rowHeight - 12}; }
// The card of long work over the canvas's left, clear of the strokes.
const QRect busyCardLeft(540, 110, 160, 70);
// One stroke a frame, each across its own band of the fitted canvas.
inline int y(int frame) { return 240 + 110 * frame; }
const int left = 330, right = 860;
inline QRect covers(int frame) { return {left + 60, y(frame) - 1, right - left - 120, 3}; }
} // namespace frames

// The files of a folder and their bytes, by path inside it.
QMap<QString, QByteArray> folderFiles(const QString& folder)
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

QString changedFiles(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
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

// The name and number of every layer a draft's record keeps, by id.
QMap<QString, QString> recordedLayers(const QString& folder)
{
    QMap<QString, QString> out;
    DrawData record;
    if (!parseProtoFromFile(record, QDir(folder).filePath(QStringLiteral("paint_as.dat"))))
        return out;
    for (const auto& [key, list] : record.mplayers())
        for (const LayerInfo& layer : list.layers())
            if (!layer.isgroup())
                out[QString::fromStdString(layer.id())] =
                    QStringLiteral("%1#%2").arg(QString::fromStdString(layer.name())).arg(layer.layerno());
    return out;
}

QStringList draftFolders(const QString& home)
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

class EndToEndDamagedAnimation : public EndToEndTest {
protected:
    // The accent button of a dialog in the middle of the window that was not
    // there in `before`.
    std::optional<QRect> newAccentButton(const ProgramWindow& window, const QImage& before)
    {
        const QRect middle(window.rect.width() / 2 - 320, window.rect.height() / 2 - 220, 640, 440);
        const QImage now = grabIn(window, middle);
        const QImage was = before.isNull() ? QImage() : before.copy(middle);
        QRect found;
        int n = 0;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x)
                if (account::isAccent(now.pixel(x, y)) && (was.isNull() || !account::isAccent(was.pixel(x, y)))) {
                    found |= QRect(x, y, 1, 1);
                    ++n;
                }
        if (n < 400 || found.width() > 400 || found.height() > 80)
            return std::nullopt;
        return found.translated(middle.topLeft());
    }

    std::optional<QRect> waitForDialog(const ProgramWindow& window, const QString& step)
    {
        std::optional<QRect> button;
        if (!waitFor(step, [&] { return (button = newAccentButton(window, QImage())).has_value(); }))
            return std::nullopt;
        if (!waitStill(window, step))
            return std::nullopt;
        button = newAccentButton(window, QImage());
        if (button)
            shot(step, window);
        return button;
    }

    int framesShown(const ProgramWindow& window, int frame)
    {
        return shareOf(grabIn(window, frames::covers(frame)), isDark) > 0.95 ? 1 : 0;
    }

    // The home once the drawing window is gone and every cover shows.
    std::optional<ProgramWindow> waitForHome(const QString& step, int covers)
    {
        std::optional<ProgramWindow> homeWin;
        if (!waitFor(step, [&] { return !drawWindow().has_value() && (homeWin = homeWindow()).has_value(); }))
            return std::nullopt;
        if (!waitFor(step, [&] {
                for (int i = 0; i < covers; ++i)
                    if (countIf(grabIn(*homeWin, home::cover(i)), isDark) < 100)
                        return false;
                return true;
            }))
            return std::nullopt;
        return homeWin;
    }
};

TEST_F(EndToEndDamagedAnimation, AnAnimationWhoseFrameLayersAreCutIsRefusedOfferedARebuildAndKept)
{
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> homeWin;
    ASSERT_TRUE(waitFor(QStringLiteral("d01-home"), [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs));
    ASSERT_TRUE(waitFor(QStringLiteral("d01-home"), [&] {
        const QImage window = grab(homeWin->rect);
        const QRgb corner = window.pixel(0, 0);
        return countIf(window, [corner](QRgb c) { return c != corner; }) > 10000;
    }));
    const QImage plainHome = grab(homeWin->rect);
    ASSERT_TRUE(actUntil(
        QStringLiteral("d02-new-animation"), [&] { keys(*homeWin, {QStringLiteral("ctrl+n")}); },
        [&] { return differingPixels(grab(homeWin->rect), plainHome, 0) > 10000; }));
    keys(*homeWin, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("800"));
    keys(*homeWin, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    type(QStringLiteral("600"));
    const QImage unticked = grab(homeWin->rect);
    click(*homeWin, home::animationChoice);
    ASSERT_TRUE(waitFor(QStringLiteral("d02-new-animation"),
                        [&] { return differingPixels(grab(homeWin->rect), unticked, 8) > 200; }));
    shot(QStringLiteral("d02-new-animation"), *homeWin);
    keys(*homeWin, {QStringLiteral("Return")});

    std::optional<ProgramWindow> drawWin;
    ASSERT_TRUE(waitFor(QStringLiteral("d03-timeline"), [&] { return (drawWin = drawWindow()).has_value(); }));
    ASSERT_GE(drawWin->rect.width(), 1440) << "the layout below expects the window's own size";
    ASSERT_TRUE(waitFor(QStringLiteral("d03-timeline"), [&] {
        closeHangNotice(*drawWin);
        return shareOf(grabIn(*drawWin, frames::busyCardLeft), isPaper) == 1.0
            && shareOf(grabIn(*drawWin, frames::cell(0)), isPaper) > 0.5;
    }));
    moveTo(*drawWin, draw::restingPoint);
    const QImage blankCell = grabIn(*drawWin, frames::cell(0));
    shot(QStringLiteral("d03-timeline"), *drawWin);

    // Three frames, a stroke on each; a new frame shows the one before
    // tinted under it, never dark.
    for (int frame = 0; frame < 3; ++frame) {
        const QString step = QStringLiteral("d04-frame%1").arg(frame + 1);
        if (frame > 0) {
            click(*drawWin, frames::addFrameButton);
            moveTo(*drawWin, draw::restingPoint);
            ASSERT_TRUE(waitFor(step, [&] {
                return countIf(grabIn(*drawWin, frames::cell(frame)), isPaper) > 100
                    && framesShown(*drawWin, frame - 1) == 0;
            }));
        }
        drag(*drawWin, {frames::left, frames::y(frame)}, {frames::right, frames::y(frame)});
        moveTo(*drawWin, draw::restingPoint);
        ASSERT_TRUE(waitFor(step, [&] {
            closeHangNotice(*drawWin);
            return framesShown(*drawWin, frame) == 1;
        }));
        shot(step, *drawWin);
    }
    const QString folder = draftFolder();
    ASSERT_FALSE(folder.isEmpty());
    const QFileInfo cover(QDir(folder).filePath(QStringLiteral("cover")));
    const QDateTime coverBefore = cover.exists() ? cover.lastModified() : QDateTime();
    ASSERT_TRUE(actUntil(QStringLiteral("d05-saved"), [&] { keys(*drawWin, {QStringLiteral("ctrl+s")}); }, [&] {
        const QFileInfo now(cover.filePath());
        return now.exists() && (!coverBefore.isValid() || now.lastModified() > coverBefore);
    }));
    ASSERT_TRUE(waitFor(QStringLiteral("d05-saved"), [&] {
        closeHangNotice(*drawWin);
        return shareOf(grabIn(*drawWin, frames::busyCardLeft), isPaper) == 1.0;
    }));
    shot(QStringLiteral("d05-saved"), *drawWin);
    click(*drawWin, draw::backButton);
    ASSERT_TRUE(homeWin = waitForHome(QStringLiteral("d06-home"), 1));

    // Every frame layer's file cut in half: the files the strokes went to,
    // the largest of the layers folder.
    const QDir layers(QDir(folder).filePath(QStringLiteral("layers")));
    QFileInfoList files = layers.entryInfoList(QDir::Files, QDir::Size);
    QFileInfoList painted;
    for (const QFileInfo& info : files)
        if (!info.fileName().startsWith(QLatin1String("sellayer")) && !info.fileName().endsWith(QLatin1String("_m")))
            painted << info;
    ASSERT_GE(painted.size(), 3) << "fewer layer files than frames in " << layers.path().toStdString();
    painted = painted.mid(0, 3);
    for (const QFileInfo& info : painted)
        ASSERT_TRUE(QFile::resize(info.filePath(), info.size() / 2));
    const QMap<QString, QByteArray> damaged = folderFiles(folder);

    // Opening it is refused with the offer to rebuild it into a new draft.
    std::optional<ProgramWindow> failed = openCover(*homeWin, home::firstCover.center(), QStringLiteral("d07-refused"));
    ASSERT_TRUE(failed.has_value());
    const std::optional<QRect> offer = waitForDialog(*failed, QStringLiteral("d07-refused"));
    ASSERT_TRUE(offer) << "the damaged animation must be refused with the offer of a rebuild";
    EXPECT_FALSE(linesSaid({QStringLiteral("【onInitDraft】 4 图层数据损坏")}).isEmpty())
        << "the engine did not say the layers are damaged and the draft can be rebuilt";
    EXPECT_EQ(changedFiles(damaged, folderFiles(folder)).toStdString(), "") << "the refused draft was written";

    // Taken: the rebuilt animation opens as a new draft beside it, with its
    // three frames; the damaged draft keeps its files.
    click(*failed, offer->center());
    moveTo(*failed, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("d09-rebuilt"), [&] { return draftFolders(m_home.path()).size() == 2; }));
    ASSERT_TRUE(waitFor(QStringLiteral("d09-rebuilt"), [&] {
        closeHangNotice(*failed);
        return shareOf(grabIn(*failed, frames::busyCardLeft), isPaper) == 1.0 && framesShown(*failed, 2) == 1;
    }));
    // The window names the new draft it shows.
    std::optional<ProgramWindow> rebuiltWin;
    EXPECT_TRUE(waitFor(QStringLiteral("d09-rebuilt"), [&] {
        rebuiltWin = drawWindow();
        return rebuiltWin && rebuiltWin->name.endsWith(QStringLiteral("-修复"));
    })) << "the window does not name the rebuilt draft";
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_GT(differingPixels(grabIn(*failed, frames::cell(frame)), blankCell, 40), 4)
            << "frame " << frame + 1 << "'s cell is blank";
    // The Layers panel shows the layer of the frame at the head, frame 3's
    // stroke in its picture, not a blank layer the rebuild started on.
    const QRect headLayerThumb(draw::panelLeft(failed->rect) + 46, 651, 36, 36);
    EXPECT_TRUE(waitFor(QStringLiteral("d09-rebuilt"), [&] {
        return countIf(grabIn(*failed, headLayerThumb), [](QRgb c) { return qGray(c) < 90; }) > 5;
    })) << "the Layers panel does not show frame 3's layer";
    shot(QStringLiteral("d09-rebuilt"), *failed);
    EXPECT_EQ(changedFiles(damaged, folderFiles(folder)).toStdString(), "") << "the rebuild wrote over the damaged draft";
    click(*failed, draw::backButton);
    ASSERT_TRUE(homeWin = waitForHome(QStringLiteral("d10-home"), 2));
    shot(QStringLiteral("d10-home"), *homeWin);
    EXPECT_EQ(changedFiles(damaged, folderFiles(folder)).toStdString(), "")
        << "closing the new draft wrote over the damaged one";
    QString rebuilt;
    for (const QString& f : draftFolders(m_home.path()))
        if (f != folder)
            rebuilt = f;
    ASSERT_FALSE(rebuilt.isEmpty());
    // Its frame layers are the damaged draft's, named and numbered as stored.
    EXPECT_EQ(recordedLayers(rebuilt), recordedLayers(folder));

    keepHangReports();
    m_program.kill();
    m_program.waitForFinished(kStepMs);
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

} // namespace
