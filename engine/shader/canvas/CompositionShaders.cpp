#include "CompositionShaders.h"

#include <algorithm>
#include <cmath>

namespace {
const QString kBlitVertex = QStringLiteral("shaders/blit.vsh");
const QString kBgVertex = QStringLiteral("shaders/bg.vsh");

UniformTableShader::Layout withUnits(UniformTableShader::Layout l, int units, bool texcoord)
{
    l.textureUnits = units;
    l.texcoordName = texcoord ? "inTexcoord" : nullptr;
    return l;
}
} // namespace

BgShader2::BgShader2()
    : UniformTableShader(layout(kBgVertex, QStringLiteral("shaders/bg2.fsh"), {"color", "unitSize", "color1", "lineW"}))
{
    build();
}

BgShader::BgShader()
    : UniformTableShader(layout(kBgVertex, QStringLiteral("shaders/bg.fsh"), {"color", "bgVisible", "unitSize", "type"}))
{
    build();
}

GridLineShader::GridLineShader()
    : UniformTableShader(withUnits(layout(kBlitVertex, QStringLiteral("shaders/gridline.fsh"),
                                          {"color", "unitSize", "color1", "lineW", "canvSize"}),
                                   0, true))
{
    build();
}

PaperShader::PaperShader()
    : UniformTableShader([] {
          Layout l = withUnits(layout(kBlitVertex, QStringLiteral("shaders/bg3.fsh"),
                                      {"shadow_percent", "light_percent", "portSize", "paper_scale",
                                       "deposition_percent", "deposition_enable", "paper_alpha_percent",
                                       "u_texture_paper", "u_texture_deposition", "u_texture_pic", "paper_bg",
                                       "paper_col", "inkType", "oilType", "texSiz"}),
                               3, false);
          l.shaderBlend = framebufferFetchAvailable();
          return l;
      }())
{
    build();
}

OnionColorShader::OnionColorShader()
    : UniformTableShader(withUnits(layout(kBlitVertex, QStringLiteral("shaders/anim/onion_render.fsh"),
                                          {"uTexture", "color", "portSize", "type"}),
                                   1, false))
{
    build();
}

void OnionColorShader::setUTexture(GLuint texture)
{
    setSampler(0, 0, texture);
    if (location(0) < 0)
        return;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

LiquidBlitCacheShader::LiquidBlitCacheShader()
    : UniformTableShader(withUnits(layout(QStringLiteral("shaders/blitlicache.vsh"),
                                          QStringLiteral("shaders/blitlicache.fsh"),
                                          {"srcImgSize", "liqUvTex", "gridCount", "renderRt", "percent", "smSize",
                                           "ccc"}),
                                   1, false))
{
    build();
}

float pixelGridFactor(float scale)
{
    if (!(scale > 25.0f))
        return 0.0f;
    return std::min(1.0f, (scale - 25.0f) * 0.1f);
}

LiquifyMeshLayout liquifyMeshLayout(const LiquifyMeshInput& in)
{
    LiquifyMeshLayout out;
    const double mp = double(in.surfaceWidth) * in.surfaceHeight / 1000000.0;
    if (in.fineGrid && mp > 1.0) {
        out.cellSize = int(std::lround(5.0 * std::sqrt(mp)));
        out.smSize = int(std::lround(4.0 / mp + 1.0));
    }
    out.x0 = std::max(0.0f, in.left);
    out.y0 = std::max(0.0f, in.top);
    out.x1 = std::min(in.right + 10.0f, in.canvasWidth);
    out.y1 = std::min(in.bottom + 10.0f, in.canvasHeight);
    out.gridX = int(std::ceil(std::fabs(out.x1 - out.x0) / float(out.cellSize)));
    out.gridY = int(std::ceil(std::fabs(out.y1 - out.y0) / float(out.cellSize)));
    if (in.canvasWidth > 0 && in.canvasHeight > 0) {
        out.renderRt[0] = out.x0 / in.canvasWidth;
        out.renderRt[1] = 1.0f - out.y0 / in.canvasHeight;
        out.renderRt[2] = out.x1 / in.canvasWidth;
        out.renderRt[3] = 1.0f - out.y1 / in.canvasHeight;
    }
    return out;
}
