#pragma once

#include "FilterShader.h"

#include <QByteArray>

// A filter program that reads a 4096-byte lookup table from a uniform
// block on binding point 0; the buffer is made when the program links.
class LookupFilterShader : public FilterShader {
public:
    static constexpr int kBufferBytes = 4096;
    static constexpr int kSlots = kBufferBytes / 4;

    ~LookupFilterShader() override;
    void locateUniforms() override;
    // Writes min(buffer size, 4 x slotCount) bytes and binds the buffer to
    // binding point 0, so the last upload before a draw wins.
    void uploadLookup(const void* table, int slotCount);

    GLuint bufferName() const { return m_buffer; }
    GLuint blockIndex() const { return m_blockIndex; }

protected:
    LookupFilterShader(const Layout& layout, const char* blockName);

private:
    const char* m_blockName;
    GLuint m_blockIndex = GL_INVALID_INDEX;
    GLuint m_buffer = 0;
};

class CurveShader : public LookupFilterShader {
public:
    CurveShader();
};

class GradientShader : public LookupFilterShader {
public:
    GradientShader();
    void setStrength(float v) { setFloat(own(0), v); }
};

constexpr int kMaxGlitchShift = 32766;

// Row offsets of the glitch, 4 bytes a row: v + 32767 with the high byte
// first, bytes 2 and 3 zero. Seeded the same on every call.
QByteArray buildGlitchTable(int rows, int bandMax, float strength);
// Linear resampling of a table of R rows to T rows, per byte.
QByteArray resampleGlitchTable(const QByteArray& table, int targetRows);

// Displaces rows by the offsets of a one-texel-wide table texture on unit 5.
class GlitchShader : public FilterShader {
public:
    GlitchShader();
    ~GlitchShader() override;

    void setTexsize(float x, float y) { setVec2(own(0), x, y); }
    void setOffset(float v) { setFloat(own(2), v); }
    // Builds the table for the canvas rows and uploads it at the texture
    // height; leaves unit 0 active with the table bound.
    void updateTable(int rows, int bandMax, float strength, int textureHeight);
    void bindTable();

private:
    void upload(const QByteArray& bytes, int rows);
    void dropTexture();

    int m_texture = -1;
    QByteArray m_table;
    QByteArray m_resampled;
};
