// The gradient fill tool's slots: each becomes a render-thread job on the
// view's module.
#include "OrvPaintView.h"

#include "GradientModule.h"

void OrvPaintView::setGradientFillParams(GradientFillType type, SamplerType samplerType, float expand, float tolerance,
                                         bool anti)
{
    if (!readyFor("setGradientFillParams"))
        return;
    PaintContext* const owner = context;
    const int32_t kind = int32_t(type), sampler = int32_t(samplerType);
    queueEvent([this, owner, kind, sampler, expand, tolerance, anti] {
        // A job left from an earlier draft's context changes nothing.
        if (context == owner)
            gradientState().setParams(kind, sampler, expand, tolerance, anti);
    }, QStringLiteral("OrvPaintView::setGradientFillParams"), false);
}

void OrvPaintView::setGradientFillCtrl(int id, unsigned int color, float alpha)
{
    if (!readyFor("setGradientFillCtrl"))
        return;
    PaintContext* const owner = context;
    queueEvent([this, owner, id, color, alpha] {
        if (context != owner)
            return;
        GradientModule& g = gradientState();
        g.setCtrlColor(id, color);
        g.setCtrlAlpha(id, alpha);
        g.fill(nullptr);
    }, QStringLiteral("OrvPaintView::setGradientFillCtrl"), false);
}

void OrvPaintView::removeGradientFillCtrl(int id)
{
    if (!readyFor("removeGradientFillCtrl"))
        return;
    PaintContext* const owner = context;
    queueEvent([this, owner, id] {
        if (context == owner) {
            gradientState().removeCtrl(id);
            syncGradientAssistMode();
        }
    }, QStringLiteral("OrvPaintView::removeGradientFillCtrl"), false);
}

void OrvPaintView::installGradientLinks()
{
    specialStateEnds.gradientFill = [this](int) { submitOpenGradient(); };
}
