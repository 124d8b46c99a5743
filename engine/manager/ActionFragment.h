#pragma once

#include "OrvGeometry.h"

#include <google/protobuf/any.pb.h>

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ActionFragmentProto;
class LayerOrGroupItem;
namespace orv::action {
struct HistoryEntry;
}
class PaintContext;
struct KeyActionLists;

// One recorded edit: its packed action, the rectangles it touched, its
// number and the names of the undo data files holding the pixels of its
// planes before and after the edit. Fragments are never freed one by one:
// each joins the live set of the paint context that was current when it was
// built, and that set is freed with the context. Render thread only, except
// cacheSize, which the IO thread raises after a write.
class ActionFragment {
public:
    // Rect and action may be null; the action is taken over.
    ActionFragment(const OrvRect* rect, int32_t number, std::unique_ptr<google::protobuf::Any> action);
    ~ActionFragment();
    ActionFragment(const ActionFragment&) = delete;
    ActionFragment& operator=(const ActionFragment&) = delete;

    // The paint context of the current view; the canvas view installs it.
    using OwnerSource = PaintContext* (*)();
    static void setOwnerSource(OwnerSource source);
    static OwnerSource ownerSource();

    void setAction(std::unique_ptr<google::protobuf::Any> newAction);
    void renumber(int32_t newNumber);
    void setPhotoFileNameIfEmpty(const QString& name);
    // Element i overwrites element i or is appended; extra old elements stay.
    void setPreBoundRectList(const std::vector<OrvRect>& rects);
    void setAfterBoundRectList(const std::vector<OrvRect>& rects);
    void setAfterBoundRectIfValid(const OrvRect& r);

    // Undo data file names: n.dat for a one-plane step, n.i.dat and n.i.0.dat
    // for the planes of a multi-plane step.
    QString getDataFileName() const;
    // The number the data files carry: a step filed late is renumbered, but
    // the files written under its first number keep their names.
    int32_t dataNumber() const { return oldNumber != 0 ? oldNumber : number; }
    QStringList genPreDataFileNames(int32_t count);
    QStringList getPreDataFileNames() const;
    QStringList genAfterDataFileNames(int32_t count);
    QStringList getAfterDataFileNames() const;
    // One plane per layer, one more per layer or group mask canvas. With no
    // plane at all returns nothing and leaves preDataCount alone.
    QStringList genPreDataFileNamesForItems(const std::vector<LayerOrGroupItem*>& items);

    // Calls fn with the action, or with the msg of its PaintMsg envelope.
    // An empty fn throws std::bad_function_call.
    bool visitAction(const std::function<bool(const google::protobuf::Any&)>& fn) const;
    // realActionCount of an Action head (bare or enveloped); else 0.
    int32_t getRealActionCount() const;

    // The two halves of moving a composed step between the undo and redo
    // lists; the caller moves the head itself.
    void moveComposeMembersToRedo(KeyActionLists& lists, int headIndex);
    void moveComposeMembersToUndo(KeyActionLists& lists);

    void toProto(ActionFragmentProto* out) const;
    // Fills this fragment from a stored record, building its sub-fragments.
    // Stored records may come from anywhere, so values no fragment can hold
    // are refused with a message and leave this fragment untouched: data
    // file counts below 0 or above the per-entry limit, a negative cache
    // size, a photo name that leaves its folder.
    bool fromProto(const ActionFragmentProto& record, QString* error);

    // The plain history form, which the stored form and the reopen restore
    // share with the schema-level history.
    orv::action::HistoryEntry toEntry() const;
    // A new fragment with its sub-fragments, hidden flag included, all of
    // them members of owner's live set (of the current view's when null).
    static ActionFragment* fromEntry(const orv::action::HistoryEntry& entry, PaintContext* owner);

    // Takes the context's live set out and frees every fragment in it.
    static void deleteAllOfContext(PaintContext* context);

    PaintContext* owner = nullptr;
    bool hasDelete = false;
    int32_t redoUndoType = 0;
    int32_t transferNumber = 0;
    std::atomic<int64_t> cacheSize{0};
    std::unique_ptr<google::protobuf::Any> action;
    bool hidden = false;
    std::vector<ActionFragment*> subActionFragments;
    bool isDelayAction = false;
    OrvRect rect;
    OrvRect preBoundRect;
    OrvRect afterBoundRect;
    std::vector<OrvRect> preBoundRectList;
    std::vector<OrvRect> afterBoundRectList;
    int32_t number = 0;
    int32_t oldNumber = 0;
    QString photoFileName;
    int32_t preDataCount = 0;
    int32_t afterDataCount = 0;
};

// The number in front of the first "." of an undo data file name; -1 for an
// empty name or one that does not start with a number.
int32_t parseActionNumber(const QString& fileName);
