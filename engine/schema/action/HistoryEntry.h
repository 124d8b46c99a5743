#pragma once

#include <google/protobuf/any.pb.h>

#include <QString>

#include <cstdint>
#include <deque>
#include <vector>

// The plain form of a canvas's undo history that the stored form converts
// to and from. The undo recorder keeps its own entries; it moves them into
// and out of these values when a draft is saved and opened.
namespace orv::action {

// A rectangle in canvas pixels, empty unless left < right and top < bottom.
struct EntryRect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    bool isEmpty() const { return !(left < right && top < bottom); }
    bool operator==(const EntryRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// One history entry: a recorded edit with the bookkeeping of its undo data
// files, which are named after its number.
struct HistoryEntry {
    google::protobuf::Any action;  // packed edit; an empty Any when the entry holds none
    std::vector<HistoryEntry> subEntries;
    bool hidden = false;           // member of a composed edit, behind its head; not stored
    bool isDelayAction = false;
    EntryRect rect;
    EntryRect preBoundRect;
    EntryRect afterBoundRect;
    std::vector<EntryRect> preBoundRectList;
    std::vector<EntryRect> afterBoundRectList;
    int32_t number = 0;
    QString photoFileName;         // a name inside the draft's "photos" folder, never absolute
    int32_t preDataCount = 0;
    int32_t afterDataCount = 0;
    bool hasDelete = false;
    int32_t redoUndoType = 0;
    int32_t transferNumber = 0;
    int64_t cacheSize = 0;
    int32_t oldNumber = 0;

    bool hasAction() const { return !action.type_url().empty() || !action.value().empty(); }
};

// The history of one canvas: its three lists, oldest entry first, the running
// action number and the count of steps the user sees (entries not hidden on
// the undo and redo lists).
struct CanvasHistory {
    std::deque<HistoryEntry> undoList;
    std::deque<HistoryEntry> redoList;
    std::deque<HistoryEntry> notUndoList;
    int32_t actionIndex = 0;
    int visibleCount = 0;

    void clearLists();
};

} // namespace orv::action
