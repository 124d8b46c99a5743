#pragma once

// A view in a shown window over one layer with a picture on it, a draft for
// placed images, the round test brush as the pen, and helpers that drive the
// tools through the view's input and read every canvas back.
#include "undo_fixture.h"

#include "DeformController.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ViewTransform.h"
#include "fake_services.h"
#include "stroke_test_brush.h"

#include <QTest>

#include <functional>
#include <map>
#include <memory>

namespace tools_test {

using orv::test::DraftUndoViewTest;
using orv::test::UndoViewTest;

// A library whose brushes paint instead of smudging: a shape is previewed
// with colour mixing suspended, which makes an ordinary brush.
class PaintingLibrary : public FakeBrushLibrary {
public:
    bool needSmearRender(int brushType, const Brush*, bool, bool) override { return brushType == 1; }
};

class ToolsUndoTest : public DraftUndoViewTest {
public:
    using UndoViewTest::onRender;
    using UndoViewTest::view;
    using UndoViewTest::layer;

    void SetUp() override
    {
        PaintEngine::getInstance()->brushByKey.clear();
        PaintEngine::getInstance()->useForeColor = true;
        PaintEngine::getInstance()->foreColor = 0xFF20C040u;
        savedLibrary = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &brushes; };
        brush = orv::test::roundBrush(6);
        brush.set_color(int32_t(0xFF20C040u));
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;
        UndoViewTest::SetUp();
        if (HasFatalFailure())
            return;
        lendNewDraft({}, {}, [this] {
            view->currentToolId = TOOL_ID_Brush;
            view->draftLoaded = true;
            view->draftReady = true;
            // A picture on the layer, so moves and fills show.
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            const OrvRect block(6, 5, 20, 15);
            QByteArray px(canvas->getDataSize(&block), Qt::Uninitialized);
            for (int i = 0; i < px.size(); i += 4) {
                px[i] = char(40 + i % 97);
                px[i + 1] = char(200 - i % 61);
                px[i + 2] = char(90);
                px[i + 3] = char(255);
            }
            ASSERT_TRUE(canvas->setRectData(px.constData(), px.size(), &block));
            layer->layer->unionContentRect(block, false);
        });
        drainIo();
    }
    void TearDown() override
    {
        DraftUndoViewTest::TearDown();
        engineServices().brushLibrary = savedLibrary;
        PaintEngine::getInstance()->brushByKey.clear();
    }

    // Every layer's pixels and mask by id, and the selection mask.
    using Snapshot = std::map<QString, QByteArray>;
    Snapshot snapshot()
    {
        Snapshot out;
        onRender([&] {
            const auto read = [](OrvCanvas* canvas) {
                QByteArray bytes(canvas->getDataSize(nullptr), Qt::Uninitialized);
                EXPECT_TRUE(canvas->getRectData(bytes.data(), bytes.size(), nullptr));
                return bytes;
            };
            const auto all = view->context->layerManager->getAllItemsByKey();
            for (const auto& items : all) {
                for (LayerOrGroupItem* i : items) {
                    if (!i->layer || !i->layer->getCanvas(false))
                        continue;
                    out[i->getId() + "/pixels"] = read(i->layer->getCanvas(false));
                    if (i->layer->hasMask())
                        out[i->getId() + "/mask"] = read(i->layer->getCanvas(true));
                }
            }
            if (RenderAssist* a = view->getRenderAssist(0); a && a->selectionCanvas) {
                out["selection"] = read(a->selectionCanvas);
                const OrvRect& b = a->selectionBounds;
                out["selection bounds"] = QStringLiteral("%1 %2 %3 %4").arg(b.left).arg(b.top).arg(b.right).arg(b.bottom).toUtf8();
            }
        });
        return out;
    }
    // Render thread: one event through the dispatch.
    void send(int action, float cx, float cy, float pressure)
    {
        orv::test::dispatchOne(view, orv::test::penEventAt(view, action, cx, cy, pressure));
    }
    // A press, moves and a release through the tool dispatch, canvas pixels.
    void drag(float x0, float y0, float x1, float y1, int moves)
    {
        onRender([&] {
            send(ORV_ACTION_PRESS, x0, y0, 0.4f);
            for (int i = 1; i <= moves; ++i) {
                const float t = float(i) / float(moves);
                send(ORV_ACTION_MOVE, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 0.4f + 0.5f * t);
            }
            send(ORV_ACTION_RELEASE, x1, y1, 0.5f);
        });
    }
    bool selectRect(const QList<QPointF>& pts, bool record)
    {
        bool ok = false;
        onRender([&] { ok = view->applySelectionShape(0, 7, 0, OrvGLView::SelectRect, OrvGLView::SelectReplace, pts, 16, record, false); });
        return ok;
    }

    // Selection mode with the selection tool's brush.
    void enterSelectionBrush()
    {
        onRender([&] {
            view->getRenderAssist(0)->mode = RenderAssist::ModeLayerSelection;
            view->currentToolId = TOOL_ID_Select;
            view->selectionSubMode = 1;
        });
    }
    // Selected amount 0..255 at a canvas pixel (y down).
    int selectedAt(int x, int y)
    {
        int v = 0;
        onRender([&] { v = 255 - int(view->getRenderAssist(0)->selectionCanvas->pixelAt(x, y, true) >> 24); });
        return v;
    }
    OrvRect selectionBounds()
    {
        OrvRect r;
        onRender([&] { r = view->getRenderAssist(0)->selectionBounds; });
        return r;
    }

    Brush brush;
    FakeBrushWraper pen;
    FakeBrushLibrary brushes;
    std::function<BrushLibrary*()> savedLibrary;
};

} // namespace tools_test
