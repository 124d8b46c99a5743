// The free transform of the selected content of the selected layers:
// lifting it out (copied or cut) into a transform, and committing the moved
// content into the layers or into a new layer next to the active one.
#include "OrvGLView.h"

#include "ActionFragment.h"
#include "ActionRecorders.h"
#include "DeformController.h"
#include "GeometryHelpers.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "SelectionLift.h"
#include "common/OrvLog.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>

namespace {

// What the selection transform records: the move's type, its record
// version and the algorithm version the replay keeps.
constexpr int kSelectionMoveType = 3;
constexpr int kSelectionMoveVersion = 3;
constexpr int kSelectionMoveVer = 2;

uint8_t scale255(int value, int factor) { return uint8_t((value * factor + 127) / 255); }

// The pixels of a canvas under rect, and how many bytes a pixel takes; only
// one-byte masks and 8-bit RGBA take part in a selection transform.
struct RectPixels {
    QByteArray bytes;
    int bpp = 0;
};

bool readRect(OrvCanvas* canvas, const OrvRect& rect, RectPixels& out)
{
    const int64_t pixels = pixelArea(rect);
    const int64_t size = canvas ? canvas->getDataSize(&rect) : 0;
    if (pixels <= 0 || size <= 0 || size % pixels != 0)
        return false;
    out.bpp = int(size / pixels);
    if (out.bpp != 1 && out.bpp != 4)
        return false;
    out.bytes.resize(size);
    return canvas->getRectData(out.bytes.data(), size, &rect);
}

bool writeRect(OrvCanvas* canvas, const OrvRect& rect, const RectPixels& in)
{
    return canvas->setRectData(in.bytes.constData(), in.bytes.size(), &rect);
}

void setPlaneContent(LayerOrGroupItem* owner, OrvCanvas* plane, const OrvRect& rect)
{
    if (owner->isLayer() && owner->layer)
        owner->layer->setCanvasContentRect(rect, plane == owner->layer->getCanvas(true));
    else
        plane->setContentRect(rect, true);
}

} // namespace

bool OrvGLView::beginDeformSelection(bool copy)
{
    const int key = context && context->params ? context->params->canvasKey : 0;
    LayerManager* layers = context ? context->layerManager : nullptr;
    RenderAssist* assist = getRenderAssist(key);
    const auto items = layers ? transformItems(key) : LayerManager::ItemList();
    if (items.isEmpty()) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "没有选中图层")));
        return false;
    }
    const OrvRect selection = assist->selectionBounds;
    if (selection.right <= selection.left || selection.top >= selection.bottom || !assist->selectionCanvas) {
        mDeformItems.clear();
        mDeformActiveItem = nullptr;
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "没有选中内容")));
        return false;
    }
    for (LayerOrGroupItem* item : items) {
        if (item->isLockInTree()) {
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前选择包含锁定项")));
            return false;
        }
    }
    OrvLog("OrvGLView::beginDeformSelection", __LINE__, QStringLiteral("beginDeformSelection copy=%1").arg(copy));
    mDeformCopy = copy;
    assist->deformCut = !copy;
    endLayerSelectionState();

    if (!selectionLift)
        selectionLift = std::make_shared<OrvCanvas>(context);
    if (!selectionLift->resize(canvasWidth, canvasHeight, RGBA8) || !selectionLift->texture) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "发生内存错误, 请确保内存充足再操作!")));
        return false;
    }
    selectionLift->clear();
    clearStrokeTextures();

    mDeformContentType = 3;
    assist->deformKind = 3;
    mPlaceJpeg = false;
    mEditState = 5;
    mDeformToNewLayer = items.size() == 1;
    mDeformSource = selectionLift->texture;
    mDeformSourceOwned = false;

    mDeformItems.clear();
    mDeformActiveItem = nullptr;
    for (LayerOrGroupItem* item : items) {
        DeformItemSource source;
        source.item = item;
        if (item->isLayer() && item->layer) {
            source.first = item->layer->getCanvas(false)->texture;
            source.second = item->layerHasMask() ? item->layer->getCanvas(true)->texture : nullptr;
        } else if (item->isGroup() && item->getGroupMaskCanvas()) {
            source.second = item->getGroupMaskCanvas()->texture;
        } else {
            continue; // a group without a mask takes no part
        }
        mDeformItems.insert(item->getId(), source);
        mDeformActiveItem = item;
    }

    DeformationParams params;
    params.set_left(selection.left);
    params.set_top(selection.top);
    params.set_right(selection.right);
    params.set_bottom(selection.bottom);
    params.set_canvasw(float(canvasWidth));
    params.set_canvash(float(canvasHeight));
    params.set_bmw(float(mDeformSource->width()));
    params.set_bmh(float(mDeformSource->height()));
    params.set_reversev(false);
    params.set_type(PhotoDeformationType(0));
    QList<OrvRect> snaps = collectSnapRects(false);
    mDeformController = std::make_shared<DeformController>(context, &params, true, true, &snaps, DeformCallbacks());
    syncTransformLink();
    renderCanvas(nullptr, key);
    currentToolId = TOOL_ID_Deform_Layer;

    notifySelectContentChanged();
    updateUIModuleEnable();
    if (OrvPaintCallback* callback = m_callback) {
        postEvent([callback] { callback->onCurrentToolIdChanged(TOOL_ID_Deform_Layer); });
    }
    return true;
}

namespace {

// One plane's part of a selection transform commit. The arithmetic runs on
// the CPU over the selection and the landing area, so that the parts that
// do not move keep their exact bytes; only the deformation is drawn on the
// GPU.
struct PlaneCommit {
    OrvCanvas* source = nullptr;      // C
    OrvCanvas* destination = nullptr; // D: C itself, or the new layer's plane
    OrvCanvas* mask = nullptr;        // the selection mask: alpha 255 outside
    OrvCanvas* lift = nullptr;        // RGBA, canvas size
    OrvCanvas* moved = nullptr;       // RGBA, canvas size
    OrvRect selection;                // whole pixels on the canvas
    OrvRect landing;                  // whole pixels on the canvas
    bool cut = false;
};

// The moved content over D, premultiplied source-over; a one-byte plane
// takes the moved coverage.
bool landMoved(const PlaneCommit& c)
{
    if (c.landing.isEmpty())
        return true;
    RectPixels moved, plane;
    if (!readRect(c.moved, c.landing, moved) || moved.bpp != 4 || !readRect(c.destination, c.landing, plane))
        return false;
    const int64_t n = pixelArea(c.landing);
    const auto* s = reinterpret_cast<const uint8_t*>(moved.bytes.constData());
    auto* d = reinterpret_cast<uint8_t*>(plane.bytes.data());
    for (int64_t i = 0; i < n; ++i) {
        const int sa = s[i * 4 + 3];
        if (sa == 0 && s[i * 4] == 0 && s[i * 4 + 1] == 0 && s[i * 4 + 2] == 0)
            continue;
        if (plane.bpp == 4) {
            for (int k = 0; k < 4; ++k)
                d[i * 4 + k] = uint8_t(std::min(255, s[i * 4 + k] + scale255(d[i * 4 + k], 255 - sa)));
        } else {
            d[i] = uint8_t(std::min(255, sa + scale255(d[i], 255 - sa)));
        }
    }
    return writeRect(c.destination, c.landing, plane);
}

} // namespace

bool orv::selection::liftSelected(OrvCanvas& source, OrvCanvas& mask, const OrvRect& rect, OrvCanvas& lifted,
                                  OrvCanvas* cutInto)
{
    RectPixels plane, selection;
    if (!readRect(&source, rect, plane) || !readRect(&mask, rect, selection) || selection.bpp != 4)
        return false;
    const int64_t n = pixelArea(rect);
    RectPixels out;
    out.bpp = 4;
    out.bytes.resize(n * 4);
    auto* o = reinterpret_cast<uint8_t*>(out.bytes.data());
    auto* px = reinterpret_cast<uint8_t*>(plane.bytes.data());
    const auto* m = reinterpret_cast<const uint8_t*>(selection.bytes.constData());
    for (int64_t i = 0; i < n; ++i) {
        const int outside = m[i * 4 + 3];
        const int selected = 255 - outside;
        if (plane.bpp == 4) {
            for (int k = 0; k < 4; ++k) {
                o[i * 4 + k] = scale255(px[i * 4 + k], selected);
                if (cutInto)
                    px[i * 4 + k] = scale255(px[i * 4 + k], outside);
            }
        } else {
            const uint8_t v = scale255(px[i], selected);
            o[i * 4] = o[i * 4 + 1] = o[i * 4 + 2] = o[i * 4 + 3] = v;
            if (cutInto)
                px[i] = scale255(px[i], outside);
        }
    }
    lifted.clear();
    if (!writeRect(&lifted, rect, out))
        return false;
    return !cutInto || writeRect(cutInto, rect, plane);
}

bool orv::selection::placeInside(OrvCanvas& picture, OrvCanvas& mask, const OrvRect& rect, OrvCanvas& destination)
{
    if (rect.isEmpty())
        return true;
    RectPixels over, selection, under;
    if (!readRect(&picture, rect, over) || over.bpp != 4 || !readRect(&mask, rect, selection) || selection.bpp != 4
        || !readRect(&destination, rect, under))
        return false;
    const int64_t n = pixelArea(rect);
    const auto* s = reinterpret_cast<const uint8_t*>(over.bytes.constData());
    const auto* m = reinterpret_cast<const uint8_t*>(selection.bytes.constData());
    auto* d = reinterpret_cast<uint8_t*>(under.bytes.data());
    for (int64_t i = 0; i < n; ++i) {
        const int selected = 255 - m[i * 4 + 3];
        if (selected == 0)
            continue;
        uint8_t px[4];
        for (int k = 0; k < 4; ++k)
            px[k] = scale255(s[i * 4 + k], selected);
        const int sa = px[3];
        if (under.bpp == 4) {
            for (int k = 0; k < 4; ++k)
                d[i * 4 + k] = uint8_t(std::min(255, px[k] + scale255(d[i * 4 + k], 255 - sa)));
        } else {
            d[i] = uint8_t(std::min(255, sa + scale255(d[i], 255 - sa)));
        }
    }
    return writeRect(&destination, rect, under);
}

void OrvGLView::commitPlacementInSelection(int key, LayerOrGroupItem* active)
{
    DeformController& controller = *mDeformController;
    RenderAssist* assist = getRenderAssist(key);
    const int userId = PaintEngine::currentUserId();
    const int frameId = transformFrameId();
    OrvLog("OrvGLView::endPlacePhoto", __LINE__,
           QStringLiteral("endPlacePhoto newLayer=0 type=3 n=1 (picture into the selection)"));
    const bool toMask = active->isMaskActive();
    OrvCanvas* plane = active->layer->getCanvas(toMask);
    OrvCanvas* mask = assist->selectionCanvas;
    // What changes is the selection itself: its content goes, the picture
    // lands only inside it.
    OrvRect selection = outwardPixels(assist->selectionBounds);
    if (!selection.intersect(0, 0, float(canvasWidth), float(canvasHeight)))
        selection = OrvRect();
    OrvRect placed = controller.boundingRect(false);
    clampToCanvas(placed);
    placed = outwardPixels(placed);
    if (!placed.intersect(selection.left, selection.top, selection.right, selection.bottom))
        placed = OrvRect();
    if (!deformScratch)
        deformScratch = std::make_shared<OrvCanvas>(context);
    if (!selectionLift)
        selectionLift = std::make_shared<OrvCanvas>(context);
    if (!plane || !plane->texture || !mask || selection.isEmpty()
        || !deformScratch->resize(canvasWidth, canvasHeight, RGBA8) || !deformScratch->texture
        || !selectionLift->resize(canvasWidth, canvasHeight, RGBA8) || !selectionLift->texture) {
        OrvLog("OrvGLView::endPlacePhoto", __LINE__, QStringLiteral("endPlacePhoto fail 9"));
        resetDeformState();
        markLegacyFramesChanged(active);
        return;
    }

    if (ActionRecorders* r = recorders()) {
        DeformationArgs args;
        args.type = kSelectionMoveType;
        args.version = kSelectionMoveVersion;
        args.ver = kSelectionMoveVer;
        for (const QPointF& p : controller.currentDeformation()->currentPoints())
            args.points.push_back(p);
        args.parameters = controller.params;
        args.activeLayerId = active->getId();
        args.nearestSampler = controller.currentDeformation()->untransformed;
        args.sampleType = controller.sampleType;
        args.photoToMaskCanvas = toMask;
        args.rect = selection;
        args.countTransfer = true;
        args.copy = false;
        ActionFragment* fragment = r->addLayerSelectionDeformation(key, userId, frameId, active, args);
        if (fragment && !r->savePreEditPlanes(fragment, {active}, selection)) {
            refuseUnrecordedEdit(key, fragment);
            resetDeformState();
            markLegacyFramesChanged(active);
            return;
        }
    }

    clearStrokeTextures();
    clearStrokeMaskTextures();
    DeformDrawParams p;
    p.width = canvasWidth;
    p.height = canvasHeight;
    p.target = deformScratch->texture;
    p.source = mDeformSource;
    p.clearTarget = true;
    p.blend = true;
    p.opacity = 1.0f;
    p.unbindFbo = true;
    controller.draw(p);
    glFinish();
    const OrvRect old = plane->contentRect;
    // The selected content goes (selectionLift only takes it in passing),
    // then the picture lands where the selection is.
    if (!orv::selection::liftSelected(*plane, *mask, selection, *selectionLift, plane)
        || !orv::selection::placeInside(*deformScratch, *mask, selection, *plane))
        OrvLog("OrvGLView::endPlacePhoto", __LINE__, QStringLiteral("endPlacePhoto fail 10"));
    plane->setModified(true);
    OrvRect all = old;
    all.unite(selection);
    OrvRect bound;
    if (!getContentBoundRect(plane, all, bound))
        OrvLog("OrvGLView::endPlacePhoto", __LINE__, QStringLiteral("endPlacePhoto fail 11"));
    setPlaneContent(active, plane, bound);

    markModified();
    clearSelectionArea(key, userId, true, true, false);
    notifyUpdateLayerList(true, false);
    renderCanvas(&selection, key);
    resetDeformState();
    markLegacyFramesChanged(active);
}

void OrvGLView::commitSelectionTransform(int key, const QList<LayerOrGroupItem*>& targets, LayerOrGroupItem* active,
                                         const OrvRect& changed, const OrvRect& placed)
{
    DeformController& controller = *mDeformController;
    RenderAssist* assist = getRenderAssist(key);
    const int userId = PaintEngine::currentUserId();
    const int frameId = transformFrameId();
    const bool copy = mDeformCopy;
    OrvLog("OrvGLView::endPlacePhoto", __LINE__,
           QStringLiteral("endPlacePhoto newLayer=%1 type=%2 n=%3")
               .arg(mDeformToNewLayer)
               .arg(mDeformContentType)
               .arg(targets.size()));

    // The destination of the moved content.
    LayerOrGroupItem* made = nullptr;
    if (mDeformToNewLayer) {
        const bool withMask = active->layerHasMask() || (active->isGroup() && active->getGroupMaskCanvas());
        LayerOrGroupItem* inserted = insertLayerNextTo(key, userId, frameId, QString(), active->parent, active->getId(),
                                                       true, false, true, kTreeEditVersion, withMask);
        made = inserted && inserted->layer ? context->layerManager->getItemById(key, inserted->getId(), true)
                                           : nullptr;
        if (!made || !made->layer) {
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "创建新图层失败")));
            OrvLog("OrvGLView::endPlacePhoto", __LINE__, QStringLiteral("end selection, new layer, failed"));
            resetDeformState();
            markLegacyFramesChanged(active);
            return;
        }
        OrvLog("OrvGLView::endPlacePhoto", __LINE__,
               QStringLiteral("end selection, new layer, id:%1").arg(made->getId()));
    }

    const std::vector<LayerOrGroupItem*> items(targets.begin(), targets.end());
    if (ActionRecorders* r = recorders()) {
        DeformationArgs args;
        args.type = kSelectionMoveType;
        args.version = kSelectionMoveVersion;
        args.ver = kSelectionMoveVer;
        for (const QPointF& p : controller.currentDeformation()->currentPoints())
            args.points.push_back(p);
        args.parameters = controller.params;
        args.newLayer = made != nullptr;
        args.newLayerId = made ? made->getId() : QString();
        args.activeLayerId = active->getId();
        args.nearestSampler = controller.currentDeformation()->untransformed;
        args.sampleType = controller.sampleType;
        args.rect = changed;
        args.countTransfer = true;
        args.copy = copy;
        ActionFragment* fragment = items.size() == 1
            ? r->addLayerSelectionDeformation(key, userId, frameId, items.front(), args)
            : r->addMultiLayersSelectionDeformation(key, userId, frameId, items, args);
        if (fragment) {
            if (made && copy) {
                // The sources stay as they are: only their content rects.
                std::vector<OrvRect> rects;
                for (OrvCanvas* plane : ActionRecorders::planesOf(items))
                    rects.push_back(plane ? plane->contentRect : OrvRect());
                fragment->setPreBoundRectList(rects);
            } else if (!r->savePreEditPlanes(fragment, items, changed)) {
                OrvLog("OrvGLView::endPlacePhoto", __LINE__, QStringLiteral("endPlacePhoto fail"));
                // Nothing is lifted yet; a layer made for the content stays
                // as its own step.
                refuseUnrecordedEdit(key, fragment);
                resetDeformState();
                for (LayerOrGroupItem* item : items)
                    markLegacyFramesChanged(item);
                return;
            }
        }
    }

    if (!deformScratch)
        deformScratch = std::make_shared<OrvCanvas>(context);
    const bool scratchReady = deformScratch->resize(canvasWidth, canvasHeight, RGBA8) && deformScratch->texture;
    PlaneCommit c;
    c.mask = assist->selectionCanvas;
    c.lift = selectionLift.get();
    c.moved = deformScratch.get();
    c.selection = outwardPixels(assist->selectionBounds);
    if (!c.selection.intersect(0, 0, float(canvasWidth), float(canvasHeight)))
        c.selection = OrvRect();
    c.landing = outwardPixels(placed);
    c.cut = !copy;
    clearStrokeTextures();
    clearStrokeMaskTextures();
    for (LayerOrGroupItem* item : targets) {
        const std::vector<OrvCanvas*> planes = targetPlanes(item);
        for (OrvCanvas* plane : planes) {
            c.source = plane;
            const bool isMaskPlane = !(item->isLayer() && item->layer && plane == item->layer->getCanvas(false));
            // A new layer left in mask editing takes the pixels into its mask.
            c.destination = made ? made->layer->getCanvas(isMaskPlane || made->isMaskActive()) : plane;
            if (!plane || !plane->texture || !c.destination || !c.mask || !c.lift || !scratchReady
                || c.selection.isEmpty()) {
                OrvLog("OrvGLView::endPlacePhoto", __LINE__, QStringLiteral("endPlacePhoto fail 1"));
                continue;
            }
            const OrvRect old = plane->contentRect;
            if (!orv::selection::liftSelected(*plane, *c.mask, c.selection, *c.lift, c.cut ? plane : nullptr)) {
                OrvLog("OrvGLView::endPlacePhoto", __LINE__, QStringLiteral("endPlacePhoto fail 2"));
                continue;
            }
            DeformDrawParams p;
            p.width = canvasWidth;
            p.height = canvasHeight;
            p.target = deformScratch->texture;
            p.source = selectionLift->texture;
            p.clearTarget = true;
            p.blend = true;
            p.opacity = 1.0f;
            p.unbindFbo = true;
            controller.draw(p);
            glFinish();
            if (!landMoved(c))
                OrvLog("OrvGLView::endPlacePhoto", __LINE__, QStringLiteral("endPlacePhoto fail 3"));
            plane->setModified(true);
            c.destination->setModified(true);

            // Content rects: where content can be now.
            OrvRect bound;
            if (made) {
                if (!getContentBoundRect(c.destination, placed, bound))
                    OrvLog("OrvGLView::endPlacePhoto", __LINE__, QStringLiteral("endPlacePhoto fail 4"));
                setPlaneContent(made, c.destination, bound);
                if (!copy) {
                    OrvRect left;
                    if (!getContentBoundRect(plane, old, left))
                        OrvLog("OrvGLView::endPlacePhoto", __LINE__, QStringLiteral("endPlacePhoto fail 5"));
                    setPlaneContent(item, plane, left);
                }
            } else if (copy) {
                if (!getContentBoundRect(plane, placed, bound))
                    OrvLog("OrvGLView::endPlacePhoto", __LINE__, QStringLiteral("endPlacePhoto fail 6"));
                bound.unite(old);
                setPlaneContent(item, plane, bound);
            } else {
                OrvRect all = old;
                all.unite(placed);
                const int64_t qa = pixelArea(placed), oa = pixelArea(old), ua = pixelArea(all);
                if (ua > 40000 && ua > 5 * (qa + oa)) {
                    // Two small scans instead of one large one.
                    OrvRect second;
                    if (!getContentBoundRect(plane, placed, bound) || !getContentBoundRect(plane, old, second))
                        OrvLog("OrvGLView::endPlacePhoto", __LINE__, QStringLiteral("endPlacePhoto fail 7"));
                    bound.unite(second);
                } else if (!getContentBoundRect(plane, all, bound)) {
                    OrvLog("OrvGLView::endPlacePhoto", __LINE__, QStringLiteral("endPlacePhoto fail 8"));
                }
                setPlaneContent(item, plane, bound);
            }
        }
    }
    if (made)
        context->layerManager->setActiveItem(key, made);
    markModified();
    clearSelectionArea(key, userId, true, true, false);
    notifyUpdateLayerList(true, false);
    OrvRect dirty = changed;
    renderCanvas(&dirty, key);
    resetDeformState();
    markLegacyFramesChanged(made ? made : active);
}
