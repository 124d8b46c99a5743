#include "BrushDabBatch.h"

#include <cmath>

void BrushDabBatch::clear()
{
    for (auto* v : {&m_positions, &m_texcoords, &m_radius, &m_centres, &m_origins, &m_opacity, &m_pressure})
        v->clear();
}

void BrushDabBatch::add(const BrushDab& dab)
{
    // Corners as two triangles, in stamp coordinates -1..1.
    static const float kCorners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    const float c = std::cos(dab.angle), s = std::sin(dab.angle);
    for (const auto& corner : kCorners) {
        const float u = corner[0] * dab.radius, v = corner[1] * dab.radius;
        m_positions.insert(m_positions.end(), {dab.x + u * c - v * s, dab.y + u * s + v * c, 0.0f});
        m_texcoords.insert(m_texcoords.end(), {(corner[0] + 1) * 0.5f, (corner[1] + 1) * 0.5f});
        m_radius.push_back(dab.radius);
        m_centres.insert(m_centres.end(), {dab.x, dab.y});
        m_origins.insert(m_origins.end(), {dab.hasOrigin ? dab.originX : dab.x, dab.hasOrigin ? dab.originY : dab.y});
        m_opacity.push_back(dab.opacity);
        m_pressure.insert(m_pressure.end(), {dab.pressure, 0.0f});
    }
}

void BrushDabBatch::upload(BrushShader2& shader) const
{
    const auto size = [](const std::vector<float>& v) { return int(v.size()); };
    shader.setAttribute(BrushShader2::InPosition, m_positions.data(), size(m_positions));
    shader.setAttribute(BrushShader2::InTexcoord, m_texcoords.data(), size(m_texcoords));
    shader.setAttribute(BrushShader2::HalfLineWidth, m_radius.data(), size(m_radius));
    shader.setAttribute(BrushShader2::InCent, m_centres.data(), size(m_centres));
    shader.setAttribute(BrushShader2::InOriCent, m_origins.data(), size(m_origins));
    shader.setAttribute(BrushShader2::InOpacity, m_opacity.data(), size(m_opacity));
    shader.setAttribute(BrushShader2::Pressu, m_pressure.data(), size(m_pressure));
}

void BrushDabBatch::upload(LegacyBrushShader& shader) const
{
    const auto size = [](const std::vector<float>& v) { return int(v.size()); };
    shader.bindPositions(m_positions.data(), size(m_positions));
    shader.setAttribute(LegacyBrushShader::InTexcoord, m_texcoords.data(), size(m_texcoords));
    shader.setAttribute(LegacyBrushShader::HalfLineWidth, m_radius.data(), size(m_radius));
    shader.setAttribute(LegacyBrushShader::InCent, m_centres.data(), size(m_centres));
    shader.setAttribute(LegacyBrushShader::InOriCent, m_origins.data(), size(m_origins));
    shader.setAttribute(LegacyBrushShader::InOpacity, m_opacity.data(), size(m_opacity));
}
