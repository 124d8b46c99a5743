#pragma once

#include "DrawModel.pb.h"
#include "LayerAction.pb.h"
#include "OrvGeometry.h"

#include <google/protobuf/any.pb.h>

#include <QList>
#include <QMap>
#include <QPair>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class ActionFragment;
class ActionManager;
class FrameContentList;
class Track;
struct FrameContentListInsertResult;
struct FrameContentListMoveResult;
struct FrameContentListRemoveResult;
struct FrameContentListResizeResult;
class BackgroundPaper;
class Layer;
class LayerOrGroupItem;
class OrvCanvas;

// A colour space conversion handed to a transform: the connector matrix and
// the gamma parameters of both ends.
struct ColorSpaceTransform {
    std::vector<float> connectorTransform;
    std::vector<float> sourceGammaParams;
    std::vector<float> destinationGammaParams;
};

// What the deformation recorders store about one transform, besides the
// canvas key, user, frame and the items.
struct DeformationArgs {
    QString photoFileName;
    QString md5;
    int32_t type = 0; // below 2: a placed picture or text; else a move
    std::vector<QPointF> points;
    DeformationParams parameters;
    bool newLayer = false;
    QString newLayerId;
    QString activeLayerId; // several items only
    int32_t version = 0;
    bool nearestSampler = false;
    OrvRect rect;
    bool countTransfer = false;
    int32_t ver = 0;
    // The first entry is used; an empty list or a null first entry stores none.
    std::vector<const ColorSpaceTransform*> colorSpaceTrans;
    int32_t sampleType = 0;
    bool photoToMaskCanvas = false;
    bool copy = false;        // selection transforms: copy instead of cut
    bool isNewAction = true;  // single transform: file as an undoable step
};

// The canvas size change as ChangeCanvasSize stores it.
struct CanvasSizeChange {
    int32_t oldWidth = 0;
    int32_t oldHeight = 0;
    int32_t newWidth = 0;
    int32_t newHeight = 0;
    int32_t srcStartX = 0;
    int32_t srcStartY = 0;
    int32_t imgWidth = 0;
    int32_t imgHeight = 0;
    int32_t dstStartX = 0;
    int32_t dstStartY = 0;
    int32_t oldRateType = 0;
    int32_t newRateType = 0;
    bool image = false;
};

// Clipping changes of one edit, one per item whose clipping changed.
using ClipMaskInfos = QList<ClipMaskAction_ClipMaskLayerInfo>;

// What the grouping operations record of a move: the group, its index, the
// moved items and, per changed parent (null: the canvas key's root), its
// child ids before and after, with the clipping changes.
struct MoveDescription {
    LayerOrGroupItem* group = nullptr;
    int32_t groupIndex = 0;
    std::vector<LayerOrGroupItem*> movedItems;
    std::vector<LayerOrGroupItem*> changedParents;
    std::vector<QStringList> oldSubIds;
    std::vector<QStringList> newSubIds;
    ClipMaskInfos clipChanges;
};

// The recorders of the undo history: one per edit type, named after the
// record it writes. Each builds the record from its arguments and the layer
// tree, packs it (mostly inside a PaintMsg envelope), wraps it in a fragment
// with the next action number, files it through the action manager and
// returns the fragment; null when it refuses (the item is no longer
// registered), and then nothing is numbered or filed. Recorders never change
// the tree, write files or tell the host. The canvas view owns one per action
// manager and forwards to it; the save helpers at the end write the
// pre-edit planes the caller attaches to a returned fragment.
// Render thread only.
class ActionRecorders {
public:
    using Items = std::vector<LayerOrGroupItem*>;

    // currentCanvasKey gives the key of the paint parameters, for the few
    // recorders that take none; without it they file under key 0.
    explicit ActionRecorders(ActionManager& manager, std::function<int32_t()> currentCanvasKey = {});

    // --- Layer and group properties ---
    // Consecutive calls for one item from the same start opacity rewrite one
    // fragment until a call with closeRun closes it.
    ActionFragment* addChangeLayerOpacityAction(int32_t key, int32_t userId, int32_t frameId, LayerOrGroupItem* layer,
                                                float srcOpacity, bool countTransfer, bool closeRun);
    ActionFragment* addChangeGroupOpacityAction(int32_t key, int32_t userId, int32_t frameId, LayerOrGroupItem* group,
                                                float srcOpacity, bool countTransfer, bool closeRun);
    // Withdraws the item's open run from srcOpacity: a drag that ended where
    // it began leaves no step. False when none is open.
    bool withdrawOpacityRun(int32_t key, LayerOrGroupItem* item, float srcOpacity);
    ActionFragment* addChangeLayerBlendModelAction(int32_t key, int32_t userId, int32_t frameId, const QString& layerId,
                                                   int32_t srcBlendMode, int32_t dstBlendMode, bool countTransfer);
    ActionFragment* addHideShowAction(int32_t key, int32_t userId, int32_t frameId, LayerOrGroupItem* layer,
                                      bool countTransfer);
    ActionFragment* addHideShowActionV2(int32_t key, int32_t userId, int32_t frameId, LayerOrGroupItem* layer,
                                        const Items& items, bool countTransfer);
    ActionFragment* addGroupHideShowAction(int32_t key, int32_t userId, int32_t frameId, LayerOrGroupItem* group,
                                           bool countTransfer);
    ActionFragment* addGroupHideShowActionV2(int32_t key, int32_t userId, int32_t frameId, LayerOrGroupItem* group,
                                             const Items& items, bool countTransfer);
    ActionFragment* addLockLayerAlphaAction(int32_t key, int32_t userId, int32_t frameId, LayerOrGroupItem* layer,
                                            bool isLock, bool countTransfer);
    ActionFragment* addLockLayerAlphaActionV2(int32_t key, int32_t userId, int32_t frameId, LayerOrGroupItem* layer,
                                              bool isLock, bool countTransfer);
    ActionFragment* addLockLayerOrGroupAction(int32_t key, LayerOrGroupItem* item, bool countTransfer);
    ActionFragment* addUnlockLayerOrGroupAction(int32_t key, LayerOrGroupItem* item, const Items& items,
                                                bool countTransfer);
    ActionFragment* addModifyLayerNameAct(int32_t key, int32_t userId, int32_t frameId, const QString& layerId,
                                          const QString& name);
    ActionFragment* addModifyLayerNameActV2(int32_t key, int32_t userId, int32_t frameId, const QString& layerId,
                                            const QString& name, const QString& oldName);
    ActionFragment* addModifyGroupNameAct(int32_t key, int32_t userId, int32_t frameId, const QString& groupId,
                                          const QString& name);
    // Not undoable: the process keeps it for replays and repairs.
    ActionFragment* addChangeLayerTagColorAction(int32_t key, int32_t userId, int32_t frameId, const QString& itemId,
                                                 int color, int oldColor);
    ActionFragment* addModifyGroupNameActV2(int32_t key, int32_t userId, int32_t frameId, const QString& groupId,
                                            const QString& name, const QString& oldName);
    ActionFragment* addFlipAction(int32_t key, int32_t userId, int32_t frameId, const QString& layerId,
                                  bool countTransfer, int32_t type);
    ActionFragment* addClearLayerAction(int32_t key, int32_t userId, int32_t frameId, LayerOrGroupItem* layer,
                                        bool countTransfer);
    // Null for an empty list: the bound rect comes from the first layer.
    ActionFragment* addClearLayerWigglyAction(int32_t key, int32_t userId, int32_t frameId, bool countTransfer,
                                              const Items& layers);

    // --- Canvas settings ---
    ActionFragment* addChangeReferLayerAction(int32_t key, int32_t userId, int32_t frameId,
                                              const QString& oldReferLayerId, const QString& newReferLayerId,
                                              bool countTransfer);
    ActionFragment* addChangeBgColorAction(int32_t key, int32_t userId, int32_t frameId, int32_t oldColor,
                                           int32_t newColor, bool countTransfer);
    // A null paper stores an empty BgPaperAction.
    ActionFragment* addChangeBgPaperAction(int32_t key, int32_t userId, int32_t frameId,
                                           const BackgroundPaper* oldPaper, const BackgroundPaper* newPaper,
                                           bool countTransfer);
    ActionFragment* addChangeBgVisibleAction(int32_t key, int32_t userId, int32_t frameId, bool isVisible,
                                             bool countTransfer);
    ActionFragment* addChangeBgVisibleActionV2(int32_t key, int32_t userId, int32_t frameId, bool isVisible,
                                               bool countTransfer);
    ActionFragment* addChangeCanvasSize(const CanvasSizeChange& change, bool countTransfer);
    ActionFragment* addInitCanvasAction(int32_t key, bool touguangtaiOn, float touguangtaiOpacity, int32_t bgColor,
                                        const BgPaperData* bgPaper);
    ActionFragment* addScaleAction(float scalex, float scaley, float transx, float transy, float skewX, float skewY,
                                   bool countTransfer);

    // --- Layer masks ---
    ActionFragment* addAddLayerMaskAction(const QString& srcItemId, int32_t key, int32_t userId, int32_t frameId,
                                          bool countTransfer);
    ActionFragment* addDeleteLayerMaskAction(const QString& srcLayerId, bool maskStopped, const OrvRect& rect,
                                             int32_t key, int32_t userId, int32_t frameId, bool countTransfer);
    ActionFragment* addStopLayerMaskAction(const QString& srcLayerId, bool stopped, const OrvRect& rect, int32_t key,
                                           int32_t userId, int32_t frameId, bool countTransfer);
    ActionFragment* addCombineLayerMaskAction(const QString& srcLayerId, bool maskStopped, const OrvRect& rect,
                                              int32_t key, int32_t userId, int32_t frameId, bool countTransfer);
    ActionFragment* addReverseLayerMaskAction(const QString& srcItemId, const OrvRect& rect, int32_t key,
                                              int32_t userId, int32_t frameId, bool countTransfer);
    ActionFragment* addClearLayerMaskAction(const QString& srcItemId, const OrvRect& rect, int32_t key,
                                            int32_t userId, int32_t frameId, bool countTransfer);

    // --- Selections ---
    ActionFragment* addClearSelectionArea(int32_t key, bool doubleUndo, bool countTransfer, const OrvRect& selection);
    // The bound rect is the whole selection layer.
    ActionFragment* addReverseSelectionArea(int32_t key, bool countTransfer, const OrvRect& oldSelection,
                                            const OrvRect& newSelection, const Layer& selectionLayer);
    ActionFragment* addLayerToSelAreaAction(const OrvRect& rect, const QString& layerId, int32_t key, int32_t userId,
                                            int32_t frameId, bool countTransfer);

    // --- Transforms (ActionRecordersTools.cpp) ---
    ActionFragment* addDeformationAction(int32_t key, int32_t userId, int32_t frameId, LayerOrGroupItem* item,
                                         const DeformationArgs& args);
    // One item records a plain DeformationAction.
    ActionFragment* addDeformationMultiLayersAction(int32_t key, int32_t userId, int32_t frameId, const Items& items,
                                                    const DeformationArgs& args);
    ActionFragment* addLayerSelectionDeformation(int32_t key, int32_t userId, int32_t frameId,
                                                 LayerOrGroupItem* item, const DeformationArgs& args);
    ActionFragment* addMultiLayersSelectionDeformation(int32_t key, int32_t userId, int32_t frameId,
                                                       const Items& items, const DeformationArgs& args);
    // Leaves out untouched for an item that is no longer registered; the
    // image path, md5, colour space and ver are the recorders' to set.
    static void fillDeformationAction(LayerOrGroupItem* item, const DeformationArgs& args, DeformationAction* out);

    // --- Liquify (the run's steps go on the manager's liquify lists) ---
    ActionFragment* addLiquefyActionOfRun(int32_t key, int32_t ver, float sharping, int32_t userId, int32_t frameId,
                                          const QString& layerId, const QStringList& layerIds, const OrvRect& rect,
                                          bool countTransfer);
    ActionFragment* addLiquefyRecreate(float percent, int32_t key, int32_t userId, int32_t frameId,
                                       const QString& layerId, const OrvRect& rect);
    ActionFragment* addLiquefyReset(int32_t key, int32_t userId, int32_t frameId, const QString& layerId,
                                    const OrvRect& rect);
    ActionFragment* addLiquefyScaleAction(float scalex, float scaley, float transx, float transy, float skewX,
                                          float skewY);

    // --- Fills and filters ---
    // fill carries every field of the record, layerId included.
    ActionFragment* addPaintPotAction(int32_t key, int32_t userId, int32_t frameId, const PaintPotAction& fill,
                                      const OrvRect& rect, bool countTransfer);
    // kind 1 is linear, every other kind radial; pot is kept for mask types above 1.
    ActionFragment* addGradientFill(int32_t key, int32_t userId, int32_t frameId, const QString& layerId,
                                    const OrvRect& rect, int32_t kind, int32_t maskType, float alpha,
                                    const std::vector<GradientFill::CtrlPtInfo>& ctrlPts, const PaintPotAction* pot,
                                    bool inLayerMask);
    // In pen mode the record also carries the brushed strokes of the run.
    ActionFragment* addFilterAction(int32_t key, int32_t userId, int32_t frameId, LayerOrGroupItem* item,
                                    int32_t type, const google::protobuf::Any& params, bool penMode,
                                    const OrvRect& rect, bool countTransfer, bool inLayerMask);

    // --- Layer tree structure (ActionRecordersTree.cpp) ---
    using GroupAndSubsList = QList<QPair<QString, QStringList>>; // group id, child ids
    ActionFragment* addAddLayerAction(LayerOrGroupItem* layer, const QString& parentId, const QString& srcLayerId,
                                      int32_t key, int32_t userId, int32_t frameId, bool countTransfer,
                                      bool singleLayer, int32_t ver, bool allowUndo);
    ActionFragment* addAddGroupAction(const LayerInfo& group, const QString& parentId, const QString& srcId,
                                      const ClipMaskInfos& clip, int32_t key, int32_t userId, int32_t frameId,
                                      bool countTransfer, int32_t ver);
    ActionFragment* addCopyLayerAction(int32_t key, int32_t userId, int32_t frameId, LayerOrGroupItem* newLayer,
                                       const QString& srcLayerId, const ClipMaskInfos& clip, int32_t ver,
                                       bool countTransfer);
    ActionFragment* addCopyGroupAction(int32_t key, int32_t userId, int32_t frameId, const QString& groupId,
                                       const QString& srcGroupId, const QList<CopyLayerAction>& subItems,
                                       const ClipMaskInfos& clip, bool countTransfer, int32_t ver);
    ActionFragment* addDeleteLayerAction(int32_t key, int32_t userId, int32_t frameId, LayerOrGroupItem* layer,
                                         const QString& parentId, const QString& srcLayerId,
                                         const ClipMaskInfos& clip, bool countTransfer, int32_t ver);
    // Null, recording nothing, when the group is no longer registered.
    ActionFragment* addDeleteLayerActionOfGroup(int32_t key, int32_t userId, int32_t frameId,
                                                LayerOrGroupItem* group, const QString& parentId,
                                                const QString& srcLayerId, const ClipMaskInfos& clip,
                                                bool countTransfer, int32_t ver);
    ActionFragment* addDeleteItemsAction(int32_t key, int32_t userId, int32_t frameId, const QStringList& selectedIds,
                                         const GroupAndSubsList& groupAndSubs, const Items& deletedItems,
                                         const ClipMaskInfos& clip, bool countTransfer, int32_t ver);
    ActionFragment* addMergeLayerDownAction(int32_t key, int32_t userId, int32_t frameId, LayerOrGroupItem* source,
                                            LayerOrGroupItem* target, int32_t version, bool countTransfer,
                                            int32_t ver, int32_t dstLayerMaskState);
    ActionFragment* addMergeItemsAction(int32_t key, int32_t userId, int32_t frameId, const QStringList& selectedIds,
                                        const GroupAndSubsList& groupAndSubs, const Items& deletedItems,
                                        const QString& baseLayerId, const QString& activeLayerId,
                                        const ClipMaskInfos& clip, bool countTransfer);
    ActionFragment* addMergeItemsActionV2(int32_t key, int32_t userId, int32_t frameId,
                                          const QStringList& selectedIds, const GroupAndSubsList& groupAndSubs,
                                          const Items& deletedItems, const QString& baseLayerId,
                                          const QString& activeLayerId, const ClipMaskInfos& clip,
                                          bool countTransfer, int32_t ver);
    ActionFragment* addMergeAllToNewLayerAction(LayerOrGroupItem* newLayer, const QString& srcLayerId, int32_t key,
                                                int32_t userId, int32_t frameId, bool countTransfer, int32_t ver);
    // changedParents, oldSubIds and newSubIds run in step; a null parent is the root.
    ActionFragment* addMoveItemsAction(int32_t key, int32_t userId, int32_t frameId, const Items& movedItems,
                                       const QString& targetParentId, int32_t targetIndex,
                                       const Items& changedParents, const std::vector<QStringList>& oldSubIds,
                                       const std::vector<QStringList>& newSubIds, const ClipMaskInfos& clip,
                                       bool countTransfer, int32_t ver);
    ActionFragment* addMoveItemsToNewGroupAction(int32_t key, int32_t userId, int32_t frameId,
                                                 const MoveDescription& move, bool countTransfer, int32_t ver);
    ActionFragment* addReleaseGroupAction(int32_t key, int32_t userId, int32_t frameId, const MoveDescription& move,
                                          bool countTransfer, int32_t ver, const OrvRect& rect);
    ActionFragment* addReorderLayerAction(int32_t key, int32_t userId, int32_t frameId, int32_t srcLayerIndex,
                                          int32_t dstLayerIndex, const ClipMaskInfos& clip, bool countTransfer,
                                          int32_t ver);
    ActionFragment* addClipMaskAction(int32_t key, int32_t userId, int32_t frameId, const ClipMaskInfos& clip,
                                      bool countTransfer, int32_t ver);
    // The item's record, then for each child in order one entry of children
    // filled the same way; an item no longer registered leaves its entry empty.
    void collectLayerInfoTree(LayerOrGroupItem* item, LayerInfo* out);

    // --- Track timeline (anim/ActionRecordersAnim.cpp, beside the animation
    // model). Envelope form with frame 0, undoable, not counted, no rect,
    // unless a recorder says otherwise. Tracks and lists write their own
    // whole records. ---
    ActionFragment* addSetActiveTrackAndFrameIndexAction(int32_t key, int32_t userId, const QString& trackId,
                                                         int32_t frameIndex);
    ActionFragment* addCreateTrackAction(Track* track, int32_t key, int32_t userId, int32_t ver);
    // index stays 0 whatever place the track took.
    ActionFragment* addAddTrackAction(Track* track, const QString& fontTrackId, int32_t key, int32_t userId,
                                      bool countTransfer, bool keepOutOfUndo, int32_t ver);
    ActionFragment* addCopyTrackAction(int32_t key, int32_t userId, Track* source, Track* copy, int32_t ver);
    ActionFragment* addCutTrackAction(int32_t key, int32_t userId, Track* track, const QString& fontTrackId,
                                      int32_t ver);
    ActionFragment* addPasteTrackAction(int32_t key, int32_t userId, Track* track, const QString& fontTrackId,
                                        int32_t ver);
    ActionFragment* addDeleteTrackAction(int32_t key, int32_t userId, Track* track, const QString& fontTrackId,
                                         bool countTransfer, int32_t ver);
    ActionFragment* addMoveTrackAction(int32_t key, int32_t userId, int32_t from, int32_t to, const QString& trackId,
                                       const QString& fontTrackId, int32_t ver);
    ActionFragment* addSetTrackAlphaAction(int32_t key, int32_t userId, const QString& trackId, float oldAlpha,
                                           float newAlpha);
    ActionFragment* addSetAnimTimingAction(int32_t key, int32_t userId, int32_t newFrameRate, float newTotalTimeSec,
                                           int32_t oldFrameRate, float oldTotalTimeSec);
    ActionFragment* addSetTrackEnableAction(int32_t key, int32_t userId, const QString& trackId, bool enable,
                                            int32_t ver);
    ActionFragment* addSetTrackNameAction(int32_t key, int32_t userId, const QString& trackId, const QString& newName,
                                          const QString& oldName, int32_t ver);
    ActionFragment* addCreateTrackPosesAction(int32_t key, int32_t userId, const QString& trackId, int32_t frameIndex,
                                              int32_t count, int32_t ver);
    ActionFragment* addDeleteTrackPosAction(int32_t key, int32_t userId, const QString& trackId, int32_t frameIndex,
                                            int32_t ver);
    ActionFragment* addDeleteTrackPosesAction(int32_t key, int32_t userId, const QString& trackId, int32_t frameIndex,
                                              int32_t count, int32_t ver);
    ActionFragment* addCreateFrameContentListAction(int32_t key, int32_t userId, int32_t size,
                                                    const QString& rootGroupId, const QString& firstLayerId,
                                                    const QString& trackSliceId, const QString& frameContentId,
                                                    int32_t ver);
    ActionFragment* addAddFrameContentListAction(int32_t key, int32_t userId, int32_t frameIndex,
                                                 const QString& trackId, const QString& frameContentId,
                                                 const FrameContentListInsertResult& neighbours, int32_t ver);
    ActionFragment* addPasteFrameContentListsAction(int32_t key, int32_t userId, const QList<FrameContentList*>& lists,
                                                    const QString& trackId, int32_t frameIndex,
                                                    const FrameContentListInsertResult& neighbours, int32_t ver);
    // A source list on no track gives an empty trackId.
    ActionFragment* addCopyFrameContentListAction(int32_t key, int32_t userId, FrameContentList* source,
                                                  FrameContentList* copy, int32_t ver);
    ActionFragment* addCutFrameContentListAction(int32_t key, int32_t userId, const QList<FrameContentList*>& lists,
                                                 const QList<FrameContentListRemoveResult>& changes, int32_t ver);
    ActionFragment* addDeleteFrameContentListAction(int32_t key, int32_t userId, const QString& trackId,
                                                    FrameContentList* list,
                                                    const FrameContentListRemoveResult& neighbours, int32_t ver);
    ActionFragment* addExpandFrameContentListAction(int32_t key, int32_t userId, const QString& trackId,
                                                    const QString& frameContentId, int32_t direction,
                                                    int32_t itemCount, const FrameContentListResizeResult& state,
                                                    int32_t ver);
    ActionFragment* addMoveFrameContentListAction(int32_t key, int32_t userId, const QString& oldTrackId,
                                                  const QString& frameContentId, const QString& trackId,
                                                  int32_t frameIndex, const FrameContentListMoveResult& move,
                                                  int32_t ver);

    // --- Legacy frame list and light table (anim/ActionRecordersAnim.cpp). Bare
    // form, no rect, not counted. ---
    ActionFragment* addAddFrameAction(int32_t key, int32_t frameId, int32_t srcFrameId, bool bgVisible,
                                      bool isNewAction);
    ActionFragment* addDeleteFrameAction(int32_t key, const QMap<QString, VisLayerInfo>& visibleLayers,
                                         int32_t srcFrameId, int32_t frameId, bool bgVisible);
    ActionFragment* addReorderFrameAction(int32_t key, int32_t srcIndex, int32_t dstIndex);
    // frames may be null: no frames, the source frame still recorded.
    ActionFragment* addLayerToFrameAction(int32_t key, const QList<AddFrameAction*>* frames, int32_t srcFrameId);
    ActionFragment* addLayerToFrameActionV2(int32_t key, const QList<AddFrameAction*>* frames, int32_t srcFrameId,
                                            bool isNewAction);
    ActionFragment* addLayerVisibleInAllFramesAction(int32_t key, const QString& layerId, const QList<int>& frameIds,
                                                     bool visible);
    // Light table steps never enter the undo list.
    ActionFragment* addSwitchTouguangtaiAction(int32_t key, bool on);
    ActionFragment* addChangeTouguangtaiOpacityAction(int32_t key, float opacity);
    // An audio slice edit, its JSON the audio actions' own.
    ActionFragment* addBaseAction(int32_t actionType, const QString& actionJson, int32_t key, int32_t userId);

    // --- Pre-edit pixels of a returned fragment (ActionRecordersData.cpp) ---
    // Saves the canvas under rect (the whole canvas when null) as the
    // fragment's single data file. False when nothing could be saved.
    bool savePreEditData(ActionFragment* fragment, OrvCanvas& canvas, const OrvRect* rect);
    // The planes of the items in data-file order: a group's mask; a layer's
    // pixels, then its mask. Counted as ActionFragment names them.
    static std::vector<OrvCanvas*> planesOf(const Items& items);
    // Names one data file per plane of the items (a group's mask; a layer's
    // pixels, then its mask), saves each plane under rect in that order and
    // keeps each plane's content rect in the fragment's pre-edit rect list.
    // False when any plane could not be saved.
    bool savePreEditPlanes(ActionFragment* fragment, const Items& items, const OrvRect& rect);

private:
    // The whole pixel area of a layer; none for a node without one.
    static bool wholeLayerRect(LayerOrGroupItem* item, OrvRect* out);
    ActionFragment* record(int32_t key, const google::protobuf::Message& message, bool envelope, int32_t userId,
                           int32_t frameId, const OrvRect* rect, bool undoable, bool countTransfer);
    // The newest fragment of the key when it is the item's open run from
    // srcOpacity, with its record; null otherwise.
    template <class Record>
    ActionFragment* openOpacityRun(int32_t key, const std::string& itemId, float srcOpacity, Record& open) const;
    template <class Record>
    ActionFragment* recordOpacity(int32_t key, int32_t userId, int32_t frameId, LayerOrGroupItem* item,
                                  float srcOpacity, bool countTransfer, bool closeRun);
    ActionFragment* addDeformation(int32_t key, int32_t userId, int32_t frameId, LayerOrGroupItem* item,
                                   const DeformationArgs& args, bool undoable);
    ActionFragment* newLateFragment(const DeformationArgs& args);
    int32_t currentKey() const;

    ActionManager& m_manager;
    std::function<int32_t()> m_currentCanvasKey;
};
