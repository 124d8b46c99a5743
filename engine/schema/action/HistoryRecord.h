#pragma once

#include "ActionFragment.pb.h"
#include "HistoryEntry.h"

#include <QString>

// Conversion between history entries and their stored records.
namespace orv::action {

// Most data files one entry may name per side. No edit saves more planes
// than this; a larger count comes from a damaged or forged draft.
constexpr int32_t kMaxDataFilesPerEntry = 1 << 16;

// A rectangle edge as stored: truncated toward zero, saturating at the int
// limits instead of overflowing; NaN gives 0.
int32_t truncToInt32(float v);

// Stores an entry and its sub-entries. Rectangle edges are truncated toward
// zero; an empty single rectangle is left out, the two lists are written
// whatever they hold.
void toProto(const HistoryEntry& entry, ActionFragmentProto* out);

// Builds an entry and its sub-entries from a stored record. Records may come
// from a draft made elsewhere, so values that no entry can hold are refused
// with a message: a data-file count below 0 or above kMaxDataFilesPerEntry,
// a cache size below 0, or a photo file name that is not a path inside its
// folder.
bool fromProto(const ActionFragmentProto& record, HistoryEntry* out, QString* error);

// The stored history of a canvas: the running action number and the three
// lists in list order. Leaves the record empty when there is no history.
void saveForReopen(const CanvasHistory* history, ActionFragmentProtoUndoRedo4Reopen* out);

} // namespace orv::action
