#include "ReplayStrokePacing.h"

#include "BrushModel.pb.h"
#include "DrawModel.pb.h"

#include <algorithm>
#include <cmath>

namespace orv::replay {

int mirrorCopies(const MirrorInfo* mirror)
{
    if (!mirror)
        return 1;
    switch (mirror->mirrortype()) {
    case 0:
        return 1;
    case 1:
    case 2:
        return 2;
    case 3:
        return 4;
    case 4:
        return std::max(1, int(mirror->sectioncount()));
    case 5:
        return std::max(1, 2 * int(mirror->daturacount()));
    default:
        return 1;
    }
}

int widthFactor(float width)
{
    if (width <= 1.0f)
        return 20;
    if (width >= 5000.0f)
        return 1;
    return int(std::lround(20.0f - (width - 1.0f) * 19.0f / 4999.0f));
}

int stampBudget(float width, bool spread, int spreadPoints, int copies, int d)
{
    const int share = (spread ? std::max(1, spreadPoints) : 1) * std::max(1, copies);
    return std::max(4, widthFactor(width) * std::max(1, d) / share);
}

DualBudgets dualBudgets(int mainBudget, int dualBudget, int mainDone, int dualDone)
{
    const int common = std::min(mainBudget, dualBudget);
    if (mainDone > dualDone)
        return {common, common + (mainDone - dualDone)};
    return {common + (dualDone - mainDone), common};
}

int pointBudget(bool smearOrLiquid, int speedPointBudget)
{
    return smearOrLiquid ? 1 : std::max(1, speedPointBudget);
}

bool lineWithinBounds(const DrawLine& line, const OrvRect& bounds)
{
    for (const DrawPoint& p : line.points()) {
        // NaN fails every comparison, so it is outside too.
        if (!(p.x() >= bounds.left && p.x() <= bounds.right && p.y() >= bounds.top && p.y() <= bounds.bottom))
            return false;
    }
    return true;
}

bool isStampPacedLine(int lineType, int version, bool smear, bool liquid)
{
    return lineType == DrawLine::NORMAL && !smear && !liquid && version >= 8;
}

} // namespace orv::replay
