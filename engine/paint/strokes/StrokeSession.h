#pragma once

// What the view keeps for strokes beside the line record: the taper lengths
// a stroke was drawn with, the liquefy state a liquid stroke starts from,
// and the hooks through which the brush and draft sides are reached.
// Render thread only, like the rest of the stroke state.

#include "OrvGeometry.h"

#include <QList>
#include <QString>

#include <functional>
#include <mutex>

class Brush;
class BrushData;

// Head and tail lengths one taper pass used; unset until a pass ran.
struct StrokeTaperLengths {
    float head = 0.0f;
    float tail = 0.0f;
    bool set = false;
};

// Areas the renderers reported while drawing, copied back before the next
// segment: one rectangle per stroke copy and one per mirror image of the
// first copy, for the restore and the refresh side.
struct StrokeRegionAreas {
    static constexpr int kMirrorSlots = 16;
    OrvRect restore[3];
    OrvRect refresh[3];
    QList<OrvRect> restoreList = QList<OrvRect>(kMirrorSlots);
    QList<OrvRect> refreshList = QList<OrvRect>(kMirrorSlots);
    void clear();
};

class StrokeSession {
public:
    // A new stroke forgets the lengths of the previous one.
    void beginStroke();
    // The stroke's brush copy carries the lengths it was drawn with, so a
    // replay of the recorded brush tapers alike.
    void applyTaperLengths(Brush& copy) const;

    StrokeTaperLengths mainTaper;
    StrokeRegionAreas regions;
    StrokeTaperLengths dualTaper;

    // The liquefy tool's kind of liquid stroke (DrawLine.BrushType, from
    // BRU_LIQUID_PINCH to BRU_LIQUID_RECREATE).
    int liquefyType = 2;
    // The liquefy layer was copied into both backups since the liquefy mode
    // began; the start of a liquefy mode calls liquefyModeStarted.
    bool liquefyBackupsTaken = false;
    void liquefyModeStarted() { liquefyBackupsTaken = false; }

    // The brush side's third brush slot; null or an empty function: none.
    std::function<const Brush*()> thirdBrushSlot;
    // The open draft's brush table and the lock its other readers take, set
    // by the draft side as it opens a draft; null while no draft is open.
    BrushData* draftBrushes = nullptr;
    std::mutex* draftBrushesMutex = nullptr;
};

// Adds the brush copy a stroke is recorded with to the open draft's brush
// table under penId, once; nothing while no draft is open.
void addToDraftBrushes(const StrokeSession& session, const QString& penId, const Brush& copy);
