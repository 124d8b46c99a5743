#pragma once

#include "AnimData.pb.h"

#include <QList>
#include <QString>

class FrameContentList;
class Track;

// What the timeline's edits report; the view turns them into its undo
// records, and undo puts a list back from them. Ids are frame content list
// ids; an empty id means none.

// A list put into a chain.
struct FrameContentListInsertResult {
    bool inserted = false;
    QString previousListId;
    QString nextListId;
    int nextListPreviousGap = 1; // the next list's gap before the insertion; 0 without a next list
    explicit operator bool() const { return inserted; }
};

// A list taken out of its chain.
struct FrameContentListRemoveResult {
    bool removed = false;
    QString previousListId;
    int gap = 0; // the gap that was in front of the removed list
    QString nextListId;
    explicit operator bool() const { return removed; }
};

struct FrameContentListMoveResult {
    bool moved = false;
    FrameContentListRemoveResult removal;
    FrameContentListInsertResult insertion;
    explicit operator bool() const { return moved; }
};

struct FrameContentListResizeResult {
    bool done = false;
    int appliedCount = 0; // frames added (> 0) or removed (< 0)
    int oldGap = 0;
    int oldSize = 1;
    int oldNextGap = 0;
    AnimFrameContentListData oldData;
    explicit operator bool() const { return done; }
};

struct FrameContentListCutResult {
    bool done = true;
    QList<FrameContentListRemoveResult> removals; // one per cut list, in input order
};

// The temporary frame of an empty position, once it became a real list.
struct TemporaryFrameCommitResult : FrameContentListInsertResult {
    FrameContentList* list = nullptr;
};

// What a paste would put back: copied content when there is any, else cut
// content.
struct AnimPasteContent {
    bool fromCopy = false;
    QList<FrameContentList*> lists;
    Track* track = nullptr;
};
