#include "ActionRecorders.h"
#include "RecorderIds.h"

#include "HistoryRecord.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "KeyActionLists.h"
#include "BackgroundPaper.h"
#include "Layer.h"
#include "LayerOrGroupItem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using orv::recorders::addIds;
using orv::recorders::idOf;
using orv::recorders::utf8;

using orv::action::truncToInt32;

// Relative equality, so that a start opacity read back from a record still
// matches the value the drag began with.
bool fuzzyEqual(float a, float b)
{
    return std::fabs(a - b) * 100000.f <= std::min(std::fabs(a), std::fabs(b));
}

void fillPaper(const BackgroundPaper* paper, BgPaperAction* out)
{
    if (!paper)
        return;
    out->set_index(paper->index());
    out->set_alphapercent(paper->alphaPercent());
    out->set_lightpercent(paper->lightPercent());
    out->set_shadowpercent(paper->shadowPercent());
    out->set_depositionpercent(paper->depositionPercent());
    out->set_scalepercent(paper->scalePercent());
    out->set_papertype(paper->paperType());
}

// The item id field of the two opacity records.
const std::string& opacityItemId(const ChangeLayerOpacityAction& r) { return r.layerid(); }
const std::string& opacityItemId(const ChangeGroupOpacityAction& r) { return r.groupid(); }
void setOpacityItemId(ChangeLayerOpacityAction& r, const std::string& id) { r.set_layerid(id); }
void setOpacityItemId(ChangeGroupOpacityAction& r, const std::string& id) { r.set_groupid(id); }

} // namespace

ActionRecorders::ActionRecorders(ActionManager& manager, std::function<int32_t()> currentCanvasKey)
    : m_manager(manager)
    , m_currentCanvasKey(std::move(currentCanvasKey))
{
}

int32_t ActionRecorders::currentKey() const
{
    return m_currentCanvasKey ? m_currentCanvasKey() : 0;
}

ActionFragment* ActionRecorders::record(int32_t key, const google::protobuf::Message& message, bool envelope,
                                        int32_t userId, int32_t frameId, const OrvRect* rect, bool undoable,
                                        bool countTransfer)
{
    const int32_t number = m_manager.nextActionNumber();
    auto packed = packActionToAny(message, envelope, {userId, key, frameId});
    auto* fragment = new ActionFragment(rect, number, std::move(packed));
    m_manager.addActionFragment(key, fragment, undoable, countTransfer);
    return fragment;
}

// --- Opacity ---

template <class Record>
ActionFragment* ActionRecorders::openOpacityRun(int32_t key, const std::string& itemId, float srcOpacity,
                                                Record& open) const
{
    const KeyActionLists* lists = m_manager.listsOf(key);
    ActionFragment* newest = !lists || lists->all.empty() ? nullptr : lists->all.back();
    if (!newest || newest == m_manager.lastClosedOpacityFragment || !newest->action)
        return nullptr;
    PaintMsg envelope;
    if (newest->action->UnpackTo(&envelope) && envelope.msg().UnpackTo(&open) && opacityItemId(open) == itemId
        && fuzzyEqual(open.srcopacity(), srcOpacity))
        return newest;
    return nullptr;
}

template <class Record>
ActionFragment* ActionRecorders::recordOpacity(int32_t key, int32_t userId, int32_t frameId, LayerOrGroupItem* item,
                                               float srcOpacity, bool countTransfer, bool closeRun)
{
    if (!item)
        return nullptr;
    const std::string id = idOf(item);
    const float opacity = item->getLayerInfo().opacity();
    m_manager.ensureCanvasKey(key);
    Record open;
    if (ActionFragment* newest = openOpacityRun(key, id, srcOpacity, open)) {
        open.set_opacity(opacity);
        newest->setAction(packActionToAny(open, true, {userId, key, frameId}));
        if (closeRun)
            m_manager.lastClosedOpacityFragment = newest;
        return newest;
    }
    Record fresh;
    setOpacityItemId(fresh, id);
    fresh.set_opacity(opacity);
    fresh.set_srcopacity(srcOpacity);
    ActionFragment* fragment = record(key, fresh, true, userId, frameId, nullptr, true, countTransfer);
    if (closeRun)
        m_manager.lastClosedOpacityFragment = fragment;
    return fragment;
}

ActionFragment* ActionRecorders::addChangeLayerOpacityAction(int32_t key, int32_t userId, int32_t frameId,
                                                             LayerOrGroupItem* layer, float srcOpacity,
                                                             bool countTransfer, bool closeRun)
{
    return recordOpacity<ChangeLayerOpacityAction>(key, userId, frameId, layer, srcOpacity, countTransfer, closeRun);
}

ActionFragment* ActionRecorders::addChangeGroupOpacityAction(int32_t key, int32_t userId, int32_t frameId,
                                                             LayerOrGroupItem* group, float srcOpacity,
                                                             bool countTransfer, bool closeRun)
{
    return recordOpacity<ChangeGroupOpacityAction>(key, userId, frameId, group, srcOpacity, countTransfer, closeRun);
}

bool ActionRecorders::withdrawOpacityRun(int32_t key, LayerOrGroupItem* item, float srcOpacity)
{
    if (!item)
        return false;
    const std::string id = idOf(item);
    ActionFragment* run = nullptr;
    if (item->isGroup()) {
        ChangeGroupOpacityAction open;
        run = openOpacityRun(key, id, srcOpacity, open);
    } else {
        ChangeLayerOpacityAction open;
        run = openOpacityRun(key, id, srcOpacity, open);
    }
    if (!run)
        return false;
    // A step from a value to itself would undo nothing.
    if (KeyActionLists* lists = m_manager.listsOf(key)) {
        lists->removeFromUndo(run);
        removeFragment(lists->notUndoable, run);
        removeFragment(lists->all, run);
    }
    return true;
}

// --- Other layer and group properties ---

ActionFragment* ActionRecorders::addChangeLayerBlendModelAction(int32_t key, int32_t userId, int32_t frameId,
                                                                const QString& layerId, int32_t srcBlendMode,
                                                                int32_t dstBlendMode, bool countTransfer)
{
    ChangeLayerBlendModelAction r;
    r.set_layerid(utf8(layerId));
    r.set_srcblendmode(srcBlendMode);
    r.set_dstblendmode(dstBlendMode);
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addHideShowAction(int32_t key, int32_t userId, int32_t frameId,
                                                   LayerOrGroupItem* layer, bool countTransfer)
{
    HideShowAction r;
    r.set_layerid(idOf(layer));
    r.set_ishide(layer && !layer->getLayerInfo().visible());
    return record(key, r, true, userId, frameId, nullptr, false, countTransfer);
}

ActionFragment* ActionRecorders::addHideShowActionV2(int32_t key, int32_t userId, int32_t frameId,
                                                     LayerOrGroupItem* layer, const Items& items, bool countTransfer)
{
    HideShowActionV2 r;
    r.set_layerid(idOf(layer));
    r.set_ishide(layer && !layer->getLayerInfo().visible());
    addIds(r.mutable_modifyitemids(), items);
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addGroupHideShowAction(int32_t key, int32_t userId, int32_t frameId,
                                                        LayerOrGroupItem* group, bool countTransfer)
{
    GroupHideShowAction r;
    r.set_groupid(idOf(group));
    r.set_ishide(group && !group->getLayerInfo().visible());
    return record(key, r, true, userId, frameId, nullptr, false, countTransfer);
}

ActionFragment* ActionRecorders::addGroupHideShowActionV2(int32_t key, int32_t userId, int32_t frameId,
                                                          LayerOrGroupItem* group, const Items& items,
                                                          bool countTransfer)
{
    GroupHideShowActionV2 r;
    r.set_groupid(idOf(group));
    r.set_ishide(group && !group->getLayerInfo().visible());
    addIds(r.mutable_modifyitemids(), items);
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addLockLayerAlphaAction(int32_t key, int32_t userId, int32_t frameId,
                                                         LayerOrGroupItem* layer, bool isLock, bool countTransfer)
{
    LockLayerAlphaAction r;
    r.set_layerid(idOf(layer));
    r.set_islock(isLock);
    return record(key, r, true, userId, frameId, nullptr, false, countTransfer);
}

ActionFragment* ActionRecorders::addLockLayerAlphaActionV2(int32_t key, int32_t userId, int32_t frameId,
                                                           LayerOrGroupItem* layer, bool isLock, bool countTransfer)
{
    LockLayerAlphaActionV2 r;
    r.set_layerid(idOf(layer));
    r.set_islock(isLock);
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addLockLayerOrGroupAction(int32_t key, LayerOrGroupItem* item, bool countTransfer)
{
    // No registration test: a node that is gone reports an empty id.
    LockLayerOrGroupAction r;
    r.set_layerorgroupid(idOf(item));
    return record(key, r, false, 0, 0, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addUnlockLayerOrGroupAction(int32_t key, LayerOrGroupItem* item, const Items& items,
                                                             bool countTransfer)
{
    if (!item || !item->isValid())
        return nullptr;
    UnlockLayerOrGroupAction r;
    r.set_layerorgroupid(idOf(item));
    addIds(r.mutable_modifyitemids(), items);
    return record(key, r, false, 0, 0, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addModifyLayerNameAct(int32_t key, int32_t userId, int32_t frameId,
                                                       const QString& layerId, const QString& name)
{
    ModifyLayerNameAct r;
    r.set_layerid(utf8(layerId));
    r.set_name(utf8(name));
    return record(key, r, true, userId, frameId, nullptr, false, false);
}

ActionFragment* ActionRecorders::addModifyLayerNameActV2(int32_t key, int32_t userId, int32_t frameId,
                                                         const QString& layerId, const QString& name,
                                                         const QString& oldName)
{
    ModifyLayerNameActV2 r;
    r.set_layerid(utf8(layerId));
    r.set_name(utf8(name));
    r.set_oldname(utf8(oldName));
    return record(key, r, true, userId, frameId, nullptr, true, false);
}

ActionFragment* ActionRecorders::addChangeLayerTagColorAction(int32_t key, int32_t userId, int32_t frameId,
                                                              const QString& itemId, int color, int oldColor)
{
    ChangeLayerTagColorAction r;
    r.set_layerorgroupid(utf8(itemId));
    r.set_color(color);
    r.set_oldcolor(oldColor);
    return record(key, r, true, userId, frameId, nullptr, false, false);
}

ActionFragment* ActionRecorders::addModifyGroupNameAct(int32_t key, int32_t userId, int32_t frameId,
                                                       const QString& groupId, const QString& name)
{
    ModifyGroupNameAct r;
    r.set_groupid(utf8(groupId));
    r.set_name(utf8(name));
    return record(key, r, true, userId, frameId, nullptr, false, false);
}

ActionFragment* ActionRecorders::addModifyGroupNameActV2(int32_t key, int32_t userId, int32_t frameId,
                                                         const QString& groupId, const QString& name,
                                                         const QString& oldName)
{
    ModifyGroupNameActV2 r;
    r.set_groupid(utf8(groupId));
    r.set_name(utf8(name));
    r.set_oldname(utf8(oldName));
    return record(key, r, true, userId, frameId, nullptr, true, false);
}

ActionFragment* ActionRecorders::addFlipAction(int32_t key, int32_t userId, int32_t frameId, const QString& layerId,
                                               bool countTransfer, int32_t type)
{
    FlipAction r;
    r.set_layerid(utf8(layerId));
    r.set_type(type);
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

bool ActionRecorders::wholeLayerRect(LayerOrGroupItem* item, OrvRect* out)
{
    if (!item || !item->layer)
        return false;
    *out = OrvRect(0, 0, float(item->layer->getWidth()), float(item->layer->getHeight()));
    return true;
}

ActionFragment* ActionRecorders::addClearLayerAction(int32_t key, int32_t userId, int32_t frameId,
                                                     LayerOrGroupItem* layer, bool countTransfer)
{
    ClearLayerAction r;
    r.set_layerid(idOf(layer));
    OrvRect whole;
    const bool hasRect = wholeLayerRect(layer, &whole);
    return record(key, r, true, userId, frameId, hasRect ? &whole : nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addClearLayerWigglyAction(int32_t key, int32_t userId, int32_t frameId,
                                                           bool countTransfer, const Items& layers)
{
    if (layers.empty())
        return nullptr;
    ClearLayerWigglyAction r;
    addIds(r.mutable_layerids(), layers);
    OrvRect whole;
    const bool hasRect = wholeLayerRect(layers.front(), &whole);
    return record(key, r, true, userId, frameId, hasRect ? &whole : nullptr, true, countTransfer);
}

// --- Canvas settings ---

ActionFragment* ActionRecorders::addChangeReferLayerAction(int32_t key, int32_t userId, int32_t frameId,
                                                           const QString& oldReferLayerId,
                                                           const QString& newReferLayerId, bool countTransfer)
{
    ChangeReferLayerAction r;
    r.set_oldreferlayerid(utf8(oldReferLayerId));
    r.set_newreferlayerid(utf8(newReferLayerId));
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addChangeBgColorAction(int32_t key, int32_t userId, int32_t frameId,
                                                        int32_t oldColor, int32_t newColor, bool countTransfer)
{
    ChangeBgColorAction r;
    r.set_oldcolor(oldColor);
    r.set_newcolor(newColor);
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addChangeBgPaperAction(int32_t key, int32_t userId, int32_t frameId,
                                                        const BackgroundPaper* oldPaper,
                                                        const BackgroundPaper* newPaper, bool countTransfer)
{
    ChangeBgPaperAction r;
    fillPaper(oldPaper, r.mutable_oldpaper());
    fillPaper(newPaper, r.mutable_newpaper());
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addChangeBgVisibleAction(int32_t key, int32_t userId, int32_t frameId,
                                                          bool isVisible, bool countTransfer)
{
    ChangeBgVisibleAction r;
    r.set_isvisible(isVisible);
    return record(key, r, true, userId, frameId, nullptr, false, countTransfer);
}

ActionFragment* ActionRecorders::addChangeBgVisibleActionV2(int32_t key, int32_t userId, int32_t frameId,
                                                            bool isVisible, bool countTransfer)
{
    ChangeBgVisibleActionV2 r;
    r.set_isvisible(isVisible);
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addChangeCanvasSize(const CanvasSizeChange& c, bool countTransfer)
{
    ChangeCanvasSize r;
    r.set_oldwidth(c.oldWidth);
    r.set_oldheight(c.oldHeight);
    r.set_newwidth(c.newWidth);
    r.set_newheight(c.newHeight);
    r.set_srcstartx(c.srcStartX);
    r.set_srcstarty(c.srcStartY);
    r.set_imgwidth(c.imgWidth);
    r.set_imgheight(c.imgHeight);
    r.set_dststartx(c.dstStartX);
    r.set_dststarty(c.dstStartY);
    r.set_oldratetype(DrawData_CanvasRateType(c.oldRateType));
    r.set_newratetype(DrawData_CanvasRateType(c.newRateType));
    r.set_image(c.image);
    return record(currentKey(), r, false, 0, 0, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addInitCanvasAction(int32_t key, bool touguangtaiOn, float touguangtaiOpacity,
                                                     int32_t bgColor, const BgPaperData* bgPaper)
{
    InitCanvasAction r;
    r.set_touguangtaion(touguangtaiOn);
    r.set_touguangtaiopacity(touguangtaiOpacity);
    r.set_bgcolor(bgColor);
    if (bgPaper)
        *r.mutable_bgpaper() = *bgPaper;
    return record(key, r, false, 0, 0, nullptr, false, false);
}

ActionFragment* ActionRecorders::addScaleAction(float scalex, float scaley, float transx, float transy, float skewX,
                                                float skewY, bool countTransfer)
{
    ScaleAction r;
    r.set_scalex(scalex);
    r.set_scaley(scaley);
    r.set_transx(transx);
    r.set_transy(transy);
    r.set_skewx(skewX);
    r.set_skewy(skewY);
    return record(currentKey(), r, false, 0, 0, nullptr, false, countTransfer);
}

// --- Layer masks ---

ActionFragment* ActionRecorders::addAddLayerMaskAction(const QString& srcItemId, int32_t key, int32_t userId,
                                                       int32_t frameId, bool countTransfer)
{
    AddLayerMaskAction r;
    r.set_srcitemid(utf8(srcItemId));
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addDeleteLayerMaskAction(const QString& srcLayerId, bool maskStopped,
                                                          const OrvRect& rect, int32_t key, int32_t userId,
                                                          int32_t frameId, bool countTransfer)
{
    DeleteLayerMaskAction r;
    r.set_srclayerid(utf8(srcLayerId));
    r.set_maskstopped(maskStopped);
    return record(key, r, true, userId, frameId, &rect, true, countTransfer);
}

ActionFragment* ActionRecorders::addStopLayerMaskAction(const QString& srcLayerId, bool stopped, const OrvRect& rect,
                                                        int32_t key, int32_t userId, int32_t frameId,
                                                        bool countTransfer)
{
    StopLayerMaskAction r;
    r.set_srclayerid(utf8(srcLayerId));
    r.set_stopped(stopped);
    return record(key, r, true, userId, frameId, &rect, true, countTransfer);
}

ActionFragment* ActionRecorders::addCombineLayerMaskAction(const QString& srcLayerId, bool maskStopped,
                                                           const OrvRect& rect, int32_t key, int32_t userId,
                                                           int32_t frameId, bool countTransfer)
{
    CombineLayerMaskAction r;
    r.set_srclayerid(utf8(srcLayerId));
    r.set_maskstopped(maskStopped);
    return record(key, r, true, userId, frameId, &rect, true, countTransfer);
}

ActionFragment* ActionRecorders::addReverseLayerMaskAction(const QString& srcItemId, const OrvRect& rect,
                                                           int32_t key, int32_t userId, int32_t frameId,
                                                           bool countTransfer)
{
    ReverseLayerMaskAction r;
    r.set_srcitemid(utf8(srcItemId));
    return record(key, r, true, userId, frameId, &rect, true, countTransfer);
}

ActionFragment* ActionRecorders::addClearLayerMaskAction(const QString& srcItemId, const OrvRect& rect, int32_t key,
                                                         int32_t userId, int32_t frameId, bool countTransfer)
{
    ClearLayerMaskAction r;
    r.set_srcitemid(utf8(srcItemId));
    return record(key, r, true, userId, frameId, &rect, true, countTransfer);
}

// --- Selections ---

ActionFragment* ActionRecorders::addClearSelectionArea(int32_t key, bool doubleUndo, bool countTransfer,
                                                       const OrvRect& selection)
{
    ClearSelectionArea r;
    r.set_oldleft(truncToInt32(selection.left));
    r.set_oldtop(truncToInt32(selection.top));
    r.set_oldright(truncToInt32(selection.right));
    r.set_oldbottom(truncToInt32(selection.bottom));
    r.set_doubleundo(doubleUndo);
    return record(key, r, false, 0, 0, &selection, true, countTransfer);
}

ActionFragment* ActionRecorders::addReverseSelectionArea(int32_t key, bool countTransfer, const OrvRect& oldSelection,
                                                         const OrvRect& newSelection, const Layer& selectionLayer)
{
    ReverseSelectionArea r;
    r.set_oldleft(truncToInt32(oldSelection.left));
    r.set_oldtop(truncToInt32(oldSelection.top));
    r.set_oldright(truncToInt32(oldSelection.right));
    r.set_oldbottom(truncToInt32(oldSelection.bottom));
    r.set_newleft(truncToInt32(newSelection.left));
    r.set_newtop(truncToInt32(newSelection.top));
    r.set_newright(truncToInt32(newSelection.right));
    r.set_newbottom(truncToInt32(newSelection.bottom));
    const OrvRect whole(0, 0, float(selectionLayer.getWidth()), float(selectionLayer.getHeight()));
    return record(key, r, false, 0, 0, &whole, true, countTransfer);
}

ActionFragment* ActionRecorders::addLayerToSelAreaAction(const OrvRect& rect, const QString& layerId, int32_t key,
                                                         int32_t userId, int32_t frameId, bool countTransfer)
{
    LayerToSelAreaAction r;
    r.set_layerid(utf8(layerId));
    return record(key, r, true, userId, frameId, &rect, true, countTransfer);
}
