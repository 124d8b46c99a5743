#include "FilterTableShaders.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

LookupFilterShader::LookupFilterShader(const Layout& layout, const char* blockName)
    : FilterShader(layout), m_blockName(blockName)
{
}

LookupFilterShader::~LookupFilterShader()
{
    if (m_buffer && isValidInCurrentContext())
        glDeleteBuffers(1, &m_buffer);
}

void LookupFilterShader::locateUniforms()
{
    FilterShader::locateUniforms();
    glGenBuffers(1, &m_buffer);
    glBindBuffer(GL_UNIFORM_BUFFER, m_buffer);
    glBufferData(GL_UNIFORM_BUFFER, kBufferBytes, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    m_blockIndex = glGetUniformBlockIndex(programId(), m_blockName);
    if (m_blockIndex != GL_INVALID_INDEX)
        glUniformBlockBinding(programId(), m_blockIndex, 0);
}

void LookupFilterShader::uploadLookup(const void* table, int slotCount)
{
    if (!m_buffer || !table || slotCount <= 0)
        return;
    if (m_blockIndex != GL_INVALID_INDEX)
        glUniformBlockBinding(programId(), m_blockIndex, 0);
    glBindBuffer(GL_UNIFORM_BUFFER, m_buffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, std::min(kBufferBytes, 4 * slotCount), table);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, m_buffer);
}

namespace {

FilterShader::Layout lookupLayout(const char* file, const char* own)
{
    FilterShader::Layout l;
    l.fragmentFile = file;
    l.sourceName = "tex";
    l.ownNames[0] = own;
    return l;
}

uint32_t lcg(uint32_t u) { return u * 1664525u + 1013904223u; }

} // namespace

CurveShader::CurveShader() : LookupFilterShader(lookupLayout("curves.fsh", nullptr), "chanUbo") { build(); }

GradientShader::GradientShader() : LookupFilterShader(lookupLayout("gradient.fsh", "strength"), "lookupUbo")
{
    build();
}

QByteArray buildGlitchTable(int rows, int bandMax, float strength)
{
    if (rows <= 0)
        return {};
    QByteArray table(rows * 4, '\0');
    const uint32_t m = uint32_t(std::max(1, bandMax));
    // Records from elsewhere may hold any float; keep the offsets inside the
    // 16-bit encoding and the modulus positive.
    const float s = std::isfinite(strength) ? std::clamp(strength, 0.0f, float(kMaxGlitchShift)) : 0.0f;
    uint32_t u = 0;
    for (int p = 0; p < rows; ++p) {
        const uint32_t a = lcg(u);
        const int n = int((a >> 16) % m);
        const int f = int(s / std::sqrt(float(n + 1)));
        const uint32_t b = lcg(a);
        const int v = int((b >> 16) % uint32_t(2 * f + 1)) - f;
        const int stored = v + 32767;
        const int last = std::min(rows - 1, p + n);
        for (int row = p; row <= last; ++row) {
            table[row * 4] = char((stored >> 8) & 0xFF);
            table[row * 4 + 1] = char(stored & 0xFF);
        }
        p = last;
        u = b;
    }
    return table;
}

QByteArray resampleGlitchTable(const QByteArray& table, int targetRows)
{
    const int64_t r = table.size() / 4;
    const int64_t t = targetRows;
    if (r <= 0 || t <= 0)
        return {};
    QByteArray out(int(t * 4), '\0');
    const auto* in = reinterpret_cast<const uint8_t*>(table.constData());
    for (int64_t j = 0; j < t; ++j) {
        const int64_t e = (2 * j + 1) * r - t;
        const int64_t g = e >= 0 ? e / (2 * t) : -1;
        const int64_t rem = e - 2 * t * g;
        const int64_t g0 = std::clamp<int64_t>(g, 0, r - 1);
        const int64_t g1 = std::clamp<int64_t>(g + 1, 0, r - 1);
        for (int k = 0; k < 4; ++k)
            out[int(j * 4 + k)] = char(((2 * t - rem) * in[g0 * 4 + k] + rem * in[g1 * 4 + k] + t) / (2 * t));
    }
    return out;
}

GlitchShader::GlitchShader()
    : FilterShader([] {
          Layout l;
          l.fragmentFile = "misalignment.fsh";
          l.units = FilterUnits{2, 3, 4, 6};
          l.ownNames = {"texsize", "glitchTex", "offset"};
          return l;
      }())
{
    build();
}

GlitchShader::~GlitchShader() { dropTexture(); }

void GlitchShader::dropTexture()
{
    if (m_texture >= 0 && isValidInCurrentContext()) {
        const GLuint name = GLuint(m_texture);
        glDeleteTextures(1, &name);
    }
    m_texture = -1;
}

void GlitchShader::updateTable(int rows, int bandMax, float strength, int textureHeight)
{
    if (rows <= 0 || m_table.size() != rows * 4)
        dropTexture();
    m_table = buildGlitchTable(rows, bandMax, strength);
    if (m_table.isEmpty() || textureHeight <= 0)
        return;
    if (textureHeight == rows) {
        upload(m_table, rows);
        return;
    }
    m_resampled = resampleGlitchTable(m_table, textureHeight);
    upload(m_resampled, textureHeight);
}

void GlitchShader::upload(const QByteArray& bytes, int rows)
{
    glActiveTexture(GL_TEXTURE0);
    if (m_texture < 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        m_texture = int(name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glBindTexture(GL_TEXTURE_2D, GLuint(m_texture));
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, rows, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.constData());
}

void GlitchShader::bindTable()
{
    // The sampler points at unit 5 even without a table, so it never reads
    // the source on unit 0 as offsets.
    setUniform1i(location(own(1)), 5);
    if (m_texture >= 0)
        setSampler(own(1), 5, GLuint(m_texture));
}
