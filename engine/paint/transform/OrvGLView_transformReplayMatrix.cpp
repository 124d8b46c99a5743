// Replays of the oldest transform records, whose transform is a single
// projective matrix in canvas pixels: a placed picture, the whole content
// of a layer, and the selected content of a layer. The picture or canvas
// is laid over the image placement of its size and drawn through the
// matrix. Render thread.
#include "OrvGLView.h"

#include "GLTexture.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "PerspectiveMatrix.h"
#include "RenderAssist.h"
#include "SelectionLift.h"
#include "ViewTransform.h"
#include "common/OrvLog.h"
#include "common/OrvRandom.h"

#include <QPainter>

#include <cmath>
#include <memory>

namespace {

bool finite(const SkMatrix& m)
{
    for (int i = 0; i < 9; ++i) {
        if (!std::isfinite(m[i]))
            return false;
    }
    return true;
}

LayerOrGroupItem* liveLayer(PaintContext* context, LayerOrGroupItem* item)
{
    return item && item->isLayer() && item->layer && LayerItemRegistry::isLayerOrGroupValid(context, item) ? item
                                                                                                         : nullptr;
}

// A placement recorded without its copy: a 10 x 10 picture with a
// one-pixel frame of one random opaque colour, transparent inside.
QImage framePlaceholder()
{
    QImage image(10, 10, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    const int r = int(randomFloat() * 255), g = int(randomFloat() * 255), b = int(randomFloat() * 255);
    QPainter painter(&image);
    painter.setPen(QColor(r, g, b, 255));
    painter.drawRect(0, 0, 9, 9);
    return image;
}

// What a whole-canvas plane becomes: its bytes drawn through the matrix
// into a scratch of its own format, then copied back in its place.
bool movePlane(PaintContext* context, OrvCanvas& from, OrvCanvas& into, const SkMatrix& matrix, ViewTransform& view)
{
    auto scratch = std::make_unique<OrvCanvas>(context);
    if (!scratch->resize(from.width(), from.height(), from.format()) || !scratch->texture)
        return false;
    view.setImageFit(float(from.width()), float(from.height()), true);
    scratch->drawTextureMatrix(*from.texture, matrix.toMatrix4x4(), 1.0f, false, false, true, from.width(),
                               from.height());
    into.clear();
    into.copyRectFrom(*scratch, 0, 0, into.width(), into.height());
    into.setModified(true);
    return true;
}

} // namespace

bool OrvGLView::replayMatrixPhoto(int key, int userId, int frameId, const PlacePhotoActionV3* v3OrNull,
                                  LayerOrGroupItem* target, const QString& imagePath, const SkMatrix& matrix,
                                  int version, int insertFlagA, int insertFlagB)
{
    const char* where = "OrvGLView::replayMatrixPhoto";
    ViewTransform* view = context ? context->viewTransform : nullptr;
    target = liveLayer(context, target);
    if (!view || !target || !finite(matrix)) {
        OrvLog(where, __LINE__, QStringLiteral("no layer to place into, or a matrix that is not finite"));
        return false;
    }
    // Everything that can fail before the layers are touched.
    QImage image;
    if (imagePath.isEmpty()) {
        image = framePlaceholder();
    } else {
        QString error;
        image = loadPlacedPicture(imagePath, 0, true, &error); // the matrix maps a canvas-sized picture
        if (image.isNull()) {
            OrvLog(where, __LINE__, error);
            return false;
        }
    }
    GLTexture texture(context);
    if (!texture.loadImage(image, false)) {
        OrvLog(where, __LINE__, QStringLiteral("upload of %1 x %2 refused").arg(image.width()).arg(image.height()));
        return false;
    }

    LayerOrGroupItem* destination = target;
    if (v3OrNull && v3OrNull->newlayer()) {
        const QString id = QString::fromStdString(v3OrNull->newlayerid());
        destination = insertLayerNextTo(key, userId, frameId, id, target->parent, target->getId(), true, false,
                                        insertFlagA != 0, insertFlagB, false);
        if (!destination || !destination->isLayer() || !destination->layer) {
            OrvLog(where, __LINE__, QStringLiteral("the new layer %1 could not be made").arg(id));
            return false;
        }
    }
    const bool toMask = destination == target && target->layer->maskEditing && target->layerHasMask();
    OrvCanvas* canvas = destination->layer->getCanvas(toMask);
    if (!canvas || !canvas->texture) {
        OrvLog(where, __LINE__, QStringLiteral("the destination has no canvas"));
        return false;
    }
    // Source-over at full strength: the stored version said how the picture
    // was sampled, not how strongly it was laid on (a version of 0 would
    // leave nothing).
    view->setImageFit(float(canvasWidth), float(canvasHeight), true);
    canvas->drawTextureMatrix(texture, matrix.toMatrix4x4(), 1.0f, true, true, version >= 2, canvasWidth,
                              canvasHeight);
    const OrvRect whole(0, 0, float(canvas->width()), float(canvas->height()));
    destination->layer->setCanvasContentRect(whole, toMask);
    if (version > 0 && destination == target && !toMask)
        target->layer->info.set_opacity(1.0f);
    clearStrokeTextures();
    markModified();
    markLegacyFramesChanged(destination);
    notifyUpdateLayerList(false, false);
    renderCanvas(nullptr, key);
    return true;
}

bool OrvGLView::replayMatrixLayer(int key, int userId, int frameId, const PlacePhotoActionV3* v3OrNull,
                                  LayerOrGroupItem* item, const SkMatrix& matrix, int insertFlagA, int insertFlagB)
{
    const char* where = "OrvGLView::replayMatrixLayer";
    ViewTransform* view = context ? context->viewTransform : nullptr;
    item = liveLayer(context, item);
    if (!view || !item || !finite(matrix)) {
        OrvLog(where, __LINE__, QStringLiteral("no layer to move, or a matrix that is not finite"));
        return false;
    }
    // The plane being edited moves: the mask while it is edited. Drawing
    // the pixels into the mask would lose them.
    const bool mask = item->layer->maskEditing && item->layerHasMask();
    OrvCanvas* from = item->layer->getCanvas(mask);
    if (!from || !from->texture) {
        OrvLog(where, __LINE__, QStringLiteral("the layer has no canvas"));
        return false;
    }
    LayerOrGroupItem* destination = item;
    if (v3OrNull && v3OrNull->newlayer()) {
        const QString id = QString::fromStdString(v3OrNull->newlayerid());
        destination = insertLayerNextTo(key, userId, frameId, id, item->parent, item->getId(), true, false,
                                        insertFlagA != 0, insertFlagB, mask);
        if (!destination || !destination->isLayer() || !destination->layer
            || !destination->layer->getCanvas(mask)) {
            OrvLog(where, __LINE__, QStringLiteral("the new layer %1 could not be made").arg(id));
            return false;
        }
    }
    OrvCanvas* into = destination->layer->getCanvas(mask);
    if (!movePlane(context, *from, *into, matrix, *view)) {
        OrvLog(where, __LINE__, QStringLiteral("no scratch canvas"));
        return false;
    }
    if (into != from) {
        // The content went into the new layer; it leaves its old place.
        from->clear();
        item->layer->setCanvasContentRect(OrvRect(), mask);
    }
    destination->layer->setCanvasContentRect(OrvRect(0, 0, float(into->width()), float(into->height())), mask);
    clearStrokeTextures();
    markModified();
    markLegacyFramesChanged(item);
    if (destination != item)
        markLegacyFramesChanged(destination);
    notifyUpdateLayerList(false, false);
    renderCanvas(nullptr, key);
    return true;
}

bool OrvGLView::replaySelectionMove(LayerOrGroupItem* item, const SkMatrix& matrix, int moveType)
{
    const int key = context && context->params ? context->params->canvasKey : 0;
    return replaySelectionMoveV3(key, PaintEngine::currentUserId(), 0, nullptr, item, matrix, moveType, 0, 0);
}

bool OrvGLView::replaySelectionMoveV3(int key, int userId, int frameId, const PlacePhotoActionV3* v3OrNull,
                                      LayerOrGroupItem* item, const SkMatrix& matrix, int moveType, int insertFlagA,
                                      int insertFlagB)
{
    const char* where = "OrvGLView::replaySelectionMove";
    ViewTransform* view = context ? context->viewTransform : nullptr;
    RenderAssist* assist = context && context->params ? getRenderAssist(key) : nullptr;
    OrvCanvas* selection = assist ? assist->selectionCanvas : nullptr;
    item = liveLayer(context, item);
    if (!view || !item || !selection || !selection->texture || !finite(matrix)) {
        OrvLog(where, __LINE__, QStringLiteral("no layer, no selection mask, or a matrix that is not finite"));
        return false;
    }
    OrvCanvas* pixels = item->layer->getCanvas(false);
    auto lifted = std::make_unique<OrvCanvas>(context);
    if (!pixels || !pixels->texture || !lifted->resize(canvasWidth, canvasHeight, RGBA8) || !lifted->texture) {
        OrvLog(where, __LINE__, QStringLiteral("no scratch canvas"));
        return false;
    }
    LayerOrGroupItem* destination = item;
    if (v3OrNull && v3OrNull->newlayer()) {
        const QString id = QString::fromStdString(v3OrNull->newlayerid());
        destination = insertLayerNextTo(key, userId, frameId, id, item->parent, item->getId(), true, false,
                                        insertFlagA != 0, insertFlagB, false);
        if (!destination || !destination->isLayer() || !destination->layer) {
            OrvLog(where, __LINE__, QStringLiteral("the new layer %1 could not be made").arg(id));
            return false;
        }
    }
    // A cut leaves what lies outside the selection in place; a copy leaves
    // the layer as it was.
    const OrvRect whole(0, 0, float(canvasWidth), float(canvasHeight));
    const bool cut = moveType == 1;
    if (!orv::selection::liftSelected(*pixels, *selection, whole, *lifted, cut ? pixels : nullptr)) {
        OrvLog(where, __LINE__, QStringLiteral("lifting the selected content failed"));
        return false;
    }
    OrvCanvas* into = destination->layer->getCanvas(false);
    view->setImageFit(float(lifted->width()), float(lifted->height()), true);
    into->drawTextureMatrix(*lifted->texture, matrix.toMatrix4x4(), 1.0f, true, false, true, lifted->width(),
                            lifted->height());
    into->setModified(true);
    pixels->setModified(true);
    destination->layer->setCanvasContentRect(OrvRect(0, 0, float(into->width()), float(into->height())), false);
    if (destination != item)
        item->layer->setCanvasContentRect(whole, false);
    lifted.reset();
    clearStrokeTextures();
    clearStrokeMaskTextures();
    markModified();
    markLegacyFramesChanged(item);
    if (destination != item)
        markLegacyFramesChanged(destination);
    notifyUpdateLayerList(false, false);
    renderCanvas(nullptr, key);
    // Selection mode ends as it did when the record was made.
    endLayerSelection(key, userId, true, true, false, true, false);
    return true;
}
