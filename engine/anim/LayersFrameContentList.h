#pragma once

#include "FrameContentList.h"

#include <QImage>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class LayerInfo;
class LayerOrGroupItem;
struct DelayedAction;

// The name, and the prefix of the id, of every frame group.
inline constexpr char kFrameGroupRootName[] = "__anim_layers-frame-content-list_root__";

// A list whose frames show one layer group of the canvas. The group is found,
// rebuilt from its record or created under the layer tree's frame root; the
// list does not own it (removeContent deletes it). Render thread.
class LayersFrameContentList : public FrameContentList, public LayerOrGroupProvider {
public:
    using ItemList = QList<LayerOrGroupItem*>;

    LayersFrameContentList(PaintContext* context, ItemList* adoptItems, const QString& rootGroupId,
                           const QString& firstLayerId, bool isDirect, bool isTemporary, const LayerInfo* info);
    ~LayersFrameContentList() override;

    // --- LayerOrGroupProvider ---
    // The group with the owning track's alpha as its opacity; null when gone.
    LayerOrGroupItem* getLayerOrGroup() override;
    // Whether the list has a group; finds, rebuilds or creates it. Throws
    // std::runtime_error("Invalid layer group") when none could be had.
    bool ensureLayerGroup() override;

    void prepareDrawable(int localIndex, bool hint, bool force) override;
    FrameContentList* copy(bool record) override;
    void removeContent(bool record) override;
    void toData(AnimFrameContentListData* record) override;

    // ensureLayerGroup inside an ActionManager capture: a temporary list
    // holds the captured edits, a recorded one files them as undoable.
    void ensureGroupAndCapture();
    void makePermanent();
    float layerUnits();
    // The id of the item at the active layer's place in copy.
    QString mapActiveLayerId(LayerOrGroupItem* source, LayerOrGroupItem* copy);

    ItemList* adoptItems = nullptr; // not owned
    QString rootGroupId;
    QString firstLayerId;
    bool isDirect = false;
    bool isTemporary = false;
    std::unique_ptr<LayerInfo> layerInfo; // never null
    LayerOrGroupItem* rootGroup = nullptr; // not owned
    QString activeLayerId;
    std::vector<DelayedAction>* heldActions = nullptr; // owned
    // The host's thumbnail of the frame, kept until the frame changes.
    QImage cachedThumb;
    std::recursive_mutex drawableMutex;

private:
    bool findOrBuildGroup();
    void fillGroup();
    void freeHeldActions();
    bool groupValid() const;
};
