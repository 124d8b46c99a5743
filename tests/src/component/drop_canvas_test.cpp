// An image dropped onto an open canvas reaches the engine as a placement of
// that picture; with the view's state refusing nothing, no failure is heard.
#include "drop_test_util.h"

#include "../manager/layer_view_fixture.h"

#include <QMimeData>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace drop_canvas_test {

using namespace drop_test;

namespace {

class DropCanvasTest : public layer_test::LayerViewTest {
protected:
    // The size of the picture the view is placing, or an invalid size.
    QSize placing()
    {
        QSize size;
        onRender([view = glView, &size] {
            if (view->mEditState == 5 && view->mPlaceImage)
                size = view->mPlaceImage->size();
        });
        return size;
    }
};

} // namespace

TEST_F(DropCanvasTest, DroppedBytesArePlacedOnTheOpenCanvas)
{
    ASSERT_TRUE(showItem());
    ASSERT_TRUE(openOneLayerDraft());
    TestArea area;
    Outcome out(area);
    QMimeData data;
    data.setData("image/png", pngBytes({10, 8}, Qt::darkCyan));
    EXPECT_TRUE(area.drop(data));
    ASSERT_TRUE(QTest::qWaitFor([&] { return out.importing.size() == 1; }, kWaitMs));
    // The hand-over to the canvas happens right after the announcement.
    EXPECT_EQ(out.failures(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return placing() == QSize(10, 8); }, kWaitMs));
}

} // namespace drop_canvas_test
