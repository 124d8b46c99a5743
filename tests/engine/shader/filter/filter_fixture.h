#pragma once

#include "FilterPasses.h"
#include "ViewTransform.h"
#include "shader_test_support.h"

#include <array>
#include <functional>
#include <memory>

namespace orv::test {

constexpr int kSide = 16;

// Straight RGBA in 0..1.
using Rgba = std::array<float, 4>;

// Runs one filter's passes with its parameters; what the pass returned.
using FilterCall = std::function<bool(FilterPasses&, const FilterRun&)>;

// A premultiplied RGBA8 image in GL row order and the float view of it.
struct Pixels {
    QImage rows;
    Rgba straight(int x, int y) const;   // clamped to the image
    Rgba premul(int x, int y) const;     // clamped to the image
};

// A varied 16 x 16 picture: gradients in red and green, a pattern in blue,
// a half-transparent band and a transparent corner.
Pixels samplePicture();
QImage fromStraight(const std::function<Rgba(int x, int y)>& f);
QImage fromPremul(const std::function<Rgba(int x, int y)>& f);

// Largest per-channel byte difference; saves both images when above limit.
int compareImages(const QImage& actual, const QImage& expected, int tolerance, const QString& name);

// One 16 x 16 canvas: source, scratch, layer and preview textures, a view
// transform of the canvas size and the run inputs that point at them.
class FilterFixture : public ShaderGLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the picture into the source and the layer; fills the preview
    // with a marker colour so that untouched pixels show.
    void load(const QImage& rows);
    QImage preview() { return readTextureRows(*m_preview); }
    QImage markerImage() const;
    std::unique_ptr<GLTexture> makeTexture(const QImage& rows);

    TestPaintContext m_context;
    std::unique_ptr<ViewTransform> m_view;
    std::unique_ptr<GLTexture> m_source, m_scratch, m_layer, m_preview;
    FilterRun m_run;
    static constexpr QRgb kMarker = 0xff204060;
};

} // namespace orv::test
