#pragma once

// A view hosted in a real window over one patterned layer, recording into a
// temporary undo folder, with pen strokes sent through the tool dispatch.
#include "ActionFragment.h"
#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvEngine.h"
#include "OrvInputEvents.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ViewTransform.h"
#include "fake_services.h"
#include "quick_fixture.h"
#include "stroke_test_brush.h"
#include "view_test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace stroke_test {

using orv::test::runOnRenderThread;

constexpr int kW = 96;
constexpr int kH = 64;
// The row across the middle that the horizontal strokes run along.
constexpr float kY = 32;
constexpr uint32_t kGreen = 0xFF00FF00u;

// The shared round test brush, in green.
inline Brush roundBrush(float width)
{
    Brush b = orv::test::roundBrush(width);
    b.set_color(int32_t(kGreen));
    return b;
}

// The layer's starting pixels: every pixel tells where it is, blue fixed.
inline uint8_t patternR(int x) { return uint8_t(x * 2); }
inline uint8_t patternG(int y) { return uint8_t(y * 3); }
constexpr uint8_t kPatternB = 0x40;

// RGBA8 rows bottom-up (GL order), as the canvas takes and gives them.
inline QByteArray patternBytes()
{
    QByteArray bytes(kW * kH * 4, Qt::Uninitialized);
    for (int gy = 0; gy < kH; ++gy) {
        const int y = kH - 1 - gy;
        for (int x = 0; x < kW; ++x) {
            char* p = bytes.data() + (gy * kW + x) * 4;
            p[0] = char(patternR(x));
            p[1] = char(patternG(y));
            p[2] = char(kPatternB);
            p[3] = char(0xff);
        }
    }
    return bytes;
}

struct Pixel {
    int r, g, b, a;
};

inline Pixel pixelOf(const QByteArray& glRows, int x, int y)
{
    const uchar* p = reinterpret_cast<const uchar*>(glRows.constData()) + ((kH - 1 - y) * kW + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

inline std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    return out << "rgba(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

inline bool isPattern(const Pixel& p, int x, int y)
{
    return p.r == patternR(x) && p.g == patternG(y) && p.b == kPatternB && p.a == 255;
}

inline bool isPaint(const Pixel& p) { return p.g > 230 && p.r < 20 && p.b < 20 && p.a == 255; }

// Smudge only for smudge strokes and mixing brushes, as the brush library
// decides it.
class MixingBrushLibrary : public FakeBrushLibrary {
public:
    bool needSmearRender(int brushType, const Brush* b, bool leaf, bool flag) override
    {
        if (brushType == DrawLine::BRU_SMEAR)
            return true;
        return brushType == DrawLine::BRU_NORMAL && b && b->mixcolopen() && !b->eraser() && !b->usedualbrush()
            && !leaf && flag;
    }
};

class StrokeCallback : public orv::test::RecordingCallback {
public:
    bool singleFingerPaint() override { return fingerPaints.load(); }
    std::atomic<bool> fingerPaints{true};
    void onDrawLineEnd(const Brush* brush, int kind, uint32_t color) override
    {
        QMutexLocker lock(&mutex);
        ends.push_back({brush ? uint32_t(brush->color()) : 0u, kind, color});
    }
    struct End {
        uint32_t brushColor;
        int kind;
        uint32_t color;
    };
    std::vector<End> endsCopy()
    {
        QMutexLocker lock(&mutex);
        return ends;
    }
    void onUpdateLayerOrGroup(IOrvLayerOrGroup* item) override
    {
        QMutexLocker lock(&mutex);
        updatedItems.push_back(item);
    }
    std::vector<IOrvLayerOrGroup*> updatedCopy()
    {
        QMutexLocker lock(&mutex);
        return updatedItems;
    }
    QMutex mutex;
    std::vector<End> ends;
    std::vector<IOrvLayerOrGroup*> updatedItems;
};

class StrokeViewTest : public orv::test::QuickTest {
protected:
    void SetUp() override
    {
        PaintEngine::getInstance()->brushByKey.clear();
        // A press paints in the current colour: green, as the brush.
        PaintEngine::getInstance()->useForeColor = true;
        PaintEngine::getInstance()->foreColor = kGreen;
        savedLibrary = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &brushes; };
        brush = roundBrush(8);
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;
        QuickTest::SetUp();
        window()->resize(192, 128);
        host = std::make_unique<orv::test::ViewHostItem>(&callback);
        host->setParentItem(window()->contentItem());
        host->setSize(window()->size());
        ASSERT_TRUE(showAndWaitForFrame());
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->view() != nullptr; }, 10000));
        view = host->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->asyncThread.load() != 0; }, 10000));
        ASSERT_TRUE(undoDir.isValid());
        ASSERT_TRUE(runOnRenderThread(view, [this] { openCanvas(); }));
        ASSERT_NE(item, nullptr);
    }
    void TearDown() override
    {
        // The view stops and frees its own undo managers as it goes.
        host.reset();
        QuickTest::TearDown();
        engineServices().brushLibrary = savedLibrary;
        PaintEngine::getInstance()->brushByKey.clear();
    }

    // Render thread: a canvas with one patterned layer, active, recording
    // into a temporary undo folder.
    void openCanvas()
    {
        PaintContext* c = view->context;
        // The view made its undo managers; the draft opener names the folder.
        c->autoSaveManager->setUndoDataDir(undoDir.path());
        ASSERT_TRUE(view->setCanvasTargetsSize(kW, kH));
        NewLayerParams p;
        p.key = 0;
        item = c->layerManager->createLayer(p);
        ASSERT_NE(item, nullptr);
        OrvCanvas* canvas = item->layer->getCanvas(false);
        ASSERT_EQ(canvas->format(), 0);
        const QByteArray pattern = patternBytes();
        ASSERT_TRUE(canvas->setTextureData(pattern.constData(), pattern.size(), 0, 0, kW, kH));
        canvas->setContentRect(OrvRect(0, 0, float(kW), float(kH)), true);
        orv::test::readyDraftForBrush(view, item, kW, kH);
    }

    // A pen event at a canvas position (mapped to the view).
    OrvTouchEvent* penEvent(int action, float cx, float cy, float pressure)
    {
        return orv::test::penEventAt(view, action, cx, cy, pressure);
    }
    // Render thread: one event through the dispatch as a list of its own.
    void dispatch(OrvTouchEvent* e) { orv::test::dispatchOne(view, e); }
    // Render thread: press at (x0, y), moves to (x1, y) with varying
    // pressure, and the release unless open.
    void penStroke(float x0, float x1, float y, int moves, bool release = true)
    {
        orv::test::penStrokeOn(view, x0, x1, y, moves, release);
    }

    QByteArray layerPixels()
    {
        QByteArray bytes(kW * kH * 4, 0);
        runOnRenderThread(view, [&] {
            item->layer->getCanvas(false)->getTextureData(bytes.data(), bytes.size(), 0, 0, kW, kH);
        });
        return bytes;
    }

    std::vector<ActionFragment*> undoList()
    {
        std::vector<ActionFragment*> list;
        runOnRenderThread(view, [&] {
            if (const KeyActionLists* lists = view->context->actionManager->listsOf(0))
                list = lists->undo;
        });
        return list;
    }

    Brush brush;
    FakeBrushWraper pen;
    MixingBrushLibrary brushes;
    std::function<BrushLibrary*()> savedLibrary;
    StrokeCallback callback; // outlives the window and so the view
    std::unique_ptr<orv::test::ViewHostItem> host;
    orv::test::TestView* view = nullptr;
    LayerOrGroupItem* item = nullptr;
    QTemporaryDir undoDir;
};

} // namespace stroke_test
