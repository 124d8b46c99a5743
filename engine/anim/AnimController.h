#pragma once

#include "AnimEditResults.h"
#include "AnimFrameLink.h"
#include "TimelineLink.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>

class AnimData;
class AnimTrackData;
class FrameContentList;
class FrameRender;
class IOrvAudioTrackSlice;
class LayerOrGroupItem;
class LayersFrameContentList;
class OrvAudioTrackSlice;
class PaintContext;
class SoundFrameContentList;
class Track;

// The track timeline of one open animation draft: the tracks it owns, the
// active track and frame, timing, onion settings, the play interval, the
// id registries and the clipboard's slots; converts itself to and from the
// draft's AnimData record. Render thread, except the few reads and setters
// the engine view makes on the host's thread.
class AnimController : public TimelineLink, public AnimFrameLink {
public:
    using Range = QPair<int, int>; // start, one past the end

    explicit AnimController(PaintContext* context);
    ~AnimController() override;
    AnimController(const AnimController&) = delete;
    AnimController& operator=(const AnimController&) = delete;

    // --- Records ---
    static std::unique_ptr<AnimController> fromAnimData(PaintContext* context, const AnimData& data);
    static std::unique_ptr<AnimController> fromAnimDataForRepair(PaintContext* context, const AnimData& data);
    void toAnimData(AnimData& data);
    static QMap<QString, QString> readLayerAndRootIdMap(const AnimData& data);
    // Repair lists take the audio start and size of the live sound list of
    // the same id.
    void syncRepairSoundLists();

    // --- Tracks ---
    Track* getTrack(const QString& id) const;
    Track* trackAt(int index) const;
    int indexOfTrack(Track* track) const;
    int activeTrackIndex() const;
    Track* trackBefore(Track* track) const;
    Track* trackRegistered(const QString& id) const;
    // The live track of exactly this id on the timeline; null for a cut,
    // deleted or unknown one (no fallback to the default track, so an edit
    // by id and its record name the same track).
    Track* listedTrack(const QString& id) const;
    int nextTrackNumber() const;
    QString getActiveTrackId() const;
    QImage trackFrameImage(const QString& trackId, int frameIndex, int width, int height);
    // The view's first track and frame are made through these; the other
    // timeline edits build on them.
    Track* getOrCreateTrack(const QString& id);
    void insertTrackAfter(Track* track, const QString& afterId);
    LayersFrameContentList* getOrCreateLayersFrameContentList(const QString& listId, QList<LayerOrGroupItem*>* layerSource,
                                                              const QString& rootGroupId, const QString& firstLayerId,
                                                              int size);
    FrameContentListInsertResult insertFrameContentListAt(Track* track, int frameIndex, FrameContentList* list);

    // --- Timeline edits (AnimControllerEdits.cpp). Objects that are not
    // alive give the empty result and change nothing. ---
    void registerTrackFromData(const AnimTrackData* record);
    Track* cloneTrack(Track* source, const QString& newId, bool deep);
    void reinsertTrackAfter(Track* track, const QString& afterId);
    void moveTrack(int fromIndex, int toIndex);
    bool deleteTrack(const QString& id);
    void setTrackEnabled(const QString& id, bool enabled);
    void setTrackName(const QString& id, const QString& name);
    SoundFrameContentList* getOrCreateSoundFrameContentList(const QString& listId, OrvAudioTrackSlice* slice,
                                                            const QString& sliceKey, int size);
    void registerFrameContentListFromData(const AnimFrameContentListData* record);
    FrameContentList* cloneFrameContentList(FrameContentList* source, const QString& newId, bool deep);
    bool insertFrameContentListBetween(FrameContentList* list, const QString& trackId, const QString& previousListId,
                                       const QString& nextListId, int gap);
    void relinkNeighbours(const QString& trackId, const QString& previousListId, const QString& nextListId,
                          int nextGap);
    FrameContentListRemoveResult removeFrameContentList(FrameContentList* list);
    void removeFrameContentLists(const QList<FrameContentList*>& lists);
    FrameContentListMoveResult moveFrameContentList(FrameContentList* list, const QString& targetTrackId,
                                                    int frameIndex);
    FrameContentListResizeResult resizeFrameContentList(Track* track, FrameContentList* list, bool atEnd, int count);
    void restoreFrameContentListSize(const QString& trackId, const QString& listId, int size, int gap, int nextGap);
    void setFrameContentListEnabled(FrameContentList* list, bool enabled);
    bool insertEmptyFrame(const QString& trackId, int frameIndex);
    bool insertEmptyFrames(const QString& trackId, int frameIndex, int count);
    bool deleteEmptyFrame(const QString& trackId, int frameIndex);
    int deleteEmptyFrames(const QString& trackId, int frameIndex, int count);
    TemporaryFrameCommitResult commitTemporaryFrame();
    void setDragPlaying(bool on);

    // --- Clipboard (AnimClipboard.cpp) ---
    void copyFrameContentLists(const QList<FrameContentList*>& lists);
    Track* copyTrack(const QString& id);
    FrameContentListCutResult cutFrameContentLists(const QList<FrameContentList*>& lists);
    void cutTrack(const QString& id);
    bool hasCutContent() const;
    AnimPasteContent getPasteContent() const;
    FrameContentListInsertResult pasteFrameContentLists(const QList<FrameContentList*>& lists, const QString& trackId,
                                                        int frameIndex);
    void pasteTrack(Track* track, const QString& afterId);
    void promotePasteContent();
    void clearCutContent();
    // Lists a paste from the cut slot placed, taken off again: held as cut
    // content once more (out of the copy slot).
    void holdAsCutContent(const QList<FrameContentList*>& lists);
    void clearClipboard();
    bool isPastedFromClipboard(const QList<QString>& listIds, bool copySlot) const;
    bool isPastedTrackFromClipboard(const QString& trackId, bool copySlot) const;
    bool isLayerInCutContent(const QString& layerId) const;
    void discardPasteContentReferencingLayer(const QString& layerId);

    // --- Content lists ---
    FrameContentList* findFrameContentList(const QString& trackId, const QString& listId) const;
    FrameContentList* findFrameContentListInTracks(const QString& listId) const;
    FrameContentList* frameContentListAt(const QString& trackId, int frameIndex) const;
    FrameContentList* frameContentListRegistered(const QString& listId) const;
    Range getFrameContentListRange(FrameContentList* list) const;
    Range activeFrameContentListRange() const;
    LayersFrameContentList* getLayersFrameContentList(const QString& layerId) const;
    QList<FrameContentList*> allFrameContentLists() const;
    QList<LayerOrGroupItem*> allRootGroups() const;

    // --- Layer and root ids ---
    void setLayerRootId(const QString& layerId, const QString& rootId);
    QString activeLayerIdOfRoot(const QString& rootId) const;
    void onLayerActivated(const QString& layerId);

    // --- Active track and frame ---
    void setActiveTrackAndFrame(Track* track, int frameIndex, bool forceFull, bool commitTemporary);
    bool setActiveFrameIfChanged(Track* track, int frameIndex);
    void refreshActive();
    void refreshActiveContent();
    void markAllFramesDirty();
    // The last frame of the animation length: int(frameRate * totalTimeSec) - 1.
    int lastFrameOfLength() const;

    // --- Timing and playback ---
    void setFrameRateAndLength(float totalTimeSec, int frameRate);
    float updatePlayDuration();
    void setPlaying(bool on);
    void setHideOnionSkin(bool on);
    void setEnablePlayInterval(bool on);
    void renderFrameAt(int frameIndex, bool withOnion, bool forceActiveVisible);
    void renderPlaybackFrame(bool suppressOnion);
    void renderFrame(int frameIndex, bool withOnion, bool forceActiveVisible);
    // The frame renderPlaybackFrame shows; no side effects.
    int playbackFrame() const;

    // --- Settings ---
    void setOnionSkin(bool enable, int beforeCount, int afterCount, uint32_t beforeColor, uint32_t afterColor,
                      float alphaStart, float alphaAdd, bool loop);
    void setLayersFrameCreateSize(int size);
    float animationLayerAllowance();

    // --- Registries ---
    void registerTrack(Track* track);
    void registerFrameContentList(FrameContentList* list);

    // --- TimelineLink ---
    void unregisterTrack(Track* track) override;
    void unregisterFrameContentList(FrameContentList* list) override;
    int timelineFrameRate() const override { return frameRate; }
    OrvAudioTrackSlice* lookupAudioSlice(const QString& uid) override;
    IOrvAudioTrackSlice* cloneAudioSlice(IOrvAudioTrackSlice* source) override;
    bool removeAudioSlice(IOrvAudioTrackSlice* slice, bool record) override;

    // --- AnimFrameLink (the layer manager in frame mode) ---
    QString getFrameActiveItemId(const QString& rootId) override { return activeLayerIdOfRoot(rootId); }
    QList<LayerOrGroupItem*> getLayerFrameRoots() override { return allRootGroups(); }
    void setFrameActiveItem(const QString& id) override { onLayerActivated(id); }
    void setItemContainer(const QString& id, const QString& containerId) override { setLayerRootId(id, containerId); }

    // --- Members, in the order the timeline model names them ---
    PaintContext* paintContext = nullptr;
    int coverPos = 0;
    int width = 0;
    int height = 0;
    int frameRate = 1;
    float totalTimeSec = 6.0f;
    int maxTrackLastFrame = -1;
    QString firstTrackId;
    Track* defaultTrack = nullptr;
    QList<Track*> tracks; // owned
    Track* activeTrack = nullptr;
    int activeFrameIndex = INT_MAX;
    QMap<QString, QString> layerAndRootIdMap;
    QMap<QString, FrameContentList*> repairFrameContentLists; // owned
    bool onionSkinEnable = true;
    int onionSkinBeforeCount = 1;
    int onionSkinAfterCount = 1;
    uint32_t onionSkinBeforeColor = 0xff006cffu;
    uint32_t onionSkinAfterColor = 0xffff0000u;
    float onionSkinAlphaStart = 0.5f;
    float onionSkinAlphaAdd = 0.2f;
    bool onionSkinLoop = false;
    int layersFrameCreateSize = 1;
    FrameRender* frameRender = nullptr; // owned
    std::function<OrvAudioTrackSlice*(const QString& uid)> audioSliceLookup;
    std::function<IOrvAudioTrackSlice*(IOrvAudioTrackSlice* source)> audioSliceCloner;
    std::function<void(IOrvAudioTrackSlice* slice, bool record)> audioSliceNotifier;
    // Takes a slice out of the view's lists; installed with the lookup and
    // the cloner. The notifier is the frame renderer's.
    std::function<bool(IOrvAudioTrackSlice* slice, bool record)> audioSliceRemover;
    // The view tells the host; installed by the view, called after every
    // change of the active track or frame.
    std::function<void()> activeFrameChanged;
    bool destroying = false;
    bool playing = false;
    bool dragPlaying = false; // the host scrubs the play head
    bool hideOnionSkin = false;
    float playTimeSec = 0.0f;
    bool enablePlayInterval = false;
    int playIntervalStartTime = -1;
    int playIntervalEndTime = -1;
    bool activeContentRefreshPending = false;
    QMap<QString, FrameContentList*> frameContentListsById; // not owning
    QMap<QString, Track*> tracksById;                       // not owning
    // The clipboard's slots; the cut ones own what they hold.
    QList<FrameContentList*> clipboardCutLists;
    QList<FrameContentList*> clipboardCopyLists;
    Track* clipboardCutTrack = nullptr;
    Track* clipboardCopyTrack = nullptr;

    // The id a holder track of cut lists is stored under.
    static const QString kCutCacheTrackId;

private:
    static FrameContentListInsertResult insertResultOf(const struct FrameContentListPlacement& placed);
    bool trackAlive(Track* track) const;
    bool listAlive(FrameContentList* list) const;
    void applyRecord(const AnimData& data, bool buildTracks);
    void freeCutContent();
    void freeLayerItemsOf(FrameContentList* list);
    // Unlinks a list from its track's chain and drops it from the registry
    // and from the clipboard's list slots.
    FrameContentListRemoveResult takeFrameContentList(FrameContentList* list, bool updateActive);
    bool listHoldsLayer(LayerOrGroupItem* root, const QString& layerId) const;
    // Whether the list lies in the chain of a listed track.
    bool isPlaced(FrameContentList* list) const;
    // Content no chain, track list or clipboard slot owns any more (a list
    // moved to no track, cut content the clipboard let go of). Undo may still
    // put it back, so it lives until the timeline ends; freed then when it is
    // still off the timeline.
    void keepStray(FrameContentList* list);
    void keepStray(Track* track);
    void freeStrays();
    // With the id each had: an address taken by a newer object is not it.
    QList<QPair<FrameContentList*, QString>> strayLists;
    QList<QPair<Track*, QString>> strayTracks;
};
