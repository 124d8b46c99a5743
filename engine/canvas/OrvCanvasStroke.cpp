#include "BrushModel.pb.h"
#include "CanvasLog.h"
#include "DabVertexStreams.h"
#include "OrvCanvas.h"
#include "OrvPath.h"
#include "StrokeDabLayout.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

OrvRect OrvCanvas::drawStroke(const StrokeArgs& args, StrokeCallbacks callbacks)
{
    assertRenderThread();
    if (!args.path || !args.brush)
        return {};
    if (args.lineVersion < 8) {
        qCWarning(lcOrvCanvas) << "drawStroke: no renderer for line version" << args.lineVersion;
        return {};
    }
    return drawStrokeCurrent(args, callbacks);
}

void OrvCanvas::beginStrokeState(const StrokeArgs& args)
{
    // Smudge strokes read the canvas under them while they paint.
    const bool mixRender = args.sourceCanvas && args.brushType == kBruSmear;
    beginStrokeRenderState(m_stroke, args, mixRender);
    if (isLiquifyBrushType(args.brushType))
        return;
    m_stroke.firstIndex = args.path->firstUnrendered(args.path->mainStateSelected());
    m_stroke.pointCount = args.path->publishedCount();
    m_stroke.step = args.path->step();
    m_stroke.presetAngle = args.lineVersion >= 33 && m_stroke.rotationMode == kRotStart &&
                           args.path->storedRotation().has_value();
}

void OrvCanvas::setupStrokeMirror(bool liquify)
{
    m_stroke.mirror = strokeMirrorSetup(m_stroke.args.mirror, float(height()), liquify ? &m_grid : nullptr);
    for (size_t i = 0; i < m_stroke.mirror.matrices.size(); ++i)
        mirrorMatrices[i] = m_stroke.mirror.matrices[i];
}

double OrvCanvas::strokeEndAngle() const
{
    const StrokeRenderState& s = m_stroke;
    const OrvPath& path = *s.args.path;
    const int last = path.publishedCount() - 1;
    double direction = 0;
    if (s.rotationMode == kRotPen || s.rotationMode == kRotPenOrientation)
        direction = double(path.point(last).rotAngle) * kPi / 180.0;
    else if (s.rotationMode != kRotFixed && last > 0)
        direction = std::atan2(double(path.point(last).y - path.point(last - 1).y),
                               double(path.point(last).x - path.point(last - 1).x));
    const double r = path.brushState(path.mainStateSelected()).numbers.lastRotationRandom;
    return 2 * r * s.rotationJitter - s.rotationJitter + s.rotation + direction;
}

OrvRect OrvCanvas::drawLiquify(const StrokeArgs& args)
{
    if (args.mirror)
        setupStrokeMirror(true);
    LiquifyStrokeParams p;
    p.source = args.sourceCanvas;
    p.useSelMask = args.useSelMask;
    p.selectionMask = args.selectionMask;
    p.path = args.path;
    p.brushType = args.brushType;
    p.radius = args.brush->width() * 0.5f;
    p.strength = args.brush->smearstrength();
    p.liquifyFlag = args.liquifyFlag;
    p.liquifyVersion = args.liquifyVersion;
    p.render = args.renderDabs;
    p.mirror = args.mirror;
    p.copyCount = args.lineVersion < 26 ? 1 : m_stroke.mirror.copyCount;
    p.lineVersion = args.lineVersion;
    return drawLiquifyStroke(p);
}

OrvRect OrvCanvas::drawStrokeCurrent(const StrokeArgs& args, const StrokeCallbacks& callbacks)
{
    beginStrokeState(args);
    OrvPath& path = *args.path;
    const bool main = path.mainStateSelected();
    if (isLiquifyBrushType(args.brushType))
        return drawLiquify(args);
    if (!m_stroke.mixRender && args.mirror)
        setupStrokeMirror(false);
    OrvRect dirty;
    DabVertexStreams& streams = dabVertexStreams();
    const int count = m_stroke.pointCount;
    do {
        streams.clear();
        const DabBatchResult batch = layoutStrokeBatch(m_stroke, count, width(), height(), streams);
        dirty.unite(batch.rect);
        if (callbacks.onDabsRendered)
            callbacks.onDabsRendered(dirty, args.brush, args.fixedPressure, args.listenerFlag, main,
                                     args.sourceCanvas, this);
        if (batch.dabsPlaced > 0 && args.renderDabs) {
            if (m_stroke.mixRender)
                qCWarning(lcOrvCanvas) << "drawStroke: smudge dabs are not drawn";
            else
                drawDabBatch(m_stroke, streams);
        }
        if (path.firstUnrendered(main) >= count)
            path.brushState().bytes.rendered = true;
    } while (args.endCount == -1 && path.firstUnrendered(main) < count);
    if (count > 0 && main && callbacks.onStrokeEnd) {
        const OrvPoint& last = path.point(count - 1);
        callbacks.onStrokeEnd(last.x, last.y, nullptr, strokeEndAngle());
    }
    if (callbacks.onStrokeSize && main && m_stroke.lastSize > 0)
        callbacks.onStrokeSize(m_stroke.lastSize);
    return dirty;
}
