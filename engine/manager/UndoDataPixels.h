#pragma once

#include <QString>

class ActionFragment;
class AutoSaveManager;
class OrvCanvas;
struct OrvRect;

// Undo data of one canvas plane: the raw pixels of a rect as read back from
// the texture (rows bottom-up, no header), written once on the IO thread and
// uploaded into the same rect of a canvas of the same format. The canvas
// view's saveLayerRectData and loadPaintDataAndSetTextureData forward here.
// Render thread, with the canvas's GL context current.
namespace orv::undo {

// Reads the rect (the whole canvas when null) and hands the bytes to the
// auto-save manager for the named file in its undo data folder. False, with
// nothing written, when the area is empty, memory is short or the read fails.
bool saveLayerRectData(AutoSaveManager& saver, ActionFragment* fragment, const QString& fileName,
                       OrvCanvas& canvas, const OrvRect* rect);

struct LoadResult {
    bool ok = false;
    QString error; // readable reason when not ok
};

// Uploads the named undo data into the rect of the canvas. Fails, leaving
// the canvas unchanged, when the data is missing, its size does not match
// the rect in the canvas's format, or the upload fails.
LoadResult loadPaintDataAndSetTextureData(AutoSaveManager& saver, const QString& fileName, OrvCanvas& canvas,
                                          const OrvRect* rect);

// The path of a data file in the manager's undo data folder.
QString undoDataPath(const AutoSaveManager& saver, const QString& fileName);

} // namespace orv::undo
