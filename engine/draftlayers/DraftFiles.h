#pragma once

// The files of a draft folder beside its records: cleaning out layer files,
// photos, brush textures and audio files that no record names any more,
// listing the photos the draft's actions use, and copying the record files
// for sharing. They read the draft's records under its info lock and touch
// files on the calling thread.

#include "OrvGeometry.h"

#include <QString>
#include <QStringList>

#include <google/protobuf/any.pb.h>

#include <functional>
#include <vector>

class DraftEntity;

// Whether something outside the records (the animation frame clipboard)
// still holds a layer whose file has that name.
using LayerFileHeld = std::function<bool(const QString& fileName)>;

// Deletes what no record names: layer files the auto-save record does not
// name (the selection file only while selectionRect is empty); photos,
// textures and, in an animation draft, audio files that no recorded action,
// brush or audio slice names. A damaged pdata.dat keeps every photo,
// texture and audio file.
void clearNoUseDraftFiles(DraftEntity& draft, const OrvRect& selectionRect, const LayerFileHeld& frameClipboardHolds);

// Full paths in "photos" of the images the records, the given undo list and
// pdata.dat place, by photo type (0 or 1; others are left out). Duplicates
// stay.
void collectReferencedDraftFiles(DraftEntity& draft, const std::vector<google::protobuf::Any>& undoActions,
                                 QStringList& photoType0, QStringList& photoType1);

// Copies of the record files in a new folder of the engine's temporary
// folder: "paint.dat" (marked "orvpubdraft" as a shared copy), "pdata.dat"
// when the draft has one, "brush.dat", and the auto-save pair when the main
// record has pending actions. With autoSaveOnly the auto-save pair alone,
// as "paint.dat" and "brush.dat", unmarked. Empty when the folder cannot be
// made.
QStringList draftFilesForShare(DraftEntity& draft, bool autoSaveOnly);
