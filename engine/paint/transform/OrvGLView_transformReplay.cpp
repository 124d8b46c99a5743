// Recorded transforms applied again without the user: a placed picture read
// back from the draft's photos folder, the whole content of layers, and the
// selected content of layers. Each rebuilds a controller from the stored
// parameters and points and draws as the commit drew, so that a replay
// gives the committed pixels. Render thread.
#include "OrvGLView.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "ActionRecorders.h"
#include "DeformController.h"
#include "GeometryHelpers.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "RenderAssist.h"
#include "SelectionLift.h"
#include "common/ImageHelpers.h"
#include "common/OrvLog.h"
#include "draftlayers/LayerFilePrefetch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// One recorded deformation drawn from source into target over the canvas.
void drawDeformed(DeformController& controller, GLTexture* source, GLTexture* target, int width, int height,
                  int sampleType, bool nearest, bool clearTarget)
{
    DeformDrawParams p;
    p.width = width;
    p.height = height;
    p.target = target;
    p.source = source;
    p.clearTarget = clearTarget;
    p.blend = true;
    p.opacity = 1.0f;
    p.unbindFbo = true;
    p.sampleType = sampleType;
    controller.drawWithSample(p, nearest);
}

OrvRect wholePixels(const OrvRect& r)
{
    if (r.isEmpty())
        return OrvRect();
    return OrvRect(std::floor(r.left), std::floor(r.top), std::ceil(r.right), std::ceil(r.bottom));
}

// A controller for one stored action: its parameters (the record's defaults
// when it has none) and its points when their number fits.
std::unique_ptr<DeformController> controllerFor(PaintContext* context, const DeformationAction& action,
                                                bool versionFlag, QList<OrvRect>& snaps)
{
    DeformationParams params = action.has_deforparams() ? action.deforparams() : DeformationParams::default_instance();
    auto controller = std::make_unique<DeformController>(context, &params, false, versionFlag, &snaps,
                                                         DeformCallbacks());
    if (ImgDeformation* d = controller->currentDeformation())
        d->setPoints(action.points());
    controller->sampleType = int(action.sampletype());
    controller->refreshMesh();
    return controller;
}

LayerOrGroupItem* liveItem(PaintContext* context, int key, const std::string& id)
{
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers || id.empty())
        return nullptr;
    LayerOrGroupItem* item = layers->getItemById(key, QString::fromStdString(id), false);
    return item && LayerItemRegistry::isLayerOrGroupValid(context, item) ? item : nullptr;
}

void setContent(LayerOrGroupItem* item, OrvCanvas* plane, const OrvRect& r)
{
    if (item->isLayer() && item->layer)
        item->layer->setCanvasContentRect(r, plane == item->layer->getCanvas(true));
    else
        plane->setContentRect(r, true);
}

// The moved content (RGBA, premultiplied) laid over the destination under
// rect, source-over, on the CPU as the selection commit does it, so that
// the bytes outside the moved part stay exactly as they were. A one-byte
// destination takes the moved coverage.
bool landOver(OrvCanvas& moved, OrvCanvas& destination, const OrvRect& rect)
{
    const int64_t n = pixelArea(rect);
    if (n <= 0)
        return true;
    const int64_t movedSize = moved.getDataSize(&rect);
    const int64_t size = destination.getDataSize(&rect);
    if (movedSize != n * 4 || size <= 0 || size % n != 0 || (size / n != 1 && size / n != 4))
        return false;
    const int bpp = int(size / n);
    QByteArray over(movedSize, Qt::Uninitialized), under(size, Qt::Uninitialized);
    if (!moved.getRectData(over.data(), movedSize, &rect) || !destination.getRectData(under.data(), size, &rect))
        return false;
    const auto* s = reinterpret_cast<const uint8_t*>(over.constData());
    auto* d = reinterpret_cast<uint8_t*>(under.data());
    const auto scaled = [](int value, int factor) { return (value * factor + 127) / 255; };
    for (int64_t i = 0; i < n; ++i) {
        const uint8_t* px = s + i * 4;
        const int sa = px[3];
        if (sa == 0 && px[0] == 0 && px[1] == 0 && px[2] == 0)
            continue;
        if (bpp == 4) {
            for (int k = 0; k < 4; ++k)
                d[i * 4 + k] = uint8_t(std::min(255, px[k] + scaled(d[i * 4 + k], 255 - sa)));
        } else {
            d[i] = uint8_t(std::min(255, sa + scaled(d[i], 255 - sa)));
        }
    }
    return destination.setRectData(under.constData(), size, &rect);
}

// What each kept action of a content transform works with.
struct Kept {
    const DeformationAction* action = nullptr;
    LayerOrGroupItem* item = nullptr;
    std::unique_ptr<DeformController> controller;
    OrvRect changed; // W: what may change
    OrvRect placed;  // X: where the content lands
};

} // namespace

QImage OrvGLView::loadPlacedPicture(const QString& name, int version, bool fitCanvas, QString* error) const
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return QImage();
    };
    if (name.isEmpty()) {
        // A placement recorded without its copy draws nothing.
        QImage blank(10, 10, QImage::Format_RGBA8888);
        blank.fill(Qt::transparent);
        return blank;
    }
    // Names come from stored records: a plain file name, never a path.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".")
        || name == QLatin1String("..") || name.contains(QChar(0)))
        return fail(QStringLiteral("picture name %1 is not a plain file name").arg(name));
    const QString folder = photosFolder();
    if (folder.isEmpty())
        return fail(QStringLiteral("the draft has no photos folder"));
    const QString path = QDir(folder).filePath(name);
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(QStringLiteral("picture %1 is missing").arg(name));
    if (info.isSymLink()
        && !QFileInfo(info.canonicalFilePath()).absolutePath().startsWith(QDir(folder).canonicalPath()))
        return fail(QStringLiteral("picture %1 leads out of the photos folder").arg(name));
    // An imported layer's picture is kept as a copy of its pixel file.
    QImage image = layerFilePicture(path);
    if (!image.isNull()) {
        if (fitCanvas && canvasWidth > 0 && canvasHeight > 0)
            image = image.scaled(canvasWidth, canvasHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    } else if (version > 2) {
        image = decodeBitmapFile(path);
    } else {
        image.load(path);
        if (fitCanvas && !image.isNull() && canvasWidth > 0 && canvasHeight > 0)
            image = image.scaled(canvasWidth, canvasHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    if (image.isNull())
        return fail(QStringLiteral("picture %1 cannot be decoded").arg(name));
    return image;
}

bool OrvGLView::imgDeformation(google::protobuf::Any* packed, int key, int userId, int frameId,
                               const DeformationAction* action, LayerOrGroupItem* target, QString imagePath,
                               int version, bool untransformed, bool record, bool counted, int ver)
{
    const char* where = "OrvGLView::imgDeformation";
    if (!action || !context) {
        OrvLog(where, __LINE__, QStringLiteral("no action"));
        return false;
    }
    LayerOrGroupItem* stored = liveItem(context, key, action->layerid());
    if (!stored) {
        OrvLog(where, __LINE__, QStringLiteral("layer %1 is gone").arg(QString::fromStdString(action->layerid())));
        return false;
    }
    if (action->phototomaskcanvas() && !stored->layerHasMask()) {
        OrvLog(where, __LINE__, QStringLiteral("the picture went into a mask the layer no longer has"));
        return false;
    }
    if (!target || !LayerItemRegistry::isLayerOrGroupValid(context, target))
        target = stored;

    // Everything that can fail before the layers are touched.
    QString error;
    // The mesh samples the picture by its own coordinates: stretching it to
    // the canvas first would sample it twice and change the pixels.
    QImage image = loadPlacedPicture(imagePath, version, false, &error);
    if (image.isNull()) {
        OrvLog(where, __LINE__, error);
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "加载图片错误！")));
        return false;
    }
    if (action->has_colorspacetrans()) {
        const ColorSpaceTrans& t = action->colorspacetrans();
        ColorSpaceTransform step;
        step.connectorTransform.assign(t.connectortransform().begin(), t.connectortransform().end());
        step.sourceGammaParams.assign(t.sourcegammaparams().begin(), t.sourcegammaparams().end());
        step.destinationGammaParams.assign(t.destinationgammaparams().begin(), t.destinationgammaparams().end());
        image = applyColorStep(image, step);
    }
    GLTexture texture(context);
    if (!texture.loadImage(image, false)) {
        OrvLog(where, __LINE__, QStringLiteral("upload of %1 x %2 refused").arg(image.width()).arg(image.height()));
        return false;
    }

    LayerOrGroupItem* destination = target;
    if (action->newlayer()) {
        const QString id = QString::fromStdString(action->newlayerid());
        destination = insertLayerNextTo(key, userId, frameId, id, stored->parent, stored->getId(), true, false,
                                        counted, ver, false);
        if (!destination)
            destination = liveItem(context, key, action->newlayerid());
        if (!destination || !destination->isLayer() || !destination->layer) {
            OrvLog(where, __LINE__, QStringLiteral("the new layer %1 could not be made").arg(id));
            return false;
        }
    }
    const bool toMask = !action->newlayer() && action->phototomaskcanvas();
    OrvCanvas* canvas = destination->isGroup() ? destination->getGroupMaskCanvas()
        : destination->layer                   ? destination->layer->getCanvas(toMask)
                                               : nullptr;
    if (!canvas || !canvas->texture) {
        OrvLog(where, __LINE__, QStringLiteral("the destination has no canvas"));
        return false;
    }

    QList<OrvRect> snaps = collectSnapRects(false);
    std::unique_ptr<DeformController> controller = controllerFor(context, *action, ver > 1, snaps);
    OrvRect placed = controller->boundingRect(false);
    clampToCanvas(placed);
    OrvRect changed = wholePixels(placed);
    // Into an existing layer's own pixels below full opacity the opacity
    // goes into the pixels, as the commit did it.
    const bool bakesOpacity = version > 0 && !action->newlayer() && !toMask && destination->isLayer()
        && destination->layer && destination->layer->info.opacity() != 1.0f;
    if (bakesOpacity) {
        OrvRect content = destination->layer->getContentRect();
        if (content.intersect(0, 0, float(canvasWidth), float(canvasHeight)))
            changed.unite(wholePixels(content));
    }

    if (record && context->actionManager) {
        ActionFragment* fragment = context->actionManager->addAction(key, packed, &changed, counted);
        if (fragment) {
            fragment->setPhotoFileNameIfEmpty(imagePath);
            if (!action->newlayer() && !changed.isEmpty())
                if (ActionRecorders* r = recorders())
                    r->savePreEditPlanes(fragment, {destination}, changed);
        }
    }

    if (!deformScratch)
        deformScratch = std::make_shared<OrvCanvas>(context);
    if (bakesOpacity && deformScratch->resize(canvasWidth, canvasHeight, RGBA8) && deformScratch->texture) {
        drawDeformed(*controller, &texture, deformScratch->texture, canvasWidth, canvasHeight,
                     int(action->sampletype()), untransformed, true);
        compositePlacedPicture(destination->layer, deformScratch.get(), false);
        deformScratch->clear();
    } else {
        drawDeformed(*controller, &texture, canvas->texture, canvasWidth, canvasHeight, int(action->sampletype()),
                     untransformed, false);
    }
    canvas->setModified(true);
    if (destination->isGroup()) {
        OrvRect content = canvas->contentRect;
        content.unite(placed);
        canvas->setContentRect(content, true);
    } else if (action->newlayer())
        destination->layer->setCanvasContentRect(placed, false);
    else
        destination->layer->unionContentRect(placed, toMask);
    controller->releaseDeformations();

    // Filed anew, a placed picture counts as the commit counted it, so that
    // its undo, which lowers the count, leaves it where it was.
    if (record && action->type() == 0)
        adjustPicCount(true);
    else
        markModified();
    if (action->newlayer())
        notifyUpdateLayerList(false, false);
    setRenderAssistRect(nullptr, key);
    renderCanvas(&changed, key);
    markLegacyFramesChanged(destination);
    return true;
}

bool OrvGLView::layerDeformation(int key, int userId, int frameId, google::protobuf::Any* packed,
                                 QList<const DeformationAction*> actions, bool record, bool counted)
{
    Q_UNUSED(userId);
    Q_UNUSED(frameId);
    const char* where = "OrvGLView::layerDeformation";
    std::vector<Kept> kept;
    QList<OrvRect> snaps = collectSnapRects(false);
    OrvRect changedAll;
    std::vector<LayerOrGroupItem*> items;
    for (const DeformationAction* action : actions) {
        LayerOrGroupItem* item = action ? liveItem(context, key, action->layerid()) : nullptr;
        if (!item || targetPlanes(item).empty()) {
            OrvLog(where, __LINE__, QStringLiteral("layer %1 skipped")
                                        .arg(action ? QString::fromStdString(action->layerid()) : QString()));
            continue;
        }
        Kept k;
        k.action = action;
        k.item = item;
        k.controller = controllerFor(context, *action, true, snaps);
        k.changed = k.controller->boundingRect(true);
        clampToCanvas(k.changed);
        k.changed = wholePixels(k.changed);
        k.placed = k.controller->boundingRect(false);
        clampToCanvas(k.placed);
        changedAll.unite(k.changed);
        items.push_back(item);
        kept.push_back(std::move(k));
    }
    if (kept.empty())
        return false;
    auto scratch = std::make_unique<OrvCanvas>(context);
    if (!scratch->resize(canvasWidth, canvasHeight, RGBA8)) {
        OrvLog(where, __LINE__, QStringLiteral("no scratch canvas"));
        return false;
    }

    // One step for the whole list, its area the union of what may change.
    if (record && context->actionManager) {
        ActionFragment* fragment = context->actionManager->addAction(key, packed, &changedAll, counted);
        if (fragment && !changedAll.isEmpty())
            if (ActionRecorders* r = recorders())
                r->savePreEditPlanes(fragment, items, changedAll);
    }

    for (Kept& k : kept) {
        for (OrvCanvas* plane : targetPlanes(k.item)) {
            if (!plane || !plane->texture)
                continue;
            drawDeformed(*k.controller, plane->texture, scratch->texture, canvasWidth, canvasHeight,
                         int(k.action->sampletype()), k.action->nearestsampler(), true);
            // The plane is read by the draw above; it is cleared only once that is done.
            glFinish();
            plane->clear();
            plane->copyRectFrom(*scratch, 0, 0, canvasWidth, canvasHeight);
            plane->setModified(true);
            OrvRect bound;
            if (!getContentBoundRect(plane, k.placed, bound)) {
                // A bound that cannot be found must not hide drawn pixels.
                OrvLog(where, __LINE__, QStringLiteral("layerDeformation fail"));
                bound = k.placed;
            }
            setContent(k.item, plane, bound);
        }
        k.controller->releaseDeformations();
        markLegacyFramesChanged(k.item);
    }
    markModified();
    notifyUpdateLayerList(false, false);
    renderCanvas(&changedAll, key);
    return true;
}

bool OrvGLView::layerSelectionDeformation(int key, int userId, int frameId, google::protobuf::Any* packed,
                                          QList<const DeformationAction*> actions, bool copy, bool record,
                                          bool counted, int ver)
{
    const char* where = "OrvGLView::layerSelectionDeformation";
    RenderAssist* assist = getRenderAssist(key);
    OrvCanvas* selection = assist ? assist->selectionCanvas : nullptr;
    if (!selection || !selection->texture) {
        OrvLog(where, __LINE__, QStringLiteral("the key has no selection mask"));
        return false;
    }
    std::vector<Kept> kept;
    std::vector<LayerOrGroupItem*> items;
    QList<OrvRect> snaps = collectSnapRects(false);
    OrvRect changedAll;
    for (const DeformationAction* action : actions) {
        LayerOrGroupItem* item = action ? liveItem(context, key, action->layerid()) : nullptr;
        if (!item || targetPlanes(item).empty()) {
            OrvLog(where, __LINE__, QStringLiteral("layer %1 skipped")
                                        .arg(action ? QString::fromStdString(action->layerid()) : QString()));
            continue;
        }
        Kept k;
        k.action = action;
        k.item = item;
        k.controller = controllerFor(context, *action, true, snaps);
        // A copy leaves its start area as it was.
        k.changed = k.controller->boundingRect(!copy);
        clampToCanvas(k.changed);
        k.changed = wholePixels(k.changed);
        k.placed = k.controller->boundingRect(false);
        clampToCanvas(k.placed);
        changedAll.unite(k.changed);
        items.push_back(item);
        kept.push_back(std::move(k));
    }
    if (kept.empty())
        return false;
    auto lifted = std::make_unique<OrvCanvas>(context);
    auto moved = std::make_unique<OrvCanvas>(context);
    if (!lifted->resize(canvasWidth, canvasHeight, RGBA8) || !moved->resize(canvasWidth, canvasHeight, RGBA8)) {
        OrvLog(where, __LINE__, QStringLiteral("no scratch canvas"));
        return false;
    }

    if (record && context->actionManager) {
        ActionFragment* fragment = context->actionManager->addAction(key, packed, &changedAll, counted);
        if (fragment && !changedAll.isEmpty())
            if (ActionRecorders* r = recorders())
                r->savePreEditPlanes(fragment, items, changedAll);
    }

    const OrvRect canvasRect(0, 0, float(canvasWidth), float(canvasHeight));
    for (Kept& k : kept) {
        LayerOrGroupItem* destination = k.item;
        if (k.action->newlayer()) {
            const QString id = QString::fromStdString(k.action->newlayerid());
            const bool withMask = k.item->layerHasMask() || (k.item->isGroup() && k.item->getGroupMaskCanvas());
            destination = insertLayerNextTo(key, userId, frameId, id, k.item->parent, k.item->getId(), true, false,
                                            counted, ver, withMask);
            if (!destination || !destination->isLayer() || !destination->layer) {
                // The rest of the list is not applied.
                OrvLog(where, __LINE__, QStringLiteral("the new layer %1 could not be made").arg(id));
                break;
            }
        }
        // The selection the record was made with, in whole pixels on the canvas.
        const DeformationParams& params = k.action->deforparams();
        OrvRect area = wholePixels(OrvRect(params.left(), params.top(), params.right(), params.bottom()));
        if (!area.intersect(canvasRect.left, canvasRect.top, canvasRect.right, canvasRect.bottom))
            area = OrvRect();
        const OrvRect landing = wholePixels(k.placed);
        const std::vector<OrvCanvas*> sources = targetPlanes(k.item);
        for (OrvCanvas* source : sources) {
            if (!source || !source->texture)
                continue;
            // A group's mask goes into the new layer's mask, a layer's planes into their like.
            const bool maskPlane = k.item->isGroup() || (k.item->layer && source == k.item->layer->getCanvas(true));
            OrvCanvas* into = destination == k.item ? source : destination->layer->getCanvas(maskPlane);
            if (!into || !into->texture)
                continue;
            const OrvRect old = source->contentRect;
            if (area.isEmpty() || !orv::selection::liftSelected(*source, *selection, area, *lifted,
                                                                copy ? nullptr : source)) {
                OrvLog(where, __LINE__, QStringLiteral("layerSelectionDeformation fail"));
                continue;
            }
            drawDeformed(*k.controller, lifted->texture, moved->texture, canvasWidth, canvasHeight,
                         int(k.action->sampletype()), k.action->nearestsampler(), true);
            glFinish();
            if (!landOver(*moved, *into, landing))
                OrvLog(where, __LINE__, QStringLiteral("layerSelectionDeformation fail"));
            source->setModified(true);
            into->setModified(true);

            // Content rectangles: where the moved part lies, and what the
            // source keeps. A bound that cannot be found must not hide
            // drawn pixels: the area searched stands in.
            OrvRect within = k.placed;
            if (into == source && !copy)
                within.unite(old);
            OrvRect bound;
            if (!getContentBoundRect(into, within, bound)) {
                OrvLog(where, __LINE__, QStringLiteral("layerSelectionDeformation fail"));
                bound = within;
            }
            if (into == source && copy)
                bound.unite(old);
            setContent(destination, into, bound);
            if (into != source && !copy) {
                OrvRect left;
                if (!getContentBoundRect(source, old, left)) {
                    OrvLog(where, __LINE__, QStringLiteral("layerSelectionDeformation fail"));
                    left = old;
                }
                setContent(k.item, source, left);
            }
        }
        k.controller->releaseDeformations();
        markLegacyFramesChanged(destination);
    }
    lifted.reset();
    moved.reset();
    markModified();
    notifyUpdateLayerList(false, false);
    renderCanvas(&changedAll, key);
    return true;
}
