#pragma once

#include "DeformImage.h"
#include "LayerAction.pb.h"
#include "OrvTextureManager.h"
#include "PaintContext.h"
#include "PaintContextLinks.h"
#include "ViewTransform.h"
#include "shader_test_support.h"

#include <QImage>
#include <QPointF>

#include <memory>

namespace orv::test {

inline constexpr double kPi = 3.14159265358979323846;
// The deformations' handle size: dp2px(14) at 160 dpi.
inline constexpr float kHandle = 14;

// The canvas view as a deformation sees it: the test thread renders.
class FakeDeformView : public PaintViewLink {
public:
    uint32_t renderThreadId() const override;
    void queueEvent(const std::function<void()>&, const QString&, bool) override {}
    LayerOrGroupItem* activeItem() override { return nullptr; }
    void activateAncestor(LayerOrGroupItem*) override {}
};

// A paint context with a view transform and a texture manager on the test
// thread. One dp is one view pixel (the screen density is pinned to 160).
class DeformTest : public ShaderGLTest {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;
    void TearDown() override;

    // The canvas placed in a view of the given size.
    void makeView(float canvasW, float canvasH, float viewW, float viewH);
    // A content rectangle on a canvas whose source texture has the canvas's
    // size and runs top-down.
    static DeformationParams rectParams(float l, float t, float r, float b, float canvasW, float canvasH, int type = 0);

    QPointF viewOf(const QPointF& canvas) const;
    QPointF canvasOf(const QPointF& view) const;
    // Press at a canvas point, move in steps to another, release.
    void drag(ImgDeformation& d, const QPointF& from, const QPointF& to, int steps = 4);
    // Press at a canvas point and move to another, without releasing.
    void pressAndMove(ImgDeformation& d, const QPointF& from, const QPointF& to, int steps = 4);

    // The host switches a deformation reads.
    DeformHostLinks links(bool magnetics, bool snapping);

    FakeDeformView fakeView;
    std::unique_ptr<PaintContext> context;
    std::unique_ptr<ViewTransform> transform;
    std::unique_ptr<OrvTextureManager> textures;
    int historyNotices = 0;
};

// The texture's pixels with canvas row 0 on top (a canvas-sized target the
// canvas matrix drew into).
QImage canvasImage(GLTexture& texture);
// Opaque pixels, each different from its neighbours.
QImage patternImage(int w, int h);
// Uploads an image whose top line becomes texture row 0.
std::unique_ptr<GLTexture> uploadImage(CorePaintContext* context, const QImage& image);
// Largest difference of any channel between two images of one size.
int maxChannelDifference(const QImage& a, const QImage& b, const QRect& area);
bool allFinite(const std::vector<float>& values);

} // namespace orv::test
