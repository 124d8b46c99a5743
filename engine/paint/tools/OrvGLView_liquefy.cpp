// The liquefy edit of a canvas key: while it is open, strokes only move the
// displacement grid and the composition draws the edit's items through it;
// its end bakes the grid into every liquefied plane as one undoable step.
#include "OrvGLView.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "ActionRecorders.h"
#include "AutoSaveManager.h"
#include "BrushModel.pb.h"
#include "CanvasParams.h"
#include "DrawModel.pb.h"
#include "GeometryHelpers.h"
#include "GLTexture.h"
#include "KeyActionLists.h"
#include "LayerAction.pb.h"
#include "EngineServices.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "StrokeSession.h"
#include "UndoDataPixels.h"
#include "ViewTransform.h"
#include "common/OrvLog.h"

#include <google/protobuf/any.pb.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

void logLiquefy(int line, const char* function, const QString& text)
{
    OrvLog(function, line, text);
}

OrvCanvas* gridOf(const RenderAssist* assist)
{
    return assist && assist->liquefyLayer ? assist->liquefyLayer->getCanvas(false) : nullptr;
}

// Every copy of the grid the strokes and the history work with.
std::vector<OrvCanvas*> gridCopiesOf(const RenderAssist* assist)
{
    std::vector<OrvCanvas*> out;
    for (Layer* layer : {assist->liquefyBackup1, assist->liquefyBackup2}) {
        if (OrvCanvas* c = layer ? layer->getCanvas(false) : nullptr; c && c->hasTexture())
            out.push_back(c);
    }
    return out;
}

void copyWhole(OrvCanvas& target, const OrvCanvas& source)
{
    target.copyRectFrom(source, 0, 0, source.width(), source.height());
}

// The planes a liquefy end changes, in the order the undo data follows: a
// group's mask; a layer's pixels, then its mask.
struct Plane {
    LayerOrGroupItem* item = nullptr;
    OrvCanvas* canvas = nullptr;
    bool mask = false;
};

std::vector<Plane> planesOf(const std::vector<LayerOrGroupItem*>& items)
{
    std::vector<Plane> out;
    for (LayerOrGroupItem* item : items) {
        if (item->isGroup()) {
            out.push_back({item, item->getGroupMaskCanvas(), true});
            continue;
        }
        out.push_back({item, item->layer->getCanvas(false), false});
        if (item->layerHasMask())
            out.push_back({item, item->layer->getCanvas(true), true});
    }
    return out;
}

int frameIdOf(const OrvGLView& view)
{
    return view.legacyFrames ? view.legacyFrames->selFrameId() : 0;
}

size_t undoCountOf(const ActionManager* manager, int key)
{
    const KeyActionLists* lists = manager ? manager->listsOf(key) : nullptr;
    return lists ? lists->undo.size() : 0;
}

// Replay finds the grid under this id.
QString gridLayerId(const RenderAssist* assist)
{
    const std::string& id = assist->liquefyLayer->info.id();
    return id.empty() ? QStringLiteral("liqlayer") : QString::fromStdString(id);
}

} // namespace

// --- Grids ---

int OrvGLView::liquefyGridDivisor(int width, int height)
{
    return std::max(1, std::min(width / 1000, height / 1000));
}

bool OrvGLView::buildLiquefyGrids(RenderAssist* assist, int width, int height, int divisor)
{
    if (!assist || !context || width <= 0 || height <= 0 || divisor < 1)
        return false;
    // Two cells of margin on every side keep dabs and sampling at the
    // canvas border inside the grid.
    constexpr int kMargin = 2;
    const int gw = std::max(1, width / divisor) + 2 * kMargin;
    const int gh = std::max(1, height / divisor) + 2 * kMargin;
    const float sx = float(gw - 2 * kMargin) / float(width);
    const float sy = float(gh - 2 * kMargin) / float(height);
    const auto make = [&](Layer*& layer) {
        if (!layer)
            layer = Layer::create(context, false);
        OrvCanvas* canvas = layer->resize(gw, gh, RGBA16F) ? layer->getCanvas(false) : nullptr;
        if (!canvas || canvas->format() != RGBA16F)
            return false;
        canvas->setGrid(sx, sy, float(kMargin));
        // Storage still to be made comes cleared; the grids wait for the
        // first liquefy.
        if (!canvas->texture->isLater())
            canvas->clear();
        return true;
    };
    if (make(assist->liquefyLayer) && make(assist->liquefyGridLayer1) && make(assist->liquefyGridLayer2)) {
        assist->liquefyBackup1 = assist->liquefyGridLayer1;
        assist->liquefyBackup2 = assist->liquefyGridLayer2;
        assist->liquefyCache.clear();
        ++assist->liquefyGridGeneration;
        return true;
    }
    // The caller falls back to full-size layers of its own.
    delete assist->liquefyLayer;
    assist->liquefyLayer = nullptr;
    logLiquefy(__LINE__, "OrvGLView::buildLiquefyGrids",
               QStringLiteral("liquefy grid %1 x %2 not available").arg(gw).arg(gh));
    return false;
}

// --- Begin ---

void OrvGLView::liquefyBegin(const QList<LayerOrGroupItem*>& items, int canvasKey, int version, bool replaying,
                             float sharping)
{
    PaintContext* c = context;
    if (!c || !c->params || !c->layerManager)
        return;
    PaintParams* params = c->params;
    RenderAssist* assist = getRenderAssist(canvasKey);
    QList<LayerOrGroupItem*> list = items;
    if (list.isEmpty())
        list = params->wigglyDraft ? c->layerManager->getItems(canvasKey, true)
                                   : c->layerManager->getSelectedDrawableItems(canvasKey, true);
    mLiquefyItems.clear();
    params->liquefyItemIds.clear();
    for (LayerOrGroupItem* item : list) {
        if (!item || !item->isValid() || params->liquefyItemIds.contains(item->getId()))
            continue;
        mLiquefyItems.append(item);
        params->liquefyItemIds.insert(item->getId());
    }
    OrvCanvas* grid = gridOf(assist);
    const int editVersion = grid && grid->format() == RGBA16F ? std::max(version, 4) : 3;
    logLiquefy(__LINE__, "OrvGLView::liquefyBegin", QStringLiteral("liquidBegin ver=%1").arg(editVersion));

    if (assist->mode != RenderAssist::ModeLiquefy) {
        if (!grid || !grid->hasTexture()) {
            // Without its grid the edit could not show or keep anything.
            logLiquefy(__LINE__, "OrvGLView::liquefyBegin",
                       QStringLiteral("liquidBegin no liquefy grid for key %1").arg(canvasKey));
            mLiquefyItems.clear();
            params->liquefyItemIds.clear();
            mLiquefyUndoRedoCount = 0;
            return;
        }
        strokeSessionState().liquefyModeStarted();
        assist->editRect = OrvRect();
        if (c->viewTransform)
            c->viewTransform->setImageFit(float(canvasWidth), float(canvasHeight), true);
        grid->resetLiquifyMap(editVersion, 1.0f);
        for (OrvCanvas* copy : gridCopiesOf(assist))
            copyWhole(*copy, *grid);
        assist->liquefyCache.clear();
        ++assist->liquefyGridGeneration;
        assist->mode = RenderAssist::ModeLiquefy;
        assist->liquefyVersion = editVersion;
        assist->liquefyValue = sharping;
        mLiquefyActive = true;
        mLiquefyScale = 1.0f;
        mLiquefyResetPreview = false;
        params->liquefyScale = 1.0f;
        if (!replaying) {
            Brush* brush = nullptr;
            BrushLibrary* library = brushLibrary();
            BrushWraper* wrapper = toolBrushLookup.byId
                ? toolBrushLookup.byId(QString::fromLatin1(kLiquefyBrushId), 0)
                : nullptr;
            if (wrapper && library && (brush = library->brushOf(wrapper)))
                PaintEngine::getInstance()->setBrushWraper(canvasKey, wrapper);
            if (!brush) {
                // The brush library has no liquefy brush to offer: the view's
                // own record stands in for it.
                if (!mLiquefyBrush) {
                    mLiquefyBrush = std::make_shared<Brush>();
                    mLiquefyBrush->set_id(kLiquefyBrushId);
                }
                brush = mLiquefyBrush.get();
            }
            const float side = std::min(0.8f * float(maxCanvasSize), float(std::min(canvasWidth, canvasHeight)));
            brush->set_width(side * mLiquidSize);
            brush->set_smearstrength(mLiquidStrength);
        }
        renderCanvas(nullptr, canvasKey);
    }
    mLiquefyUndoRedoCount = 0;
}

// --- Rebuild and reset ---

void OrvGLView::liquefyRebuildPreview(float factor)
{
    if (!context || !context->params)
        return;
    const int key = context->params->canvasKey;
    mLiquefyScale = factor;
    context->params->liquefyScale = factor;
    OrvRect area = getRenderAssist(key)->editRect;
    renderCanvas(area.isEmpty() ? nullptr : &area, key);
}

namespace {

// The grid's pixels under the liquefied rect as a liquefy history step's
// data; false when the step could not be kept.
bool saveGridStep(OrvGLView& view, ActionFragment* fragment, OrvCanvas& grid, const OrvRect& gridRect)
{
    AutoSaveManager* saver = view.context ? view.context->autoSaveManager : nullptr;
    if (!fragment || !saver)
        return false;
    return orv::undo::saveLayerRectData(*saver, fragment, fragment->getDataFileName(), grid, &gridRect);
}

} // namespace

void OrvGLView::liquefyRebuild(bool apply, float percent, int canvasKey, int userId, int, bool record)
{
    if (!context || !context->params)
        return;
    RenderAssist* assist = getRenderAssist(canvasKey);
    const OrvRect former = assist->editRect;
    OrvCanvas* grid = gridOf(assist);
    if (apply && grid && assist->mode == RenderAssist::ModeLiquefy) {
        if (record && !assist->editRect.isEmpty()) {
            OrvRect gridRect = assist->editRect;
            grid->mapRectFromGrid(gridRect);
            ActionRecorders* rec = recorders();
            ActionFragment* fragment = rec ? rec->addLiquefyRecreate(percent, canvasKey, userId, frameIdOf(*this),
                                                                     gridLayerId(assist), gridRect)
                                           : nullptr;
            if (fragment) {
                fragment->preBoundRect = assist->editRect;
                if (!saveGridStep(*this, fragment, *grid, gridRect)) {
                    logLiquefy(__LINE__, "OrvGLView::liquefyRebuild",
                               QStringLiteral("liquefyRebuild grid of step %1 not saved").arg(fragment->number));
                    refuseUnrecordedToolStep(context->actionManager->liquefyUndo, fragment,
                                             context->actionManager->onLiquefyChanged);
                    mLiquefyScale = 1.0f;
                    context->params->liquefyScale = 1.0f;
                    OrvRect area = former;
                    renderCanvas(area.isEmpty() ? nullptr : &area, canvasKey);
                    return;
                }
            }
            if (percent == 0.0f)
                assist->editRect = OrvRect();
        }
        const std::vector<OrvCanvas*> copies = gridCopiesOf(assist);
        if (!copies.empty()) {
            copyWhole(*grid, *copies.front());
            OrvCanvas* scratch = context->params->acquireTempFramebuffer();
            if (scratch->resize(grid->width(), grid->height(), grid->format()))
                grid->relaxLiquifyMap(percent, *scratch, assist->liquefyVersion);
            context->params->releaseTempFramebuffer();
            for (OrvCanvas* copy : copies)
                copyWhole(*copy, *grid);
        }
        ++assist->liquefyGridGeneration;
    }
    mLiquefyScale = 1.0f;
    context->params->liquefyScale = 1.0f;
    OrvRect area = former;
    renderCanvas(area.isEmpty() ? nullptr : &area, canvasKey);
}

void OrvGLView::liquefyResetPreview(float factor)
{
    if (!context || !context->params)
        return;
    mLiquefyResetPreview = true;
    liquefyRebuildPreview(factor);
}

void OrvGLView::liquefyReset(int canvasKey, int userId, bool, bool record)
{
    if (!context || !context->params)
        return;
    RenderAssist* assist = getRenderAssist(canvasKey);
    const OrvRect former = assist->editRect;
    OrvCanvas* grid = gridOf(assist);
    if (grid && assist->mode == RenderAssist::ModeLiquefy) {
        if (record && !assist->editRect.isEmpty()) {
            OrvRect gridRect = assist->editRect;
            grid->mapRectFromGrid(gridRect);
            ActionRecorders* rec = recorders();
            ActionFragment* fragment = rec ? rec->addLiquefyReset(canvasKey, userId, frameIdOf(*this),
                                                                  gridLayerId(assist), gridRect)
                                           : nullptr;
            if (fragment) {
                fragment->preBoundRect = assist->editRect;
                if (!saveGridStep(*this, fragment, *grid, gridRect)) {
                    logLiquefy(__LINE__, "OrvGLView::liquefyReset",
                               QStringLiteral("liquefyReset grid of step %1 not saved").arg(fragment->number));
                    refuseUnrecordedToolStep(context->actionManager->liquefyUndo, fragment,
                                             context->actionManager->onLiquefyChanged);
                    mLiquefyResetPreview = false;
                    mLiquefyScale = 1.0f;
                    context->params->liquefyScale = 1.0f;
                    OrvRect area = former;
                    renderCanvas(area.isEmpty() ? nullptr : &area, canvasKey);
                    return;
                }
            }
            assist->editRect = OrvRect();
        }
        grid->resetLiquifyMap(assist->liquefyVersion, 1.0f);
        for (OrvCanvas* copy : gridCopiesOf(assist))
            copyWhole(*copy, *grid);
        ++assist->liquefyGridGeneration;
    }
    mLiquefyResetPreview = false;
    mLiquefyScale = 1.0f;
    context->params->liquefyScale = 1.0f;
    OrvRect area = former;
    renderCanvas(area.isEmpty() ? nullptr : &area, canvasKey);
}

// --- End ---

void OrvGLView::liquefyEnd(google::protobuf::Any* storedAction, int canvasKey, int userId, bool, bool record,
                           bool submit)
{
    PaintContext* c = context;
    if (!c || !c->params || !c->layerManager)
        return;
    PaintParams* params = c->params;
    RenderAssist* assist = getRenderAssist(canvasKey);
    if (assist->mode != RenderAssist::ModeLiquefy)
        return;
    logLiquefy(__LINE__, "OrvGLView::liquefyEnd", QStringLiteral("liquefyEnd begin"));

    std::vector<LayerOrGroupItem*> participants;
    QStringList ids;
    for (LayerOrGroupItem* item : mLiquefyItems) {
        if (!item || !item->isValid())
            continue;
        const bool groupMask = item->isGroup() && item->getGroupMaskCanvas();
        const bool layer = item->isLayer() && item->layer;
        if (!groupMask && !layer)
            continue;
        participants.push_back(item);
        ids.append(item->getId());
    }
    mLiquefyActive = false;
    assist->mode = RenderAssist::ModeNormal;
    const int version = assist->liquefyVersion;
    const float sharping = assist->liquefyValue;
    OrvCanvas* grid = gridOf(assist);

    OrvRect bake = assist->editRect;
    if (version > 3 && !bake.isEmpty() && grid && canvasWidth > 0 && canvasHeight > 0) {
        // A down-scaled grid moves whole cells: the bake takes their footprint.
        const float margin = grid->grid().pressure;
        const float gw = float(grid->width()) - 2 * margin;
        const float gh = float(grid->height()) - 2 * margin;
        const float m = gw > 0 ? gw / float(canvasWidth) : 1.0f;
        const float l = gh > 0 ? gh / float(canvasHeight) : 1.0f;
        const float dx = float(int(std::ceil(2.0f / m) + 1));
        const float dy = float(int(std::ceil(2.0f / l) + 1));
        bake = OrvRect(bake.left - dx, bake.top - dy, bake.right + dx, bake.bottom + dy);
    }
    if (!bake.isEmpty())
        bake = outwardPixels(bake);
    clampToCanvas(bake);

    const size_t undoCountBefore = undoCountOf(c->actionManager, canvasKey);
    if (!bake.isEmpty() && grid) {
        ActionManager* manager = c->actionManager;
        bool refused = false;
        if (submit && record && manager) {
            ActionFragment* fragment = nullptr;
            if (!storedAction) {
                LayerOrGroupItem* active = c->layerManager->getActiveItem(canvasKey);
                if (ActionRecorders* rec = recorders())
                    fragment = rec->addLiquefyActionOfRun(canvasKey, version, sharping, userId, frameIdOf(*this),
                                                          active ? active->getId() : QString(), ids, bake, true);
            } else {
                auto copy = std::make_unique<google::protobuf::Any>(*storedAction);
                fragment = new ActionFragment(&bake, manager->nextActionNumber(), std::move(copy));
                manager->addActionFragment(canvasKey, fragment, true, true);
            }
            if (fragment) {
                ActionRecorders* rec = recorders();
                if (!rec || !rec->savePreEditPlanes(fragment, participants, bake)) {
                    // Without its pre-edit pixels the step could never be
                    // undone: the layers are left as they were.
                    refuseUnrecordedEdit(canvasKey, fragment);
                    refused = true;
                } else {
                    markModified();
                }
            }
        }
        if (submit && !refused) {
            OrvCanvas* selection = liquefySelectionMask(*assist);
            const bool useSelection = selection && version >= 1;
            logLiquefy(__LINE__, "OrvGLView::liquefyEnd", QStringLiteral("liquefyEnd itemsCount %1").arg(participants.size()));
            for (const Plane& plane : planesOf(participants)) {
                if (!plane.canvas || !plane.canvas->hasTexture())
                    continue;
                logLiquefy(__LINE__, "OrvGLView::liquefyEnd",
                           QStringLiteral("liquefyEnd %1 %2 %3")
                               .arg(plane.item->isGroup() ? QStringLiteral("handle mask")
                                                          : QStringLiteral("handle layer"))
                               .arg(plane.item->getName(), plane.item->getId()));
                const OrvRect old = plane.item->isLayer() ? plane.item->layer->getCanvasContentRect(plane.mask)
                                                          : plane.canvas->contentRect;
                applyLiquefyToCanvas(plane.canvas, bake, selection, useSelection, version, sharping, grid,
                                     true);
                OrvRect bound = old;
                bound.unite(bake);
                bound = outwardPixels(bound);
                clampToCanvas(bound);
                OrvRect tight;
                if (getContentBoundRect(plane.canvas, bound, tight)) {
                    bound = tight;
                } else {
                    // The safe bound keeps every pixel the plane may hold.
                    const char* text = plane.item->isGroup() ? "liquefyEnd group mask getContentBoundRect fail %1"
                        : plane.mask                         ? "liquefyEnd layer mask getContentBoundRect fail %1"
                                                             : "liquefyEnd layer getContentBoundRect fail %1";
                    OrvLog("OrvGLView::liquefyEnd", 1, QString::fromLatin1(text).arg(plane.item->getId()));
                }
                if (plane.item->isLayer())
                    plane.item->layer->setCanvasContentRect(bound, plane.mask);
                else
                    plane.canvas->setContentRect(bound, true);
            }
        }
    }

    if (c->actionManager)
        c->actionManager->clearLiquefy();
    if (grid)
        grid->clear();
    for (OrvCanvas* copy : gridCopiesOf(assist))
        copy->clear();
    // The warps of the closed edit are of no further use.
    assist->liquefyCache.clear();
    ++assist->liquefyGridGeneration;
    for (auto it = params->assists.begin(); it != params->assists.end(); ++it)
        renderCanvas(nullptr, it.key());
    assist->editRect = OrvRect();
    for (LayerOrGroupItem* item : mLiquefyItems) {
        if (item && item->isValid())
            notifyUpdateLayer(item, true, 0);
    }
    mLiquefyItems.clear();
    params->liquefyItemIds.clear();
    params->liquefyScale = 1.0f;
    mLiquefyScale = 1.0f;
    mLiquefyResetPreview = false;
    mLiquefyUndoRedoCount = 0;
    // A filed step has told the host already.
    if (undoCountOf(c->actionManager, canvasKey) == undoCountBefore)
        notifyUndoRedoChanged();
    logLiquefy(__LINE__, "OrvGLView::liquefyEnd", QStringLiteral("liquefyEnd end"));
}

// --- Bake of one canvas ---

void OrvGLView::applyLiquefyToCanvas(OrvCanvas* target, const OrvRect& rect, OrvCanvas* selectionMask,
                                     bool useSelection, int version, float sharping, OrvCanvas* grid, bool)
{
    if (!target || !target->hasTexture() || !grid || !grid->hasTexture() || !context || !context->params)
        return;
    PaintParams* params = context->params;
    const int w = target->width();
    const int h = target->height();
    OrvCanvas* scratch = params->acquireTempFramebuffer();
    if (scratch->resize(w, h, target->format()) && scratch->texture && scratch->texture->bindFbo()) {
        scratch->clear();
        scratch->texture->bindFbo();
        float vertices[18];
        float texcoords[12];
        ViewTransform::rectToVertices(0, 0, float(w), float(h), vertices);
        ViewTransform::rectToTexcoords(OrvRect(0, 0, float(w), float(h)), float(w), float(h), texcoords);
        WarpedDraw d;
        d.matrix = ViewTransform::pixelOrtho(float(w), float(h));
        d.vertices = vertices;
        d.texcoords = texcoords;
        d.opacity = 1.0f;
        d.premultiplied = true;
        d.selection = selectionMask;
        d.useSelection = useSelection && selectionMask && selectionMask->hasTexture();
        d.liquifyMap = grid;
        d.liquifyVersion = version;
        d.liquifyPercent = 1.0f;
        d.sharpening = sharping;
        target->drawCanvasWarped(d);

        const int x0 = std::clamp(int(std::floor(rect.left)), 0, w);
        const int x1 = std::clamp(int(std::ceil(rect.right)), x0, w);
        const int y0 = std::clamp(int(std::floor(rect.top)), 0, h);
        const int y1 = std::clamp(int(std::ceil(rect.bottom)), 0, h);
        const int width = std::clamp(x1 - x0, 0, w);
        const int height = std::clamp(y1 - y0, 0, h);
        QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
        gl->glFinish();
        target->copyRectFrom(*scratch, x0, h - y1, width, height);
        target->unionContentRect(int(x0), int(y0), int(x0 + width), int(y0 + height), true);
        gl->glFinish();
        scratch->clear();
    } else {
        logLiquefy(__LINE__, "OrvGLView::applyLiquefyToCanvas", QStringLiteral("applyLiquefyToCanvas no scratch framebuffer"));
    }
    params->releaseTempFramebuffer();
}
