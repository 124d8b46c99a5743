#include "CanvasLiveStroke.h"

#include "BrushModel.pb.h"
#include "ColorWord.h"
#include "CorePaintContext.h"
#include "EngineServices.h"
#include "GLCapabilities.h"
#include "GLTexture.h"
#include "OrvCanvas.h"
#include "OrvPath.h"
#include "OrvTextureManager.h"
#include "ShaderManager.h"
#include "StrokeMergeShaders.h"

#include <QOpenGLContext>
#include <cmath>

namespace {
using S = StrokeMergeShader;

void setFilter(GLuint texture, GLenum filter)
{
    if (!texture)
        return;
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(filter));
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(filter));
    gl->glBindTexture(GL_TEXTURE_2D, 0);
}

bool shapeColourOn(const Brush& b, bool leaf)
{
    return !leaf &&
           ((b.useshape() && b.shapecolor()) || b.opencolorrand() || b.opencolorpres() ||
            (b.usetex() && b.usetexcolor() && !b.brutexpingpu()));
}

bool hollowOn(const Brush& b, bool leaf) { return b.hollowval() > 0 && !leaf; }

bool needsShaderBlend(const Brush& b)
{
    const GLCapabilities& caps = glCapabilities();
    if (caps.extFetch || caps.armFetch)
        return true;
    return caps.loadStore && (b.stronglymix() != 0 || (b.useshape() && b.shapecolor()) || b.opencolorrand() ||
                              b.opencolorpres() || b.rgbassicolscal() || b.transmit());
}

bool textureTilingActive(const Brush& b, bool pixelCanvas, int version)
{
    return pixelCanvas && version > 37 && b.usetex() && b.brutexpingpu() && !b.usetexcolor();
}

bool transmitActive(const Brush& b, bool pixelCanvas, int version)
{
    return b.transmit() && (!pixelCanvas || textureTilingActive(b, pixelCanvas, version));
}

int transmitValue(const Brush& b, bool leaf, bool pixelCanvas, int version)
{
    const bool decided = (b.stronglymix() >= 1 && b.blendtype() != 0) || shapeColourOn(b, leaf) ||
                         !transmitActive(b, pixelCanvas, version);
    if (decided)
        return needsShaderBlend(b) ? 0 : 1;
    return 1;
}

// The grain texture through the engine's cache; 0 when it does not apply
// or cannot be loaded.
S::BrushTexture grainTexture(const BrushCanvasDraw& d, bool leaf)
{
    S::BrushTexture t;
    t.strokeVersion = d.engineVersion;
    const Brush& b = *d.brush;
    if (!brushTextureApplies(b, leaf, d.engineVersion) || !d.context || !d.context->textureManager)
        return t;
    BrushLibrary* library = brushLibrary();
    const QString path = library ? QString::fromStdString(library->brushTexturePath(&b)) : QString();
    if (path.isEmpty())
        return t;
    const bool reduced = d.stroke && d.stroke->reducedTextures;
    TextureData* grain = d.context->textureManager->loadTexture(path, false, false, 0, reduced);
    if (grain && grain->texture && grain->texture->isValid()) {
        t.texture = grain->texture->name();
        t.width = grain->width;
        t.height = grain->height;
    }
    return t;
}

void setColour(S& shader, S::Uniform u, const std::array<float, 4>& c) { shader.setVec4(u, c[0], c[1], c[2], c[3]); }

void setTextureLook(S& shader, const BrushCanvasDraw& d, bool leaf, int reverseVersion)
{
    const Brush& b = *d.brush;
    shader.setVec2(S::TexSiz, float(d.stroke->width()), float(d.stroke->height()));
    const auto strength = blendStrength(b);
    shader.setVec2(S::BlendStren, strength[0], strength[1]);
    const auto offset = textureOffset(b, d.state);
    shader.setVec2(S::TexOffset, offset[0], offset[1]);
    const auto rotation = textureRotation(b, d.engineVersion);
    shader.setVec2(S::RotRad, rotation[0], rotation[1]);
    S::BrushTexture grain = grainTexture(d, leaf);
    grain.strokeVersion = reverseVersion;
    shader.setBrushTexture(b, grain);
}

void setLayerMask(S& shader, const BrushCanvasDraw& d)
{
    shader.setInt(S::UseLayerMask, d.maskEnabled ? 1 : 0);
    shader.setInt(S::DrawMaskLayer, d.maskEditing ? 1 : 0);
    if ((d.maskEnabled || d.maskEditing) && d.maskTexture)
        shader.setSampler(S::LayerMask, d.maskTexture);
}

void setCurrentUniforms(S& shader, const BrushCanvasDraw& d, const Brush& dual, bool leaf)
{
    const Brush& b = *d.brush;
    shader.setInt(S::UseAaTex, leaf || d.secondary ? 1 : 0);
    shader.setVec2(S::BrushOpacity, d.strokeOpacity, dual.alpha());
    setColour(shader, S::HollowCol, hollowColour(b, b.hollowalpha()));
    setColour(shader, S::HollowCol1, hollowColour(b, dual.hollowalpha()));
    shader.setIvec2(S::IsHollow, hollowOn(b, leaf) ? 1 : 0, hollowOn(dual, leaf) ? 1 : 0);
    shader.setInt(S::UseBrushOpa, b.ver() <= 10 || leaf ? 1 : 0);
    const MergeBlendType blend = mergeBlendType(b);
    shader.setIvec3(S::BlendType, blend.x, blend.y, blend.z);
    shader.setInt(S::UseBorder, b.border() ? 1 : 0);
    shader.setVec2(S::BorderWs, b.borderwidth(), b.borderstrength());
    shader.setInt(S::BorderType, int(b.borderblendmode()));
    shader.setInt(S::RenderCount, std::max(1, int(b.rendercount())));
    const bool waterEdge = b.wateredge() && !leaf;
    shader.setInt(S::WcBorder, waterEdge ? 1 : 0);
    shader.setVec3(S::WcHard, b.wateredgestren(), b.wateredgeblestren(), b.watercolordepth());
    shader.setInt(S::DualBru, d.secondary && !leaf ? 1 : 0);
    shader.setFloat(S::CalBorderF, !leaf && (b.border() || waterEdge) ? 1.0f : 0.0f);
    setTextureLook(shader, d, leaf, d.engineVersion);
    const bool shapeColour = shapeColourOn(b, leaf);
    shader.setInt(S::UseShapeColor, shapeColour ? 1 : 0);
    const int transmit = transmitValue(b, leaf, d.pixelCanvas, d.engineVersion);
    const int dualTransmit = transmitValue(dual, leaf, d.pixelCanvas, d.engineVersion);
    shader.setInt(S::Transmit, transmit);
    shader.setIvec2(S::DualTransmit, !shapeColour && (hollowOn(b, leaf) || transmit) ? 1 : 0,
                    !shapeColourOn(dual, leaf) && (hollowOn(dual, leaf) || dualTransmit) ? 1 : 0);
    setLayerMask(shader, d);
}

void setOldestUniforms(S& shader, const BrushCanvasDraw& d, bool leaf, bool merge)
{
    const Brush& b = *d.brush;
    shader.setInt(S::UseAaTex, leaf ? 1 : 0);
    shader.setFloat(S::BrushOpacity, merge ? b.alpha() : d.strokeOpacity);
    setColour(shader, S::HollowCol, hollowColour(b, b.hollowalpha()));
    shader.setInt(S::IsColorMask, 0);
    shader.setInt(S::IsHollow, hollowOn(b, leaf) ? 1 : 0);
    shader.setInt(S::OpenColorRand, b.opencolorrand() ? 1 : 0);
    shader.setInt(S::UseBrushOpa, b.ver() < 11 || leaf ? 1 : 0);
    shader.setInt(S::BruBlendType, int(b.blendtype()));
    shader.setInt(S::UseShapeColor, !leaf && (b.opencolorrand() || (b.useshape() && b.shapecolor())) ? 1 : 0);
}

void setEraserUniforms(S& shader, const BrushCanvasDraw& d, const Brush& dual, bool leaf, bool merge)
{
    const Brush& b = *d.brush;
    shader.setInt(S::UseAaTex, leaf || d.secondary ? 1 : 0);
    const float first = merge ? b.alpha() : d.strokeOpacity;
    shader.setVec3(S::BrushOpacity, first, dual.alpha(), b.enginever() >= 1 ? 1.0f : 0.0f);
    shader.setInt(S::IsColorMask, 0);
    shader.setInt(S::UseBrushOpa, merge ? (b.ver() < 11 || leaf ? 1 : 0) : (!(b.ver() > 10 && !leaf) ? 1 : 0));
    shader.setInt(S::DualBru, d.secondary && !leaf ? 1 : 0);
    const MergeBlendType blend = eraserMergeBlendType(b);
    shader.setIvec2(S::BlendType, blend.x, blend.y);
    // Older strokes ignore the grain texture here.
    BrushCanvasDraw textured = d;
    if (merge ? d.engineVersion <= 36 : d.engineVersion < 37)
        textured.context = nullptr;
    setTextureLook(shader, textured, leaf, d.engineVersion);
    if (!merge)
        setLayerMask(shader, d);
}

void setLeafUniforms(S& shader, const BrushCanvasDraw& d, const Brush& dual, bool leaf)
{
    const Brush& b = *d.brush;
    shader.setVec2(S::BrushOpacity, d.commit ? b.alpha() : d.strokeOpacity, dual.alpha());
    shader.setVec4(S::ColorRand, b.opencolorrand() ? 1.0f : 0.0f, b.colorrandh(), b.colorrands(), b.colorrandv());
    const std::array<float, 4> jitter = d.state ? d.state->colourJitter : std::array<float, 4>{};
    shader.setVec4(S::ColorHSVRand, jitter[0], jitter[1], jitter[2], jitter[3]);
    setColour(shader, S::HollowCol, hollowColour(b, b.hollowalpha()));
    const MergeBlendType blend = mergeBlendType(b);
    shader.setIvec3(S::BlendType, blend.x, blend.y, blend.z);
    setTextureLook(shader, d, leaf, 99);
    setLayerMask(shader, d);
    shader.setVec2(S::SlParams, b.strokecolorind() ? 1.0f : 0.0f, 1.0f - b.fillalpha());
}

S* programFor(const BrushCanvasDraw& d, StrokeMergeProgram& kind)
{
    ShaderManager& m = *ShaderManager::getInstance();
    kind = chooseStrokeMergeProgram(d.eraser, d.lineType, d.engineVersion, d.commit);
    switch (kind) {
    case StrokeMergeProgram::BlitWithCanvas:
        return m.getBlitWithCanvasShader();
    case StrokeMergeProgram::BlitWithCanvas2:
        if (mergeIsPlain(d))
            return m.getBlitWithCanvasShader2Plain(d.commit ? 2 : 1, isLeafLine(d.lineType) || d.secondary,
                                                   d.useSelection && OrvCanvas::usable(d.selection));
        return m.getBlitWithCanvasShader2();
    case StrokeMergeProgram::BlitWithEraserCanvas:
        return m.getBlitWithEraserCanvasShader();
    case StrokeMergeProgram::MergeCanvas:
        return m.getMergeCanvasShader();
    case StrokeMergeProgram::MergeEraserCanvas:
        return m.getMergeEraserCanvasShader();
    case StrokeMergeProgram::SL:
        break;
    }
    return m.getBlitWithCanvasShaderSL(d.leafMode, d.eraser);
}
} // namespace

LiveStrokeState LiveStrokeState::ofPath(const OrvPath& path)
{
    LiveStrokeState s;
    const auto offsets = path.initialOffsets();
    s.textureOffsetX = offsets[0];
    s.textureOffsetY = offsets[1];
    // Unset jitter values (negative) count as none.
    const auto& jitter = path.colourJitter();
    for (size_t i = 0; i < jitter.size(); ++i)
        s.colourJitter[i] = std::max(0.0f, jitter[i]);
    return s;
}

bool mergeIsPlain(const BrushCanvasDraw& d)
{
    if (!d.brush || d.toMaskLayer)
        return false;
    const Brush& b = *d.brush;
    const bool leaf = isLeafLine(d.lineType);
    return b.blendtype() == 0 && !(d.secondary && !leaf) && !hollowOn(b, leaf) && b.rendercount() <= 1
        && (leaf || (!b.border() && !b.wateredge())) && !brushTextureApplies(b, leaf, d.engineVersion);
}

bool brushTextureApplies(const Brush& b, bool leaf, int engineVersion)
{
    return b.usetex() && !(b.brutexpingpu() || (leaf && engineVersion > 23));
}

std::array<float, 4> hollowColour(const Brush& b, float alpha)
{
    std::array<float, 4> c{1.0f, 1.0f, 1.0f, 1.0f};
    if (b.ver() > 21)
        argbToPremultipliedRgba((uint32_t(b.hollowcolor()) & 0x00FFFFFFu) | 0xFF000000u, alpha, c.data());
    return c;
}

std::array<float, 2> textureOffset(const Brush& b, const LiveStrokeState* state)
{
    const MergeTexOffset o =
        mergeTexOffset(b, state != nullptr, state ? state->textureOffsetX : 0.0f, state ? state->textureOffsetY : 0.0f);
    return {o.x, o.y};
}

std::array<float, 2> textureRotation(const Brush& b, int engineVersion)
{
    const double angle = engineVersion <= 23 ? 0.0 : double(b.texrotangle()) * 0.017453292519943295;
    return {float(std::sin(angle)), float(std::cos(angle))};
}

std::array<float, 2> blendStrength(const Brush& b)
{
    return {(1.0f - b.brublendstren()) * 0.5f + 0.5f, b.enginever() >= 1 ? 1.0f : 0.0f};
}

bool drawBrushCanvas(const BrushCanvasDraw& d)
{
    if (!d.brush || !OrvCanvas::usable(d.stroke) || !d.layerTexture || !d.vertices || !d.texcoords)
        return false;
    const Brush& b = *d.brush;
    const Brush& dual = b.has_dualbrush() ? b.dualbrush() : Brush::default_instance();
    const bool leaf = isLeafLine(d.lineType);
    StrokeMergeProgram kind;
    S* shader = programFor(d, kind);
    if (!shader->bindWithDefaults())
        return false;
    const GLuint stroke = d.stroke->texture->name();
    const GLuint strokeMask = OrvCanvas::usable(d.strokeMask) ? d.strokeMask->texture->name() : 0;
    setFilter(d.layerTexture, GL_NEAREST);
    setFilter(stroke, GL_NEAREST);
    setFilter(strokeMask, GL_NEAREST);
    shader->setUniformMatrix4(shader->mvpLocation(), d.matrix);
    shader->setInTexcoord(d.texcoords, 12);
    shader->setSampler(S::MTex, d.layerTexture);
    shader->setSampler(S::Mask, stroke);
    shader->setSampler(S::AaTex, strokeMask);
    const bool selection = d.useSelection && OrvCanvas::usable(d.selection);
    shader->setInt(S::UseSelMask, selection ? 1 : 0);
    if (selection)
        shader->setSampler(S::SelMask, d.selection->texture->name());
    shader->setFloat(S::Opacity, d.opacity);
    float colour[4];
    argbToPremultipliedRgba(d.color, 1.0f, colour);
    shader->setVec4(S::Color, colour[0], colour[1], colour[2], colour[3]);
    shader->setInt(S::BlitType, d.commit ? 2 : 1);
    shader->setVec4(S::MaskColor, 0, 0, 0, 0);
    shader->setInt(S::IsLockAlpha, d.lockAlpha ? 1 : 0);
    switch (kind) {
    case StrokeMergeProgram::BlitWithCanvas2:
        setCurrentUniforms(*shader, d, dual, leaf);
        break;
    case StrokeMergeProgram::BlitWithCanvas:
    case StrokeMergeProgram::MergeCanvas:
        setOldestUniforms(*shader, d, leaf, kind == StrokeMergeProgram::MergeCanvas);
        break;
    case StrokeMergeProgram::BlitWithEraserCanvas:
    case StrokeMergeProgram::MergeEraserCanvas:
        setEraserUniforms(*shader, d, dual, leaf, kind == StrokeMergeProgram::MergeEraserCanvas);
        break;
    case StrokeMergeProgram::SL:
        setLeafUniforms(*shader, d, dual, leaf);
        break;
    }
    if (d.toMaskLayer) {
        shader->setFloat(S::LMaskLayer, 1.0f);
        shader->setInt(S::DrawMaskLayer, 1);
    }
    shader->bindPositions(d.vertices, 18);
    if (shader->canDraw())
        shader->glDrawArrays(GL_TRIANGLES, 0, 6);
    shader->release();
    setFilter(d.layerTexture, GL_LINEAR);
    setFilter(stroke, GL_LINEAR);
    setFilter(strokeMask, GL_LINEAR);
    return true;
}
