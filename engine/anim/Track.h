#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <google/protobuf/repeated_ptr_field.h>

class AnimFrameContentListNodeData;
class AnimTrackData;
class FrameContentList;
class FrameDrawable;
class PaintContext;
class SoundFrameContentList;

// One list on a track, with the empty frames in front of it.
struct FrameContentListNode {
    PaintContext* context = nullptr;
    FrameContentList* list = nullptr; // owned while the node is on a track
    FrameContentListNode* prev = nullptr;
    FrameContentListNode* next = nullptr;
    int distanceBefore = 0;
    int previousDistanceBefore = 0; // the value before the last change; for undo
};

struct FrameContentListPlacement {
    bool ok = false;
    QString beforeFrameContentId;
    QString nextFrameContentId;
    int nextBeforeDistance = 0;
    FrameContentList* list = nullptr;
};

struct FrameContentListRemoval {
    bool found = false;
    QString beforeFrameContentId;
    int beforeDistance = 0;
    QString nextFrameContentId;
};

// Onion neighbours: the farthest earlier list first, then the later lists
// nearest first.
struct OnionFrameContentLists {
    QList<FrameContentList*> lists;
    int beforeCount = 0;
};

// One row of the timeline: a chain of frame content lists along the frame
// axis, each after a gap of empty frames. Changed on the render thread only;
// other threads test it with PaintContext::isTrackAlive first.
class Track {
public:
    using Range = QPair<int, int>; // start, one past the end

    Track(PaintContext* context, const QString& id);
    virtual ~Track();
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;

    virtual bool accepts(FrameContentList* list) = 0;
    virtual Track* clone(bool record) = 0;

    // --- Records ---
    static Track* fromData(PaintContext* context, const AnimTrackData& record, bool registerRoots);
    void toData(AnimTrackData* record);
    static QList<SoundFrameContentList*> soundFrameContentListsFromData(
        PaintContext* context, const google::protobuf::RepeatedPtrField<AnimFrameContentListNodeData>& nodes);

    // --- Editing ---
    FrameContentListPlacement insertFrameContentList(int frameIndex, FrameContentList* list);
    FrameContentListPlacement insertFrameContentLists(int frameIndex, const QList<FrameContentList*>& lists);
    bool addFrameContentList(FrameContentList* list, const QString& beforeFrameContentId,
                             const QString& nextFrameContentId, int distanceBefore);
    FrameContentListRemoval removeFrameContentList(FrameContentList* list);
    void relink(const QString& beforeFrameContentId, const QString& nextFrameContentId, int distanceBefore);
    void restoreFrameContentList(const QString& id, int size, int distanceBefore, int nextDistanceBefore);
    bool insertEmptyFrame(int frameIndex);
    bool insertEmptyFrames(int frameIndex, int count);
    bool removeEmptyFrame(int frameIndex);
    int removeEmptyFrames(int frameIndex, int count);
    int expandFrameContentList(FrameContentList* list, bool atEnd, int count);
    void removeAllContent(bool record);
    FrameContentList* setActiveFrame(int frameIndex, bool hint, bool commitTemporary);
    void setAlpha(float value);

    // --- Queries ---
    QList<FrameContentList*> getFrameContentLists() const;
    FrameContentList* getFrameContentListAt(int frameIndex) const;
    FrameContentList* getFrameContentListById(const QString& id) const;
    Range getFrameContentListRange(FrameContentList* list) const;
    int getStartIndex(FrameContentList* list) const;
    int getDistanceBefore(FrameContentList* list) const;
    int getDistanceAfter(FrameContentList* list) const;
    FrameContentList* getActiveFrameContentList() const;
    Range getActiveFrameContentListRange() const;
    int getLastFrameIndex() const { return lastFrameIndex; }
    FrameDrawable* getDrawableAt(int frameIndex, bool useTemporary, bool hint);
    void* getAuxiliaryAt(int frameIndex);
    OnionFrameContentLists getOnionFrameContentLists(int frameIndex, int beforeCount, int afterCount, bool loop);
    FrameContentListPlacement getFrameContentListPlacement(FrameContentList* list);

    PaintContext* const context;
    QString id;
    int trackNumber = 1;
    QString title;
    int layerTagColor = 0;
    bool isEnable = true;
    float alpha = 1.0f;
    FrameContentListNode* head = nullptr; // owned chain
    // Null while the active frame is an empty position. Never a freed node:
    // nodes taken off the chain are kept in `unlinked` until the next
    // setActiveFrame or the track's end.
    FrameContentListNode* activeNode = nullptr;
    int lastFrameIndex = -1;

protected:
    struct Found {
        FrameContentListNode* node = nullptr;
        int start = 0;
    };
    // The first node on the chain that match(node, start, end) takes; a
    // dead list on the way ends the walk with nothing.
    template <typename Match>
    Found findNode(Match match) const;
    Found nodeAt(int frameIndex) const;
    Found nodeOfId(const QString& id) const;
    Found nodeOfList(FrameContentList* list) const;
    // The node after which a list placed at frameIndex goes, with its end.
    Found insertionPoint(int frameIndex) const;
    bool isAlive(FrameContentList* list) const;
    void insertAfter(FrameContentListNode* after, FrameContentListNode* node, int gap);
    void insertFirst(FrameContentListNode* node, int gap);
    void unlink(FrameContentListNode* node);
    static void setDistance(FrameContentListNode* node, int value);
    void refreshLastFrameIndex();
    // The first node whose end lies after limit, with its start.
    Found firstEndingAfter(int limit) const;
    FrameContentListNode* makeNode(FrameContentList* list, int distanceBefore);
    // Links node after tail (first when tail is null) and makes it the tail.
    void appendNode(FrameContentListNode*& tail, FrameContentListNode* node);
    void retire(FrameContentListNode* node);
    void freeRetired();
    FrameContentListPlacement placementOf(FrameContentListNode* node, FrameContentList* list) const;

    QList<FrameContentListNode*> unlinked; // off the chain, kept until safe to free
};

// The only concrete track: accepts layers, sound, picture and text lists.
class NormalTrack : public Track {
public:
    NormalTrack(PaintContext* context, const QString& id);
    bool accepts(FrameContentList* list) override;
    Track* clone(bool record) override;
};
