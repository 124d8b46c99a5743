// The view's stroke smoothing: one touch module per view, kept across
// strokes so the smoothing setting lasts until the host changes it.
#include "OrvGLView.h"

#include "TouchModule.h"

TouchModule& OrvGLView::touchModuleState()
{
    if (!touchModule)
        touchModule = std::make_shared<TouchModule>(context);
    return *touchModule;
}

void OrvGLView::setLineSmoothInGLThread(float amount)
{
    touchModuleState().setSmooth(TouchModule::kModeWindow, amount);
}
