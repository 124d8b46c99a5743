#include "OverlayShaders.h"

#include <algorithm>
#include <cmath>

namespace {
UniformTableShader::Layout with(UniformTableShader::Layout l, int positionComponents, int units,
                                const char* texcoordName = nullptr)
{
    l.positionComponents = positionComponents;
    l.textureUnits = units;
    l.texcoordName = texcoordName;
    return l;
}
} // namespace

PerspGridShader::PerspGridShader()
    : UniformTableShader(with(layout(perspectiveVertexFile(), QStringLiteral("shaders/perspective/perspGrid.fsh"),
                                     {"grid", "line", "color"}),
                              4, 0))
{
    build();
}

PerspLineShader::PerspLineShader()
    : UniformTableShader(with(layout(perspectiveVertexFile(), QStringLiteral("shaders/perspective/perspLine.fsh"),
                                     {"axis", "count", "ctrlPt0", "ctrlPt1", "ctrlPt2", "color0", "color1", "color2",
                                      "ctrlBlurR", "canvasLocation"}),
                              3, 0))
{
    build();
}

GradientFillShader::GradientFillShader()
    : UniformTableShader(with(layout(QStringLiteral("shaders/gradient/gradientFill.vsh"),
                                     QStringLiteral("shaders/gradient/gradientFill.fsh"),
                                     {"type", "maskType", "selectionMask", "potMask", "s", "e", "ctrlCount", "ctrls",
                                      "colors", "canvas", "opacity", "needAA"}),
                              2, 2))
{
    build();
}

void GradientFillShader::setCtrls(const float* positions, const float* colorsRgba, int count)
{
    const int n = std::clamp(count, 0, kMaxCtrls);
    setInt(6, n);
    setFloatArray(7, positions, n);
    setVec4Array(8, colorsRgba, n);
}

GradientEditShader::GradientEditShader()
    : UniformTableShader(with(layout(QStringLiteral("shaders/gradient/gradientEdit.vsh"),
                                     QStringLiteral("shaders/gradient/gradientEdit.fsh"), {"size", "type", "icon"}),
                              2, 1))
{
    build();
}

void GradientEditShader::locateUniforms()
{
    UniformTableShader::locateUniforms();
    m_offsetLocation = attribLocation("inOffset");
    m_colorLocation = attribLocation("inColor");
}

void GradientEditShader::setInstances(const float* data, int instanceCount)
{
    if (instanceCount <= 0 || !bindVbo(1, data, instanceCount * 6))
        return;
    constexpr GLsizei kStride = 6 * sizeof(float);
    const struct {
        int location;
        int components;
        size_t offset;
    } attributes[] = {{m_offsetLocation, 2, 0}, {m_colorLocation, 4, 2 * sizeof(float)}};
    for (const auto& a : attributes) {
        if (a.location < 0)
            continue;
        glVertexAttribPointer(GLuint(a.location), a.components, GL_FLOAT, GL_FALSE, kStride,
                              reinterpret_cast<const void*>(a.offset));
        glEnableVertexAttribArray(GLuint(a.location));
        glVertexAttribDivisor(GLuint(a.location), 1);
    }
}

void GradientEditShader::release()
{
    for (int location : {m_positionLocation, m_offsetLocation, m_colorLocation})
        if (location >= 0 && isValidInCurrentContext()) {
            glVertexAttribDivisor(GLuint(location), 0);
            glDisableVertexAttribArray(GLuint(location));
        }
    UniformTableShader::release();
}

MirrorShader::MirrorShader()
    : UniformTableShader(with(layout(QStringLiteral("shaders/blit.vsh"), QStringLiteral("shaders/mirror.fsh"),
                                     {"lineB", "lineK", "centerPt", "lineCount", "maxSideLen", "rotAngle"}),
                              3, 0, "inTexcoord"))
{
    build();
}

MirrorLines mirrorLines(int lineCount, float viewRotation, float mirrorAngle, int mirrorType, float cx, float cy)
{
    MirrorLines out;
    out.count = std::clamp(lineCount, 0, MirrorShader::kMaxLines);
    const double base = double(viewRotation) + mirrorAngle - (mirrorType == 1 ? 90.0 : 0.0);
    for (int i = 0; i < out.count; ++i) {
        double w = std::fmod(i * 360.0 / out.count + base, 360.0);
        if (w < 0)
            w += 360.0;
        out.rotAngle[i] = float(w);
        out.lineK[i] = float(std::tan(w * 3.14159265358979323846 / 180.0));
        out.lineB[i] = cy - out.lineK[i] * cx;
    }
    return out;
}

IconQuadShader::IconQuadShader(const QString& fragment)
    : UniformTableShader(with(layout(QStringLiteral("shaders/shape/shape.vsh"), fragment, {"tex"}), 4, 1))
{
    build();
}

EyeDropperShader::EyeDropperShader()
    : UniformTableShader(with(layout(QStringLiteral("shaders/eyeDropper.vsh"), QStringLiteral("shaders/eyeDropper.fsh"),
                                     {"srcImg", "center", "cross", "ring", "color0", "color", "useCurrentLayer",
                                      "sceneUv2LayerUvMat", "currentLayer"}),
                              3, 2))
{
    build();
}

void EyeDropperShader::locateUniforms()
{
    UniformTableShader::locateUniforms();
    m_coordLocation = attribLocation("coord");
}

void EyeDropperShader::release()
{
    disableAttrib(m_coordLocation);
    UniformTableShader::release();
}

LoupeGeometry loupeGeometry(float px, float py, float r, float w, float h)
{
    LoupeGeometry g;
    const float x0 = px - r - 0.5f, y0 = py - r - 0.5f, x1 = px + r + 0.5f, y1 = py + r + 0.5f;
    const float v[18] = {x0, y0, 0, x0, y1, 0, x1, y0, 0, x1, y0, 0, x0, y1, 0, x1, y1, 0};
    std::copy(std::begin(v), std::end(v), g.vertices);
    const float inner = r / 3.0f;
    for (int i = 0; i < 6; ++i) {
        const float sx = v[i * 3] < px ? -1.0f : 1.0f;
        const float sy = v[i * 3 + 1] < py ? -1.0f : 1.0f;
        g.coord[i * 4] = (px + sx * inner) / w;
        g.coord[i * 4 + 1] = (py + sy * inner) / h;
        g.coord[i * 4 + 2] = (px + sx * r) / w;
        g.coord[i * 4 + 3] = (py + sy * r) / h;
    }
    return g;
}

BrushCircleShader::BrushCircleShader()
    : UniformTableShader(with(layout(QStringLiteral("shaders/brushcircle.vsh"), QStringLiteral("shaders/brushcircle.fsh"),
                                     {"botTex", "shapeTex", "tex", "useShapeTex", "useTex", "texW", "brushColor",
                                      "style", "opacity", "texScale", "texBlendType", "depth", "squareBru",
                                      "revertTex", "useShapeColor", "rgb2Alpha", "hardness", "bgColor"}),
                              3, 3, "inTexcoord"))
{
    build();
}

void BrushCircleShader::locateUniforms()
{
    UniformTableShader::locateUniforms();
    m_shapeLocation = attribLocation("shapeTexcoord");
    m_canvasLocation = attribLocation("canvasCoord");
}

void BrushCircleShader::release()
{
    disableAttrib(m_shapeLocation);
    disableAttrib(m_canvasLocation);
    UniformTableShader::release();
}

SelectAreaShader::SelectAreaShader()
    : UniformTableShader([] {
          Layout l = with(layout(QStringLiteral("shaders/selectarea.vsh"), QStringLiteral("shaders/selectarea.fsh"),
                                 {"mvpMat", "mode", "howDraw", "antLineOffset", "f1Tc", "f2Tc", "ellipseDis", "tex",
                                  "dist"}),
                          2, 1, "inTexCoord");
          l.positionName = "pt";
          return l;
      }())
{
    build();
}

EllipseFoci ellipseFoci(float cx, float cy, float ex, float ey)
{
    EllipseFoci f;
    if (ex > ey) {
        const float d = std::sqrt(ex * ex - ey * ey) / 2.0f;
        f = {{cx - d, cy}, {cx + d, cy}, ex};
    } else {
        const float d = std::sqrt(ey * ey - ex * ex) / 2.0f;
        f = {{cx, cy - d}, {cx, cy + d}, ey};
    }
    return f;
}
