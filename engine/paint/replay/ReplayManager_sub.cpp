// The replay manager's helpers for composite actions (filter, liquefy,
// layer selection), the opacity and view animations, the rescaling of
// recorded actions and the taper path listener's backups.
#include "ReplayManager.h"

#include "EngineServices.h"
#include "LayerAction.pb.h"
#include "LayerOrGroupItem.h"
#include "Math.h"
#include "MirrorModule.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "RenderAssist.h"

#include <google/protobuf/any.pb.h>

#include <algorithm>
#include <cmath>

// --- Taper path listener ---

void TaperPathListener::init(PaintContext* ctx)
{
    context = ctx;
    copyRects = QList<OrvRect>(kMirrorCopies);
    callback = [this](const OrvRect* rect, const Brush* brush, bool b1, bool b2, bool b3, OrvCanvas* canvas,
                      const Brush* dual) { onSegment(rect, brush, b1, b2, b3, canvas, dual); };
}

void TaperPathListener::reset()
{
    source = nullptr;
    backup = nullptr;
    dirty = OrvRect();
    mirror = nullptr;
    mirrorMode = 0;
    copyRects = QList<OrvRect>(kMirrorCopies);
}

namespace {
// Copies rect (canvas rows from the top) from source into backup; the
// canvases count rows from the bottom.
void copyBackupRect(OrvCanvas* source, OrvCanvas* backup, const OrvRect& rect)
{
    if (rect.isEmpty())
        return;
    const int x = int(rect.left);
    const int y = backup->height() - int(rect.bottom);
    backup->copyRectFrom(*source, x, y, int(rect.right - rect.left), int(std::fabs(rect.bottom - rect.top)));
}
} // namespace

void TaperPathListener::onSegment(const OrvRect* rect, const Brush* brush, bool fixedPressure, bool, bool mainState,
                                  OrvCanvas*, const Brush*)
{
    if (!rect || rect->left >= rect->right || rect->top >= rect->bottom)
        return;
    if (!OrvCanvas::usable(source) || !OrvCanvas::usable(backup))
        return;
    dirty.unite(*rect);
    dirty.left = std::max(dirty.left, 0.0f);
    dirty.top = std::max(dirty.top, 0.0f);
    dirty.right = std::min(dirty.right, float(backup->width()));
    dirty.bottom = std::min(dirty.bottom, float(backup->height()));
    dirty.right = std::max(dirty.right, dirty.left);
    dirty.bottom = std::max(dirty.bottom, dirty.top);

    QList<OrvRect> copies;
    auto* view = context ? dynamic_cast<OrvGLView*>(context->view) : nullptr;
    if (mirror && view && view->mirrorModuleState()) {
        (void)brush;
        (void)fixedPressure;
        (void)mainState;
        copies = view->mirrorModuleState()->copyDirtyRects(rect, backup->width(), backup->height(), mirror);
    }
    if (copies.isEmpty()) {
        copyBackupRect(source, backup, dirty);
    } else if (copies.size() == 1) {
        dirty.unite(copies.first());
        copyBackupRect(source, backup, dirty);
    } else {
        copyBackupRect(source, backup, dirty);
        for (int i = 0; i < copies.size() && i < copyRects.size(); ++i) {
            copyRects[i].unite(copies[i]);
            copyBackupRect(source, backup, copyRects[i]);
        }
    }
}

// --- Sub-actions of composite actions ---

ReplayManager::Any* ReplayManager::nextFilterSubAction()
{
    if (!mFilterAction || mSubIndex >= mFilterAction->allactions_size())
        return nullptr;
    return mFilterAction->mutable_allactions(mSubIndex++);
}

ReplayManager::Any* ReplayManager::nextLiquefySubAction()
{
    if (!mLiquefyAction || mSubIndex >= mLiquefyAction->allactions_size())
        return nullptr;
    return mLiquefyAction->mutable_allactions(mSubIndex++);
}

ReplayManager::Any* ReplayManager::nextSelectionSubAction()
{
    google::protobuf::RepeatedPtrField<Any>* list = nullptr;
    if (mSelectionMove)
        list = mSelectionMove->mutable_allactions();
    else if (mSelectionMoveV2)
        list = mSelectionMoveV2->mutable_allactions();
    else if (mSelectionDeform)
        list = mSelectionDeform->mutable_allactions();
    if (!list || mSubIndex >= list->size())
        return nullptr;
    return list->Mutable(mSubIndex++);
}

void ReplayManager::filterStep()
{
    if (!isCurrentPaintContext(mContext) || !canStep())
        return;
    Any* sub = nullptr;
    do {
        sub = nextFilterSubAction();
    } while (sub && shouldSkipAction(sub));
    if (sub) {
        replayDraw(sub, false);
        return;
    }
    OrvGLView* v = view();
    // The filter's dirty rect stays until the commit: a brushed filter
    // applies exactly the area its strokes covered.
    if (mFilterAction && v) {
        const bool inMask = mFilterAction->inlayermask();
        if (!mFilterAction->penmode()) {
            v->applyFilterAction(mKey, mFilterItem, inMask, mFilterAction->type(), mFilterAction->params(), 0, false,
                                 nullptr);
        }
        v->endSettingFilter(mFilterAny, inMask, mFilterAction->penmode(), mFilterKey, true, mHistoryAction);
    }
    delete mFilterAction;
    mFilterAction = nullptr;
    mFilterAny = nullptr;
    if (mContext->isLayerOrGroupValid(mFilterItem))
        mFilterItem->setMaskActive(false);
    mFilterItem = nullptr;
    ++mPlayedCount;
    reportProgress();
    scheduleNext();
}

void ReplayManager::liquefyStep()
{
    if (!isCurrentPaintContext(mContext) || !canStep())
        return;
    Any* sub = nullptr;
    do {
        sub = nextLiquefySubAction();
    } while (sub && shouldSkipAction(sub));
    if (sub) {
        replayDraw(sub, false);
        return;
    }
    if (OrvGLView* v = view())
        v->liquefyEnd(mLiquefyAny, mLiquefyKey, mLiquefyUser, true, mHistoryAction, true);
    delete mLiquefyAction;
    mLiquefyAction = nullptr;
    mLiquefyAny = nullptr;
    mLiquefyOpen = false;
    ++mPlayedCount;
    reportProgress();
    scheduleNext();
}

void ReplayManager::selectionStep()
{
    if (!isCurrentPaintContext(mContext) || !canStep())
        return;
    Any* action = nullptr;
    do {
        action = nextSelectionSubAction();
    } while (action && shouldSkipAction(action));
    if (!action) {
        // The closing action was replayed and left the selection open (a
        // record of a kind that does not close it): closed here, or it
        // would be replayed for ever.
        const int listSize = mSelectionMove ? mSelectionMove->allactions_size()
            : mSelectionMoveV2              ? mSelectionMoveV2->allactions_size()
            : mSelectionDeform              ? mSelectionDeform->allactions_size()
                                            : 0;
        if ((mSelectionMove || mSelectionMoveV2 || mSelectionDeform) && mSubIndex > listSize) {
            delete mSelectionMove;
            mSelectionMove = nullptr;
            delete mSelectionMoveV2;
            mSelectionMoveV2 = nullptr;
            delete mSelectionDeform;
            mSelectionDeform = nullptr;
            mSelectionDeformAny = nullptr;
            scheduleNext();
            return;
        }
        mSubIndex = listSize + 1;
        // The closing action: the selection's own move parameters.
        if (mSelectionMove) {
            action = mSelectionMove->mutable_moveparams();
        } else if (mSelectionMoveV2) {
            action = mSelectionMoveV2->mutable_moveparams();
        } else if (mSelectionDeform) {
            if (!mClosingAction)
                mClosingAction = std::make_unique<Any>();
            mClosingAction->PackFrom(mSelectionDeform->moveparams());
            action = mClosingAction.get();
        }
        if (action) {
            ++mPlayedCount;
            reportProgress();
        }
    }
    if (action)
        replayDraw(action, false);
    else
        scheduleNext();
}

// --- Opacity animation ---

void ReplayManager::changeLayerOpacityStep()
{
    if (!isCurrentPaintContext(mContext) || !canStep())
        return;
    OrvGLView* v = view();
    bool final = false;
    if (mOpacityTarget > mOpacityCurrent) {
        mOpacityCurrent += 0.1f;
        final = mOpacityCurrent >= mOpacityTarget;
    } else {
        mOpacityCurrent -= 0.1f;
        final = mOpacityCurrent <= mOpacityTarget;
    }
    if (final)
        mOpacityCurrent = mOpacityTarget;
    if (v && mContext->isLayerOrGroupValid(mOpacityItem)) {
        v->changeLayerOpacity(mKey, mUserId, mOpacityItem, mOpacityCurrent, mOpacitySource, false, mOpacityFrameId,
                              false, final, true);
    }
    std::function<void()>* next = final ? &mDrawRunnable : &mChangeLayerOpacityRunnable;
    if (flatOut())
        continueFlatOut(next);
    else
        postRunnable(0, next);
}

// --- View animation ---

void ReplayManager::scaleAndTransAnim(float scaleFrom, float scaleTo, float translateXFrom, float translateXTo,
                                      float translateYFrom, float translateYTo, float skewXFrom, float skewXTo,
                                      float skewYFrom, float skewYTo, int durationMs, int step)
{
    OrvGLView* v = view();
    if (!v || !isCurrentPaintContext(mContext))
        return;
    const int steps = std::max(1, durationMs / 30);
    // Passed over flat out, the view goes straight to the animation's last
    // step.
    const bool flat = drawsStrokesWhole();
    if (flat && step < steps - 1)
        step = steps - 1;
    const std::shared_ptr<std::atomic<bool>> alive = mAlive;
    if (step >= steps) {
        v->queueEvent([this, alive] {
            if (alive->load())
                scheduleNext();
        }, QStringLiteral("scaleAndTransAnim-stop"), true);
        return;
    }
    v->queueEvent([=] {
        if (!alive->load())
            return;
        OrvGLView* target = view();
        if (!target)
            return;
        if (mReplayMode == 0) {
            target->setCanvasState(1, 1, 0, 0, 0, 0);
            scheduleNext();
            return;
        }
        const float a = Math::smoothStep(float(step) / float(steps));
        const float b = 1 - a;
        const auto lerp = [a, b](float from, float to) { return b * from + a * to; };
        const float scale = lerp(scaleFrom, scaleTo);
        target->setCanvasState(scale, scale, lerp(translateXFrom, translateXTo), lerp(translateYFrom, translateYTo),
                               lerp(skewXFrom, skewXTo), lerp(skewYFrom, skewYTo));
        if (flat) {
            scaleAndTransAnim(scaleFrom, scaleTo, translateXFrom, translateXTo, translateYFrom, translateYTo, skewXFrom,
                              skewXTo, skewYFrom, skewYTo, durationMs, step + 1);
            return;
        }
        target->delay(30, [=] {
            if (!alive->load())
                return;
            // Back onto the render thread for the next step's decision.
            if (auto* again = dynamic_cast<OrvGLView*>(mContext->view))
                again->queueEvent([=] {
                    if (alive->load())
                        scaleAndTransAnim(scaleFrom, scaleTo, translateXFrom, translateXTo, translateYFrom,
                                          translateYTo, skewXFrom, skewXTo, skewYFrom, skewYTo, durationMs,
                                          step + 1);
                }, QStringLiteral("scaleAndTransAnim-next"), false);
        });
    }, QStringLiteral("scaleAndTransAnim"), true);
}

// --- Rescaling recorded actions ---

void ReplayManager::scalePaintPotAction(PaintPotAction* pot, float factor)
{
    if (!pot)
        return;
    pot->set_x(pot->x() * factor);
    pot->set_y(pot->y() * factor);
    pot->set_minx(int32_t(float(pot->minx()) * factor));
    pot->set_miny(int32_t(float(pot->miny()) * factor));
    pot->set_maxx(int32_t(float(pot->maxx()) * factor));
    pot->set_maxy(int32_t(float(pot->maxy()) * factor));
    pot->set_expandpixelcount(int32_t(std::lround(float(pot->expandpixelcount()) * factor)));
}

CanvasSizeChangeRet ReplayManager::CanvasSizeChange(const ChangeCanvasSize& action, float f)
{
    return canvasSizeChangeOf(action, f);
}

namespace {
// The inner message rescaled by ratio; null for a type that is not rescaled.
google::protobuf::Message* scaledCopy(const google::protobuf::Any& packed, float ratio)
{
    if (packed.Is<DrawLine>()) {
        auto* line = new DrawLine();
        packed.UnpackTo(line);
        for (int i = 0; i < line->points_size(); ++i) {
            DrawPoint* p = line->mutable_points(i);
            p->set_x(p->x() * ratio);
            p->set_y(p->y() * ratio);
        }
        return line;
    }
    if (packed.Is<PlacePhotoAction>()) {
        auto* place = new PlacePhotoAction();
        packed.UnpackTo(place);
        place->set_left(place->left() * ratio);
        place->set_top(place->top() * ratio);
        place->set_width(place->width() * ratio);
        place->set_height(place->height() * ratio);
        return place;
    }
    if (packed.Is<PaintPotAction>()) {
        auto* pot = new PaintPotAction();
        packed.UnpackTo(pot);
        ReplayManager::scalePaintPotAction(pot, ratio);
        return pot;
    }
    if (packed.Is<GradientFill>()) {
        auto* fill = new GradientFill();
        packed.UnpackTo(fill);
        for (int i = 0; i < fill->ctrlpts_size(); ++i) {
            GradientFill::CtrlPtInfo* pt = fill->mutable_ctrlpts(i);
            pt->set_posx(pt->posx() * ratio);
            pt->set_posy(pt->posy() * ratio);
        }
        if (fill->has_pot())
            ReplayManager::scalePaintPotAction(fill->mutable_pot(), ratio);
        return fill;
    }
    if (packed.Is<DeformationAction>()) {
        auto* deform = new DeformationAction();
        packed.UnpackTo(deform);
        auto* params = deform->mutable_deforparams();
        params->set_left(params->left() * ratio);
        params->set_top(params->top() * ratio);
        params->set_right(params->right() * ratio);
        params->set_bottom(params->bottom() * ratio);
        params->set_canvasw(params->canvasw() * ratio);
        params->set_canvash(params->canvash() * ratio);
        params->set_bmw(params->bmw() * ratio);
        params->set_bmh(params->bmh() * ratio);
        for (int i = 0; i < deform->points_size(); ++i) {
            auto* p = deform->mutable_points(i);
            p->set_x(p->x() * ratio);
            p->set_y(p->y() * ratio);
        }
        return deform;
    }
    return nullptr;
}
} // namespace

google::protobuf::Message* ReplayManager::scaleRecordedAction(Any* action)
{
    if (!action)
        return nullptr;
    const float ratio = mCurrentScale / mRecordScale;
    if (action->Is<PaintMsg>()) {
        auto* envelope = new PaintMsg();
        action->UnpackTo(envelope);
        google::protobuf::Message* inner = scaledCopy(envelope->msg(), ratio);
        if (!inner) {
            delete envelope;
            return nullptr;
        }
        envelope->mutable_msg()->PackFrom(*inner);
        delete inner;
        return envelope;
    }
    return scaledCopy(*action, ratio);
}

// --- Brushed filters along a replayed stroke ---

void ReplayManager::renderFilterStroke(Brush* brush, int brushType, bool salixLeaf, const OrvRect* rect)
{
    OrvGLView* v = view();
    if (!mFilterAction || !v)
        return;
    int mode = 0;
    if (mFilterAction->penmode()) {
        BrushLibrary* library = engineServices().brushLibrary ? engineServices().brushLibrary() : nullptr;
        if (library && library->needSmearRender(brushType, brush, salixLeaf, true))
            mode = 3;
        else if (brush && brush->eraser())
            mode = 2;
        else
            mode = 1;
    }
    if (!mFilterAction->has_params())
        mFilterAction->mutable_params();
    const bool penTool = brushType == 4 || brushType == 5;
    v->applyFilterAction(mKey, mFilterItem, mFilterAction->inlayermask(), mFilterAction->type(),
                         mFilterAction->params(), mode, penTool, rect);
}
