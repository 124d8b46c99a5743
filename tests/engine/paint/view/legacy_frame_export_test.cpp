// Animated exports through the view's export slot on a frame-list draft: the
// GIF and the numbered pictures as independent tools read them, a cancel
// midway and targets that cannot be written.
#include "../frames/frames_fake_model_test.h"

#include "BitmapProvider.h"
#include "DraftEntity.h"
#include "IOrvLayerOrGroup.h"
#include "DrawModel.pb.h"
#include "EnginePaths.h"
#include "ExportParams.h"
#include "Layer.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvPaintCallback.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "common/TaskQueueThread.h"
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
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <future>
#include <memory>

namespace legacy_frame_export_test {
namespace {

constexpr int kWaitMs = 120000;
constexpr int kW = 48, kH = 32;
constexpr uint32_t kRedArgb = 0xFFD02010u;
constexpr uint32_t kBlueArgb = 0xFF1040E0u;
constexpr uint32_t kBgArgb = 0xFFF0E0C0u;

class AnimExportHost : public orv::test::ToastHost {
public:
    struct Completion {
        bool ok = false;
        QString message, format, path;
    };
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
    QStringList progressLines()
    {
        QMutexLocker lock(&mutex);
        return progress;
    }

private:
    QList<Completion> completions;
    QStringList progress;
};

QString peerOutput(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(kWaitMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Peak signal-to-noise ratio over the colour channels of two same-size
// pictures, both taken as straight RGBA; infinity when equal.
double psnrOf(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage y = b.convertToFormat(QImage::Format_RGBA8888);
    if (x.size() != y.size() || x.isNull())
        return 0;
    double sum = 0;
    qint64 n = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 4; ++i) {
            if (i % 4 == 3)
                continue;
            const double d = double(p[i]) - double(q[i]);
            sum += d * d;
            ++n;
        }
    }
    if (sum == 0)
        return INFINITY;
    return 10.0 * std::log10(255.0 * 255.0 / (sum / double(n)));
}

// Frame 1 shows the red layer, frame 2 the blue one, frame 3 both; the
// background is shown. The red layer fills the left half, the blue one the
// lower half, so each frame differs from the others.
class LegacyFrameExportTest : public orv::test::PaintDraftTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startDraftView(&host));
        ASSERT_TRUE(out.isValid());
        orv::test::InterfaceDraft d{"legacy-frame-export", "legacyframeexport", kW, kH, {"red", "blue"}};
        d.paintLayer = [](LayerOrGroupItem* item, const QString& id) {
            OrvCanvas* canvas = item->layer->getCanvas(false);
            const bool red = id == QLatin1String("red");
            canvas->fillColor(red ? kRedArgb : kBlueArgb);
            const OrvRect cleared = red ? OrvRect(float(kW / 2), 0, float(kW), float(kH))
                                        : OrvRect(0, 0, float(kW), float(kH / 2));
            canvas->clear(&cleared);
            item->layer->setCanvasContentRect(OrvRect(0, 0, float(kW), float(kH)), false);
        };
        d.draft = &draft;
        d.after = [this] {
            glView->refreshWholeCanvas();
            glView->context->params->bgVisible = true;
            glView->context->params->bgColor = kBgArgb;
        };
        openInterfaceDraft(d);
        view = static_cast<OrvPaintView*>(paint);
        ASSERT_TRUE(view->isReady());
        ASSERT_TRUE(onRender([this] {
            ownModel = glView->legacyFrames;
            ownProvider = glView->gifFramesProvider;
        }));
        model = std::make_shared<orv::test::FakeFrameModel>(std::initializer_list<int>{1, 2, 3}, 10);
        model->show(1, "red", true);
        model->show(1, "blue", false);
        model->show(2, "red", false);
        model->show(2, "blue", true);
        model->show(3, "red", true);
        model->show(3, "blue", true);
        install(model);
    }
    void TearDown() override
    {
        if (view)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !view->mExporting.load(); }, kWaitMs));
        PaintDraftTest::TearDown();
    }
    void install(std::shared_ptr<orv::test::FakeFrameModel> m)
    {
        ASSERT_TRUE(onRender([this, m] {
            glView->installLegacyFrameModel(m);
            glView->gifFramesProvider = [this, m]() -> const GifAllFrameData* {
                if (onFrameRendered)
                    onFrameRendered();
                return m ? &m->data : nullptr;
            };
        }));
    }
    void exportAs(const ExportParams& p) { paint->exportAs(p); }
    bool waitCompleted(int count)
    {
        return QTest::qWaitFor([&] { return host.completed() >= count; }, kWaitMs);
    }
    // The frame at a position as the view renders it for an export.
    QImage frameRender(int index)
    {
        QImage image;
        EXPECT_TRUE(onRender([&] { image = glView->genGifFrameBitmap(index, false, false, 0, 0, 0); }));
        return image;
    }
    // Frame i of a GIF decoded by ImageMagick.
    QImage gifFrame(const QString& gif, int i)
    {
        const QString png = out.filePath(QStringLiteral("decoded-%1.png").arg(i));
        peerOutput(QStringLiteral("/usr/local/bin/convert"),
                   {QStringLiteral("%1[%2]").arg(gif).arg(i), QStringLiteral("PNG32:") + png});
        return QImage(png);
    }
    QString outPath(const QString& name) const { return out.filePath(name); }

    AnimExportHost host;
    DraftEntity draft;
    QTemporaryDir out;
    OrvPaintView* view = nullptr;
    std::shared_ptr<orv::test::FakeFrameModel> model;
    // Render thread: called as each frame is rendered.
    std::function<void()> onFrameRendered;
    // The frame list the view made for itself.
    std::shared_ptr<OrvGLView::LegacyFrameModel> ownModel;
    std::function<const GifAllFrameData*()> ownProvider;
};

} // namespace

// The GIF as gifsicle and ImageMagick read it: one image per frame at the
// canvas size, the frame list's rate as delays, looping or playing once as
// asked; each decoded frame is the frame's render within the quantizer's
// error.
TEST_F(LegacyFrameExportTest, AGifHasEveryFrameWithItsDelayAndLoop)
{
    struct Case {
        const char* name;
        int rate;
        bool playOnce;
        bool highQuality;
        const char* delay; // in hundredths, as identify prints it
        bool loops;
    };
    const Case cases[] = {
        {"looping", 10, false, false, "10", true},
        {"once", 25, true, true, "4", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->setFrameRate(c.rate);
        const QString target = outPath(QLatin1String(c.name) + QStringLiteral(".gif"));
        ExportParams p;
        p.format = QStringLiteral("gif");
        p.path = target;
        p.playOnce = c.playOnce;
        p.highQuality = c.highQuality;
        exportAs(p);
        ASSERT_TRUE(waitCompleted(++n));
        const AnimExportHost::Completion done = host.completion(n - 1);
        EXPECT_TRUE(done.ok) << done.message.toStdString();
        EXPECT_TRUE(done.message.isEmpty());
        EXPECT_EQ(done.format, QStringLiteral("GIF"));
        ASSERT_TRUE(QFile::exists(target));

        const QString info = peerOutput(QStringLiteral("/usr/bin/gifsicle"), {QStringLiteral("--info"), target});
        EXPECT_TRUE(info.contains(QStringLiteral("3 images"))) << info.toStdString();
        EXPECT_EQ(info.contains(QStringLiteral("loop forever")), c.loops) << info.toStdString();
        EXPECT_EQ(info.contains(QStringLiteral("loop count")), false) << info.toStdString();
        const QString frames = peerOutput(QStringLiteral("/usr/bin/identify"),
                                          {QStringLiteral("-format"), QStringLiteral("%w %h %T|"), target});
        const QString one = QStringLiteral("%1 %2 %3|").arg(kW).arg(kH).arg(QLatin1String(c.delay));
        EXPECT_EQ(frames, one + one + one);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const QImage decoded = gifFrame(target, i);
            const QImage rendered = frameRender(i);
            ASSERT_FALSE(decoded.isNull());
            EXPECT_GE(psnrOf(decoded, rendered), 30.0);
            // And not merely similar to another frame.
            EXPECT_LT(psnrOf(decoded, frameRender((i + 1) % 3)), 30.0);
        }
    }
    EXPECT_TRUE(host.progressLines().contains(QStringLiteral("正在导出GIF(100%)|100")))
        << host.progressLines().join(QLatin1Char('\n')).toStdString();
}

// The numbered pictures are exactly the frames of the list, readable by
// ImageMagick, PNG or JPEG as asked; nothing else is left in the folder.
TEST_F(LegacyFrameExportTest, ASequenceHasExactlyTheFramesOfTheList)
{
    struct Case {
        const char* name;
        int type;
        const char* suffix;
        const char* magick;
        double minPsnr;
    };
    // JPEG halves the colour resolution: the sharp red and blue edges of a
    // canvas this small cost it a few decibels.
    const Case cases[] = {{"png", 1, "png", "PNG", 40.0}, {"jpg", 0, "jpg", "JPEG", 25.0}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = outPath(QLatin1String(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        ExportParams p;
        p.format = QStringLiteral("FRAMES");
        p.path = folder;
        p.type = c.type;
        exportAs(p);
        ASSERT_TRUE(waitCompleted(++n));
        const AnimExportHost::Completion done = host.completion(n - 1);
        EXPECT_TRUE(done.ok);
        EXPECT_TRUE(done.message.isEmpty());
        QStringList expected;
        for (int i = 1; i <= 3; ++i)
            expected << QStringLiteral("%1.%2").arg(i).arg(QLatin1String(c.suffix));
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        names.sort();
        EXPECT_EQ(names, expected);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const QString file = folder + QLatin1Char('/') + expected[i];
            EXPECT_EQ(peerOutput(QStringLiteral("/usr/bin/identify"),
                                 {QStringLiteral("-format"), QStringLiteral("%m %w %h"), file}),
                      QStringLiteral("%1 %2 %3").arg(QLatin1String(c.magick)).arg(kW).arg(kH));
            const QImage written(file);
            EXPECT_GE(psnrOf(written, frameRender(i)), c.minPsnr);
            EXPECT_LT(psnrOf(written, frameRender((i + 1) % 3)), 20.0);
        }
    }
}

// A cancel while the frames are rendered leaves nothing under the target
// (an older file there stays as it was) and reports that it was cancelled;
// the next export runs normally.
TEST_F(LegacyFrameExportTest, ACancelMidwayLeavesNothingUnderTheTarget)
{
    struct Case {
        const char* name;
        const char* format;
        bool folder;
    };
    const Case cases[] = {{"gif", "GIF", false}, {"frames", "FRAMES", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = outPath(QLatin1String(c.name));
        QString before;
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(target));
        } else {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("what was there before");
        }
        // The user cancels while the second frame is being rendered.
        auto rendered = std::make_shared<std::atomic<int>>(0);
        onFrameRendered = [this, rendered] {
            if (++*rendered == 2)
                paint->cancelCurrentProgress();
        };
        ExportParams p;
        p.format = QLatin1String(c.format);
        p.path = target;
        p.type = 1;
        exportAs(p);
        ASSERT_TRUE(waitCompleted(++n));
        onFrameRendered = nullptr;
        const AnimExportHost::Completion done = host.completion(n - 1);
        EXPECT_FALSE(done.ok);
        EXPECT_EQ(done.message, QStringLiteral("导出已取消")) << "a stopped export says so";
        EXPECT_GE(rendered->load(), 2);
        EXPECT_LT(rendered->load(), 4);
        if (c.folder) {
            EXPECT_TRUE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
            // Nor beside it.
            EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).filter(
                          QStringLiteral("frames")),
                      QStringList{QStringLiteral("frames")});
        } else {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), QByteArray("what was there before"));
        }
        EXPECT_FALSE(view->mExporting.load());
        EXPECT_FALSE(glView->context->cancelExport.load());
    }
    // Nothing stays stopped or set.
    ExportParams p;
    p.format = QStringLiteral("GIF");
    p.path = outPath(QStringLiteral("after.gif"));
    exportAs(p);
    ASSERT_TRUE(waitCompleted(++n));
    EXPECT_TRUE(host.completion(n - 1).ok);
    EXPECT_FALSE(glView->context->params->intervalExport.load());
    EXPECT_FALSE(glView->wigglyPaused.load());
    EXPECT_FALSE(glView->animExporting.load());
}

// A target that cannot be written, and a list without frames, end with a
// failure report and no file.
TEST_F(LegacyFrameExportTest, FailuresAreReportedAndLeaveNoFile)
{
    QFile blocker(outPath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QStringList tmpBefore = QDir(orv::paths::tmpDir()).entryList(QDir::Files);
    struct Case {
        const char* name;
        const char* format;
        QString target;
        bool emptyList;
        const char* message;
    };
    const Case cases[] = {
        {"gifUnwritable", "GIF", outPath(QStringLiteral("not-a-folder/a.gif")), false, "导出数据写入目标文件失败!"},
        {"framesUnwritable", "FRAMES", outPath(QStringLiteral("not-a-folder/seq")), false, ""},
        {"gifNoFrames", "GIF", outPath(QStringLiteral("empty.gif")), true, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.emptyList)
            install(std::make_shared<orv::test::FakeFrameModel>());
        ExportParams p;
        p.format = QLatin1String(c.format);
        p.path = c.target;
        p.type = 1;
        exportAs(p);
        ASSERT_TRUE(waitCompleted(++n));
        const AnimExportHost::Completion done = host.completion(n - 1);
        EXPECT_FALSE(done.ok);
        EXPECT_EQ(done.message, QString::fromUtf8(c.message));
        EXPECT_FALSE(QFileInfo::exists(c.target));
        EXPECT_FALSE(view->mExporting.load());
    }
    EXPECT_EQ(QDir(orv::paths::tmpDir()).entryList(QDir::Files), tmpBefore);
}

// The view's own frame list end to end: frames made and shown through the
// host's slots, heard as change sets with frame objects that answer their
// ids, and written as a GIF whose frames are those frames.
TEST_F(LegacyFrameExportTest, TheViewsOwnFrameListIsExportedAsMade)
{
    ASSERT_NE(ownModel, nullptr);
    ASSERT_TRUE(onRender([this] {
        glView->installLegacyFrameModel(ownModel);
        glView->gifFramesProvider = ownProvider;
    }));
    IOrvLayerOrGroup* red = nullptr;
    IOrvLayerOrGroup* blue = nullptr;
    ASSERT_TRUE(onRender([&] {
        red = orv::test::byId(*glView, "red");
        blue = orv::test::byId(*glView, "blue");
    }));
    // The first frame shows red only, the second blue only.
    paint->setMakeVideoOpened(true);
    ASSERT_TRUE(settle());
    ASSERT_EQ(ownModel->frameCount(), 1);
    paint->setLayerVisible(blue, false);
    ASSERT_TRUE(settle());
    paint->addNewFrame();
    ASSERT_TRUE(settle());
    paint->setLayerVisible(blue, true);
    paint->setLayerVisible(red, false);
    ASSERT_TRUE(settle());
    ASSERT_EQ(ownModel->frameCount(), 2);
    paint->setFrameRate(5);

    auto sets = std::make_shared<std::vector<OrvLegacyFrameChangeSet>>();
    auto mutex = std::make_shared<QMutex>();
    OrvLegacyFrameEventCallbackV2 cb;
    cb.onChangeSet = [sets, mutex](OrvPaint*, const OrvLegacyFrameChangeSet& set) {
        QMutexLocker lock(mutex.get());
        sets->push_back(set);
    };
    ASSERT_TRUE(orvSetLegacyFrameEventCallbackV2(paint, &cb));
    ASSERT_TRUE(settle());
    {
        QMutexLocker lock(mutex.get());
        ASSERT_EQ(sets->size(), 1u);
        const OrvLegacyFrameChangeSet& snapshot = sets->front();
        EXPECT_TRUE(snapshot.snapshot);
        EXPECT_EQ(snapshot.revision, ownModel->revision());
        ASSERT_EQ(snapshot.changes.size(), 2);
        for (const OrvLegacyFrameChange& c : snapshot.changes) {
            ASSERT_NE(c.frame, nullptr);
            EXPECT_EQ(c.frame->getFrameId(), c.frameId);
        }
        EXPECT_EQ(snapshot.selectedFrameId, snapshot.changes[1].frameId);
    }

    const QString target = outPath(QStringLiteral("own.gif"));
    ExportParams p;
    p.format = QStringLiteral("GIF");
    p.path = target;
    exportAs(p);
    ASSERT_TRUE(waitCompleted(1));
    EXPECT_TRUE(host.completion(0).ok);
    EXPECT_EQ(peerOutput(QStringLiteral("/usr/bin/identify"), {QStringLiteral("-format"), QStringLiteral("%T|"), target}),
              QStringLiteral("20|20|"));
    QImage rendered[2];
    ASSERT_TRUE(onRender([&] {
        rendered[0] = glView->renderFrameImage(0);
        rendered[1] = glView->renderFrameImage(1);
    }));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QImage decoded = gifFrame(target, i);
        EXPECT_GE(psnrOf(decoded, rendered[i]), 30.0);
        EXPECT_LT(psnrOf(decoded, rendered[1 - i]), 30.0);
        // Red shows on the left of the first frame only, blue below in the second only.
        const QColor left(decoded.pixel(2, 2)), lower(decoded.pixel(kW * 3 / 4, kH - 3));
        EXPECT_EQ(left.red() > 150 && left.blue() < 100, i == 0) << left.name().toStdString();
        EXPECT_EQ(lower.blue() > 150 && lower.red() < 100, i == 1) << lower.name().toStdString();
    }
    OrvLegacyFrameEventCallbackV2* none = nullptr;
    view->setLegacyFrameEventCallbackV2(none);
}

// The frame source on the frame list: the count, the frames in order, the
// ends, and a repeated source cycling through its frames.
TEST_F(LegacyFrameExportTest, TheFrameSourceHandsOutTheListsFrames)
{
    std::vector<QImage> expected;
    for (int i = 0; i < 3; ++i)
        expected.push_back(frameRender(i));
    struct Result {
        int count = 0;
        QList<QImage> frames;
        bool nullAfterLast = false;
        bool nullBeforeFirst = false;
        QImage before;
        int kind = -1;
    };
    auto runOnIo = [this](int repeat, const char* format) {
        Result r;
        std::atomic<bool> done{false};
        // The render thread's frames need this thread's events: wait serving them.
        glView->context->ioThread->post([&] {
            ExportParams p;
            p.format = QLatin1String(format);
            BitmapProvider source(glView->context, false, false, p, repeat);
            r.kind = source.kind();
            r.count = source.count();
            r.nullBeforeFirst = source.before().isNull();
            source.reset();
            while (source.hasNext())
                r.frames << source.next();
            r.nullAfterLast = source.next().isNull();
            r.before = source.before();
            source.finish();
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, kWaitMs));
        return r;
    };
    const Result once = runOnIo(1, "gif");
    EXPECT_EQ(once.kind, 0);
    EXPECT_EQ(once.count, 3);
    ASSERT_EQ(once.frames.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(once.frames[i], expected[size_t(i)]) << i;
    EXPECT_TRUE(once.nullAfterLast);
    EXPECT_TRUE(once.nullBeforeFirst);
    EXPECT_EQ(once.before, expected[2]);

    const Result repeated = runOnIo(7, "MP4");
    EXPECT_EQ(repeated.kind, 1);
    EXPECT_EQ(repeated.count, 21);
    ASSERT_EQ(repeated.frames.size(), 21);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(repeated.frames[i], expected[size_t(i % 3)]) << i;
    EXPECT_EQ(runOnIo(1, "FRAMES").kind, 3);
}

} // namespace legacy_frame_export_test
