// The animation frame source and the GIF export on a timeline draft: the
// frames from the start (or the play interval's) up to the furthest end of
// any content list, each the timeline's picture at that frame.
#include "anim_draft_open.h"
#include "paint_host_item.h"
#include "view_test_support.h"

#include "AnimController.h"
#include "AnimServices.h"
#include "BitmapProvider.h"
#include "Database.h"
#include "DraftEntity.h"
#include "DrawInfo.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "ExportParams.h"
#include "FrameContentList.h"
#include "Layer.h"
#include "LayerOrGroupItem.h"
#include "LayersFrameContentList.h"
#include "OrvCanvas.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "Track.h"
#include "common/TaskQueueThread.h"
#include "fake_services.h"
#include "quiet_host.h"

#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace timeline_export_test {
namespace {

constexpr int kW = 40;
constexpr int kH = 30;
constexpr int kWaitMs = 120000;

// The colour painted into the one-frame list at each frame; frame 0 keeps
// the draft's own empty frame (white background only).
uint32_t colourAt(int frame)
{
    return 0xFF000000u | uint32_t((frame * 37) & 0xFF) << 16 | uint32_t((frame * 91 + 40) & 0xFF) << 8
        | uint32_t((200 - frame * 13) & 0xFF);
}
const int kPainted[] = {3, 5, 6, 7, 8, 9, 12};

class ExportHost : public orv::test::LoggingHost {
public:
    void onExportCompleted(bool ok, const QString& error, const QString& format, const QString& path) override
    {
        QMutexLocker lock(&mutex);
        results << QStringLiteral("%1|%2|%3").arg(ok).arg(error, format);
        (void)path;
    }
    QStringList completions()
    {
        QMutexLocker lock(&mutex);
        return results;
    }

private:
    QMutex mutex;
    QStringList results;
};

QString peerText(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(kWaitMs) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class TimelineExportTest : public orv::test::PaintInterfaceTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        orv::paths::setWorkRoot(root.path());
        orv::paths::createWorkFolders();
        Database::getInstance()->onInit();
        PaintEngine::getInstance()->brushByKey.clear();
        savedServices = drawInfoServices();
        installAnimServices();
        savedLibrary = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &brushes; };
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;
        QuickTest::SetUp();
        ASSERT_TRUE(startView(&hostCb));
        view = static_cast<OrvPaintView*>(paint);

        ASSERT_TRUE(orv::test::lendNewAnimDraft(glView, draft, kW, kH, 24, 6.0f, kWaitMs))
            << glView->context->errorMessage.toStdString();
        ASSERT_TRUE(onRender([&] {
            AnimController* t = glView->animController.get();
            ASSERT_NE(t, nullptr);
            Track* a = t->tracks[0];
            for (int frame : kPainted) {
                LayersFrameContentList* list
                    = t->getOrCreateLayersFrameContentList(QString(), nullptr, QString(), QString(), 1);
                ASSERT_TRUE(t->insertFrameContentListAt(a, frame, list));
                ASSERT_NE(list->rootGroup, nullptr);
                ASSERT_FALSE(list->rootGroup->children.isEmpty());
                Layer* layer = list->rootGroup->children.first()->layer;
                OrvCanvas* canvas = layer->getCanvas(false);
                canvas->fillColor(colourAt(frame));
                canvas->setModified(true);
                layer->setContentRect(OrvRect(0, 0, float(kW), float(kH)));
            }
            t->markAllFramesDirty();
            t->setActiveTrackAndFrame(a, 0, true, false);
        }));
        ASSERT_TRUE(settle());
    }
    void TearDown() override
    {
        if (view)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !view->mExporting.load(); }, kWaitMs));
        host.reset();
        glView = nullptr;
        paint = nullptr;
        view = nullptr;
        QuickTest::TearDown();
        draft.reset();
        engineServices().brushManagerInitState = nullptr;
        engineServices().brushLibrary = savedLibrary;
        drawInfoServices() = savedServices;
        PaintEngine::getInstance()->brushByKey.clear();
    }

    // The frames the source hands out on the IO thread, in order.
    QList<QImage> sourceFrames(bool interval, int first, int end, int* count)
    {
        QList<QImage> frames;
        std::atomic<bool> done{false};
        glView->context->ioThread->post([&] {
            PaintParams* p = glView->context->params;
            p->intervalExport = interval;
            p->intervalStart = first;
            p->intervalEnd = end;
            ExportParams params;
            params.format = QStringLiteral("GIF");
            BitmapProvider source(glView->context, false, false, params, 1);
            *count = source.count();
            source.reset();
            while (source.hasNext())
                frames << source.next();
            source.finish();
            p->intervalExport = false;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, kWaitMs));
        return frames;
    }
    static QRgb centre(const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2); }
    static QRgb expectedAt(int frame)
    {
        for (int painted : kPainted)
            if (painted == frame)
                return QRgb(colourAt(frame));
        return qRgb(255, 255, 255);
    }

    QTemporaryDir root;
    DrawInfoServices savedServices;
    std::function<BrushLibrary*()> savedLibrary;
    Brush brush;
    FakeBrushWraper pen;
    FakeBrushLibrary brushes;
    ExportHost hostCb;
    std::unique_ptr<DraftEntity> draft;
    OrvPaintView* view = nullptr;
};

} // namespace

// Without a range the source runs from frame 0 to the end of the furthest
// list, empty frames included; an interval narrows it, and one whose start
// is not below its end is ignored.
TEST_F(TimelineExportTest, TheSourceHandsOutTheFramesOfTheRange)
{
    struct Case {
        const char* name;
        bool interval;
        int first, end;
        int from, to; // expected frames, end exclusive
    };
    const Case cases[] = {
        {"whole", false, -1, -1, 0, 13},
        {"interval5to9", true, 5, 10, 5, 10},
        {"intervalPastTheLists", true, 10, 40, 10, 13},
        {"emptyInterval", true, 7, 7, 0, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int count = -1;
        const QList<QImage> frames = sourceFrames(c.interval, c.first, c.end, &count);
        EXPECT_EQ(count, c.to - c.from);
        ASSERT_EQ(frames.size(), c.to - c.from);
        for (int i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(c.from + i);
            ASSERT_EQ(frames[i].size(), QSize(kW, kH));
            EXPECT_EQ(centre(frames[i]) & 0xFFFFFFu, expectedAt(c.from + i) & 0xFFFFFFu);
        }
    }
}

// The frame picture scales to an asked size, ignoring the aspect; without a
// size it keeps the canvas size.
TEST_F(TimelineExportTest, AnAnimationFrameTakesTheAskedSize)
{
    const struct {
        int w, h;
        QSize size;
    } cases[] = {{0, 0, QSize(kW, kH)}, {0, 20, QSize(kW, kH)}, {80, 20, QSize(80, 20)}};
    for (const auto& c : cases) {
        QImage image;
        ASSERT_TRUE(onRender([&] { image = glView->genAnimFrameBitmap(6, false, false, 0, c.w, c.h); }));
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(centre(image) & 0xFFFFFFu, expectedAt(6) & 0xFFFFFFu);
    }
}

// With the play interval on frames 5 to 9 and the time range asked for, the
// GIF holds those five frames; the timeline's rate gives the delays.
TEST_F(TimelineExportTest, AGifOfThePlayIntervalHasItsFrames)
{
    ASSERT_TRUE(onRender([&] {
        AnimController* t = glView->animController.get();
        t->enablePlayInterval = true;
        t->playIntervalStartTime = 5;
        t->playIntervalEndTime = 9;
    }));
    const QString target = root.filePath(QStringLiteral("interval.gif"));
    ExportParams p;
    p.format = QStringLiteral("GIF");
    p.path = target;
    p.timeRange = 1;
    paint->exportAs(p);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hostCb.completions().isEmpty(); }, kWaitMs));
    EXPECT_EQ(hostCb.completions().first(), QStringLiteral("1||GIF"));
    EXPECT_EQ(peerText(QStringLiteral("/usr/bin/identify"), {QStringLiteral("-format"), QStringLiteral("%T|"), target}),
              QStringLiteral("4|4|4|4|4|"));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const QString png = root.filePath(QStringLiteral("f%1.png").arg(i));
        peerText(QStringLiteral("/usr/local/bin/convert"), {QStringLiteral("%1[%2]").arg(target).arg(i), png});
        const QImage frame(png);
        ASSERT_FALSE(frame.isNull());
        const QColor seen(centre(frame)), want(expectedAt(5 + i));
        EXPECT_LE(std::abs(seen.red() - want.red()) + std::abs(seen.green() - want.green())
                      + std::abs(seen.blue() - want.blue()),
                  12)
            << seen.name().toStdString() << " " << want.name().toStdString();
    }
    // The range is the export's only.
    EXPECT_FALSE(glView->context->params->intervalExport.load());
    EXPECT_EQ(glView->context->params->intervalStart.load(), -1);
}

} // namespace timeline_export_test
