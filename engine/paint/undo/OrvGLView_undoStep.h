// What the undo and redo handlers of each edit type share: the step being
// applied, the canvases it restores and the pixel restore protocol. Private
// to the canvas view's undo files.
#pragma once

#include "OrvGLView.h"

#include "ActionFragment.h"
#include "LayerManager.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "common/OrvLog.h"

#include <QString>

#include <google/protobuf/any.pb.h>

#include <string>

class AutoSaveManager;
class CanNotRedoInfos;
class Layer;


namespace orv::undo_step {

struct Flags {
    bool countTransfer = false;
    bool replaying = false;
    bool quietWhenEmpty = false;
    bool force = false;
};

// What one call of realUndo or realRedo works with.
struct Step {
    Step(OrvGLView& v, ActionFragment& f, const Flags& fl, bool undo) : view(v), fragment(f), flags(fl), isUndo(undo) {}

    OrvGLView& view;
    ActionFragment& fragment;
    Flags flags;
    bool isUndo = true;
    int key = 0;
    int userId = 0;
    int frameId = 0;
    OrvRect redraw;
    bool treeChanged = false;
    bool failed = false;

    void fail(const QString& error)
    {
        failed = true;
        OrvLog(isUndo ? "OrvGLView::realUndo" : "OrvGLView::realRedo", __LINE__, error);
    }
    LayerManager* layers() const { return view.context->layerManager; }
    AutoSaveManager* saver() const { return view.context->autoSaveManager; }
    // The fragment's area; null (the whole canvas) when it has none.
    const OrvRect* area() const { return fragment.rect.isEmpty() ? nullptr : &fragment.rect; }
    void notice(const char* undoText, const char* redoText)
    {
        view.showUndoRedoNotice(key, QString::fromUtf8(isUndo ? undoText : redoText), flags.replaying);
    }
};

// One canvas of an item: a layer's pixels or mask, or a group's mask. The
// content rect goes through the layer when there is one.
struct Plane {
    OrvCanvas* canvas = nullptr;
    Layer* layer = nullptr;
    bool mask = false;

    OrvRect content() const;
    void setContent(const OrvRect& r) const;
};

Plane planeOf(LayerOrGroupItem* item, bool mask);
// The registered item of the step's key, or null.
LayerOrGroupItem* findItem(Step& s, const std::string& id);
QString afterName(const ActionFragment& fragment);
// Later undos and redos of the step read the rewritten record.
void rewriteAction(Step& s, const google::protobuf::Message& record);
// What re-running an add or copy does not bring back, read from the item's
// own record; the alpha lock only withAlphaLock.
CanNotRedoInfos propertiesOf(LayerOrGroupItem* item, bool withAlphaLock);
// Uploads a data file into the area; the content rect follows only on
// success, so a failed step leaves the plane exactly as it was.
bool loadInto(Step& s, const Plane& p, const QString& name, const OrvRect* area, const OrvRect& content);
// Undo of a one-canvas pixel edit: keeps the current pixels as the after-edit
// file, then restores the pre-edit ones.
bool restoreOne(Step& s, const Plane& p, bool keepAfterBound);
bool reapplyOne(Step& s, const Plane& p);
// Whether the named data can fill the plane's area; checked for every plane
// before any is touched, so a step of several planes applies all or none.
bool dataFits(Step& s, const Plane& p, const QString& name);

// Unpacks the edit's record; a record that does not parse fails the step.
template <class Record>
bool unpackEdit(Step& s, const google::protobuf::Any& edit, Record& out)
{
    if (edit.UnpackTo(&out))
        return true;
    s.fail(QStringLiteral("step %1: record does not parse").arg(s.fragment.number));
    return false;
}

// Runs handler(s, record) when the edit is a Record; false for other types.
template <class Record, class Handler>
bool handleEdit(Step& s, const google::protobuf::Any& edit, Handler handler)
{
    if (!edit.Is<Record>())
        return false;
    Record record;
    if (unpackEdit(s, edit, record))
        handler(s, record);
    return true;
}

// The handlers of each family of edits; false when the edit is none of the
// family's types. A handler that fails calls Step::fail.
bool dispatchPixelEdits(Step& s, const google::protobuf::Any& edit);      // OrvGLView_undoDispatch.cpp
bool dispatchInsertEdits(Step& s, const google::protobuf::Any& edit);     // OrvGLView_undoInsert.cpp
bool dispatchCopyDeleteEdits(Step& s, const google::protobuf::Any& edit); // OrvGLView_undoCopyDelete.cpp
bool dispatchMoveEdits(Step& s, const google::protobuf::Any& edit);       // OrvGLView_undoMove.cpp
bool dispatchMergeEdits(Step& s, const google::protobuf::Any& edit);      // OrvGLView_undoMerge.cpp
bool dispatchAttributeEdits(Step& s, const google::protobuf::Any& edit);  // OrvGLView_undoAttr.cpp
bool dispatchMaskEdits(Step& s, const google::protobuf::Any& edit);       // OrvGLView_undoMasks.cpp
bool dispatchLayerMaskEdits(Step& s, const google::protobuf::Any& edit);  // OrvGLView_undoLayerMask.cpp
bool dispatchResizeEdits(Step& s, const google::protobuf::Any& edit);     // resize/OrvGLView_resizeUndo.cpp
bool dispatchViewSettingEdits(Step& s, const google::protobuf::Any& edit); // view/OrvPaintView_background.cpp
bool dispatchSelectionEdits(Step& s, const google::protobuf::Any& edit);  // transform/OrvGLView_selectionUndo.cpp
bool dispatchPlaceEdits(Step& s, const google::protobuf::Any& edit);      // OrvGLView_undoPlace.cpp
bool dispatchLegacyFrameEdits(Step& s, const google::protobuf::Any& edit); // OrvGLView_undoFrames.cpp

} // namespace orv::undo_step
