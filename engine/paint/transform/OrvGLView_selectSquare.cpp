// The selection tool's square mode: the end of a dragged rectangle or
// ellipse is moved so that both sides are as long as the longer one.
#include "OrvGLView.h"

#include <cmath>

namespace {

// Along the drag: a side dragged back from the start grows backwards.
float towards(float from, float delta, float length)
{
    return delta < 0 ? from - length : from + length;
}

} // namespace

void OrvGLView::followSelectDrag(float x, float y)
{
    mSelectDragPoint[0] = x;
    mSelectDragPoint[1] = y;
    mSelectDragEnd[0] = x;
    mSelectDragEnd[1] = y;
    // Segments, lassos and the wand keep the pointer's own point.
    if (!selectSquare || (mSelectDragShape != 2 && mSelectDragShape != 3))
        return;
    const float dx = x - mSelectDragStart[0];
    const float dy = y - mSelectDragStart[1];
    if (std::fabs(dx) > std::fabs(dy))
        mSelectDragEnd[1] = towards(mSelectDragStart[1], dy, std::fabs(dx));
    else if (std::fabs(dx) < std::fabs(dy))
        mSelectDragEnd[0] = towards(mSelectDragStart[0], dx, std::fabs(dy));
}

bool OrvGLView::reshapeSelectDrag()
{
    if (mSelectDragHidden || (mSelectDragShape != 2 && mSelectDragShape != 3))
        return false;
    followSelectDrag(mSelectDragPoint[0], mSelectDragPoint[1]);
    renderCanvas();
    return true;
}
