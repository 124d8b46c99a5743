// A filter run with a selection changes the selected pixels only. The
// selection is made with the view's own rectangle tool, so the mask is in
// the form the selection canvas really holds.
#include "undo_fixture.h"

#include "FilterPasses.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "RenderAssist.h"
#include "ViewTransform.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace orv::test {
namespace {

class FilterSelectionTest : public UndoViewTest {
protected:
    // Symmetric top to bottom, so the read-back row order does not matter.
    static constexpr int kLeft = 8, kTop = 6, kRight = 20, kBottom = kH - 6;

    void SetUp() override
    {
        UndoViewTest::SetUp();
        if (HasFatalFailure())
            return;
        onRender([this] {
            view->context->viewTransform->init(float(kW), float(kH), float(view->glWidth), float(view->glHeight), 0,
                                               0);
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            const OrvRect all(0, 0, float(kW), float(kH));
            QByteArray pixels(canvas->getDataSize(&all), Qt::Uninitialized);
            for (int i = 0; i < pixels.size(); i += 4) {
                const int v = (i / 4) * 37 % 200;
                pixels[i] = char(v);
                pixels[i + 1] = char(220 - v);
                pixels[i + 2] = char(40 + v / 2);
                pixels[i + 3] = char(255);
            }
            ASSERT_TRUE(canvas->setRectData(pixels.constData(), pixels.size(), &all));
            canvas->setContentRect(all, true);
            ASSERT_TRUE(view->applySelectionShape(0, 0, 0, OrvGLView::SelectRect, OrvGLView::SelectReplace,
                                                  {QPointF(kLeft, kTop), QPointF(kRight, kBottom)}, 0, false,
                                                  false));
        });
    }

    // Inverts the layer into a preview through the filter passes, fed the
    // view's own selection mask as the filter run receives it; the layer and
    // the preview, both in GL rows.
    void invertThroughSelection(QByteArray& layerPixels, QByteArray& previewPixels)
    {
        onRender([&] {
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            OrvCanvas* selection = view->getRenderAssist(0)->selectionCanvas;
            ASSERT_TRUE(canvas && canvas->hasTexture() && selection && selection->hasTexture());
            GLTexture scratch(view->context), preview(view->context);
            ASSERT_TRUE(scratch.create(kW, kH, RGBA8));
            ASSERT_TRUE(preview.create(kW, kH, RGBA8));
            FilterRun run;
            run.source = canvas->texture;
            run.layer = canvas->texture;
            run.scratch = &scratch;
            run.preview = &preview;
            run.useSelMask = true;
            run.selection = selection->texture;
            FilterPasses passes(view->context);
            ASSERT_TRUE(passes.opposition(run));
            layerPixels.resize(kW * kH * 4);
            ASSERT_TRUE(canvas->getTextureData(layerPixels.data(), layerPixels.size(), 0, 0, kW, kH));
            previewPixels.resize(kW * kH * 4);
            ASSERT_TRUE(preview.bindFbo());
            QOpenGLContext::currentContext()->functions()->glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE,
                                                                        previewPixels.data());
        });
    }
};

TEST_F(FilterSelectionTest, OnlyTheSelectedPixelsChange)
{
    QByteArray before, after;
    invertThroughSelection(before, after);
    ASSERT_FALSE(HasFatalFailure());
    int changedInside = 0, inside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int i = (y * kW + x) * 4;
            const bool same = after.mid(i, 4) == before.mid(i, 4);
            // The ring along the edge may be partly covered; skip it.
            const bool in = x > kLeft && x < kRight - 1 && y > kTop && y < kBottom - 1;
            const bool out = x < kLeft - 1 || x > kRight || y < kTop - 1 || y > kBottom;
            if (in) {
                ++inside;
                changedInside += same ? 0 : 1;
            }
            if (out)
                EXPECT_TRUE(same) << "outside the selection at " << x << "," << y;
        }
    EXPECT_EQ(changedInside, inside) << "the filter left selected pixels as they were";
}

} // namespace
} // namespace orv::test
