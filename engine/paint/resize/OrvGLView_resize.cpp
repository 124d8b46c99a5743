// Canvas resize: applying the change-canvas frame, rebuilding every layer,
// layer mask and group mask at the new size, and undo and redo of a resize
// from the step's data files.
#include "OrvGLView.h"

#include "ActionFragment.h"
#include "ActionRecorders.h"
#include "AutoSaveManager.h"
#include "DraftEntity.h"
#include "CanvasSizeChangeRet.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "UndoDataPixels.h"
#include "ViewTransform.h"
#include "common/OrvLog.h"
#include "common/OrvMemBlocks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The block size the resize last made the pool's; a later smaller resize
// keeps the larger blocks.
int64_t s_poolBlockBytes = 0;

// One item's new record with its canvases, made before anything of the tree
// changes so that a failure leaves the tree as it was.
struct Rebuilt {
    LayerOrGroupItem* item = nullptr;
    Layer* layer = nullptr;
    LayerGroup* group = nullptr;
};

// The items that own canvases: layers, and groups with a mask canvas.
QList<LayerOrGroupItem*> canvasItems(LayerManager& layers, int key)
{
    QList<LayerOrGroupItem*> out;
    for (LayerOrGroupItem* item : layers.getItemsForKey(key)) {
        if (!item || !item->isValid())
            continue;
        if ((item->isLayer() && item->layer && item->layer->canvas) || (item->isGroup() && item->getGroupMaskCanvas()))
            out.append(item);
    }
    return out;
}

// A layer's pixels, then its mask; a group's mask.
std::vector<OrvCanvas*> resizedPlanes(LayerOrGroupItem* item)
{
    if (item->isGroup())
        return {item->getGroupMaskCanvas()};
    std::vector<OrvCanvas*> planes{item->layer->canvas};
    if (item->layer->maskCanvas)
        planes.push_back(item->layer->maskCanvas);
    return planes;
}

// The part of a content rect worth keeping: whole pixels inside the canvas.
OrvRect keptArea(const OrvRect& content, const OrvCanvas& canvas)
{
    if (content.isEmpty())
        return {};
    OrvRect area(std::floor(content.left), std::floor(content.top), std::ceil(content.right),
                 std::ceil(content.bottom));
    if (!area.intersect(0, 0, float(canvas.width()), float(canvas.height())))
        return {};
    return area;
}

void freeRebuilt(std::vector<Rebuilt>& rebuilt)
{
    for (Rebuilt& r : rebuilt) {
        delete r.layer;
        delete r.group;
    }
    rebuilt.clear();
}

// A fresh record of the item at the given size: empty pixels, masks revealing
// everything. Null parts when a canvas cannot be made.
Rebuilt makeAtSize(PaintContext* context, LayerOrGroupItem* item, int width, int height)
{
    Rebuilt r;
    r.item = item;
    if (item->isGroup()) {
        r.group = LayerGroup::createFromInfo(context, item->group->info);
        const bool ok = r.group->maskCanvas ? r.group->resizeMask(width, height)
                                            : r.group->createMask(context, width, height);
        if (!ok || !r.group->maskCanvas) {
            delete r.group;
            r.group = nullptr;
        }
        return r;
    }
    const int format = item->layer->canvas->format();
    r.layer = Layer::createFromInfo(context, item->layer->info);
    if (item->layer->maskCanvas && !r.layer->maskCanvas)
        r.layer->createMask();
    if (!r.layer->resize(width, height, format)) {
        delete r.layer;
        r.layer = nullptr;
        return r;
    }
    r.layer->canvas->clear();
    r.layer->canvas->setContentRect(OrvRect(), true);
    if (r.layer->maskCanvas)
        r.layer->maskCanvas->setContentRect(OrvRect(), true);
    return r;
}

bool made(const Rebuilt& r) { return r.layer || r.group; }

std::vector<OrvCanvas*> newPlanesOf(const Rebuilt& r)
{
    if (r.group)
        return {r.group->maskCanvas};
    std::vector<OrvCanvas*> planes{r.layer->canvas};
    if (r.layer->maskCanvas)
        planes.push_back(r.layer->maskCanvas);
    return planes;
}

// Puts the new records into the items and frees the old ones; the active
// item of the key stays the same item.
void commitRebuilt(std::vector<Rebuilt>& rebuilt)
{
    for (Rebuilt& r : rebuilt) {
        if (r.group) {
            LayerGroup* old = r.item->group;
            r.item->setGroup(r.group);
            delete old;
        } else if (r.layer) {
            Layer* old = r.item->layer;
            r.item->setLayer(r.layer);
            delete old;
        }
        r.layer = nullptr;
        r.group = nullptr;
    }
    rebuilt.clear();
}

// A content rect moved into the new canvas: clipped, and empty when nothing
// of it is left.
OrvRect clippedTo(OrvRect rect, int width, int height)
{
    if (rect.isEmpty() || !rect.intersect(0, 0, float(width), float(height)))
        return {};
    return rect;
}

// Copies one plane of the old canvas into the new one as the change says.
void copyPlane(const OrvCanvas& from, OrvCanvas& to, const CanvasSizeChangeRet& c)
{
    if (c.image) {
        to.blitFrom(from, OrvIntRect(0, 0, from.width(), from.height()), OrvIntRect(0, 0, to.width(), to.height()),
                    GL_LINEAR);
        return;
    }
    if (c.imgWidth <= 0 || c.imgHeight <= 0)
        return;
    // GL rows run bottom up.
    const int srcY = c.oldHeight - c.srcStartY - c.imgHeight;
    const int dstY = c.newHeight - c.dstStartY - c.imgHeight;
    to.blitFrom(from, OrvIntRect(c.srcStartX, srcY, c.srcStartX + c.imgWidth, srcY + c.imgHeight),
                OrvIntRect(c.dstStartX, dstY, c.dstStartX + c.imgWidth, dstY + c.imgHeight), GL_NEAREST);
}

OrvRect movedContent(const OrvRect& content, const CanvasSizeChangeRet& c, int oldW, int oldH)
{
    if (content.isEmpty())
        return {};
    OrvRect moved;
    if (c.image) {
        const float sx = float(c.newWidth) / float(oldW);
        const float sy = float(c.newHeight) / float(oldH);
        // Linear filtering reaches one pixel past the scaled edges; the rect
        // covers that too, or undo data taken from it would lose the fringe.
        moved = OrvRect(std::floor(content.left * sx) - 1, std::floor(content.top * sy) - 1,
                        std::ceil(content.right * sx) + 1, std::ceil(content.bottom * sy) + 1);
    } else {
        const float dx = float(c.dstStartX - c.srcStartX);
        const float dy = float(c.dstStartY - c.srcStartY);
        moved = OrvRect(content.left + dx, content.top + dy, content.right + dx, content.bottom + dy);
    }
    return clippedTo(moved, c.newWidth, c.newHeight);
}

bool validChange(const CanvasSizeChangeRet& c)
{
    if (c.oldWidth <= 0 || c.oldHeight <= 0 || c.newWidth <= 0 || c.newHeight <= 0)
        return false;
    if (c.image)
        return true;
    if (c.imgWidth < 0 || c.imgHeight < 0 || c.imgWidth >= orv::resize::kMaxCopySide
        || c.imgHeight >= orv::resize::kMaxCopySide)
        return false;
    if (c.imgWidth == 0 || c.imgHeight == 0)
        return true;
    return c.srcStartX >= 0 && c.srcStartY >= 0 && c.dstStartX >= 0 && c.dstStartY >= 0
        && c.srcStartX + c.imgWidth <= c.oldWidth && c.srcStartY + c.imgHeight <= c.oldHeight
        && c.dstStartX + c.imgWidth <= c.newWidth && c.dstStartY + c.imgHeight <= c.newHeight;
}

} // namespace

bool OrvGLView::applyChangeCanvas()
{
    const float left = resizeRect[0], top = resizeRect[1], right = resizeRect[2], bottom = resizeRect[3];
    const int w = int(right - left);
    const int h = int(bottom - top);
    if (w < minCanvasSize || h < minCanvasSize) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "画布尺寸太小，请调整尺寸")));
        return false;
    }
    if (w > maxCanvasSize || h > maxCanvasSize) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "画布尺寸太大，请调整尺寸")));
        return false;
    }
    CanvasSizeChangeRet c;
    c.oldWidth = canvasWidth;
    c.oldHeight = canvasHeight;
    c.newWidth = w;
    c.newHeight = h;
    if (currentToolId == orv::resize::kToolChangeImage) {
        c.imgWidth = canvasWidth;
        c.imgHeight = canvasHeight;
        c.image = true;
    } else if (currentToolId == orv::resize::kToolChangeCanvas) {
        if (left > float(canvasWidth) || right < 0 || top > float(canvasHeight) || bottom < 0) {
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "新画布范围未包含当前画布内容，请调整位置或尺寸")));
            return false;
        }
        c.srcStartX = int(std::max(left, 0.0f));
        c.srcStartY = int(std::max(top, 0.0f));
        c.imgWidth = std::clamp(int(right - float(c.srcStartX)), 0, canvasWidth);
        c.imgHeight = std::clamp(int(bottom - float(c.srcStartY)), 0, canvasHeight);
        c.dstStartX = int(std::max(-left, 0.0f));
        c.dstStartY = int(std::max(-top, 0.0f));
        // The copy stays inside both canvases.
        c.imgWidth = std::max(0, std::min({c.imgWidth, canvasWidth - c.srcStartX, w - c.dstStartX}));
        c.imgHeight = std::max(0, std::min({c.imgHeight, canvasHeight - c.srcStartY, h - c.dstStartY}));
    } else {
        return false;
    }
    PaintEngine* engine = PaintEngine::existingInstance();
    const int key = context && context->params ? context->params->canvasKey : 0;
    return changeCanvasSize(key, engine ? engine->uid : 0, c, true, false, false);
}

bool OrvGLView::changeCanvasSize(int key, int userId, const CanvasSizeChangeRet& change, bool record, bool transfer,
                                 bool replaying)
{
    Q_UNUSED(userId);
    const char* where = "OrvGLView::changeCanvasSize";
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers)
        return false;
    if (!validChange(change) || change.newWidth > orv::resize::kMaxCopySide
        || change.newHeight > orv::resize::kMaxCopySide) {
        OrvLog(where, __LINE__,
               QStringLiteral("changeCanvasSize refused %1x%2 -> %3x%4 copy %5x%6")
                   .arg(change.oldWidth).arg(change.oldHeight).arg(change.newWidth).arg(change.newHeight)
                   .arg(change.imgWidth).arg(change.imgHeight));
        return false;
    }
    if (!replaying) {
        const int64_t need = int64_t(change.newWidth) * change.newHeight * 4;
        if (s_poolBlockBytes < need) {
            if (!OrvMemBlocks::preallocate(need, 2)) {
                showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "内存不足, 修改画布尺寸失败!")));
                return false;
            }
            if (s_poolBlockBytes > 0 && !OrvMemBlocks::freeBlocks(s_poolBlockBytes))
                OrvLog("changeCanvasSize", __LINE__, QStringLiteral("freeBlocks fail"));
            s_poolBlockBytes = need;
        }
        showWaiting(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在调整画布尺寸")));
    }
    const int oldW = canvasWidth > 0 ? canvasWidth : change.oldWidth;
    const int oldH = canvasHeight > 0 ? canvasHeight : change.oldHeight;
    const QList<LayerOrGroupItem*> items = canvasItems(*layers, key);

    // Every new canvas first; the tree changes only once all exist.
    std::vector<Rebuilt> rebuilt;
    for (LayerOrGroupItem* item : items) {
        Rebuilt r = makeAtSize(context, item, change.newWidth, change.newHeight);
        if (!made(r)) {
            freeRebuilt(rebuilt);
            OrvLog(where, __LINE__, QStringLiteral("changeCanvasSize allocation failed %1").arg(item->getId()));
            if (!replaying) {
                showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "内存不足, 修改画布尺寸失败!")));
                showWaiting(QString());
            }
            return false;
        }
        const std::vector<OrvCanvas*> from = resizedPlanes(item);
        const std::vector<OrvCanvas*> to = newPlanesOf(r);
        for (size_t i = 0; i < from.size() && i < to.size(); ++i) {
            copyPlane(*from[i], *to[i], change);
            to[i]->setContentRect(movedContent(from[i]->contentRect, change, oldW, oldH), true);
        }
        rebuilt.push_back(r);
    }

    ActionFragment* fragment = nullptr;
    if (record) {
        if (ActionRecorders* rec = recorders()) {
            CanvasSizeChange c{change.oldWidth, change.oldHeight, change.newWidth, change.newHeight,
                               change.srcStartX, change.srcStartY, change.imgWidth, change.imgHeight,
                               change.dstStartX, change.dstStartY, canvasRateType, orv::resize::kRateSelfDefine,
                               change.image};
            fragment = rec->addChangeCanvasSize(c, transfer);
        }
        AutoSaveManager* saver = context->autoSaveManager;
        if (fragment) {
            int count = 0;
            for (LayerOrGroupItem* item : items)
                count += int(resizedPlanes(item).size());
            const QStringList names = fragment->genPreDataFileNames(count);
            std::vector<OrvRect> rects;
            bool saved = saver != nullptr;
            int i = 0;
            for (LayerOrGroupItem* item : items) {
                for (OrvCanvas* plane : resizedPlanes(item)) {
                    const OrvRect area = keptArea(plane->contentRect, *plane);
                    rects.push_back(area);
                    if (saved && !area.isEmpty()
                        && (i >= names.size()
                            || !orv::undo::saveLayerRectData(*saver, fragment, names[i], *plane, &area))) {
                        OrvLog(where, __LINE__, QStringLiteral("changeCanvasSize save plane %1 fail").arg(i));
                        saved = false;
                    }
                    ++i;
                }
            }
            if (!saved) {
                // Undo could not give the old planes back: the canvas keeps its size.
                freeRebuilt(rebuilt);
                refuseUnrecordedEdit(key, fragment);
                if (!replaying)
                    showWaiting(QString());
                return false;
            }
            fragment->setPreBoundRectList(rects);
        }
    }

    if (!replaying && resizeLinks.moveGuides) {
        if (change.image)
            resizeLinks.moveGuides(float(change.newWidth) / float(oldW), float(change.newHeight) / float(oldH), 0, 0);
        else
            resizeLinks.moveGuides(1, 1, float(change.dstStartX - change.srcStartX),
                                   float(change.dstStartY - change.srcStartY));
    }
    commitRebuilt(rebuilt);

    // The draft takes the new size.
    canvasRateType = orv::resize::kRateSelfDefine;
    setCanvasTargetsSize(change.newWidth, change.newHeight);
    if (context->viewTransform)
        context->viewTransform->setCanvasSize(float(change.newWidth), float(change.newHeight));
    if (RenderAssist* assist = getRenderAssist(key)) {
        const QString name = assist->mainLayer ? QString::fromStdString(assist->mainLayer->info.name()) : QString();
        addRenderAssist(key, name, 0);
        for (OrvCanvas* scratch : {assist->strokeTexture0, assist->layerSnapshot0})
            if (scratch)
                scratch->clear();
    }
    if (resizeLinks.storeCanvasSize)
        resizeLinks.storeCanvasSize(change.newWidth, change.newHeight, orv::resize::kRateSelfDefine);
    else if (context->draft)
        context->draft->setCanvasSize(change.newWidth, change.newHeight, 0, 0, orv::resize::kRateSelfDefine, false,
                                      false);
    updateLayerStatistics();

    if (fragment) {
        markModified();
        if (!replaying && resizeLinks.saveCanvasSizeChange)
            resizeLinks.saveCanvasSizeChange();
    }
    notifyUpdateLayerList(false, false);
    if (timelineFramesChanged)
        timelineFramesChanged();
    // Every frame was cut or grown with the canvas.
    animRefreshAllFrames();
    notifyScrollValueChanged(true, 0);
    renderCanvas();
    if (!replaying)
        showWaiting(QString());
    qCInfo(lcOrvView) << "changeCanvasSize" << change.oldWidth << change.oldHeight << "->" << change.newWidth
                      << change.newHeight << "image" << change.image << "items" << items.size();
    return true;
}

bool OrvGLView::redoUndoChangeCanvasSize(int key, ActionFragment* fragment, const CanvasSizeChangeRet& change,
                                         bool isUndo, int redoRateType, int undoRateType, bool replaying)
{
    const char* where = isUndo ? "OrvGLView::undoChangeCanvasSize" : "OrvGLView::redoChangeCanvasSize";
    LayerManager* layers = context ? context->layerManager : nullptr;
    AutoSaveManager* saver = context ? context->autoSaveManager : nullptr;
    if (!layers || !fragment || !validChange(change))
        return false;
    const QList<LayerOrGroupItem*> items = canvasItems(*layers, key);
    if (items.isEmpty())
        return true;
    const int targetW = isUndo ? change.oldWidth : change.newWidth;
    const int targetH = isUndo ? change.oldHeight : change.newHeight;
    const int rateType = isUndo ? undoRateType : redoRateType;
    showWaiting(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在处理画布任务")));
    struct HideWaiting {
        OrvGLView* view;
        ~HideWaiting() { view->showWaiting(QString()); }
    } hide{this};

    int planeCount = 0;
    for (LayerOrGroupItem* item : items)
        planeCount += int(resizedPlanes(item).size());
    // Undo keeps the resized state for the redo that may follow.
    QStringList sources;
    std::vector<OrvRect> sourceRects;
    if (isUndo) {
        sources = fragment->getPreDataFileNames();
        sourceRects = fragment->preBoundRectList;
        if (saver) {
            const QStringList after = fragment->genAfterDataFileNames(planeCount);
            std::vector<OrvRect> afterRects;
            int i = 0;
            for (LayerOrGroupItem* item : items) {
                for (OrvCanvas* plane : resizedPlanes(item)) {
                    const OrvRect area = keptArea(plane->contentRect, *plane);
                    afterRects.push_back(area);
                    if (!area.isEmpty() && i < after.size()
                        && !orv::undo::saveLayerRectData(*saver, fragment, after[i], *plane, &area))
                        OrvLog(where, __LINE__, QStringLiteral("save after-edit plane %1 fail").arg(i));
                    ++i;
                }
            }
            fragment->setAfterBoundRectList(afterRects);
        }
    } else {
        sources = fragment->getAfterDataFileNames();
        sourceRects = fragment->afterBoundRectList;
    }
    if (int(sourceRects.size()) != planeCount) {
        OrvLog(where, __LINE__,
               QStringLiteral("planes=%1 rects=%2: the step does not match the tree").arg(planeCount)
                   .arg(sourceRects.size()));
        return false;
    }

    // Every new canvas with its data first; the tree changes only once all
    // planes loaded.
    std::vector<Rebuilt> rebuilt;
    int i = 0;
    for (LayerOrGroupItem* item : items) {
        Rebuilt r = makeAtSize(context, item, targetW, targetH);
        bool ok = made(r);
        if (ok) {
            for (OrvCanvas* plane : newPlanesOf(r)) {
                const OrvRect& rect = sourceRects[size_t(i)];
                if (!rect.isEmpty()) {
                    const orv::undo::LoadResult loaded = saver && i < sources.size()
                        ? orv::undo::loadPaintDataAndSetTextureData(*saver, sources[i], *plane, &rect)
                        : orv::undo::LoadResult{false, QStringLiteral("no data file")};
                    if (!loaded.ok) {
                        OrvLog(where, __LINE__, QStringLiteral("plane %1: %2").arg(i).arg(loaded.error));
                        ok = false;
                    }
                }
                plane->setContentRect(rect, true);
                ++i;
            }
        }
        rebuilt.push_back(r);
        if (!ok) {
            freeRebuilt(rebuilt);
            return false;
        }
    }

    if (!replaying && resizeLinks.moveGuides) {
        const float curW = float(canvasWidth > 0 ? canvasWidth : (isUndo ? change.newWidth : change.oldWidth));
        const float curH = float(canvasHeight > 0 ? canvasHeight : (isUndo ? change.newHeight : change.oldHeight));
        const float sign = isUndo ? -1.0f : 1.0f;
        if (change.image)
            resizeLinks.moveGuides(float(targetW) / curW, float(targetH) / curH, 0, 0);
        else
            resizeLinks.moveGuides(1, 1, sign * float(change.dstStartX - change.srcStartX),
                                   sign * float(change.dstStartY - change.srcStartY));
    }
    commitRebuilt(rebuilt);

    canvasRateType = rateType;
    setCanvasTargetsSize(targetW, targetH);
    if (context->viewTransform)
        context->viewTransform->setCanvasSize(float(targetW), float(targetH));
    if (RenderAssist* assist = getRenderAssist(key)) {
        const QString name = assist->mainLayer ? QString::fromStdString(assist->mainLayer->info.name()) : QString();
        addRenderAssist(key, name, 0);
    }
    if (resizeLinks.storeCanvasSize)
        resizeLinks.storeCanvasSize(targetW, targetH, rateType);
    else if (context->draft)
        context->draft->setCanvasSize(targetW, targetH, 0, 0, rateType, false, false);
    updateLayerStatistics();
    if (!replaying)
        resizeDirty = true;
    renderCanvas();
    notifyUpdateLayerList(false, false);
    if (timelineFramesChanged)
        timelineFramesChanged();
    // Every frame was cut or grown with the canvas.
    animRefreshAllFrames();
    return true;
}
