#pragma once

// What the view keeps for strokes beside the line record: the taper lengths
// a stroke was drawn with, the liquefy state a liquid stroke starts from,
// and the hooks through which the brush and draft sides are reached.
// Render thread only, like the rest of the stroke state.

#include <QString>

#include <functional>

class Brush;
class BrushData;

// Head and tail lengths one taper pass used; unset until a pass ran.
struct StrokeTaperLengths {
    float head = 0.0f;
    float tail = 0.0f;
    bool set = false;
};

class StrokeSession {
public:
    // A new stroke forgets the lengths of the previous one.
    void beginStroke();
    // The stroke's brush copy carries the lengths it was drawn with, so a
    // replay of the recorded brush tapers alike.
    void applyTaperLengths(Brush& copy) const;

    StrokeTaperLengths mainTaper;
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
    // The open draft's brush table, set by the draft side; null while no
    // draft is open.
    BrushData* draftBrushes = nullptr;
};
