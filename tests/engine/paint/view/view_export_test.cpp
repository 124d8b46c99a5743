// The export and import slots of the view as the host drives them: flat
// pictures, PDF and PSD files written where asked (and nowhere when refused,
// failed or cancelled), the publish cover, the capture of the visible
// content, the picture fit of an import, the canvas flip and the brush-size
// preview of a shortcut. Written files are read back by ImageMagick and
// poppler, not by our own code.
#include "kill_child.h"
#include "Database.h"
#include "DrawModel.pb.h"
#include "DraftEntity.h"
#include "EngineServices.h"
#include "EnginePaths.h"
#include "ExportParams.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "common/TaskQueueThread.h"
#include "fake_services.h"
#include "paint_interface_draft.h"
#include "test_env.h"
#include "view_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kPeerWaitMs = 60000;
constexpr int kExportWaitMs = 60000;
constexpr uint32_t kBgColor = 0xFF3060A0u; // ARGB
constexpr uint32_t kRedPaint = 0xFFD02010u;
constexpr uint32_t kBluePaint = 0xFF1040E0u;

// The host's side of the export slots: what it was told, in order.
class ExportHost : public orv::test::ToastHost {
public:
    struct Completion {
        bool ok = false;
        QString message, format, path;
    };
    void onExportStart(const QString& format, const QString& path) override
    {
        QMutexLocker lock(&mutex);
        starts << (format + QLatin1Char('|') + path);
    }
    void onExportCompleted(bool ok, const QString& error, const QString& format, const QString& path) override
    {
        QMutexLocker lock(&mutex);
        completions.append(Completion{ok, error, format, path});
    }
    void onDraftProgress(const QString& text, int percent) override
    {
        QMutexLocker lock(&mutex);
        progress << QStringLiteral("%1|%2").arg(text).arg(percent);
    }
    int completed()
    {
        QMutexLocker lock(&mutex);
        return int(completions.size());
    }
    Completion completion(int i)
    {
        QMutexLocker lock(&mutex);
        return completions.value(i);
    }
    QStringList startLines()
    {
        QMutexLocker lock(&mutex);
        return starts;
    }
    QStringList progressLines()
    {
        QMutexLocker lock(&mutex);
        return progress;
    }

private:
    QStringList starts;
    QList<Completion> completions;
    QStringList progress;
};

// Runs a peer program to its end; its standard output, or empty on failure.
QString runPeer(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(kPeerWaitMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// "width height" of a picture file as ImageMagick reads it.
QString identifySize(const QString& path)
{
    return runPeer(QStringLiteral("/usr/bin/identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), path});
}

QString fileBytesHash(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toHex()) : QString();
}

class ViewExportTest : public orv::test::PaintDraftTest {
protected:
    void SetUp() override
    {
        // The view composes its canvas only with a current brush, as with an
        // open draft.
        savedLibrary = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &brushes; };
        PaintEngine::getInstance()->brushByKey.clear();
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;
        ASSERT_TRUE(startDraftView(&host));
        ASSERT_TRUE(out.isValid());
    }
    void TearDown() override
    {
        // No export may still be running when the view goes.
        if (view)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !view->mExporting.load(); }, kExportWaitMs));
        PaintDraftTest::TearDown();
        engineServices().brushLibrary = savedLibrary;
        PaintEngine::getInstance()->brushByKey.clear();
    }

    // A w x h canvas: a red layer whose upper-right quarter is empty, under a
    // blue layer that holds only the lower-left quarter (canvas rects count
    // rows from the picture's top); so any flip, shift or scale shows. With
    // lend the draft is the view's open draft.
    void openCanvas(int w, int h, bool bgVisible = true, bool lend = true, int ppi = 0)
    {
        {
            std::lock_guard<std::mutex> lock(draft.infoMutex);
            draft.autoDrawData.set_ppi(ppi);
            draft.exportInfo.set_title("export test");
        }
        orv::test::InterfaceDraft d{"view-export", "viewexport", w, h, {"red", "blue"}};
        d.paintLayer = [w, h](LayerOrGroupItem* item, const QString& id) {
            OrvCanvas* canvas = item->layer->getCanvas(false);
            if (id == QLatin1String("red")) {
                canvas->fillColor(kRedPaint);
                const OrvRect upperRight(float(w / 2), 0, float(w), float(h / 2));
                canvas->clear(&upperRight);
            } else {
                canvas->fillColor(kBluePaint);
                const OrvRect right(float(w / 2), 0, float(w), float(h));
                const OrvRect upper(0, 0, float(w / 2), float(h / 2));
                canvas->clear(&right);
                canvas->clear(&upper);
            }
            item->layer->setCanvasContentRect(OrvRect(0, 0, float(w), float(h)), false);
        };
        if (lend)
            d.draft = &draft;
        d.toolId = TOOL_ID_Brush;
        d.after = [this, bgVisible] {
            // As a draft opener leaves it: the whole canvas is composed anew.
            glView->refreshWholeCanvas();
            glView->context->params->bgVisible = bgVisible;
            glView->context->params->bgColor = kBgColor;
        };
        openInterfaceDraft(d);
        ASSERT_TRUE(view->isReady());
    }

    void exportAs(const QString& format, const QString& path, float scale = 1.0f)
    {
        ExportParams p;
        p.format = format;
        p.path = path;
        p.scale = scale;
        paint->exportAs(p);
    }
    bool waitCompleted(int count) { return QTest::qWaitFor([&] { return host.completed() >= count; }, kExportWaitMs); }

    // The composite of the layer tree, top-down, straight alpha.
    QImage canvasReadBack(int w, int h)
    {
        const QByteArray bytes = orv::test::composeFrame(glView, w, h);
        if (bytes.size() != w * h * 4)
            return {};
        return QImage(reinterpret_cast<const uchar*>(bytes.constData()), w, h, w * 4,
                      QImage::Format_RGBA8888_Premultiplied)
            .mirrored(false, true)
            .convertToFormat(QImage::Format_RGBA8888);
    }

    // Holds the view's IO thread until the returned release runs.
    std::function<void()> holdIoThread()
    {
        auto open = std::make_shared<QSemaphore>(0);
        auto entered = std::make_shared<QSemaphore>(0);
        glView->context->ioThread->post([open, entered] {
            entered->release();
            open->acquire();
        });
        EXPECT_TRUE(entered->tryAcquire(1, kExportWaitMs));
        return [open] { open->release(); };
    }

    QString outPath(const char* name) const { return out.filePath(QLatin1String(name)); }

    Brush brush;
    FakeBrushWraper pen;
    FakeBrushLibrary brushes;
    std::function<BrushLibrary*()> savedLibrary;
    ExportHost host;
    DraftEntity draft;
    QTemporaryDir out;
};

} // namespace

// A PNG at scale 1 is the canvas read back pixel for pixel; PNG, JPG and TIFF
// at a scale have the scaled size ImageMagick reads.
TEST_F(ViewExportTest, FlatPicturesAreWrittenAtTheirScaledSize)
{
    constexpr int kW = 40, kH = 30;
    openCanvas(kW, kH, false);
    struct Case {
        const char* format;
        const char* file;
        float scale;
        const char* size;
    };
    const Case cases[] = {
        {"PNG", "a.png", 1.0f, "40 30"},
        {"PNG", "b.png", 0.5f, "20 15"},
        {"JPG", "c.jpg", 0.5f, "20 15"},
        {"TIFF", "d.tif", 1.5f, "60 45"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        exportAs(QLatin1String(c.format), outPath(c.file), c.scale);
        ASSERT_TRUE(waitCompleted(++n));
        const ExportHost::Completion done = host.completion(n - 1);
        EXPECT_TRUE(done.ok);
        EXPECT_TRUE(done.message.isEmpty());
        EXPECT_EQ(done.format, QLatin1String(c.format));
        EXPECT_EQ(identifySize(outPath(c.file)), QLatin1String(c.size));
    }
    // Progress titled by the format, up to 100.
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.progressLines().contains(QStringLiteral("正在导出TIFF(100%)|100")); },
                                kExportWaitMs))
        << host.progressLines().join(QLatin1Char('\n')).toStdString();

    const QImage expected = canvasReadBack(kW, kH);
    ASSERT_FALSE(expected.isNull());
    const QImage png = QImage(outPath("a.png")).convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(png.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            differing += png.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0);
    // The pattern is where it is on screen: blue lower left, nothing upper right.
    EXPECT_EQ(png.pixel(2, kH - 2), QColor::fromRgba(kBluePaint).rgba());
    EXPECT_EQ(png.pixel(2, 2), QColor::fromRgba(kRedPaint).rgba());
    EXPECT_EQ(qAlpha(png.pixel(kW - 2, 2)), 0);
}

// A flat picture carries the draft's resolution as its dots per metre, read
// back by ImageMagick in each format's own unit; a draft without one leaves
// the picture's own.
TEST_F(ViewExportTest, FlatPicturesCarryTheDraftsResolution)
{
    openCanvas(40, 30);
    ASSERT_EQ(glView->openDraftData, &draft.autoDrawData);
    const double unchanged = QImage(1, 1, QImage::Format_RGBA8888).dotsPerMeterX() * 0.0254;
    const struct {
        int ppi;
        double seen; // pixels per inch
    } cases[] = {{300, 300.0}, {72, 72.0}, {350, 350.0}, {0, unchanged}};
    const char* formats[] = {"PNG", "JPG", "TIFF"};
    int n = 0;
    for (const auto& c : cases) {
        {
            // The open draft's record, the one the view edits.
            std::lock_guard<std::mutex> lock(draft.infoMutex);
            draft.autoDrawData.set_ppi(c.ppi);
        }
        for (const char* format : formats) {
            const QString file = outPath(format) + QString::number(c.ppi) + QLatin1Char('.') + QLatin1String(format);
            SCOPED_TRACE(file.toStdString());
            exportAs(QLatin1String(format), file);
            ASSERT_TRUE(waitCompleted(++n));
            EXPECT_TRUE(host.completion(n - 1).ok);
            const QStringList seen = runPeer(QStringLiteral("/usr/bin/identify"),
                                             {QStringLiteral("-format"), QStringLiteral("%x %y %U"), file})
                                         .split(QLatin1Char(' '));
            ASSERT_EQ(seen.size(), 3);
            // PNG keeps pixels per metre, shown per centimetre; JPEG and TIFF per inch.
            const double toInch = seen[2] == QLatin1String("PixelsPerCentimeter") ? 2.54 : 1.0;
            if (toInch == 1.0)
                EXPECT_EQ(seen[2], QStringLiteral("PixelsPerInch"));
            EXPECT_NEAR(seen[0].toDouble() * toInch, c.seen, 0.05);
            EXPECT_NEAR(seen[1].toDouble() * toInch, c.seen, 0.05);
        }
    }
}

// A hidden background leaves the PNG transparent there; a JPG shows the
// background colour instead.
TEST_F(ViewExportTest, AHiddenBackgroundIsTransparentInAPngAndColouredInAJpg)
{
    constexpr int kW = 40, kH = 30;
    openCanvas(kW, kH, false);
    exportAs(QStringLiteral("PNG"), outPath("hidden.png"));
    ASSERT_TRUE(waitCompleted(1));
    exportAs(QStringLiteral("JPG"), outPath("hidden.jpg"));
    ASSERT_TRUE(waitCompleted(2));
    ASSERT_TRUE(host.completion(0).ok && host.completion(1).ok);

    const QImage png(outPath("hidden.png"));
    EXPECT_EQ(qAlpha(png.pixel(kW - 3, 2)), 0);
    const QImage jpg(outPath("hidden.jpg"));
    ASSERT_FALSE(jpg.isNull());
    const QColor seen = jpg.pixelColor(kW - 3, 2);
    const QColor bg = QColor::fromRgba(kBgColor);
    EXPECT_NEAR(seen.red(), bg.red(), 8);
    EXPECT_NEAR(seen.green(), bg.green(), 8);
    EXPECT_NEAR(seen.blue(), bg.blue(), 8);
}

namespace {

// A soft stroke of colour (192, 73, 18) across a w x h canvas, as the canvas
// holds it (premultiplied, rows bottom first): its opacity rises from 1/4 on
// the left to 1 on the right, and it fades out above and below its middle.
QByteArray softStrokeRows(int w, int h)
{
    QByteArray rows(w * h * 4, '\0');
    for (int y = 0; y < h; ++y) {
        const double fade = std::max(0.0, 1.0 - std::abs(y - h / 2.0) / (h / 2.0));
        for (int x = 0; x < w; ++x) {
            const double opacity = 0.25 + 0.75 * x / (w - 1);
            const int a = int(std::lround(255 * opacity * fade));
            uchar* p = reinterpret_cast<uchar*>(rows.data()) + (y * w + x) * 4;
            p[0] = uchar((192 * a + 127) / 255);
            p[1] = uchar((73 * a + 127) / 255);
            p[2] = uchar((18 * a + 127) / 255);
            p[3] = uchar(a);
        }
    }
    return rows;
}

// ImageMagick's own decoding of a picture: straight RGBA, rows top first.
QByteArray magickRgba(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("convert"), {path, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("RGBA:-")});
    if (!process.waitForFinished(kPeerWaitMs) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// The largest difference of a channel between two straight RGBA buffers,
// over the pixels that are not wholly transparent in want; -1 when the
// sizes differ.
int worstChannelDifference(const QByteArray& seen, const QByteArray& want, int* semiTransparent)
{
    if (seen.size() != want.size())
        return -1;
    int worst = 0;
    for (qsizetype i = 0; i < want.size(); i += 4) {
        const int alpha = uchar(want[i + 3]);
        worst = std::max(worst, std::abs(uchar(seen[i + 3]) - alpha));
        if (alpha == 0)
            continue;
        *semiTransparent += alpha < 255;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(uchar(seen[i + c]) - uchar(want[i + c])));
    }
    return worst;
}

} // namespace

// A soft stroke on a hidden background keeps its colours where it fades: the
// PNG that ImageMagick reads and the PSD layer that psd-tools reads are the
// canvas, un-premultiplied, within 1/255.
TEST_F(ViewExportTest, ASoftStrokeOnAHiddenBackgroundKeepsItsColoursInPngAndPsd)
{
    constexpr int kW = 48, kH = 24;
    orv::test::InterfaceDraft d{"view-export", "viewexport", kW, kH, {"soft"}};
    d.paintLayer = [](LayerOrGroupItem* item, const QString&) {
        const QByteArray rows = softStrokeRows(kW, kH);
        OrvCanvas* canvas = item->layer->getCanvas(false);
        canvas->setTextureData(rows.constData(), rows.size(), 0, 0, kW, kH);
        item->layer->setCanvasContentRect(OrvRect(0, 0, float(kW), float(kH)), false);
    };
    d.draft = &draft;
    d.toolId = TOOL_ID_Brush;
    d.after = [this] {
        glView->refreshWholeCanvas();
        glView->context->params->bgVisible = false;
        glView->context->params->bgColor = kBgColor;
    };
    {
        std::lock_guard<std::mutex> lock(draft.infoMutex);
        draft.currentDrawData().set_bgishide(true);
    }
    openInterfaceDraft(d);
    ASSERT_TRUE(view->isReady());
    const QImage canvas = canvasReadBack(kW, kH);
    ASSERT_FALSE(canvas.isNull());
    const QByteArray want(reinterpret_cast<const char*>(canvas.constBits()), kW * kH * 4);

    exportAs(QStringLiteral("PNG"), outPath("soft.png"));
    ASSERT_TRUE(waitCompleted(1));
    ASSERT_TRUE(host.completion(0).ok);
    int semiTransparent = 0;
    EXPECT_LE(worstChannelDifference(magickRgba(outPath("soft.png")), want, &semiTransparent), 1);
    EXPECT_GT(semiTransparent, kW * kH / 2);
    // The pixel of the report: (192, 73, 18) at alpha 101 stays that colour.
    const QImage png(outPath("soft.png"));
    bool found = false;
    for (int y = 0; y < kH && !found; ++y)
        for (int x = 0; x < kW && !found; ++x)
            found = qAlpha(png.pixel(x, y)) == 101;
    ASSERT_TRUE(found);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (qAlpha(png.pixel(x, y)) == 101) {
                EXPECT_NEAR(qRed(png.pixel(x, y)), 192, 1);
                EXPECT_NEAR(qGreen(png.pixel(x, y)), 73, 1);
                EXPECT_NEAR(qBlue(png.pixel(x, y)), 18, 1);
            }

    exportAs(QStringLiteral("PSD"), outPath("soft.psd"));
    ASSERT_TRUE(waitCompleted(2));
    ASSERT_TRUE(host.completion(1).ok);
    const QString layer = runPeer(
        orv::test::python3Program(),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, base64\nfrom psd_tools import PSDImage\n"
                        "layer = list(PSDImage.open(sys.argv[1]))[-1]\n"
                        "print(layer.bbox)\n"
                        "print(base64.b64encode(layer.topil().convert('RGBA').tobytes()).decode())"),
         outPath("soft.psd")});
    const QStringList lines = layer.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << layer.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("(0, 0, %1, %2)").arg(kW).arg(kH));
    semiTransparent = 0;
    EXPECT_LE(worstChannelDifference(QByteArray::fromBase64(lines[1].toLatin1()), want, &semiTransparent), 1);
    EXPECT_GT(semiTransparent, kW * kH / 2);
}

// The format's letter case does not matter; the start report carries what
// the host gave, the completion the upper-cased format and the local path.
TEST_F(ViewExportTest, ALowerCaseFormatAndAFileUrlExportAPng)
{
    openCanvas(40, 30);
    const QString target = outPath("lower.png");
    const QString url = QUrl::fromLocalFile(target).toString();
    exportAs(QStringLiteral("png"), url);
    ASSERT_TRUE(waitCompleted(1));
    EXPECT_EQ(host.startLines(), QStringList{QStringLiteral("png|") + url});
    const ExportHost::Completion done = host.completion(0);
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.format, QStringLiteral("PNG"));
    EXPECT_EQ(done.path, target);
    EXPECT_EQ(identifySize(target), QStringLiteral("40 30"));
}

// A 3000 x 3000 canvas with no resolution of its own is a 10 x 10 inch page.
TEST_F(ViewExportTest, APdfPageIsThePictureAtTheDraftsResolution)
{
    openCanvas(3000, 3000);
    const QString target = outPath("page.pdf");
    exportAs(QStringLiteral("PDF"), target, 0.5f);
    ASSERT_TRUE(waitCompleted(1));
    EXPECT_TRUE(host.completion(0).ok);
    const QString info = runPeer(QStringLiteral("/usr/bin/pdfinfo"), {target});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+720 x 720 pts"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+OrvinaPro_pc")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+export test")))) << info.toStdString();
}

// While one export runs a second is refused at once with an empty message.
TEST_F(ViewExportTest, ASecondExportWhileOneRunsIsRefusedAtOnce)
{
    openCanvas(40, 30);
    exportAs(QStringLiteral("PNG"), outPath("first.png"));
    exportAs(QStringLiteral("PNG"), outPath("second.png"));
    // The refusal came before the second call returned.
    ASSERT_GE(host.completed(), 1);
    const ExportHost::Completion refused = host.completion(0);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.message.isEmpty());
    EXPECT_EQ(refused.path, outPath("second.png"));
    ASSERT_TRUE(waitCompleted(2));
    EXPECT_TRUE(host.completion(1).ok);
    EXPECT_TRUE(QFile::exists(outPath("first.png")));
    EXPECT_FALSE(QFile::exists(outPath("second.png")));
    EXPECT_EQ(host.startLines().size(), 2);
}

TEST_F(ViewExportTest, WithoutAnOpenDraftTheExportIsRefused)
{
    openCanvas(40, 30, true, false);
    exportAs(QStringLiteral("PNG"), outPath("none.png"));
    ASSERT_EQ(host.completed(), 1);
    EXPECT_FALSE(host.completion(0).ok);
    EXPECT_EQ(host.completion(0).message, QStringLiteral("未加载草稿"));
    EXPECT_FALSE(view->mExporting.load());
    EXPECT_FALSE(QFile::exists(outPath("none.png")));
    // The blocking cover has no draft to draw from either.
    EXPECT_FALSE(paint->exportPublishCoverImageBlocking(outPath("cover.jpg"), true));
    EXPECT_FALSE(QFile::exists(outPath("cover.jpg")));
}

// A cancelled export reports false and leaves what was under the target name
// as it was, for every format that writes a file.
TEST_F(ViewExportTest, ACancelledExportLeavesTheTargetAsItWas)
{
    openCanvas(40, 30);
    const char* formats[] = {"PNG", "JPG", "TIFF", "PDF", "PSD"};
    int n = 0;
    for (const char* format : formats) {
        SCOPED_TRACE(format);
        const QString target = outPath(format) + QStringLiteral(".out");
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("what was there before");
        old.close();
        const QString before = fileBytesHash(target);

        const std::function<void()> release = holdIoThread();
        exportAs(QLatin1String(format), target);
        view->cancelCurrentProgress();
        release();
        ASSERT_TRUE(waitCompleted(++n));
        const ExportHost::Completion done = host.completion(n - 1);
        EXPECT_FALSE(done.ok);
        EXPECT_EQ(done.message, QStringLiteral("导出已取消")) << "a stopped export says so";
        EXPECT_EQ(fileBytesHash(target), before);
        EXPECT_FALSE(view->mExporting.load());
    }
}

// A target that cannot be written is reported as a failure, whatever the
// format, and nothing is left behind.
TEST_F(ViewExportTest, AnUnwritableTargetIsReportedAsAFailure)
{
    openCanvas(40, 30);
    // A file stands where the target's folder would be.
    QFile blocker(outPath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QStringList tmpBefore = QDir(orv::paths::tmpDir()).entryList(QDir::Files);
    const char* formats[] = {"PNG", "JPG", "TIFF", "PDF", "PSD", "ORV"};
    int n = 0;
    for (const char* format : formats) {
        SCOPED_TRACE(format);
        const QString target = outPath("not-a-folder") + QStringLiteral("/picture.") + QLatin1String(format);
        exportAs(QLatin1String(format), target);
        ASSERT_TRUE(waitCompleted(++n));
        EXPECT_FALSE(host.completion(n - 1).ok);
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_FALSE(view->mExporting.load());
    }
    // No temporary file is left behind either.
    EXPECT_EQ(QDir(orv::paths::tmpDir()).entryList(QDir::Files), tmpBefore);
}

// A draft package reports its failure in words the host shows, whether the
// draft could not be saved first (this lent draft has no folder) or the
// package could not be written; every other format's failure carries no text.
TEST_F(ViewExportTest, AFailedDraftPackageSaysSoAndNoOtherReportDoes)
{
    openCanvas(40, 30);
    QFile blocker(outPath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unwritable = outPath("not-a-folder") + QStringLiteral("/package.orv");
    const struct {
        const char* format;
        QString path;
        const char* message;
    } cases[] = {
        {"ORV", outPath("package.orv"), "导出草稿失败"},
        {"orv", unwritable, "导出草稿失败"},
        {"PSD", unwritable, ""},
        {"PNG", unwritable, ""},
        {"PDF", unwritable, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.path.toStdString());
        exportAs(QLatin1String(c.format), c.path);
        ASSERT_TRUE(waitCompleted(++n));
        const ExportHost::Completion done = host.completion(n - 1);
        EXPECT_FALSE(done.ok);
        EXPECT_EQ(done.message, QString::fromUtf8(c.message));
        EXPECT_EQ(done.format, QString::fromLatin1(c.format).toUpper());
        EXPECT_FALSE(QFile::exists(c.path));
    }
}

// A draft with its own folder is saved and packed: success without a text;
// a package that cannot be written after the save is the same failure text.
TEST_F(ViewExportTest, ASavedDraftIsPackedOrTheFailureSaysSo)
{
    orv::paths::setWorkRoot(orv::test::workDir() + QStringLiteral("/view-export"));
    orv::paths::createWorkFolders();
    Database::getInstance()->onInit();
    ExportDraftInfo info;
    info.set_canvaswidth(40);
    info.set_canvasheight(30);
    info.set_initcanvaswidth(40);
    info.set_initcanvasheight(30);
    const std::unique_ptr<DraftEntity> own(DraftEntity::fromFolderInfo(QStringLiteral("packed"), info));
    ASSERT_NE(own, nullptr);
    openCanvas(40, 30, true, false);
    // The view lets go of the draft before it goes, whatever happens below.
    struct Lent {
        std::function<void()> giveBack;
        ~Lent() { giveBack(); }
    } lent{[this] {
        onRender([this] {
            glView->context->draft = nullptr;
            glView->openDraftData = nullptr;
        });
    }};
    ASSERT_TRUE(onRender([&] {
        own->paintContext = glView->context;
        glView->context->draft = own.get();
        glView->openDraftData = &own->autoDrawData;
    }));
    QFile blocker(outPath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const struct {
        QString path;
        bool ok;
        const char* message;
    } cases[] = {
        {outPath("packed.orv"), true, ""},
        {outPath("not-a-folder") + QStringLiteral("/packed.orv"), false, "导出草稿失败"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        exportAs(QStringLiteral("ORV"), c.path);
        ASSERT_TRUE(waitCompleted(++n));
        const ExportHost::Completion done = host.completion(n - 1);
        EXPECT_EQ(done.ok, c.ok);
        EXPECT_EQ(done.message, QString::fromUtf8(c.message));
        EXPECT_EQ(QFileInfo(c.path).size() > 0, c.ok);
    }
}

// A PSD that cannot be written leaves nothing under the target name; with no
// file there before, there is none after.
TEST_F(ViewExportTest, AFailedOrCancelledPsdLeavesNoFileUnderTheTarget)
{
    openCanvas(40, 30);
    const QString target = outPath("picture.psd");
    const std::function<void()> release = holdIoThread();
    exportAs(QStringLiteral("psd"), target);
    view->cancelCurrentProgress();
    release();
    ASSERT_TRUE(waitCompleted(1));
    EXPECT_FALSE(host.completion(0).ok);
    EXPECT_EQ(host.completion(0).message, QStringLiteral("导出已取消"));
    EXPECT_EQ(host.completion(0).format, QStringLiteral("PSD"));
    EXPECT_FALSE(QFile::exists(target));
}

// A PSD goes to the target itself, not to where it was written first:
// psd-tools reads it with the draft's layers, and no temporary file stays.
TEST_F(ViewExportTest, APsdArrivesAtTheTargetWithTheDraftsLayers)
{
    openCanvas(40, 30);
    {
        // Without the background's own record the file holds the layers only.
        std::lock_guard<std::mutex> lock(draft.infoMutex);
        draft.currentDrawData().set_bgishide(true);
    }
    const QStringList tmpBefore = QDir(orv::paths::tmpDir()).entryList(QDir::Files);
    const QString target = outPath("layers.psd");
    exportAs(QStringLiteral("PSD"), target);
    ASSERT_TRUE(waitCompleted(1));
    const ExportHost::Completion done = host.completion(0);
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.path, target);
    ASSERT_TRUE(QFile::exists(target));
    EXPECT_EQ(QDir(orv::paths::tmpDir()).entryList(QDir::Files), tmpBefore);

    // The draft's layers, bottom first, by the names the file gives them.
    QStringList layers;
    ASSERT_TRUE(onRender([&] {
        for (Layer* layer : glView->context->layerManager->getLayers(0))
            layers << layer->getDisplayName();
    }));
    ASSERT_EQ(layers.size(), 2);
    const QString seen = runPeer(
        orv::test::python3Program(),
        {QStringLiteral("-c"),
         QStringLiteral("import sys\nfrom psd_tools import PSDImage\n"
                        "layers = list(PSDImage.open(sys.argv[1]))\n"
                        "print(len(layers))\n"
                        "print('\\n'.join(layer.name for layer in layers))"),
         target});
    EXPECT_EQ(seen, QString::number(layers.size()) + QLatin1Char('\n') + layers.join(QLatin1Char('\n')));
}

// The child of the kill test below: exports a large canvas as a PSD.
TEST_F(ViewExportTest, KillChildExportsAPsd)
{
    const QString target = qEnvironmentVariable("ORV_PSD_KILL_TARGET");
    if (target.isEmpty())
        GTEST_SKIP() << "runs only as a child of the kill test";
    openCanvas(1800, 1400);
    orv::test::kill::runChildJob([&] {
        exportAs(QStringLiteral("PSD"), target);
        return waitCompleted(1) && host.completion(0).ok;
    });
}

// A PSD export killed at random moments leaves the older file at the
// target, or the whole new one, and nothing beside it.
TEST(ViewExportKillTest, APsdExportKilledAnywhereLeavesTheOldFileOrTheWholeNewOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("killed.psd"));
    const QByteArray older("an older picture the export replaces whole or not at all");
    const auto writeOlder = [&] {
        QFile file(target);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(older) == older.size();
    };
    const auto readTarget = [&] {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto run = [&](int killAfterMs) {
        return orv::test::kill::runChild(QStringLiteral("ViewExportTest.KillChildExportsAPsd"),
                                         {{QStringLiteral("ORV_PSD_KILL_TARGET"), target}}, killAfterMs);
    };
    ASSERT_TRUE(writeOlder());
    const orv::test::kill::ChildRun whole = run(-1);
    ASSERT_TRUE(whole.finished);
    ASSERT_EQ(whole.exitCode, 0);
    const QByteArray wholeFile = readTarget();
    ASSERT_TRUE(wholeFile.startsWith("8BPS")) << wholeFile.left(16).toHex().toStdString();

    int k = 0;
    for (const int at : orv::test::kill::moments(whole.jobMs, 5)) {
        SCOPED_TRACE(k++);
        ASSERT_TRUE(writeOlder());
        run(at);
        const QByteArray now = readTarget();
        EXPECT_TRUE(now == older || now == wholeFile) << now.size() << " bytes at the target";
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("killed.psd")});
    }
}

// A still canvas has no animation frames to make a video of, and a name no
// branch knows has no writer: each ends with a failed completion report and
// leaves nothing set.
TEST_F(ViewExportTest, FormatsWithoutAWriterEndWithAFailedReport)
{
    openCanvas(40, 30);
    const char* formats[] = {"MP4", "MOV", "BMP"};
    int n = 0;
    for (const char* format : formats) {
        SCOPED_TRACE(format);
        exportAs(QLatin1String(format), outPath(format));
        ASSERT_TRUE(waitCompleted(++n));
        EXPECT_FALSE(host.completion(n - 1).ok);
        EXPECT_FALSE(view->mExporting.load());
        EXPECT_FALSE(QFile::exists(outPath(format)));
    }
}

TEST(PublishCoverSize, NineMillionPixelsInTheCanvasProportionsOrAPixelSquare)
{
    struct Case {
        int w, h;
        bool pixel;
        QSize size;
    };
    const Case cases[] = {
        {2000, 1000, false, QSize(4242, 2121)},
        {1000, 1000, false, QSize(3000, 3000)},
        {1000, 2000, false, QSize(2121, 4242)},
        {64, 48, true, QSize(1024, 1024)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrvPaintView::publishCoverSize(c.w, c.h, c.pixel), c.size) << c.w << "x" << c.h;
}

TEST_F(ViewExportTest, ThePublishCoverOfAWideCanvasIsA4242By2121Jpg)
{
    openCanvas(2000, 1000);
    const QString target = outPath("cover.jpg");
    std::atomic<int> answered{-1};
    QString answeredPath;
    paint->exportPublishCoverImage(target, true, [&](QString path, bool ok) {
        answeredPath = path;
        answered = ok ? 1 : 0;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.load() >= 0; }, kExportWaitMs));
    EXPECT_EQ(answered.load(), 1);
    EXPECT_EQ(answeredPath, target);
    EXPECT_EQ(runPeer(QStringLiteral("/usr/bin/identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h %Q"), target}),
              QStringLiteral("JPEG 4242 2121 90"));
}

// Without animation data and unless the whole canvas is asked for, the
// publish cover is the legacy frame list's cover frame: its own layer
// visibility, no background, scaled up to the cover size. A cover position
// outside the list gives no file. The blocking form works on the render
// thread too, where the frame is drawn inline; on any other thread but the
// IO thread it refuses at once instead of waiting for the render thread.
TEST_F(ViewExportTest, ThePublishCoverOfALegacyDraftIsItsCoverFrame)
{
    constexpr int kW = 40, kH = 30;
    openCanvas(kW, kH);
    // Frame 0 shows both layers, frame 1 the red one only.
    GifAllFrameData frames;
    for (bool blueVisible : {true, false}) {
        GifFrameData* frame = frames.add_datas();
        for (const char* id : {"red", "blue"}) {
            VisLayerInfo& vis = (*frame->mutable_allvislayersinfo())[id];
            vis.set_visible(id == std::string("red") || blueVisible);
            vis.set_opacity(1.0f);
        }
    }
    ASSERT_TRUE(onRender([&] { glView->gifFramesProvider = [&frames] { return &frames; }; }));
    const QColor red = QColor::fromRgba(kRedPaint), blue = QColor::fromRgba(kBluePaint),
                 bg = QColor::fromRgba(kBgColor);
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8
            && std::abs(a.blue() - b.blue()) <= 8;
    };
    const QSize size = OrvPaintView::publishCoverSize(kW, kH, false);
    ASSERT_EQ(size, QSize(3464, 2598));
    // Upper left, lower left and upper right of the canvas in the cover.
    const QPoint upperLeft(size.width() / 8, size.height() / 8),
        lowerLeft(size.width() / 8, size.height() * 7 / 8), upperRight(size.width() * 7 / 8, size.height() / 8);

    const struct {
        const char* name;
        int coverPos;
        bool wholeCanvas;
        bool animation;
        int thread; // 0 the IO thread through the slot, 1 the render thread, 2 the caller's
        bool ok;
        QColor lowerLeft; // the cover frame shows blue there or not
        bool background;  // the background colour where no layer paints
    } cases[] = {
        {"frame1", 1, false, false, 0, true, red, false},
        {"frame0", 0, false, false, 0, true, blue, false},
        {"outside", 2, false, false, 0, false, {}, false},
        {"negative", -1, false, false, 0, false, {}, false},
        {"rendered", 1, false, false, 1, true, red, false},
        {"caller", 1, false, false, 2, false, {}, false},
        {"callerWhole", 1, true, false, 2, false, {}, false},
        {"whole", 1, true, false, 0, true, blue, true},
        {"animation", 1, false, true, 0, true, blue, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frames.set_coverpos(c.coverPos);
        draft.isAnimDraft = c.animation;
        const QString target = outPath(c.name) + QStringLiteral(".jpg");
        bool ok = false;
        if (c.thread == 1) {
            ASSERT_TRUE(onRender([&] { ok = paint->exportPublishCoverImageBlocking(target, c.wholeCanvas); }));
        } else if (c.thread == 2) {
            ok = paint->exportPublishCoverImageBlocking(target, c.wholeCanvas);
        } else {
            std::atomic<int> answered{-1};
            paint->exportPublishCoverImage(target, c.wholeCanvas,
                                           [&answered](QString, bool done) { answered = done ? 1 : 0; });
            ASSERT_TRUE(QTest::qWaitFor([&] { return answered.load() >= 0; }, kExportWaitMs));
            ok = answered.load() == 1;
        }
        EXPECT_EQ(ok, c.ok);
        if (!c.ok) {
            EXPECT_FALSE(QFile::exists(target));
            continue;
        }
        EXPECT_EQ(runPeer(QStringLiteral("/usr/bin/identify"),
                          {QStringLiteral("-format"), QStringLiteral("%m %w %h %Q"), target}),
                  QStringLiteral("JPEG 3464 2598 90"));
        const QImage cover(target);
        ASSERT_EQ(cover.size(), size);
        EXPECT_TRUE(near(cover.pixelColor(upperLeft), red)) << cover.pixelColor(upperLeft).name().toStdString();
        EXPECT_TRUE(near(cover.pixelColor(lowerLeft), c.lowerLeft))
            << cover.pixelColor(lowerLeft).name().toStdString();
        EXPECT_EQ(near(cover.pixelColor(upperRight), bg), c.background)
            << cover.pixelColor(upperRight).name().toStdString();
    }
    draft.isAnimDraft = false;
    ASSERT_TRUE(onRender([&] { glView->gifFramesProvider = nullptr; }));
}

TEST_F(ViewExportTest, SaveCanvasToImageAnswersTheContentOrNothing)
{
    constexpr int kW = 40, kH = 30;
    openCanvas(kW, kH, true);
    struct Answer {
        std::atomic<bool> done{false};
        QString path;
        int w = 0, h = 0;
        bool clip = false;
    };
    const auto ask = [&](bool clip) {
        auto answer = std::make_shared<Answer>();
        paint->saveCanvas2Image(7, 9, clip, [answer](int w, int h, bool c, QString path) {
            answer->w = w;
            answer->h = h;
            answer->clip = c;
            answer->path = path;
            answer->done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer->done.load(); }, kExportWaitMs));
        return answer;
    };

    // The whole canvas; the background is not part of it.
    auto whole = ask(false);
    EXPECT_EQ(whole->w, 7);
    EXPECT_EQ(whole->h, 9);
    ASSERT_TRUE(whole->path.endsWith(QLatin1String(".png")));
    EXPECT_EQ(identifySize(whole->path), QStringLiteral("40 30"));
    const QImage all(whole->path);
    EXPECT_EQ(qAlpha(all.pixel(kW - 2, 2)), 0);
    EXPECT_EQ(all.pixel(2, kH - 2), QColor::fromRgba(kBluePaint).rgba());

    // Cropped to the content: only the red layer's upper-left quarter stays.
    onRender([&] {
        LayerOrGroupItem* blue = glView->context->layerManager->getItemById(0, QStringLiteral("blue"), false);
        LayerOrGroupItem* red = glView->context->layerManager->getItemById(0, QStringLiteral("red"), false);
        blue->layer->getCanvas(false)->clear();
        OrvCanvas* c = red->layer->getCanvas(false);
        const OrvRect lowerHalf(0, float(kH / 2), float(kW), float(kH));
        const OrvRect right(float(kW / 2), 0, float(kW), float(kH));
        c->clear(&lowerHalf);
        c->clear(&right);
    });
    auto clipped = ask(true);
    EXPECT_TRUE(clipped->clip);
    EXPECT_EQ(identifySize(clipped->path), QStringLiteral("20 15"));
    const QImage part(clipped->path);
    EXPECT_EQ(part.pixel(1, 1), QColor::fromRgba(kRedPaint).rgba());

    // Nothing drawn: no file.
    onRender([&] {
        glView->context->layerManager->getItemById(0, QStringLiteral("red"), false)->layer->getCanvas(false)->clear();
    });
    auto empty = ask(true);
    EXPECT_TRUE(empty->path.isEmpty());
}

// With a selection the capture is what lies inside it: the whole selection
// rectangle, or cropped to the content there; content outside the selection
// is left out. Blots sit off the vertical middle, so a flipped row order shows.
TEST_F(ViewExportTest, SaveCanvasToImageKeepsToTheSelection)
{
    constexpr int kW = 40, kH = 30;
    openCanvas(kW, kH, true);
    const OrvRect blot(3, 18, 9, 22);   // inside the selection, near its top
    const OrvRect beyond(25, 2, 30, 6); // outside it
    ASSERT_TRUE(onRender([&] {
        LayerManager* layers = glView->context->layerManager;
        // The blue layer holds the lower-left quarter: the selection.
        ASSERT_TRUE(glView->layerToSelectArea(QStringLiteral("blue"), 0, 0, 0, false, false, true));
        layers->getItemById(0, QStringLiteral("blue"), false)->layer->getCanvas(false)->clear();
        OrvCanvas* red = layers->getItemById(0, QStringLiteral("red"), false)->layer->getCanvas(false);
        red->clear();
        const QByteArray opaqueRed = QByteArray::fromHex("d02010ff").repeated(6 * 4);
        ASSERT_TRUE(red->setRectData(opaqueRed.constData(), opaqueRed.size(), &blot));
        const QByteArray moreRed = QByteArray::fromHex("d02010ff").repeated(5 * 4);
        ASSERT_TRUE(red->setRectData(moreRed.constData(), moreRed.size(), &beyond));
        layers->getItemById(0, QStringLiteral("red"), false)
            ->layer->setCanvasContentRect(OrvRect(0, 0, float(kW), float(kH)), false);
    }));
    OrvRect selection;
    ASSERT_TRUE(onRender([&] { selection = glView->getRenderAssist(0)->selectionBounds; }));
    ASSERT_EQ(selection.left, 0.0f);
    ASSERT_EQ(selection.top, 15.0f);
    ASSERT_EQ(selection.right, 20.0f);
    ASSERT_EQ(selection.bottom, 30.0f);

    const struct {
        bool clip;
        QSize size;
        QRect red; // in the picture
    } cases[] = {
        {true, QSize(6, 4), QRect(0, 0, 6, 4)},
        {false, QSize(20, 15), QRect(3, 3, 6, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        auto done = std::make_shared<std::atomic<bool>>(false);
        auto path = std::make_shared<QString>();
        paint->saveCanvas2Image(0, 0, c.clip, [done, path](int, int, bool, QString answer) {
            *path = answer;
            *done = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done->load(); }, kExportWaitMs));
        ASSERT_FALSE(path->isEmpty());
        EXPECT_EQ(identifySize(*path), QStringLiteral("%1 %2").arg(c.size.width()).arg(c.size.height()));
        const QImage picture = QImage(*path).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(picture.size(), c.size);
        int wrong = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                wrong += picture.pixel(x, y) != (c.red.contains(x, y) ? QColor::fromRgba(kRedPaint).rgba() : 0u);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ImportPictureFit, APictureIsScaledIntoTheCanvasAlongItsOverflowingSide)
{
    struct Case {
        QSize picture;
        QSize fitted;
    };
    const Case cases[] = {
        {QSize(3000, 2000), QSize(2000, 1333)},
        {QSize(2000, 3000), QSize(1333, 2000)},
        {QSize(1500, 2000), QSize(1500, 2000)},
        {QSize(2000, 2000), QSize(2000, 2000)},
        {QSize(4000, 4000), QSize(2000, 2000)},
    };
    for (const Case& c : cases) {
        QImage picture(c.picture, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        EXPECT_EQ(OrvPaintView::fitImportPicture(picture, 2000, 2000).size(), c.fitted) << c.picture.width() << "x"
                                                                                         << c.picture.height();
    }
}

TEST_F(ViewExportTest, FlipCanvasMirrorsEveryLayerUnlessTheSelectionToolIsCurrent)
{
    constexpr int kW = 40, kH = 30;
    openCanvas(kW, kH);
    const QImage before = canvasReadBack(kW, kH);
    ASSERT_FALSE(before.isNull());

    // With the selection tool the flip is refused with a notice.
    onRender([&] { glView->currentToolId = TOOL_ID_Select; });
    paint->flipCanvas(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.toasted(QStringLiteral("当前状态不支持反转画布！")); }, kExportWaitMs));
    EXPECT_EQ(canvasReadBack(kW, kH), before);

    onRender([&] { glView->currentToolId = TOOL_ID_Brush; });
    paint->flipCanvas(true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(canvasReadBack(kW, kH), before.mirrored(true, false));
    paint->flipCanvas(false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(canvasReadBack(kW, kH), before.mirrored(true, true));
}

// A preview from a shortcut ends by itself; a second request while it shows
// does not renew it; one not from a shortcut stays.
TEST_F(ViewExportTest, AShortcutsBrushPreviewEndsByItself)
{
    openCanvas(40, 30);
    paint->setPreviewBrushCursor(true, true);
    EXPECT_TRUE(glView->previewBrushCursor.load());
    const int64_t stamp = view->previewStamp.load();
    paint->setPreviewBrushCursor(true, true);
    EXPECT_EQ(view->previewStamp.load(), stamp);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !glView->previewBrushCursor.load(); }, kExportWaitMs));

    paint->setPreviewBrushCursor(true, false);
    EXPECT_TRUE(glView->previewBrushCursor.load());
    // A marker due after the preview's step would have come: the flag stays.
    std::atomic<bool> marker{false};
    glView->postDelayed(1600, [&] { marker = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker.load(); }, kExportWaitMs));
    EXPECT_TRUE(glView->previewBrushCursor.load());
    paint->setPreviewBrushCursor(false, false);
    EXPECT_FALSE(glView->previewBrushCursor.load());
}
