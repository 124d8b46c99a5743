#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class AnimFrameLink;
class LayerCompositor;
class Layer;
class LayerGroup;
class LayerInfo;
class LayerOrGroupItem;
class OrvCanvas;
class PaintContext;

// What the manager reads of the canvas view's paint parameters.
struct LayerCanvasState {
    int width = 0;
    int height = 0;
    int canvasKey = 0; // the canvas key being edited
};

// Where a new group goes and how it meets the clipping stack below it.
struct NewGroupParams {
    int key = 0;
    LayerOrGroupItem* parent = nullptr;
    int index = -1;
    QString id;
    bool joinClip = false;
    bool groupNormal = true;
    bool withMask = false;
};

// Where a new layer goes and how it meets the clipping stack below it.
struct NewLayerParams {
    int key = 0;
    LayerOrGroupItem* parent = nullptr;
    int index = -1;
    QString id;
    bool joinGroups = false;
    bool withMask = false;
};

// The layer trees of one paint context, one per canvas key, with the active
// node of each key. Tree edits and lookups run on the render thread; only
// deleteItem may be called from elsewhere and is then deferred to it.
class LayerManager {
public:
    using KeyVisit = std::function<bool(int key, LayerOrGroupItem* item)>;
    using ItemVisit = std::function<bool(LayerOrGroupItem* item)>;
    using ItemList = QList<LayerOrGroupItem*>;

    explicit LayerManager(PaintContext* context);
    ~LayerManager();
    LayerManager(const LayerManager&) = delete;
    LayerManager& operator=(const LayerManager&) = delete;

    // --- Traversal (LayerManagerLookup.cpp); a false visit stops it all ---
    // Key -1 walks every key in ascending order.
    void preorderTraversal(int key, const KeyVisit& visit, bool includeRoot);
    void preorderTraversal(LayerOrGroupItem* item, const ItemVisit& visit, bool includeRoot);
    void postorderTraversal(int key, const KeyVisit& visit, bool includeRoot);

    // --- Roots and the active node ---
    // Made on demand, except in frame mode: null when the key has no frame root.
    LayerOrGroupItem* getRootItem(int key);
    LayerOrGroupItem* getActiveItem(int key);
    Layer* getActiveLayer(int key);
    void setActiveItem(int key, LayerOrGroupItem* item, bool notify = false);
    void setActiveItemById(int key, const QString& id);
    LayerOrGroupItem* setActiveLayer(int key, Layer* layer);

    // --- Lookup ---
    LayerOrGroupItem* getItemById(int key, const QString& id, bool includeRoot);
    Layer* getLayerById(int key, const QString& id);
    void cacheItem(LayerOrGroupItem* item);
    LayerOrGroupItem* findCachedItem(const QString& id);
    void uncacheItem(LayerOrGroupItem* item);

    // --- Queries (LayerManagerQueries.cpp) ---
    ItemList getItems(int key, bool includeGroups);
    QList<Layer*> getLayers(int key);
    ItemList getItemsFromItem(LayerOrGroupItem* item);
    QMap<int, ItemList> getMultiItems();
    ItemList getItemsForKey(int key);
    QMap<int, ItemList> getAllItemsByKey();
    QMap<int, QList<Layer*>> getAllLayersByKey(bool withFrames);
    int getLayerCount();
    float countLayerUnits(LayerOrGroupItem* item);
    float countLayerUnitsOfKey(int key);
    int getCompositionDepth(int key, bool countAll);
    bool allItemsBelongToKey(int key, const ItemList& items);
    LayerGroup* getGroup(LayerOrGroupItem* item);
    int indexInParent(LayerOrGroupItem* item);
    LayerOrGroupItem* getItemBelow(LayerOrGroupItem* item);
    LayerOrGroupItem* getItemAbove(LayerOrGroupItem* item);
    ItemList flattenSubItems(LayerOrGroupItem* item, bool groupsFirst);
    ItemList getSelectedDrawableItems(int key, bool includeHidden);
    ItemList getLayerItemsAtPoint(int x, int y);
    int countFollowingDescendants(LayerOrGroupItem* group, int position, const ItemList& flatList);
    QList<const LayerInfo*> flattenLayerInfo(const LayerInfo& info, bool skipSelf);

    // --- Frame mode (LayerManagerFrames.cpp); empty outside frame mode ---
    ItemList getFrameRoots();
    ItemList getFrameItems(int key);
    QMap<int, ItemList> getFrameItemsByKey();
    ItemList getAllFrameItems();
    QList<Layer*> getAllFrameLayers();
    bool isItemInCurrentFrames(int key, const QString& id);
    void setFrameMode(AnimFrameLink* controller, int key, bool on, ItemList* rootList);
    void setFrameRoot(int key, LayerOrGroupItem* root, bool resetSaved);
    // The key has no frame root: nothing is drawn or edited until one is set.
    void clearFrameRoot(int key);
    void saveAnimFrameRoot(int key);
    void restoreAnimFrameRoot(int key);
    void onGroupCollapsed(LayerOrGroupItem* group);

    // --- Edits (LayerManagerEdits.cpp); each returns the new node or null ---
    // Null also when the node has no live parent: in frame mode a key may
    // have no frame root.
    LayerOrGroupItem* addItem(int key, LayerOrGroupItem* parent, LayerGroup* group, Layer* layer, int index);
    LayerOrGroupItem* createGroup(const NewGroupParams& params);
    LayerOrGroupItem* createGroupFromInfo(int key, LayerOrGroupItem* parent, int index, const LayerInfo& info,
                                          bool keepClip);
    LayerOrGroupItem* createLayer(const NewLayerParams& params);
    LayerOrGroupItem* createLayerFromInfo(const LayerInfo& info, LayerOrGroupItem* parent);
    LayerGroup* newGroupData(LayerOrGroupItem* parent, const QString& id, bool groupNormal, bool withMask);
    Layer* newLayer(int key, LayerOrGroupItem* parent, const QString& id, bool withMask);
    Layer* makeRecordLayer(LayerOrGroupItem* item);
    // Frees the node and its subtree; from another thread deferred by id
    // (at once when there is no view to defer to).
    void deleteItem(LayerOrGroupItem* item);
    // Frees the listed nodes only; from another thread deferred by id.
    void deleteItem(const ItemList& items);
    bool detachItem(int key, LayerOrGroupItem* item);
    // Refuses (false) a target inside the item's own subtree or a node that
    // is gone; otherwise detaches it and inserts it under the target.
    bool moveItem(LayerOrGroupItem* item, LayerOrGroupItem* target, int index);
    void fixParentSub(LayerOrGroupItem* item);
    void finishRestoreLayerOrGroupItems();
    void mergeContainerMap(const QMap<QString, QString>& map);
    void setItemContainer(const QString& id, LayerOrGroupItem* container);
    void resetSize(int width, int height);
    void setAllLayerNeedSave();
    void flipAll(int key, OrvCanvas& scratch, bool vertical);
    void flipLayer(int key, Layer* layer, OrvCanvas& scratch, bool vertical);
    void clear(bool destroyDirectly);

    // --- Clipping stacks (LayerManagerClip.cpp) ---
    // Repairs the stacks among the children of each group; with
    // groupsAsLayers group children take part like layers, otherwise a
    // group child ends any stack.
    void fixClipMasks(const ItemList& groups, bool groupsAsLayers);
    // First pass of fixClipMasks: gives open stacks consecutive group ids.
    void renumberClipGroups(LayerOrGroupItem* group);
    // True when the selection cuts no clipping stack.
    bool isClipSelectionClosed(const ItemList& nodes, bool groupsAsLayers, bool alreadyExpanded);

    // --- Composition (LayerManagerCompose.cpp); render thread ---
    // Composes the item lists by key (all keys' items when none are given;
    // in frame mode the frame items) and sets contentBounds.
    void composeTrees(const QMap<int, ItemList>& lists = {});

    // --- Canvas copies (LayerManagerCopy.cpp); need the view transform ---
    // Replaces the target's pixels and content rect with the source's;
    // nothing without a source.
    void copyCanvas(OrvCanvas* source, OrvCanvas* target);
    void copyLayerContent(Layer* source, Layer* target, bool mask);
    // The same GL rectangle from the source into the target, unfiltered.
    void copyCanvasRect(OrvCanvas* target, OrvCanvas* source, int x0, int y0, int x1, int y1);

    PaintContext* const context;
    const std::unique_ptr<LayerCompositor> compositor;
    std::function<void()> activeChangedCallback;
    // Set by the canvas view: its paint parameters and its layer-list
    // notification to the host.
    std::function<LayerCanvasState()> canvasState;
    std::function<void()> notifyUpdateLayerList;
    QMap<int, LayerOrGroupItem*> rootItems;
    QMap<int, LayerOrGroupItem*> activeItems;
    std::array<float, 4> contentBounds{};
    Layer* previousActiveLayer = nullptr;
    QHash<QString, LayerOrGroupItem*> idCache;
    bool frameMode = false;
    int animKey = 0;
    AnimFrameLink* animController = nullptr;
    QMap<int, ItemList*> frameRootLists; // owned by the animation side
    QHash<QString, QString> containerOf;
    QMap<int, LayerOrGroupItem*> containerRoots;
    bool noFrameRoot = false;
    LayerOrGroupItem* savedContainerRoot = nullptr;
    LayerOrGroupItem* savedActiveItem = nullptr;
    uint8_t recomposeFlag = 0;
    bool restoreFinished = false;
    // Set by an opening that has made sure every id it adds is new: addItem
    // then does not search the trees for it, which would cost the whole
    // tree for every node.
    bool restoreIdsChecked = false;

private:
    bool isValid(const LayerOrGroupItem* item) const;
    bool isLayerOrGroup(LayerOrGroupItem* item);
    LayerCanvasState currentState() const;
    bool preorderVisit(int key, LayerOrGroupItem* item, const KeyVisit& visit, bool includeRoot);
    bool postorderVisit(int key, LayerOrGroupItem* item, const KeyVisit& visit, bool includeRoot);
    bool offered(LayerOrGroupItem* item, bool includeRoot);
    void flattenInto(LayerOrGroupItem* item, bool groupsFirst, ItemList& out, QSet<LayerOrGroupItem*>& seen);
    void collectDrawable(LayerOrGroupItem* item, bool includeHidden, LayerOrGroupItem* active, ItemList& out);
    bool isOnRenderThread() const;
    void deleteNow(LayerOrGroupItem* item);
    void deleteListNow(const ItemList& items);
    bool canDeleteNow() const;
    void deferDelete(const QStringList& ids, bool asList);
    void placeAsContainer(LayerOrGroupItem* item, LayerOrGroupItem* parent);
    void insertChild(LayerOrGroupItem* parent, LayerOrGroupItem* item, int index);
    void applyGroupClipRule(LayerOrGroupItem* item, bool groupNormal, bool breakOnly);
    void applyLayerClipRule(LayerOrGroupItem* item, bool joinGroups);
    void flipItem(LayerOrGroupItem* item, OrvCanvas& scratch, bool vertical);
    void fixClipStacksOf(LayerOrGroupItem* group, bool groupsAsLayers);
    // Each listed node without a listed ancestor, with its subtree; firstTop
    // receives the first such subtree.
    ItemList expandSelection(const ItemList& nodes, ItemList* firstTop);
};
