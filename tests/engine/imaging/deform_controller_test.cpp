// The deformation controller: one deformation per type made on first use
// and kept, the handle icons, drawing through the current deformation, the
// bounding rectangle, and letting go of everything at the end.
#include "deform_test_support.h"

#include "DeformController.h"
#include "GLTexture.h"
#include "MeshWarp.h"
#include "PerspectiveDistortion.h"
#include "TransformFree.h"
#include "TransformStandard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orv::test {
namespace {

class DeformControllerTest : public DeformTest {
protected:
    std::unique_ptr<DeformController> make(DeformationParams* params, bool showHandles,
                                           const DeformCallbacks& callbacks = {})
    {
        auto c = std::make_unique<DeformController>(context.get(), params, showHandles, false, &references, callbacks);
        c->setHostLinks(links(false, false));
        return c;
    }

    // Draws the controls into a view-sized target; row 0 is the view's top.
    QImage controls(DeformController& c)
    {
        GLTexture target(context.get());
        const int w = int(transform->viewWidth()), h = int(transform->viewHeight());
        EXPECT_TRUE(target.create(w, h, RGBA8));
        EXPECT_TRUE(target.bindFbo());
        c.drawControls();
        return canvasImage(target);
    }

    static int drawnPixels(const QImage& image)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
        return n;
    }

    QList<OrvRect> references{OrvRect(0, 0, 200, 200)};
};

TEST_F(DeformControllerTest, WithoutParamsItOpensAStandardDeformationOnAnEmptyRectangle)
{
    auto c = make(nullptr, false);
    ASSERT_NE(c->standard, nullptr);
    EXPECT_EQ(c->currentDeformation(), c->standard.get());
    EXPECT_EQ(c->params.type(), 0);
    for (const QPointF* p : c->current->points)
        EXPECT_EQ(*p, QPointF(0, 0));
    EXPECT_EQ(c->free, nullptr);
    EXPECT_EQ(c->mesh, nullptr);
}

TEST_F(DeformControllerTest, EveryTypeAboveTwoIsTheMeshAndIsMadeOnce)
{
    DeformationParams p = rectParams(20, 30, 120, 130, 200, 200, 2);
    auto c = make(&p, false);
    EXPECT_EQ(c->current, c->distortion.get());
    c->setType(7);
    EXPECT_EQ(c->current, c->mesh.get());
    EXPECT_EQ(int(c->params.type()), 7);
    AllImgDeformation* first = c->mesh.get();
    c->setType(3);
    EXPECT_EQ(c->mesh.get(), first);
    EXPECT_EQ(c->current, first);
}

TEST_F(DeformControllerTest, SwitchingTypesResumesEachTypesOwnGeometry)
{
    DeformationParams p = rectParams(40, 40, 160, 160, 200, 200, 0);
    auto c = make(&p, false);
    drag(*c->current, {100, 100}, {110, 90});
    const QList<QPointF> standardPoints = c->current->currentPoints();

    c->setType(1);
    ASSERT_EQ(c->current, c->free.get());
    EXPECT_EQ(*c->current->points[0], QPointF(40, 40)) << "a new type starts from the params' rectangle";
    drag(*c->current, {100, 100}, {70, 100});

    c->setType(0);
    EXPECT_EQ(c->current->currentPoints(), standardPoints);
    EXPECT_NE(c->free->points[0]->x(), 40);
}

TEST_F(DeformControllerTest, TheHostHearsOfEveryTypeSwitchAndNewDeformationsGetItsLinks)
{
    DeformationParams p = rectParams(40, 40, 160, 160, 200, 200, 0);
    auto c = make(&p, false);
    historyNotices = 0;
    c->setType(2);
    c->setType(0);
    EXPECT_EQ(historyNotices, 2);
    drag(*c->current, {100, 100}, {110, 100});
    EXPECT_EQ(historyNotices, 3) << "the gesture's history step is reported too";
    ASSERT_TRUE(c->distortion->host.notifyUndoRedoChanged);
}

TEST_F(DeformControllerTest, CallbacksReachEveryDeformationAndEmptyOnesStayEmpty)
{
    DeformationParams p = rectParams(40, 40, 160, 160, 200, 200, 1);
    int begun = 0;
    DeformCallbacks callbacks;
    callbacks.onRotateBegin = [&begun](float) { ++begun; };
    auto c = make(&p, false, callbacks);
    EXPECT_TRUE(c->current->onRotateBegin);
    EXPECT_FALSE(c->current->onRotate);
    EXPECT_FALSE(c->current->onGestureEnd);
    const QPointF handle = viewOf({160, 40}); // a rotation corner of the free transform
    c->touchBegin(float(handle.x()), float(handle.y()), false);
    EXPECT_EQ(begun, 1);
    EXPECT_TRUE(c->current->snapEnabled);
    c->current->touchEnd();
    c->touchBegin(float(handle.x()), float(handle.y()), true);
    EXPECT_FALSE(c->current->snapEnabled);
    c->current->touchEnd();
}

TEST_F(DeformControllerTest, BoundingRectIsInWholePixelsAndCoversWhereTheContentWas)
{
    DeformationParams p = rectParams(10.3f, 20.7f, 50.2f, 60.5f, 200, 200, 0);
    auto c = make(&p, false);
    OrvRect r = c->boundingRect(true);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 51);
    EXPECT_EQ(r.bottom, 61);

    for (QPointF* pt : c->current->points)
        *pt += QPointF(100, 0);
    r = c->boundingRect(true);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 151);
    r = c->boundingRect(false);
    EXPECT_EQ(r.left, 110);
}

TEST_F(DeformControllerTest, RefreshBringsPerspectiveBoundsAndMeshVerticesUpToTheirPoints)
{
    DeformationParams p = rectParams(40, 40, 160, 160, 200, 200, 2);
    auto c = make(&p, false);
    *c->current->points[4] = QPointF(180.5, 170.25);
    c->refreshMesh();
    OrvRect r = c->boundingRect(false);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right, 181);
    EXPECT_EQ(r.bottom, 171);

    c->setType(3);
    for (QPointF* pt : c->current->points)
        *pt += QPointF(0, 10);
    c->refreshMesh();
    r = c->boundingRect(false);
    EXPECT_NEAR(r.top, 50, 1);
    EXPECT_NEAR(r.bottom, 170, 1);
}

TEST_F(DeformControllerTest, HandlesAreDrawnOnlyWhenShown)
{
    DeformationParams p = rectParams(60, 60, 140, 140, 200, 200, 0);
    auto hidden = make(&p, false);
    EXPECT_TRUE(hidden->icons.isEmpty());
    EXPECT_EQ(drawnPixels(controls(*hidden)), 0);

    auto shown = make(&p, true);
    for (int key : {0, 1, 2, 3, 4, 5})
        EXPECT_NE(shown->icons.value(key), 0u) << key;
    EXPECT_EQ(shown->icons.value(5), shown->icons.value(3));
    const QImage image = controls(*shown);
    for (const QPointF& corner : {QPointF(60, 60), QPointF(140, 60), QPointF(140, 140), QPointF(60, 140)}) {
        const QPointF v = viewOf(corner);
        EXPECT_GT(image.pixelColor(int(v.x()), int(v.y())).alpha(), 0) << corner.x() << "," << corner.y();
    }
    const QPointF middle = viewOf({100, 100});
    EXPECT_EQ(image.pixelColor(int(middle.x()), int(middle.y())).alpha(), 0);
}

TEST_F(DeformControllerTest, DrawUsesTheControllersSampleType)
{
    const int size = 200;
    QImage stripes(size, size, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            stripes.setPixelColor(x, y, (x / 4) % 2 ? Qt::white : Qt::black);
    auto source = uploadImage(context.get(), stripes);
    GLTexture target(context.get());
    ASSERT_TRUE(target.create(size, size, RGBA8));
    DeformationParams p = rectParams(50, 50, 150, 150, size, size, 0);
    auto c = make(&p, false);
    const QPointF doubled[4] = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
    for (int i = 0; i < 4; ++i)
        *c->current->points[i] = doubled[i];
    auto greys = [&](int controllerSample) {
        c->sampleType = controllerSample;
        DeformDrawParams d;
        d.width = size;
        d.height = size;
        d.target = &target;
        d.source = source.get();
        d.clearTarget = true;
        d.unbindFbo = true;
        d.sampleType = 3; // not read by the controller
        c->draw(d);
        const QImage out = canvasImage(target);
        int n = 0;
        for (int x = 0; x < size; ++x) {
            const int r = out.pixelColor(x, 100).red();
            n += r > 8 && r < 247 ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(greys(1), 0);
    EXPECT_GT(greys(0), 10);
}

TEST_F(DeformControllerTest, ParamsThatAreNotNumbersBecomeZero)
{
    DeformationParams p = rectParams(40, 40, 160, 160, 200, 200, 3);
    p.set_right(std::numeric_limits<float>::quiet_NaN());
    p.set_bmw(std::numeric_limits<float>::infinity());
    auto c = make(&p, false);
    for (const QPointF* pt : c->current->points)
        EXPECT_TRUE(std::isfinite(pt->x()) && std::isfinite(pt->y()));
    c->refreshMesh();
    EXPECT_TRUE(allFinite(c->current->vertices));
}

TEST_F(DeformControllerTest, ReleaseLetsGoOfEverythingAndMayRunTwice)
{
    DeformationParams p = rectParams(40, 40, 160, 160, 200, 200, 0);
    auto c = make(&p, true);
    c->setType(3);
    c->releaseDeformations();
    EXPECT_EQ(c->current, nullptr);
    EXPECT_EQ(c->standard, nullptr);
    EXPECT_EQ(c->mesh, nullptr);
    EXPECT_TRUE(c->icons.isEmpty());
    EXPECT_TRUE(c->snapRects.isEmpty());
    EXPECT_EQ(references.size(), 1) << "the caller's list is its own";
    c->releaseDeformations();
    c->drawControls();
    EXPECT_EQ(c->boundingRect(true).right, 0);
}

} // namespace
} // namespace orv::test
