// Pen pressure with the brush's curves and the pointer speed factor.
#include "OrvGLView.h"

#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "StrokePathSet.h"
#include "StrokePressure.h"
#include "ViewTransform.h"
#include "common/DisplayUnits.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

OrvGLView::PressResult OrvGLView::computePress(const OrvTouchPoint& point, const PressInput& in)
{
    PressResult r;
    if (!(point.pressure >= 0 && point.pressure <= 1) || !in.brush)
        return r;
    const Brush& brush = *in.brush;
    float main = 100;
    float secondary = 100;
    if (brush.supportpressure() && point.toolType == 2) {
        float p = point.pressure * 100;
        if (in.pressTable)
            p = in.pressTable[int(std::lround(std::clamp(point.pressure, 0.0f, 1.0f) * 255))] * 100;
        p = std::clamp(p, 0.0f, 100.0f);
        main = applyPressureCurve(brush, p);
        secondary = main;
        if (brush.usedualbrush() && &brush != &Brush::default_instance() && brush.has_dualbrush())
            secondary = applyDualPressureCurve(brush, brush.dualbrush(), p);
        r.speedApplies = brush.speedpress();
    } else if (!brush.speedpress()) {
        return r;
    } else {
        r.speedApplies = true;
    }
    if (r.speedApplies) {
        float v = px2dp(int(point.speed));
        const float z = in.zoom;
        v /= z <= 1 ? 1 - (1 - z) / 5 : 1 + (z - 1) / 5;
        const float limit = in.speedLimit;
        if (v > limit)
            r.speedFactor = 0;
        else if (v < 0)
            r.speedFactor = 100;
        else
            r.speedFactor = std::clamp((1 - v / limit) * 100, 0.0f, 100.0f);
    }
    r.baseMain = main;
    r.baseSecondary = secondary;
    r.main = main * r.speedFactor / 100;
    r.secondary = secondary * r.speedFactor / 100;
    return r;
}

float OrvGLView::getPress(OrvTouchEvent& event, int index, float value, float* secondary)
{
    if (secondary)
        *secondary = -1;
    if (index < 0 || index >= event.pointCount || index >= OrvTouchEvent::kMaxPoints)
        return -1;
    PressInput in;
    if (PaintEngine* engine = PaintEngine::existingInstance())
        in.brush = engine->getCurrentBrush(context->params->canvasKey);
    in.pressTable = m_callback ? m_callback->pressValues() : nullptr;
    in.zoom = context->viewTransform->getScale();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        in.speedLimit = 2.0f * float(screen->geometry().width());
    const PressResult r = computePress(event.points[index], in);
    // A press starts a stroke: the pressures of the last stroke must not
    // correct its first point.
    if (event.action == ORV_ACTION_PRESS)
        previousMainPress = previousSecondaryPress = -1;
    if (r.main < 0)
        return -1;
    if (r.speedApplies) {
        const float main = previousMainPress;
        const float second = previousSecondaryPress;
        const float factor = r.speedFactor;
        previousMainPress = r.baseMain;
        previousSecondaryPress = r.baseSecondary;
        queueEvent([this, main, second, factor, value] { fixFirstPointPressure(main, second, factor, value); },
                   QStringLiteral("OrvGLView::getPress"), false);
    }
    if (secondary)
        *secondary = r.secondary;
    return r.main;
}

void OrvGLView::fixFirstPointPressure(float previousMain, float previousSecondary, float factor, float value)
{
    // The press point had no speed of its own; until a second point exists
    // it takes the speed factor of the move after it. Without a pressure
    // before this one there is nothing to correct.
    if (!currentLine || currentLine->points_size() != 1 || previousMain < 0)
        return;
    const float main = previousMain * factor / 100 * value;
    const float second = previousSecondary * factor / 100 * value;
    DrawPoint* first = currentLine->mutable_points(0);
    first->set_pressure(main);
    if (second != main)
        first->set_secondarypressure(second);
    else
        first->clear_secondarypressure();
    if (strokePaths)
        strokePaths->setTouchPoint(first->x(), first->y(), main, float(first->rotangle()), 1, first->tiltangle(),
                                   second);
}
