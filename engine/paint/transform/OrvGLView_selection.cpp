// The selection of a canvas key: its bounding rectangle, clearing,
// inverting, building it from a layer or from a shape, the marching-ants
// timer chain and the host's selected-content notice.
#include "OrvGLView.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "ActionRecorders.h"
#include "BrushWraper.h"
#include "DeformController.h"
#include "DrawModel.pb.h"
#include "EngineServices.h"
#include "FloodFill.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ViewTransform.h"
#include "common/OrvConstants.h"
#include "common/OrvLog.h"
#include "common/PooledBuffer.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

bool hasArea(const OrvRect& r) { return r.right > r.left && r.bottom > r.top; }

// Integer pixel rectangle covering r, clipped to the canvas; empty when
// nothing of it lies on the canvas.
OrvRect pixelCover(const OrvRect& r, int width, int height)
{
    OrvRect out(std::floor(r.left), std::floor(r.top), std::ceil(r.right), std::ceil(r.bottom));
    if (!out.intersect(0, 0, float(width), float(height)))
        return OrvRect();
    return out;
}

} // namespace

void OrvGLView::calSelectionRect(int key, bool recompute, const OrvRect* dirty)
{
    RenderAssist* assist = getRenderAssist(key);
    OrvRect& s = assist->selectionBounds;
    OrvCanvas* mask = assist->selectionCanvas;
    if (dirty)
        s.unite(*dirty);
    if (recompute && hasArea(s) && mask && mask->hasTexture()) {
        const int x = int(s.left);
        const int y = int(s.top);
        const int w = int(s.right - s.left);
        const int h = int(std::fabs(s.bottom - s.top));
        const int64_t size = int64_t(w) * h * 4;
        PooledBuffer buffer(size, PooledBuffer::NoneWhenEmpty);
        // The mask's rows are stored bottom-up.
        if (w > 0 && h > 0 && buffer.data() && mask->getTextureData(buffer.data(), size, x, mask->height() - y - h, w, h)) {
            int minCol = w, maxCol = -1, minRow = h, maxRow = -1;
            for (int i = 0; i < h; ++i) {
                const uint8_t* row = reinterpret_cast<const uint8_t*>(buffer.data()) + int64_t(i) * w * 4;
                for (int j = 0; j < w; ++j) {
                    if (row[j * 4 + 3] == 255)
                        continue;
                    minCol = std::min(minCol, j);
                    maxCol = std::max(maxCol, j);
                    minRow = std::min(minRow, i);
                    maxRow = std::max(maxRow, i);
                }
            }
            if (maxCol < 0)
                s.set(0, 0, 0, 0);
            else
                s.set(float(x + minCol), float(y + (h - (maxRow + 1))), float(x + maxCol + 1), float(y + (h - minRow)));
        }
    }
    if (!s.intersect(0, 0, float(canvasWidth), float(canvasHeight))) {
        s.set(0, 0, 0, 0);
    } else if (std::fabs(s.bottom - s.top) * (s.right - s.left) == 1.0f && mask) {
        // One pixel: it counts only when the mask says it is selected.
        uint8_t px[4] = {};
        if (mask->getTextureData(px, sizeof px, int(s.left), mask->height() - int(s.top) - 1, 1, 1) && px[3] == 255)
            s.set(0, 0, 0, 0);
    }
    if (!s.isEmpty())
        antMove(++mAntGeneration);
    notifySelectContentChanged();
}

void OrvGLView::clearSelectionArea(int key, int userId, bool doubleUndo, bool record, bool counted)
{
    (void)userId;
    RenderAssist* assist = getRenderAssist(key);
    if (!assist->selectionBounds.isEmpty() && assist->selectionCanvas) {
        OrvLog("OrvGLView::clearSelectionArea", __LINE__, QStringLiteral("clearSelectionArea"));
        const OrvRect rect = assist->selectionBounds;
        if (record) {
            if (ActionRecorders* r = recorders()) {
                ActionFragment* fragment = r->addClearSelectionArea(key, doubleUndo, counted, rect);
                if (fragment && !r->savePreEditData(fragment, *assist->selectionCanvas, &rect)) {
                    refuseUnrecordedEdit(key, fragment);
                    return;
                }
            }
            markModified();
        }
        assist->selectionCanvas->fillColor(0xFF000000u);
        assist->selectionLayer->info.set_opacity(0.4f);
        assist->selectionBounds.set(0, 0, 0, 0);
        // A transform preview of the old selection has nothing left to show.
        mDeformController.reset();
        mDeformItems.clear();
        mDeformActiveItem = nullptr;
        syncTransformLink();
        notifySelectContentChanged();
    }
    renderCanvas(nullptr, key);
}

void OrvGLView::selectReverse(const OrvRect* newRect, int key, int userId, bool record, bool counted)
{
    (void)userId;
    RenderAssist* assist = getRenderAssist(key);
    OrvCanvas* mask = assist->selectionCanvas;
    if (!mask)
        return;
    const OrvRect old = assist->selectionBounds;
    mask->invert();
    if (newRect) {
        assist->selectionBounds = *newRect;
    } else {
        assist->selectionBounds.set(0, 0, float(mask->width()), float(mask->height()));
        calSelectionRect(key, true, nullptr);
    }
    if (!assist->selectionBounds.isEmpty())
        antMove(++mAntGeneration);
    notifySelectContentChanged();
    if (record) {
        if (ActionRecorders* r = recorders())
            r->addReverseSelectionArea(key, counted, old, assist->selectionBounds, *assist->selectionLayer);
        markModified();
    }
    renderCanvas(nullptr, key);
}

bool OrvGLView::layerToSelectArea(const QString& layerId, int key, int userId, int frameId, bool counted, bool record,
                                  bool silent)
{
    RenderAssist* assist = getRenderAssist(key);
    Layer* layer = context && context->layerManager ? context->layerManager->getLayerById(key, layerId) : nullptr;
    OrvCanvas* source = layer ? layer->getCanvas(layer->isMaskEditing()) : nullptr;
    OrvRect bound;
    const OrvRect whole(0, 0, float(canvasWidth), float(canvasHeight));
    if (!source || !assist->selectionCanvas || !getContentBoundRect(source, whole, bound) || bound.isEmpty()) {
        if (!silent)
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能从空图层建立选区")));
        OrvLog("OrvGLView::layerToSelectArea", __LINE__, QStringLiteral("layerToSelectArea fail"));
        return false;
    }
    OrvRect dirty = bound;
    dirty.unite(assist->selectionBounds);
    renderCanvas(&dirty, key);
    if (record) {
        if (ActionRecorders* r = recorders()) {
            ActionFragment* fragment = r->addLayerToSelAreaAction(dirty, layerId, key, userId, frameId, counted);
            if (fragment) {
                if (!r->savePreEditData(fragment, *assist->selectionCanvas, &dirty)) {
                    refuseUnrecordedEdit(key, fragment);
                    return false;
                }
                fragment->preBoundRect = assist->selectionBounds;
            }
        }
        markModified();
    }
    OrvCanvas::layerToSelectArea(*assist->selectionCanvas, *source, false);
    assist->selectionLayer->info.set_opacity(0.4f);
    assist->selectionLayer->setBlendMode(0);
    assist->selectionBounds = bound;
    markModified();
    if (currentToolId != TOOL_ID_Deform_Layer)
        refreshSelection(assist);
    return true;
}

void OrvGLView::refreshSelection(RenderAssist* assist)
{
    if (assist && !assist->selectionBounds.isEmpty())
        antMove(++mAntGeneration);
    notifySelectContentChanged();
}

void OrvGLView::antMove(int generation)
{
    if (generation != mAntGeneration.load() || mEditState == 5 || !context || !context->params)
        return;
    const RenderAssist* assist = context->params->assists.value(context->params->canvasKey);
    const bool inSelectionMode = currentToolId == TOOL_ID_Select;
    if (!inSelectionMode && (!assist || assist->selectionBounds.isEmpty()))
        return;
    ++mAntPhase;
    renderCanvas();
    delay(150, [this, generation] {
        queueEventUnique([this, generation] { antMove(generation); }, QStringLiteral("antMove"), false);
    });
}

void OrvGLView::notifySelectContentChanged()
{
    if (replayPlaying.load() || !context || !context->params)
        return;
    const RenderAssist* assist = context->params->assists.value(context->params->canvasKey);
    const bool flag = assist && !assist->selectionBounds.isEmpty() && currentToolId != TOOL_ID_Deform_Layer
        && shortcutTool != 4 && !mDeformController;
    if (OrvPaintCallback* callback = m_callback)
        postEvent([callback, flag] { callback->onSelectContentChanged(flag); });
}

void OrvGLView::setSelectType(int type)
{
    mSelectType = type;
    const int key = context && context->params ? context->params->canvasKey : 0;
    const int drawMode = type == 2 ? DrawLine::SALIXLEAF_SOLID
        : type == 4                ? DrawLine::RECTANGLE
        : type == 5                ? DrawLine::ELLIPSE
                                   : DrawLine::NORMAL;
    selectDrawModes[key] = drawMode;
    // Selection strokes are drawn as this line type: the leaf fills the area
    // its outline closes, the brush only where it passes.
    RenderAssist* assist = context && context->params ? context->params->assists.value(key) : nullptr;
    if (assist && assist->mode == RenderAssist::ModeLayerSelection)
        assist->lineType = drawMode;
    // The brush (1) and the leaf (2) are drawn by the stroke path with the
    // selection brush; the other types are shapes dragged by the tool.
    selectionSubMode = type == 1 || type == 2 ? 1 : 0;
}

namespace {

// Coverage 0..255 of a shape over area (canvas pixels, y down), one byte a
// pixel, rows top-down; empty when the shape has too few points.
QImage shapeCoverage(int shape, const QList<QPointF>& points, const OrvRect& area)
{
    const int w = int(area.right - area.left);
    const int h = int(area.bottom - area.top);
    QImage image(w, h, QImage::Format_Grayscale8);
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, shape != OrvGLView::SelectRect);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.translate(-area.left, -area.top);
    if (shape == OrvGLView::SelectLasso) {
        QPainterPath path;
        path.addPolygon(QPolygonF(QVector<QPointF>(points.begin(), points.end())));
        path.closeSubpath();
        painter.drawPath(path);
    } else {
        const QRectF r = QRectF(points[0], points[1]).normalized();
        if (shape == OrvGLView::SelectEllipse)
            painter.drawEllipse(r);
        else
            painter.drawRect(r);
    }
    painter.end();
    return image;
}

} // namespace

bool OrvGLView::applySelectionShape(int key, int userId, int frameId, int shape, int combine,
                                    const QList<QPointF>& points, int tolerance, bool record, bool counted)
{
    RenderAssist* assist = getRenderAssist(key);
    OrvCanvas* mask = assist->selectionCanvas;
    if (!mask || !mask->hasTexture() || canvasWidth <= 0 || canvasHeight <= 0)
        return false;
    const bool twoPoints = shape == SelectRect || shape == SelectEllipse;
    if ((twoPoints && points.size() < 2) || (shape == SelectLasso && points.size() < 3)
        || (shape == SelectWand && points.isEmpty()) || shape < SelectRect || shape > SelectWand
        || combine < SelectReplace || combine > SelectIntersect) {
        OrvLog("OrvGLView::applySelectionShape", __LINE__,
               QStringLiteral("bad selection shape %1 combine %2 points %3").arg(shape).arg(combine).arg(points.size()));
        return false;
    }
    const int cw = canvasWidth, ch = canvasHeight;

    // Coverage of the new shape over its own rectangle.
    OrvRect shapeRect;
    std::vector<uint8_t> wand; // magic wand: whole canvas, rows top-down
    QImage coverage;
    PaintPotFill wandFill; // what the wand sampled, for its record
    if (shape == SelectWand) {
        const int sx = int(std::floor(points[0].x())), sy = int(std::floor(points[0].y()));
        LayerOrGroupItem* item = context->layerManager ? context->layerManager->getActiveItem(key) : nullptr;
        if (sx < 0 || sy < 0 || sx >= cw || sy >= ch || !item || !item->isValid())
            return false;
        const int sampleSource = selectWandSampleSource.load();
        const bool groupMask = item->isGroup() && item->group && item->group->isMaskEditing() && item->group->maskCanvas;
        if (sampleSource == 0 && item->isGroup() && !groupMask) {
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "魔术棒不能对图层组采样")));
            return false;
        }
        wandFill.canvasKey = key;
        wandFill.item = item;
        wandFill.x = sx;
        wandFill.y = sy;
        wandFill.maxX = cw;
        wandFill.maxY = ch;
        wandFill.tolerance = std::clamp(tolerance, 0, 255);
        wandFill.expandPixelCount = selectWandExpand.load();
        wandFill.antiAlias = selectWandAntiAlias.load();
        wandFill.sampleForAll = sampleSource == 2;
        if (sampleSource == 1 && paintPotSettings.draftReferenceLayer)
            wandFill.referLayerId = paintPotSettings.draftReferenceLayer();
        wandFill.inLayerMask = groupMask || (item->isLayer() && item->layer && item->layer->isMaskEditing());
        wandFill.isEraser = combine == SelectSubtract;
        if (!selectWandContiguous.load()) {
            // Every pixel of similar colour, joined to the seed or not.
            if (!wandSimilarCoverage(key, item, sx, sy, wandFill.tolerance, wandFill.sampleForAll,
                                     wandFill.referLayerId, wand, shapeRect))
                return false;
        } else {
            OrvCanvas* own = paintPotTarget(item, wandFill.inLayerMask);
            std::unique_ptr<Layer> composite;
            bool sampledAll = false;
            OrvCanvas* source = potSampleCanvas(wandFill, own, composite, sampledAll);
            if (!source || source->width() != cw || source->height() != ch)
                return false;
            const int64_t n = int64_t(cw) * ch;
            const size_t count = static_cast<size_t>(n);
            std::vector<uint32_t> pixels(count), output(count, 0u);
            std::vector<uint8_t> visited(count, 0);
            // Rows top-down, masks read as grey.
            if (!readPotPixels(*source, pixels, 0, 0, cw, ch))
                return false;
            FloodFill fill(pixels[size_t(int64_t(sy) * cw + sx)], 0xFFFFFFFFu, cw, ch, 0, 0, cw, ch, wandFill.ver,
                           wandFill.expandPixelCount, false);
            fill.tolerance = uint32_t(wandFill.tolerance);
            fill.fill(pixels.data(), output.data(), visited.data(), n, sx, sy, sampledAll);
            if (wandFill.antiAlias)
                softenPotEdge(output, cw, ch);
            wand.assign(count, 0);
            int minX = cw, maxX = -1, minY = ch, maxY = -1;
            for (int y = 0; y < ch; ++y) {
                for (int x = 0; x < cw; ++x) {
                    const uint8_t a = uint8_t(output[size_t(int64_t(y) * cw + x)] >> 24);
                    if (!a)
                        continue;
                    wand[size_t(int64_t(y) * cw + x)] = a;
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
            }
            if (maxX >= 0)
                shapeRect.set(float(minX), float(minY), float(maxX + 1), float(maxY + 1));
        }
    } else {
        float l = float(points[0].x()), t = float(points[0].y()), r = l, b = t;
        for (const QPointF& p : points) {
            l = std::min(l, float(p.x())), r = std::max(r, float(p.x()));
            t = std::min(t, float(p.y())), b = std::max(b, float(p.y()));
        }
        shapeRect = pixelCover(OrvRect(l, t, r, b), cw, ch);
    }

    // The pixels the result can differ in.
    const OrvRect old = assist->selectionBounds;
    OrvRect area;
    switch (combine) {
    case SelectReplace:
        area = shapeRect;
        area.unite(old);
        break;
    case SelectAdd:
        area = shapeRect;
        break;
    case SelectSubtract:
        area = shapeRect;
        if (!area.intersect(old))
            area = OrvRect();
        break;
    default:
        area = old;
        break;
    }
    area = pixelCover(area, cw, ch);
    if (area.isEmpty())
        return false;
    const int aw = int(area.right - area.left), ah = int(area.bottom - area.top);
    const int ax = int(area.left), ay = int(area.top);

    if (shape != SelectWand) {
        if (hasArea(shapeRect)) {
            coverage = shapeCoverage(shape, points, area);
        } else {
            coverage = QImage(aw, ah, QImage::Format_Grayscale8);
            coverage.fill(0);
        }
    }
    auto coverageAt = [&](int x, int y) -> uint8_t { // area-relative, rows top-down
        if (shape == SelectWand)
            return wand[size_t(int64_t(ay + y) * cw + ax + x)];
        return coverage.constScanLine(y)[x];
    };

    const int64_t size = int64_t(aw) * ah * 4;
    std::vector<uint8_t> before(static_cast<size_t>(size)), after(static_cast<size_t>(size));
    if (!mask->getTextureData(before.data(), size, ax, ch - ay - ah, aw, ah))
        return false;
    for (int row = 0; row < ah; ++row) {
        const int y = ah - 1 - row; // buffer rows are bottom-up
        for (int x = 0; x < aw; ++x) {
            const int64_t i = (int64_t(row) * aw + x) * 4;
            const int selected = 255 - before[size_t(i + 3)];
            const int c = coverageAt(x, y);
            int result = c;
            if (combine == SelectAdd)
                result = std::max(selected, c);
            else if (combine == SelectSubtract)
                result = std::min(selected, 255 - c);
            else if (combine == SelectIntersect)
                result = std::min(selected, c);
            after[size_t(i)] = after[size_t(i + 1)] = after[size_t(i + 2)] = 0;
            after[size_t(i + 3)] = uint8_t(255 - result);
        }
    }
    if (before == after)
        return false;

    if (record) {
        ActionRecorders* r = recorders();
        if (r && context->actionManager) {
            DrawLine line;
            line.set_layerid(OrvConst::SelectionLayerId.toStdString());
            line.set_linetype(shape == SelectRect ? DrawLine::RECTANGLE
                                  : shape == SelectEllipse ? DrawLine::ELLIPSE
                                  : shape == SelectLasso ? DrawLine::POLYGON
                                                         : DrawLine::PAINT_POT);
            line.set_ver(lineVersion);
            line.set_selectcombine(combine);
            for (const QPointF& p : points) {
                DrawPoint* dp = line.add_points();
                dp->set_x(float(p.x()));
                dp->set_y(float(p.y()));
            }
            if (shape == SelectWand) {
                MagicStickInfo info;
                info.set_layerid(wandFill.item->getId().toStdString());
                info.set_referlayerid(wandFill.referLayerId.toStdString());
                info.set_minx(0);
                info.set_miny(0);
                info.set_maxx(cw);
                info.set_maxy(ch);
                info.set_expand(wandFill.expandPixelCount);
                info.set_tolerance(wandFill.tolerance);
                info.set_ver(11);
                info.set_sampleforall(wandFill.sampleForAll);
                info.set_iseraser(wandFill.isEraser);
                info.set_picknotcontinuous(!selectWandContiguous.load());
                info.set_inlayermask(wandFill.inLayerMask);
                info.set_potx(float(points[0].x()));
                info.set_poty(float(ch) - float(points[0].y()));
                info.set_antialias(wandFill.antiAlias);
                line.mutable_magicstick()->PackFrom(info);
            }
            ActionFragment* fragment = context->actionManager->addPackedAction(key, userId, frameId, line, &area, counted);
            if (fragment && !r->savePreEditData(fragment, *mask, &area)) {
                refuseUnrecordedEdit(key, fragment);
                return false;
            }
        }
        markModified();
    }
    if (!mask->setTextureData(after.data(), size, ax, ch - ay - ah, aw, ah))
        return false;
    mask->unionContentRect(area);
    if (combine == SelectReplace || combine == SelectIntersect)
        assist->selectionBounds = area; // the recompute shrinks it to what is left
    calSelectionRect(key, true, &area);
    renderCanvas(&area, key);
    return true;
}

bool OrvGLView::handleSelectionTouch(const OrvTouchEvent& event)
{
    if (currentToolId != TOOL_ID_Select || selectionSubMode == 1 || mEditState == 5 || event.pointCount < 1
        || !context || !context->params)
        return false;
    const int key = context->params->canvasKey;
    if (!context->viewTransform)
        return false;
    const OrvPoint cp = context->viewTransform->viewToCanvas(event.points[0].x, event.points[0].y);
    const QPointF p(cp.x, cp.y);
    switch (event.action) {
    case ORV_ACTION_PRESS:
        mSelectDragStart[0] = mSelectDragEnd[0] = mSelectDragPoint[0] = float(p.x());
        mSelectDragStart[1] = mSelectDragEnd[1] = mSelectDragPoint[1] = float(p.y());
        selectLassoPoints = {p};
        mSelectDragShape = selectShape == SelectEllipse ? 3 : selectShape == SelectRect ? 2 : 1;
        mSelectDragHidden = selectShape == SelectWand;
        renderCanvas();
        return true;
    case ORV_ACTION_MOVE:
        followSelectDrag(float(p.x()), float(p.y()));
        if (selectShape == SelectLasso)
            selectLassoPoints << p;
        renderCanvas();
        return true;
    case ORV_ACTION_RELEASE: {
        followSelectDrag(float(p.x()), float(p.y()));
        mSelectDragHidden = true;
        QList<QPointF> points;
        if (selectShape == SelectLasso)
            points = selectLassoPoints << p;
        else if (selectShape == SelectWand)
            points = {p};
        else
            points = {QPointF(mSelectDragStart[0], mSelectDragStart[1]),
                      QPointF(mSelectDragEnd[0], mSelectDragEnd[1])};
        selectLassoPoints.clear();
        PaintEngine* engine = PaintEngine::existingInstance();
        applySelectionShape(key, engine ? engine->uid : 0, 0, selectShape, selectCombine, points,
                            selectWandTolerance, true, true);
        renderCanvas();
        return true;
    }
    case ORV_ACTION_CANCEL:
        mSelectDragHidden = true;
        selectLassoPoints.clear();
        renderCanvas();
        return true;
    default:
        return false;
    }
}

void OrvGLView::beginLayerSelection(int key, bool keepBrush)
{
    RenderAssist* assist = getRenderAssist(key);
    if (assist && assist->mode != RenderAssist::ModeLayerSelection) {
        OrvLog("OrvGLView::beginLayerSelection", __LINE__, QStringLiteral("beginLayerSelection %1").arg(keepBrush));
        if (!keepBrush) {
            // The key draws into the mask with the library's selection brush
            // until the mode ends; without one the key's brush stays.
            if (BrushWraper* selection = selectionBrushSource ? selectionBrushSource() : nullptr) {
                PaintEngine::getInstance()->setBrushWraper(key, selection);
                if (OrvPaintCallback* callback = m_callback) {
                    IOrvBrush* brush = selection;
                    postEvent([callback, brush] { callback->onSelectAreaBrush(brush); });
                }
            }
        }
        assist->mode = RenderAssist::ModeLayerSelection;
        setSelectType(2);
        antMove(++mAntGeneration);
        if (assist->selectionLayer) {
            assist->selectionLayer->info.set_opacity(0.4f);
            assist->selectionLayer->setBlendMode(0);
        }
        mDeformContentType = 3;
        renderCanvas(nullptr, key);
    }
    notifySelectContentChanged();
}

void OrvGLView::endLayerSelectionState()
{
    endLayerSelectionState(context && context->params ? context->params->canvasKey : 0);
}

void OrvGLView::endLayerSelectionState(int key)
{
    RenderAssist* assist = getRenderAssist(key);
    if (!assist || assist->mode != RenderAssist::ModeLayerSelection)
        return;
    OrvLog("OrvGLView::endLayerSelectionState", __LINE__, QStringLiteral("endLayerSelectionState"));
    assist->mode = RenderAssist::ModeNormal;
    // The selection's line type leaves with the mode; the next tool's
    // strokes are free-hand unless it chooses otherwise.
    assist->lineType = DrawLine::NORMAL;
    PaintEngine* engine = PaintEngine::getInstance();
    BrushLibrary* library = brushLibrary();
    if (Brush* current = engine->currentBrush && library ? library->brushOf(engine->currentBrush) : nullptr)
        engine->setTempBrush(key, current);
    renderCanvas(nullptr, key);
}

void OrvGLView::endLayerSelection(int key, int userId, bool redraw, bool clearModeHistory, bool recordClear,
                                  bool clearSelection, bool counted)
{
    endLayerSelectionState(key);
    OrvLog("OrvGLView::endLayerSelection", __LINE__,
           QStringLiteral("endLayerSelection %1 %2").arg(clearModeHistory).arg(clearSelection));
    // The mode's own steps are the liquefy lists of the action manager.
    if (clearModeHistory && context && context->actionManager)
        context->actionManager->clearLiquefy();
    if (clearSelection)
        clearSelectionArea(key, userId, false, recordClear, counted);
    if (redraw)
        renderCanvas(nullptr, key);
}
