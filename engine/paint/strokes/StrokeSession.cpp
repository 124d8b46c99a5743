#include "StrokeSession.h"

#include "BrushModel.pb.h"

void StrokeSession::beginStroke()
{
    mainTaper = {};
    dualTaper = {};
    regions.clear();
}

void StrokeRegionAreas::clear()
{
    for (int i = 0; i < 3; ++i)
        restore[i] = refresh[i] = OrvRect();
    restoreList.fill(OrvRect());
    refreshList.fill(OrvRect());
}

void StrokeSession::applyTaperLengths(Brush& copy) const
{
    if (dualTaper.set && copy.has_dualbrush()) {
        copy.mutable_dualbrush()->set_taperheadlength(dualTaper.head);
        copy.mutable_dualbrush()->set_tapertaillength(dualTaper.tail);
    }
    if (mainTaper.set) {
        copy.set_taperheadlength(mainTaper.head);
        copy.set_tapertaillength(mainTaper.tail);
    }
}

