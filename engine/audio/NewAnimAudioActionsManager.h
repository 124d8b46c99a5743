#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

class BaseAction;
class OrvAudioTrackSlice;
class PaintContext;

// Records the edits of the timeline's audio slices as undo steps (a typed
// JSON text each), applies them forwards and backwards to the view's slice
// list, and writes the list to the draft's "audio.dat" after every step.
class NewAnimAudioActionsManager {
public:
    // The slices before and after an edit; the action does not own them.
    class AnimAudioBaseAction {
    public:
        virtual ~AnimAudioBaseAction() = default;
        OrvAudioTrackSlice* oldSlice = nullptr;
        OrvAudioTrackSlice* newSlice = nullptr;
    };
    class AddAction : public AnimAudioBaseAction {};
    class ChangeVolumeAction : public AnimAudioBaseAction {
    public:
        double oldVolume = 0;
        double newVolume = 0;
    };
    class DeleteAction : public AnimAudioBaseAction {};
    class ClipAction : public AnimAudioBaseAction {
    public:
        double newStartTime = 0;
        double newAudioStartTime = 0;
        double newDuration = 0;
        double oldStartTime = 0;
        double oldAudioStartTime = 0;
        double oldDuration = 0;
        double oldDurationClipped = 0;
    };
    class CopyAction : public AnimAudioBaseAction {};
    class MoveAction : public AnimAudioBaseAction {
    public:
        double oldStartTime = 0;
        double newStartTime = 0;
        int oldTrackIndex = 0;
        int newTrackIndex = 0;
    };
    class ChangeSizeAction : public AnimAudioBaseAction {
    public:
        double oldStartTime = 0;
        double newStartTime = 0;
        double oldAudioStartTime = 0;
        double newAudioStartTime = 0;
        double oldDuration = 0;
        double newDuration = 0;
    };

    NewAnimAudioActionsManager(PaintContext* context, QList<OrvAudioTrackSlice*>* slices);

    QJsonObject sliceToJson(OrvAudioTrackSlice* slice);
    void sliceFromJson(OrvAudioTrackSlice* slice, const QJsonObject& object);
    QString actionToJson(AnimAudioBaseAction* action);
    // Null for a type outside 1..7.
    AnimAudioBaseAction* actionFromJson(int type, const QString& json);
    static int actionType(AnimAudioBaseAction* action);

    // The caller has applied the edit already.
    void recordAction(AnimAudioBaseAction* action, const QString& json);
    void redoAction(AnimAudioBaseAction* action);
    void undoAction(AnimAudioBaseAction* action);
    void redoRecord(const BaseAction* record);
    void undoRecord(const BaseAction* record);
    void removeSlice(OrvAudioTrackSlice* slice);
    void saveAudioData();

    void setAudioDataPaths(const QString& dataPath, const QString& tmpPath)
    {
        audioDataPath = dataPath;
        audioDataTmpPath = tmpPath;
    }
    QString audioDataFilePath() const { return audioDataPath; }

private:
    // A new slice of this context's registry, filled from o.
    OrvAudioTrackSlice* sliceFromActionJson(const QJsonObject& o);
    void applyAction(AnimAudioBaseAction* action, bool redo);
    void applyRecord(const BaseAction* record, bool redo);
    // Frees the action's slices that no list took, when no registry owns them.
    void releaseUnlisted(AnimAudioBaseAction* action);

    PaintContext* context = nullptr;
    QList<OrvAudioTrackSlice*>* slices = nullptr;
    QString audioDataPath;
    QString audioDataTmpPath;
};
