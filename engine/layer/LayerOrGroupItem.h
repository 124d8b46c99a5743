#pragma once

#include "IOrvLayerOrGroup.h"

#include <QImage>
#include <QList>
#include <QString>

#include <memory>

class CanNotRedoInfos;
class Layer;
class LayerGroup;
class LayerInfo;
class OrvCanvas;
class PaintContext;

// One node of a layer tree: a layer, a group or the invisible root. The
// render thread builds, edits and frees nodes; the main program reads them
// through IOrvLayerOrGroup. Every accessor checks the registry and reads
// under the paint context's item mutex, and nodes are freed under that
// mutex, so a reader on another thread never touches a node being deleted.
class LayerOrGroupItem final : public IOrvLayerOrGroup {
public:
    using ChildList = QList<LayerOrGroupItem*>;

    LayerOrGroupItem(PaintContext* context, LayerGroup* group, Layer* layer, bool groupFlag);
    ~LayerOrGroupItem();
    // What deleting a node does: frees the records, detaches the children,
    // leaves the parent, unregisters and frees the images. The registry then
    // keeps the empty shell until it is cleared, so a host still holding the
    // pointer gets neutral answers instead of touching freed memory.
    void dispose();
    LayerOrGroupItem(const LayerOrGroupItem&) = delete;
    LayerOrGroupItem& operator=(const LayerOrGroupItem&) = delete;

    static LayerOrGroupItem* createForGroup(PaintContext* context, LayerGroup* group);
    static LayerOrGroupItem* createForLayer(PaintContext* context, Layer* layer);

    // --- IOrvLayerOrGroup (LayerOrGroupItemHost.cpp) ---
    bool isLayer() override;
    bool isGroup() override;
    QString getId() override;
    QString getName() override;
    QString getParentId() override;
    IOrvLayerOrGroup* getParent() override;
    bool isVisible() override;
    bool isVisibleInTree() override;
    bool isLock() override;
    bool isLockInTree() override;
    bool isLockAlpha() override;
    float getAlpha() override;
    int getBlendType() override;
    int getClipMask() override;
    int getClipMaskGroupId() override;
    bool getHasMask() override;
    bool getIsMaskOpened() override;
    bool getIsActive() override;
    bool getIsMaskActive() override;
    bool getIsExpanded() override;
    void setIsExpanded(bool expanded) override;
    bool getIsSelected() override;
    void setIsSelected(bool selected) override;
    QList<IOrvLayerOrGroup*> getSubLayerOrGroup() override;
    bool getIsDragging() override;
    void setIsDragging(bool dragging) override;
    int getTagColor() override;

    // --- Records and canvases ---
    // For a node that is gone: one shared empty record.
    const LayerInfo& getLayerInfo();
    OrvCanvas* getLayerCanvas(bool mask);
    OrvCanvas* getGroupMaskCanvas();

    // --- Kind tests ---
    bool isRoot();
    bool hasMask();
    bool groupHasMask();
    bool layerHasMask();
    bool isMaskActive();
    bool isMaskEnabled();
    bool isMaskSwitchedOff();
    bool hasDrawableCanvas();

    // --- Tree reads ---
    LayerOrGroupItem* getParentGroup();
    float getInheritedOpacity();
    float getEffectiveOpacity();
    // Nested composition passes the subtree needs.
    int getGroupDepth(bool countAll);

    // --- Setters (render thread) ---
    void setName(const QString& name);
    void setLock(bool locked);
    void setOpacity(float opacity);
    void setBlendMode(int mode);
    void setTagColor(int color);
    void setMaskActive(bool active);
    void setLayerInfo(const LayerInfo& record);
    void setVisible(bool visible);
    void setClipMaskType(int type);
    void setClipMaskGroupId(int id);
    void setParent(LayerOrGroupItem* item);
    // Replace the held data without freeing the old.
    void setLayer(Layer* value);
    void setGroup(LayerGroup* value);
    void markAsRoot();
    bool toggleFlip(bool horizontal);
    // Publishes `children` to other threads, recursively.
    void syncChildrenSnapshot();
    // Registered and live, under the registry lock.
    bool isValid() const;

    PaintContext* const context;
    bool rootFlag = false;
    bool groupFlag = false;
    Layer* layer = nullptr;
    LayerGroup* group = nullptr;
    bool selected = false;
    bool dragging = false;
    LayerOrGroupItem* parent = nullptr;
    ChildList children; // render thread only; index 0 is the bottom
    std::shared_ptr<const ChildList> childrenSnapshot;
    QImage* thumbImage = nullptr;
    QImage* maskThumbImage = nullptr;

private:
    // The group record when there is one, else the layer's; null for a root.
    // Call with the registry lock held.
    const LayerInfo* record() const;
    // Applies fn to the group record and the layer's record (both when
    // bothRecords, else the layer's only without a group) under the lock.
    template <class Fn>
    void writeRecords(bool bothRecords, Fn fn);
    bool visibleLocked() const;
    bool lockedLocked() const;
    float alphaLocked() const;
};
