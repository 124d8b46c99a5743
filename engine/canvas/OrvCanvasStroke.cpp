#include "BrushModel.pb.h"
#include "CorePaintContext.h"
#include "DabVertexStreams.h"
#include "EngineServices.h"
#include "GLTexture.h"
#include "Math.h"
#include "OrvCanvas.h"
#include "OrvPath.h"
#include "OrvTextureManager.h"
#include "StrokeDabLayout.h"
#include "ViewTransform.h"

#include <cmath>

namespace {

// Smudge strokes and colour-mixing brushes read the canvas under them.
bool needsMixRender(const StrokeArgs& args)
{
    if (!args.sourceCanvas)
        return false;
    if (BrushLibrary* library = brushLibrary())
        return library->needSmearRender(args.brushType, args.brush, args.fixedPressure,
                                        args.path->mainStateSelected());
    return args.brushType == kBruSmear;
}

QString texturePath(bool shape, const Brush* brush)
{
    BrushLibrary* library = brushLibrary();
    if (!library)
        return {};
    return QString::fromStdString(shape ? library->brushMaskTexturePath(brush) : library->brushTexturePath(brush));
}

// The brush's shape and grain textures; a brush whose files are missing
// paints without them.
void loadStrokeTextures(StrokeRenderState& s, OrvTextureManager* manager, bool reduced)
{
    const Brush& b = *s.args.brush;
    if (!manager)
        return;
    if (s.useShape) {
        // The first-generation renderer takes its shapes without mipmaps.
        const bool mipmaps = s.args.lineVersion >= 8;
        const QString path = texturePath(true, &b);
        TextureData* shape =
            path.isEmpty() ? nullptr : manager->loadTexture(path, mipmaps, mipmaps, s.textureFilter, reduced);
        if (shape && shape->texture && shape->texture->isValid()) {
            const bool filtered = s.textureFilter > 0 && s.textureFilter != 3 && shape->processed &&
                                  shape->processed->isValid();
            s.shapeTextureId = int(filtered ? shape->processed->name() : shape->texture->name());
            s.shapeTexture = shape;
            setStrokeShapeRect(s, shape->width, shape->height, shape->alphaBounds);
        }
    }
    if (s.useTexture) {
        const QString path = texturePath(false, &b);
        TextureData* grain = path.isEmpty() ? nullptr : manager->loadTexture(path, false, false, 0, reduced);
        if (grain && grain->texture && grain->texture->isValid()) {
            s.textureId = int(grain->texture->name());
            s.textureWidth = grain->width;
            s.textureHeight = grain->height;
        }
    }
}

// Points a mixing batch may hold, so each batch reads what the last painted.
int mixBatchLimit(const StrokeRenderState& s, int canvasKind)
{
    if (canvasKind == 1 || canvasKind == 2)
        return 150;
    if (s.colourMixing)
        return std::max(2, int(0.1 * s.dabSize));
    return 50;
}
} // namespace

OrvRect OrvCanvas::drawStroke(const StrokeArgs& args, StrokeCallbacks callbacks)
{
    assertRenderThread();
    if (!args.path || !args.brush)
        return {};
    if (args.lineVersion < 8)
        return drawStrokeLegacy(args, callbacks);
    return drawStrokeCurrent(args, callbacks);
}

void OrvCanvas::beginStrokeState(const StrokeArgs& args)
{
    beginStrokeRenderState(m_stroke, args, needsMixRender(args));
    if (isLiquifyBrushType(args.brushType))
        return;
    if (kind == 1)
        m_stroke.textureFilter = 0;
    loadStrokeTextures(m_stroke, m_owner ? m_owner->textureManager : nullptr, reducedTextures);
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

std::optional<OrvIntRect> OrvCanvas::dabLimit(const OrvRect& dabs) const
{
    // Dabs are placed in canvas pixels only on a canvas of the view's size
    // drawn through the canvas projection.
    const ViewTransform* view = m_owner ? m_owner->viewTransform : nullptr;
    if (kind != 0 || m_stroke.mirror.copyCount > 1 || dabs.isEmpty() || !view
        || view->canvasWidth() != float(width()) || view->canvasHeight() != float(height()))
        return std::nullopt;
    return glRectAround(dabs, 2);
}

double OrvCanvas::strokeEndAngle() const
{
    const StrokeRenderState& s = m_stroke;
    const OrvPath& path = *s.args.path;
    const int last = path.publishedCount() - 1;
    double direction = 0;
    if (s.rotationMode == kRotPen || s.rotationMode == kRotPenOrientation)
        direction = double(path.point(last).rotAngle) * Math::PI / 180.0;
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
    const bool limited = m_stroke.mixRender && (m_stroke.colourMixing || kind == 1 || kind == 2);
    do {
        streams.clear();
        const int first = path.firstUnrendered(main);
        const int end = limited ? std::min(count, first + mixBatchLimit(m_stroke, kind)) : count;
        const DabBatchResult batch = layoutStrokeBatch(m_stroke, end, width(), height(), streams);
        strokeRect = batch.rect;
        dirty.unite(batch.rect);
        if (callbacks.onDabsRendered)
            callbacks.onDabsRendered(dirty, args.brush, args.fixedPressure, args.listenerFlag, main,
                                     args.sourceCanvas, this);
        const bool onCanvas = batch.rect.intersects(0, 0, float(width()), float(height()));
        if (batch.dabsPlaced > 0 && args.renderDabs && (!m_stroke.mixRender || onCanvas)) {
            // The dabs stay inside the batch's rect unless mirror copies
            // go elsewhere: this canvas and the one mixing reads note that much.
            const std::optional<OrvIntRect> limit = dabLimit(batch.rect);
            const GLTexture::DrawLimit own(texture, limit);
            const GLTexture::DrawLimit source(args.sourceCanvas ? args.sourceCanvas->texture : nullptr,
                                              args.sourceCanvas && args.sourceCanvas->width() == width()
                                                      && args.sourceCanvas->height() == height()
                                                  ? limit
                                                  : std::nullopt);
            drawDabBatch(m_stroke, streams);
        }
        if (path.firstUnrendered(main) >= count)
            path.brushState().bytes.rendered = true;
    } while (args.endCount == -1 && path.firstUnrendered(main) < count);
    if (count > 0 && main && callbacks.onStrokeEnd) {
        const OrvPoint& last = path.point(count - 1);
        callbacks.onStrokeEnd(last.x, last.y, m_stroke.shapeTexture, strokeEndAngle());
    }
    if (callbacks.onStrokeSize && main && m_stroke.lastSize > 0)
        callbacks.onStrokeSize(m_stroke.lastSize);
    return dirty;
}
