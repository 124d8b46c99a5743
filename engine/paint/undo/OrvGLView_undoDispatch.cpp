// Undo and redo of one step by its edit type: the common entry and end, the
// pixel restore of stroke and fill edits, and composed steps.
#include "OrvGLView_undoStep.h"

#include "ActionFragment.h"
#include "AnimUndoHandlers.h"
#include "ActionKind.h"
#include "ActionManager.h"
#include "AudioAction.pb.h"
#include "AudioTrackSlice.pb.h"
#include "AutoSaveManager.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "NewAnimAudioActionsManager.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "UndoDataPixels.h"
#include "common/OrvConstants.h"
#include "common/OrvLog.h"

#include <chrono>
#include <vector>

namespace orv::undo_step {

OrvRect Plane::content() const { return layer ? layer->getCanvasContentRect(mask) : canvas->contentRect; }

void Plane::setContent(const OrvRect& r) const
{
    if (layer)
        layer->setCanvasContentRect(r, mask);
    else
        canvas->setContentRect(r, true);
}

Plane planeOf(LayerOrGroupItem* item, bool mask)
{
    if (item->isGroup())
        return {item->getGroupMaskCanvas(), nullptr, true};
    if (item->isLayer() && item->layer)
        return {item->layer->getCanvas(mask), item->layer, mask};
    return {};
}

LayerOrGroupItem* findItem(Step& s, const std::string& id)
{
    if (id.empty() || !s.layers())
        return nullptr;
    LayerOrGroupItem* item = s.layers()->getItemById(s.key, QString::fromStdString(id), false);
    if (!item || !LayerItemRegistry::isLayerOrGroupValid(s.view.context, item))
        return nullptr;
    return item;
}

QString afterName(const ActionFragment& fragment) { return QStringLiteral("%1.0.dat").arg(fragment.dataNumber()); }

void rewriteAction(Step& s, const google::protobuf::Message& record)
{
    s.fragment.setAction(orv::action::packActionToAny(record, true, {s.userId, s.key, s.frameId}));
}

CanNotRedoInfos propertiesOf(LayerOrGroupItem* item, bool withAlphaLock)
{
    const LayerInfo& info = item->getLayerInfo();
    CanNotRedoInfos out;
    out.set_islock(info.islock());
    if (withAlphaLock)
        out.set_islockalpha(info.islockalpha());
    out.set_visible(info.visible());
    out.set_name(info.name());
    return out;
}

// Uploads a data file into the area; the content rect follows only on success,
// so a failed step leaves the plane exactly as it was.
bool loadInto(Step& s, const Plane& p, const QString& name, const OrvRect* area, const OrvRect& content)
{
    if (!p.canvas) {
        s.fail(QStringLiteral("step %1: the target has no such canvas").arg(s.fragment.number));
        return false;
    }
    if (!s.saver()) {
        s.fail(QStringLiteral("step %1: no undo data store").arg(s.fragment.number));
        return false;
    }
    const orv::undo::LoadResult r = orv::undo::loadPaintDataAndSetTextureData(*s.saver(), name, *p.canvas, area);
    if (!r.ok) {
        s.fail(r.error);
        return false;
    }
    p.setContent(content);
    return true;
}

// Undo of a one-canvas pixel edit: keeps the current pixels as the after-edit
// file (dropped when an earlier undo wrote it), then restores the pre-edit ones.
bool restoreOne(Step& s, const Plane& p, bool keepAfterBound)
{
    if (!s.saver())
        return loadInto(s, p, s.fragment.getDataFileName(), s.area(), s.fragment.preBoundRect);
    if (keepAfterBound)
        s.fragment.setAfterBoundRectIfValid(p.content());
    orv::undo::saveLayerRectData(*s.saver(), &s.fragment, afterName(s.fragment), *p.canvas, s.area());
    return loadInto(s, p, s.fragment.getDataFileName(), s.area(), s.fragment.preBoundRect);
}

bool reapplyOne(Step& s, const Plane& p)
{
    return loadInto(s, p, afterName(s.fragment), s.area(), s.fragment.afterBoundRect);
}

// Whether the named data can fill the plane's area; checked for every plane
// before any is touched, so a step of several planes applies all or none.
bool dataFits(Step& s, const Plane& p, const QString& name)
{
    if (!p.canvas || !s.saver())
        return false;
    const AutoSaveManager::PaintData data = s.saver()->getPaintData(orv::undo::undoDataPath(*s.saver(), name));
    return data.ok && data.bytes.size() == p.canvas->getDataSize(s.area());
}

namespace {

// The three layers of a wiggly stroke, plane i of the step each.
void strokeOnThreeLayers(Step& s, const WigglyLineInfo& info, bool inMask)
{
    const std::string ids[3] = {info.layerid1(), info.layerid2(), info.layerid3()};
    const QStringList sources = s.isUndo ? s.fragment.getPreDataFileNames() : s.fragment.getAfterDataFileNames();
    for (int i = 0; i < 3; ++i) {
        LayerOrGroupItem* item = findItem(s, ids[i]);
        if (item && (i >= sources.size() || !dataFits(s, planeOf(item, inMask), sources[i]))) {
            s.fail(QStringLiteral("step %1: data of plane %2 missing or damaged").arg(s.fragment.number).arg(i));
            return;
        }
    }
    if (s.isUndo) {
        const QStringList pre = s.fragment.getPreDataFileNames();
        const QStringList after = s.fragment.genAfterDataFileNames(3);
        std::vector<OrvRect> afterRects(3);
        for (int i = 0; i < 3 && !s.failed; ++i) {
            LayerOrGroupItem* item = findItem(s, ids[i]);
            if (!item)
                continue;
            const Plane p = planeOf(item, inMask);
            if (!p.canvas || i >= pre.size() || i >= int(s.fragment.preBoundRectList.size())) {
                s.fail(QStringLiteral("step %1: plane %2 has no pre-edit data").arg(s.fragment.number).arg(i));
                break;
            }
            afterRects[size_t(i)] = p.content();
            if (s.saver())
                orv::undo::saveLayerRectData(*s.saver(), &s.fragment, after[i], *p.canvas, s.area());
            if (loadInto(s, p, pre[i], s.area(), s.fragment.preBoundRectList[size_t(i)]))
                s.view.notifyUpdateLayer(item, false, 0);
        }
        if (!s.failed)
            s.fragment.setAfterBoundRectList(afterRects);
    } else {
        const QStringList after = s.fragment.getAfterDataFileNames();
        for (int i = 0; i < 3 && !s.failed; ++i) {
            LayerOrGroupItem* item = findItem(s, ids[i]);
            if (!item)
                continue;
            if (i >= after.size() || i >= int(s.fragment.afterBoundRectList.size())) {
                s.fail(QStringLiteral("step %1: plane %2 has no after-edit data").arg(s.fragment.number).arg(i));
                break;
            }
            if (loadInto(s, planeOf(item, inMask), after[i], s.area(), s.fragment.afterBoundRectList[size_t(i)]))
                s.view.notifyUpdateLayer(item, false, 0);
        }
    }
}

void drawLine(Step& s, const DrawLine& line)
{
    if (!line.wigglylineinfo().layerid1().empty()) {
        strokeOnThreeLayers(s, line.wigglylineinfo(), line.drawinmask());
        s.redraw = s.fragment.rect;
        s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销画线"), QT_TRANSLATE_NOOP("OrvTexts", "恢复画线"));
        return;
    }
    const bool selection = line.layerid() == OrvConst::SelectionLayerId.toStdString();
    Plane p;
    LayerOrGroupItem* item = nullptr;
    if (selection) {
        RenderAssist* assist = s.view.getRenderAssist(s.key);
        if (assist->selectionLayer)
            p = {assist->selectionLayer->getCanvas(false), assist->selectionLayer, false};
    } else if ((item = findItem(s, line.layerid()))) {
        s.layers()->setActiveItem(s.key, item);
        p = planeOf(item, line.drawinmask());
    } else {
        s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销画线"), QT_TRANSLATE_NOOP("OrvTexts", "恢复画线"));
        return;
    }
    if (p.canvas && !(s.isUndo ? restoreOne(s, p, true) : reapplyOne(s, p)))
        return;
    s.redraw = s.fragment.rect;
    if (item)
        s.view.notifyUpdateLayer(item, s.isUndo, 0);
    if (selection)
        s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销选区"), QT_TRANSLATE_NOOP("OrvTexts", "恢复选区"));
    else
        s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销画线"), QT_TRANSLATE_NOOP("OrvTexts", "恢复画线"));
}

// Paint pot, gradient fill and filter: the item's plane, restored whole-step.
void fillEdit(Step& s, const std::string& layerId, bool inMask, bool notifyItemOnUndo, const char* undoText,
              const char* redoText)
{
    LayerOrGroupItem* item = findItem(s, layerId);
    if (item) {
        // An item without the plane (a group without a mask) has nothing to restore.
        const Plane p = planeOf(item, inMask);
        if (p.canvas && !(s.isUndo ? restoreOne(s, p, true) : reapplyOne(s, p)))
            return;
        if (s.isUndo) {
            s.view.notifyUpdateLayerList(true, false);
            if (notifyItemOnUndo)
                s.view.notifyUpdateLayer(item, false, 0);
        } else {
            s.redraw = s.fragment.rect;
            s.view.notifyUpdateLayer(item, false, 0);
        }
    }
    s.notice(undoText, redoText);
}

void clearLayer(Step& s, const ClearLayerAction& record)
{
    LayerOrGroupItem* item = findItem(s, record.layerid());
    if (item && item->isLayer() && item->layer) {
        const Plane p = planeOf(item, false);
        if (s.isUndo) {
            s.layers()->setActiveItem(s.key, item);
            if (!loadInto(s, p, s.fragment.getDataFileName(), s.area(), s.fragment.preBoundRect))
                return;
            s.view.notifyUpdateLayer(item, true, 0);
        } else if (p.canvas) {
            p.canvas->clear();
            p.setContent(OrvRect());
            s.view.notifyUpdateLayerList(false, false);
        }
    }
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销清除图层"), QT_TRANSLATE_NOOP("OrvTexts", "恢复清除图层"));
}

bool isComposeHead(const google::protobuf::Any& action) { return action.Is<Action>(); }

void composed(Step& s, const Action& head)
{
    const int type = head.actiontype();
    const bool bypass = s.isUndo ? (type == 0 || type == 2 || type == 3 || type == 5 || type == 6)
                                 : (type == 1 || type == 4);
    const bool wasInCompose = s.view.inCompose;
    const bool wasBypass = s.view.composeRuleBypass;
    if (bypass)
        s.view.composeRuleBypass = true;
    s.view.inCompose = true;
    for (ActionFragment* member : s.fragment.subActionFragments) {
        if (!member || !member->action || member->visitAction(isComposeHead))
            continue;
        const Flags& f = s.flags;
        const bool ok = s.isUndo
            ? s.view.realUndo(member, s.key, f.countTransfer, f.replaying, f.quietWhenEmpty, f.force)
            : s.view.realRedo(member, s.key, f.countTransfer, f.replaying, f.quietWhenEmpty, f.force);
        if (!ok)
            s.fail(QStringLiteral("composed step %1: member %2 failed").arg(s.fragment.number).arg(member->number));
    }
    s.view.inCompose = wasInCompose;
    s.view.composeRuleBypass = wasBypass;
    s.view.showUndoRedoNotice(s.key, OrvGLView::composedActionNotice(type, s.isUndo), s.flags.replaying);
}

} // namespace

bool dispatchPixelEdits(Step& s, const google::protobuf::Any& edit)
{
    if (edit.Is<DrawLine>()) {
        DrawLine r;
        if (unpackEdit(s, edit, r))
            drawLine(s, r);
    } else if (edit.Is<PaintPotAction>()) {
        PaintPotAction r;
        if (unpackEdit(s, edit, r))
            fillEdit(s, r.layerid(), r.inlayermask(), false, QT_TRANSLATE_NOOP("OrvTexts", "撤销填色"), QT_TRANSLATE_NOOP("OrvTexts", "恢复填色"));
    } else if (edit.Is<GradientFill>()) {
        GradientFill r;
        if (unpackEdit(s, edit, r))
            fillEdit(s, r.layerid(), r.inlayermask(), true, QT_TRANSLATE_NOOP("OrvTexts", "撤销渐变填充"), QT_TRANSLATE_NOOP("OrvTexts", "恢复渐变填充"));
    } else if (edit.Is<FilterAction>()) {
        FilterAction r;
        if (unpackEdit(s, edit, r))
            fillEdit(s, r.layerid(), r.inlayermask(), true, QT_TRANSLATE_NOOP("OrvTexts", "撤销滤镜"), QT_TRANSLATE_NOOP("OrvTexts", "恢复滤镜"));
    } else if (edit.Is<ClearLayerAction>()) {
        ClearLayerAction r;
        if (unpackEdit(s, edit, r))
            clearLayer(s, r);
    } else if (edit.Is<Action>()) {
        Action r;
        if (unpackEdit(s, edit, r))
            composed(s, r);
    } else {
        return false;
    }
    return true;
}

namespace {

// Timeline records go to their handlers, which refresh the record in the
// fragment when they find the timeline changed.
bool dispatchTimelineEdits(Step& s, const google::protobuf::Any& edit)
{
    UnReDoActionHandler* handler = findAnimActionHandler(edit);
    if (!handler)
        return false;
    const Flags& f = s.flags;
    const UnReDoResult result = s.isUndo
        ? handler->undo(s.view.context, edit, s.key, f.countTransfer, f.replaying, f.quietWhenEmpty, f.force,
                        &s.fragment)
        : handler->redo(s.view.context, edit, s.key, f.countTransfer, f.replaying, f.quietWhenEmpty, f.force,
                        &s.fragment);
    if (!result.tip.isEmpty())
        s.view.showUndoRedoNotice(s.key, result.tip, f.replaying);
    s.view.collectVisibleLayerInfo(s.frameId);
    return true;
}

struct AudioStepNotice {
    const char* name;
    const char* undoText;
    const char* redoText;
};

constexpr AudioStepNotice kAudioStepNotices[] = {
    {"add", QT_TRANSLATE_NOOP("OrvTexts", "撤销添加音轨"), QT_TRANSLATE_NOOP("OrvTexts", "恢复添加音轨")},   {"changesize", QT_TRANSLATE_NOOP("OrvTexts", "撤销修改音轨长度"), QT_TRANSLATE_NOOP("OrvTexts", "恢复修改音轨长度")},
    {"copy", QT_TRANSLATE_NOOP("OrvTexts", "撤销复制音轨"), QT_TRANSLATE_NOOP("OrvTexts", "恢复复制音轨")},  {"del", QT_TRANSLATE_NOOP("OrvTexts", "撤销删除音轨"), QT_TRANSLATE_NOOP("OrvTexts", "恢复删除音轨")},
    {"move", QT_TRANSLATE_NOOP("OrvTexts", "撤销移动音轨"), QT_TRANSLATE_NOOP("OrvTexts", "恢复移动音轨")},  {"sep", QT_TRANSLATE_NOOP("OrvTexts", "撤销分割音轨"), QT_TRANSLATE_NOOP("OrvTexts", "恢复分割音轨")},
};

void audioSnapshot(Step& s, const AudioDataPC& record)
{
    s.view.restoreAudioSlices(record, s.isUndo);
    const QString name = QString::fromStdString(record.actionname()).toLower();
    for (const AudioStepNotice& notice : kAudioStepNotices) {
        if (name == QLatin1String(notice.name)) {
            s.notice(notice.undoText, notice.redoText);
            break;
        }
    }
    s.view.collectVisibleLayerInfo(s.frameId);
}

void audioSliceEdit(Step& s, const BaseAction& record)
{
    // A replayed or repaired draft rebuilds its audio from the stored list.
    const bool replayDraft = s.view.draftKind == 3 || s.view.draftKind == 4;
    NewAnimAudioActionsManager* audio = s.view.context->animAudioActions;
    if (audio && !replayDraft && !s.view.draftRepairing) {
        if (s.isUndo)
            audio->undoRecord(&record);
        else
            audio->redoRecord(&record);
        // A sound frame shows its slice's volume and name on the timeline;
        // no timeline edit comes with a volume step to tell it.
        s.view.animNotifyTrackChanged(QString(), true);
    }
    s.view.collectVisibleLayerInfo(s.frameId);
}

bool dispatchAudioEdits(Step& s, const google::protobuf::Any& edit)
{
    return handleEdit<AudioDataPC>(s, edit, audioSnapshot) || handleEdit<BaseAction>(s, edit, audioSliceEdit);
}

// A type without a handler runs only the common end.
void dispatch(Step& s, const google::protobuf::Any& edit)
{
    for (auto handler : {dispatchAudioEdits, dispatchTimelineEdits, dispatchLegacyFrameEdits, dispatchPlaceEdits, dispatchSelectionEdits, dispatchPixelEdits, dispatchInsertEdits,
                         dispatchCopyDeleteEdits, dispatchMoveEdits, dispatchMergeEdits, dispatchAttributeEdits,
                         dispatchMaskEdits, dispatchResizeEdits, dispatchViewSettingEdits}) {
        if (handler(s, edit))
            return;
    }
}

// The RedoUndoMsg step filed after an undo or redo, for replay.
void recordStep(Step& s)
{
    ActionManager* manager = s.view.context->actionManager;
    RedoUndoMsg msg;
    msg.set_undo(s.isUndo);
    auto packed = orv::action::packActionToAny(msg, true, {s.userId, s.key, s.frameId});
    auto* record = new ActionFragment(nullptr, manager->nextActionNumber(), std::move(packed));
    record->redoUndoType = s.isUndo ? 1 : 2;
    manager->addActionFragment(s.key, record, false, s.flags.countTransfer);
}

bool run(OrvGLView& view, ActionFragment* fragment, int key, const Flags& flags, bool isUndo)
{
    const char* where = isUndo ? "OrvGLView::realUndo" : "OrvGLView::realRedo";
    if (!fragment || !fragment->action || !view.context || !view.context->actionManager) {
        OrvLog(where, __LINE__, QStringLiteral("no step"));
        return false;
    }
    view.mLastUndoRedoNano = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    view.afterUndoRedo = true;
    // The draft changed: an undone or redone step is saved like any edit.
    view.markModified();
    view.getRenderAssist(key);

    Step s(view, *fragment, flags, isUndo);
    s.key = key;
    s.redraw = OrvRect(0, 0, float(view.canvasWidth), float(view.canvasHeight));
    PaintEngine* engine = PaintEngine::existingInstance();
    s.userId = engine ? engine->uid : 0;

    orv::action::UnwrappedEdit edit;
    if (!orv::action::unwrapEdit(*fragment->action, {s.userId, key, 0}, &edit)) {
        OrvLog(where, __LINE__, QStringLiteral("step %1: envelope does not parse").arg(fragment->number));
        return false;
    }
    if (edit.wrapped) {
        s.key = edit.envelope.key;
        s.frameId = edit.envelope.frameId;
        if (isUndo)
            s.userId = edit.envelope.userId;
    }
    OrvLog(where, __LINE__,
           QStringLiteral("%1 %2").arg(isUndo ? "realUndo" : "realRedo",
                                       QString::fromStdString(std::string(
                                           orv::action::fullNameOfTypeUrl(edit.edit.type_url())))));
    dispatch(s, edit.edit);
    if (s.failed)
        return false;

    if (!flags.replaying && view.onLayerTreeChanged) {
        if (s.treeChanged)
            view.onLayerTreeChanged();
        if (!isUndo)
            view.notifyUpdateLayerList(false, false);
    }
    view.renderCanvas(&s.redraw, s.key);
    if (!isUndo || !view.inCompose)
        recordStep(s);
    return true;
}

} // namespace
} // namespace orv::undo_step

bool OrvGLView::realUndo(ActionFragment* fragment, int key, bool countTransfer, bool replaying, bool quietWhenEmpty,
                         bool force)
{
    return orv::undo_step::run(*this, fragment, key, {countTransfer, replaying, quietWhenEmpty, force}, true);
}

bool OrvGLView::realRedo(ActionFragment* fragment, int key, bool countTransfer, bool replaying, bool quietWhenEmpty,
                         bool force)
{
    return orv::undo_step::run(*this, fragment, key, {countTransfer, replaying, quietWhenEmpty, force}, false);
}
