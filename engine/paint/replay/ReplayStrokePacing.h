#pragma once

// How much of a recorded stroke one replay step draws: stamp budgets for
// lines paced by stamps, point budgets for lines paced by points, and the
// bounds every recorded point must lie in. Pure values, no clock and no GL,
// so that the pacing can be checked as tables.

#include "OrvGeometry.h"

class Brush;
class DrawLine;
class MirrorInfo;

namespace orv::replay {

// Copies a stroke is drawn in: 1 without a mirror, 2 for the two
// reflecting types, 4 for the four-way one, the section count for the
// rotating one and twice the petal count for the flower one.
int mirrorCopies(const MirrorInfo* mirror);

// 20 stamps per step for the finest brushes down to 1 at width 5000.
int widthFactor(float width);

// Stamps one brush may draw in a step at speed step d: the width factor
// times d, shared among the spread points and mirror copies, at least 4.
int stampBudget(float width, bool spread, int spreadPoints, int copies, int d);

// The budgets of the main and the dual brush of one step: both get the
// smaller budget, and the brush behind gets the difference on top so that
// both reach the same count. mainDone and dualDone: stamps each has drawn.
struct DualBudgets {
    int main = 0;
    int dual = 0;
};
DualBudgets dualBudgets(int mainBudget, int dualBudget, int mainDone, int dualDone);

// Path points a line paced by points may produce in a step: one for smudge
// and liquid lines, else the speed's point budget.
int pointBudget(bool smearOrLiquid, int speedPointBudget);

// Every point lies in bounds, edges included; a line without points does.
bool lineWithinBounds(const DrawLine& line, const OrvRect& bounds);

// The freehand kind of a line: stamp-paced lines take all their points on
// the first step and spread their stamps over the steps.
bool isStampPacedLine(int lineType, int version, bool smear, bool liquid);

} // namespace orv::replay
