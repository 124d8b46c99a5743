#include "CanvasDrawing.h"
#include "CanvasLog.h"
#include "DrawModel.pb.h"
#include "GLTexture.h"
#include "Math.h"
#include "OrvCanvas.h"
#include "OrvPath.h"

#include <cmath>
#include <vector>

namespace {
constexpr int kPinch = 2;

// The program numbers kinds from push (0) to restore (5).
float programKind(int brushType, int lineVersion)
{
    int kind = brushType;
    if (lineVersion > 26 && (kind == 5 || kind == 6))
        kind = kind == 5 ? 6 : 5;
    return float(kind - kPinch);
}

OrvPoint rotated(const OrvPoint& p, const OrvPoint& c, double turn)
{
    const double dx = p.x - c.x, dy = p.y - c.y, cs = std::cos(turn), sn = std::sin(turn);
    return OrvPoint(float(c.x + dx * cs - dy * sn), float(c.y + dx * sn + dy * cs));
}
} // namespace

struct OrvCanvas::LiquifyQuads {
    // Segment ends in grid pixels (GL rows) with the program's kind.
    struct Segment {
        OrvPoint from;
        OrvPoint to;
        float kind;
    };
    std::vector<Segment> segments;
    float radius = 0;
    OrvRect rect; // grid pixels, y down
};

OrvRect OrvCanvas::drawLiquifyStroke(const LiquifyStrokeParams& p)
{
    if (!p.path || !hasTexture())
        return {};
    OrvPath& path = *p.path;
    const bool main = path.mainStateSelected();
    const float h = float(height());
    const OrvPoint& g = m_grid;
    auto toGrid = [&](const OrvPoint& pt) { return OrvPoint(pt.x * g.x + g.pressure, pt.y * g.y + g.pressure); };
    LiquifyQuads quads;
    quads.radius = p.radius * std::min(g.x, g.y);
    const int type = p.mirror ? int(p.mirror->mirrortype()) : 0;
    const OrvPoint centre = p.mirror ? toGrid(OrvPoint(p.mirror->centerx(), p.mirror->centery())) : OrvPoint();
    // Datura copies: the first half turns the segment, the second half turns
    // its reflection.
    const QMatrix4x4 reflection = type == 5 ? strokeMirrorSetup(p.mirror, h, &m_grid).matrices[2] : QMatrix4x4();
    auto reflected = [&](const OrvPoint& pt) {
        const QPointF q = reflection.map(QPointF(pt.x, pt.y));
        return OrvPoint(float(q.x()), float(q.y()));
    };
    const bool skipTiny = p.liquifyVersion >= 4 && p.brushType == kPinch;
    const float kind = programKind(p.brushType, p.lineVersion);
    // A path's first point only starts the first segment.
    const int first = std::max(1, path.firstUnrendered(main));
    const int n = path.publishedCount();
    for (int k = first; k < n; ++k) {
        const OrvPoint a = toGrid(path.point(k - 1)), b = toGrid(path.point(k));
        if (skipTiny && std::hypot(b.x - a.x, b.y - a.y) < 5e-4f)
            continue;
        const int copies = type == 4 || type == 5 ? std::max(1, p.copyCount) : 1;
        const int half = type == 5 ? std::max(1, copies / 2) : copies;
        for (int c = 0; c < copies; ++c) {
            const bool mirrored = type == 5 && c >= half;
            const double turn = 2 * Math::PI * (mirrored ? c - half : c) / half;
            const OrvPoint from = rotated(mirrored ? reflected(a) : a, centre, turn);
            const OrvPoint to = rotated(mirrored ? reflected(b) : b, centre, turn);
            const float r = quads.radius;
            quads.rect.unite(std::min(from.x, to.x) - r, std::min(from.y, to.y) - r,
                             std::max(from.x, to.x) + r + 0.5f, std::max(from.y, to.y) + r + 0.5f);
            // The program works in GL rows.
            quads.segments.push_back({OrvPoint(from.x, h - from.y), OrvPoint(to.x, h - to.y), kind});
        }
    }
    path.setFirstUnrendered(std::max(n, 1));
    if (quads.segments.empty() || quads.rect.isEmpty())
        return {};
    const bool grid = p.liquifyVersion < 2;
    const float cells = float(width()) / 5 * (h / 5) / 40000;
    const float z = p.liquifyFlag && cells > 1 ? std::round(5 * std::sqrt(cells)) : 5.0f;
    if (grid)
        quads.rect.set(quads.rect.left - 6 * z, quads.rect.top - 6 * z, quads.rect.right + 6.5f * z,
                       quads.rect.bottom + 6.5f * z);
    else
        quads.rect.set(quads.rect.left - 3, quads.rect.top - 3, quads.rect.right + 3, quads.rect.bottom + 3);
    if (p.render && p.source && p.source->hasTexture() && quads.rect.intersects(0, 0, float(width()), h))
        liquifyPass(p, quads, grid);
    OrvRect dirty = quads.rect;
    mapRectToGrid(dirty);
    return dirty;
}

void OrvCanvas::liquifyPass(const LiquifyStrokeParams& p, const LiquifyQuads& quads, bool grid)
{
    ViewTransform* view = canvas_drawing::viewOf(m_owner);
    if (!view)
        return;
    const bool old = grid || p.liquifyVersion < 4;
    LiquidShader* shader = ShaderManager::getInstance()->getLiquidShader(old);
    view->setTextureFilter(texture->name(), GL_NEAREST);
    const bool mask = p.useSelMask && p.selectionMask && p.selectionMask->hasTexture();
    const float margin = m_grid.pressure;
    const float w = float(width()), h = float(height());
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    for (const LiquifyQuads::Segment& s : quads.segments) {
        if (!bind() || !shader->bind())
            break;
        const float from[12] = {s.from.x, s.from.y, s.from.x, s.from.y, s.from.x, s.from.y,
                                s.from.x, s.from.y, s.from.x, s.from.y, s.from.x, s.from.y};
        const float to[12] = {s.to.x, s.to.y, s.to.x, s.to.y, s.to.x, s.to.y,
                              s.to.x, s.to.y, s.to.x, s.to.y, s.to.x, s.to.y};
        const float kinds[6] = {s.kind, s.kind, s.kind, s.kind, s.kind, s.kind};
        shader->setInOriCent(from, 12);
        shader->setInCent(to, 12);
        shader->setInBrushType(kinds, 6);
        shader->setFloat(LiquifyShaderBase::Radius, quads.radius);
        shader->setVec2(LiquifyShaderBase::CanvSize, w, h);
        shader->setFloat(LiquifyShaderBase::Streng, p.strength);
        shader->setInt(LiquifyShaderBase::Ver, grid ? 1 : p.liquifyVersion);
        shader->setFloat(LiquifyShaderBase::Ccc, grid || p.liquifyVersion < 4 ? 255.0f : 512.0f);
        shader->setInt(LiquifyShaderBase::UseSelMask, mask ? 1 : 0);
        if (mask)
            shader->setTexture("selMask", p.selectionMask->texture->name());
        shader->setVec2(LiquifyShaderBase::TexOffs, margin, 2 * margin);
        shader->setTexture("uvTex", p.source->texture->name());
        if (shader->canDraw())
            shader->glDrawArrays(GL_TRIANGLES, 0, 6);
        shader->release();
        // The next segment displaces the updated map.
        const float r = quads.radius + 1 + 10;
        const int x0 = int(std::floor(std::min(s.from.x, s.to.x) - r));
        const int y0 = int(std::floor(std::min(s.from.y, s.to.y) - r));
        const int x1 = int(std::ceil(std::max(s.from.x, s.to.x) + r));
        const int y1 = int(std::ceil(std::max(s.from.y, s.to.y) + r));
        p.source->copyRectFrom(*this, x0, y0, x1 - x0, y1 - y0);
    }
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    view->setTextureFilter(texture->name(), GL_LINEAR);
    setModified(true);
}

void OrvCanvas::drawThroughLiquifyMap(const WarpedDraw& d)
{
    const OrvCanvas& map = *d.liquifyMap;
    LiquidBlitShader2* shader =
        ShaderManager::getInstance()->getLiquidBlitShader2(d.liquifyVersion < 4, d.sharpening > 0.1f);
    if (!shader->bind())
        return;
    shader->setInTexcoord(d.texcoords, 12);
    shader->setTexture("srcImage", texture->name());
    shader->setFloat(LiquifyShaderBase::Opacity, d.blendSource == 1 || d.blendSource == 2 ? d.opacity : 1.0f);
    shader->setInt(LiquifyShaderBase::UseBotColor, d.useBottomColor ? 1 : 0);
    shader->setInt(LiquifyShaderBase::UseSelMask, d.useSelection && d.selection ? 1 : 0);
    shader->setFloat(LiquifyShaderBase::ReverseMask, d.reverseMask ? 1.0f : 0.0f);
    shader->setVec2(LiquifyShaderBase::SrcImgSize, float(width()), float(height()));
    shader->setFloat(LiquifyShaderBase::Percent, d.liquifyPercent);
    shader->setInt(LiquifyShaderBase::UseLayerMask, d.layerMask && d.layerMask->hasTexture() ? 1 : 0);
    shader->setFloat(LiquifyShaderBase::Ccc, d.liquifyVersion >= 4 ? 512.0f : 255.0f);
    shader->setVec2(LiquifyShaderBase::LiqTexS, float(map.width()), float(map.height()));
    shader->setVec2(LiquifyShaderBase::TexOff, 2 * map.grid().pressure, map.grid().pressure);
    shader->setFloat(LiquifyShaderBase::Sharping, d.sharpening);
    if (d.useSelection && d.selection && d.selection->hasTexture())
        shader->setTexture("selMask", d.selection->texture->name());
    shader->setTexture("liqUvTex", map.texture->name());
    if (d.layerMask && d.layerMask->hasTexture())
        shader->setTexture("layerMaskTex", d.layerMask->texture->name());
    shader->setUniformMatrix4(shader->mvpLocation(), d.matrix);
    shader->bindPositions(d.vertices, 18);
    if (shader->canDraw())
        shader->glDrawArrays(GL_TRIANGLES, 0, 6);
    glFlush();
    shader->release();
}

namespace {
// Uniforms the two whole-map passes share.
void setMapUniforms(TexUvShader& shader, int type, int version, const OrvCanvas& map)
{
    shader.setInt(LiquifyShaderBase::Type, type);
    shader.setInt(LiquifyShaderBase::Ver, version);
    shader.setFloat(LiquifyShaderBase::Ccc, version < 4 ? 255.0f : 512.0f);
    shader.setVec2(LiquifyShaderBase::LiqTexS, float(map.width()), float(map.height()));
    shader.setVec2(LiquifyShaderBase::TexOff, map.grid().pressure, 2 * map.grid().pressure);
}

void drawWholeMap(TexUvShader& shader, const OrvCanvas& map)
{
    const float w = float(map.width()), h = float(map.height());
    float vertices[18], texcoords[12];
    ViewTransform::rectToVertices(0, 0, w, h, vertices);
    ViewTransform::rectToTexcoords(OrvRect(0, 0, w, h), w, h, texcoords);
    shader.setInTexcoord(texcoords, 12);
    canvas_drawing::drawSix(shader, ViewTransform::pixelOrtho(w, h), vertices);
}
} // namespace

void OrvCanvas::resetLiquifyMap(int version, float fade)
{
    if (!bind())
        return;
    if (fade == 1.0f) {
        glDisable(GL_BLEND);
    } else {
        // Keeps `fade` of the old map.
        glEnable(GL_BLEND);
        glBlendColor(0, 0, 0, fade);
        glBlendFunc(GL_ONE_MINUS_CONSTANT_ALPHA, GL_CONSTANT_ALPHA);
    }
    TexUvShader* shader = ShaderManager::getInstance()->getTexUvShader();
    if (shader->bind()) {
        setMapUniforms(*shader, 1, version, *this);
        drawWholeMap(*shader, *this);
    }
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
}

void OrvCanvas::relaxLiquifyMap(float percent, OrvCanvas& scratch, int version)
{
    if (!hasTexture() || !scratch.bind())
        return;
    glDisable(GL_BLEND);
    TexUvShader* shader = ShaderManager::getInstance()->getTexUvShader();
    if (shader->bind()) {
        shader->setTexture("uvTex", texture->name());
        shader->setFloat(LiquifyShaderBase::Percent, percent);
        setMapUniforms(*shader, 2, version, *this);
        drawWholeMap(*shader, *this);
    }
    copyRectFrom(scratch, 0, 0, width(), height());
    scratch.clear();
}
