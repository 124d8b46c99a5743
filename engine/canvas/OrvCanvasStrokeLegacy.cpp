#include "BrushModel.pb.h"
#include "DabVertexStreams.h"
#include "DrawModel.pb.h"
#include "GLCapabilities.h"
#include "OrvCanvas.h"
#include "OrvPath.h"
#include "StrokeDabLayout.h"

#include <algorithm>
#include <cmath>

// The first-generation renderer, kept so that drafts drawn with it replay
// as they were painted.
OrvRect OrvCanvas::drawStrokeLegacy(const StrokeArgs& legacyArgs, const StrokeCallbacks& callbacks)
{
    StrokeArgs args = legacyArgs;
    args.mixFlag = false;
    args.listenerFlag = false;
    args.wigglyMode = false;
    beginStrokeState(args);
    if (isLiquifyBrushType(args.brushType))
        return drawLiquify(args); // one copy below line version 26
    beginLegacyStrokeState(m_stroke);
    // Smudge strokes are drawn from one canvas, without copies; datura
    // mirrors did not exist yet.
    if (args.mirror && args.brushType != kBruSmear) {
        setupStrokeMirror(false);
        if (m_stroke.mirror.type == 5) {
            m_stroke.mirror.type = 0;
            m_stroke.mirror.copyCount = 1;
        }
    }
    OrvPath& path = *args.path;
    const bool main = path.mainStateSelected();
    const int count = m_stroke.pointCount;
    const GLCapabilities& caps = glCapabilities();
    const bool limited = m_stroke.mixRender && args.brushType == kBruSmear && m_stroke.brushVersion > 12 &&
                         (caps.extFetch || caps.armFetch);
    DabVertexStreams& streams = dabVertexStreams();
    OrvRect dirty;
    double largest = 0;
    do {
        streams.clear();
        const int first = path.firstUnrendered(main);
        const int end = limited ? std::min(count, first + 50) : count;
        const DabBatchResult batch = layoutLegacyStrokeBatch(m_stroke, end, width(), height(), streams, largest);
        dirty.unite(batch.rect);
        strokeRect = batch.rect;
        if (callbacks.onStrokeEnd && count > 0) {
            const OrvPoint& last = path.point(count - 1);
            callbacks.onStrokeEnd(last.x, last.y, m_stroke.shapeTexture, 0.0);
        }
        if (callbacks.onDabsRendered)
            callbacks.onDabsRendered(dirty, args.brush, args.fixedPressure, false, true, args.sourceCanvas, this);
        if (const auto& mixPoint = path.brushState().lastMixPoint) {
            const float reach = float(largest / 2 + 1);
            strokeRect.set(std::max(0.0f, mixPoint->x - reach), std::max(0.0f, mixPoint->y - reach),
                           std::min(float(width()), mixPoint->x + reach),
                           std::min(float(height()), mixPoint->y + reach));
        }
        if (batch.dabsPlaced > 0 && args.renderDabs)
            drawDabBatchLegacy(m_stroke, streams);
        if (path.firstUnrendered(main) >= count)
            path.brushState().bytes.rendered = true;
    } while (args.endCount == -1 && path.firstUnrendered(main) < count);
    if (callbacks.onStrokeSize && m_stroke.lastSize > 0)
        callbacks.onStrokeSize(m_stroke.lastSize);
    return dirty;
}
