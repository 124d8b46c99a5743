// The navigator panel on an open draft: its zoom and rotation sliders turn
// and scale the main canvas view, and the view's own reports move the
// sliders back.
#include "layer_panel_fixture.h"

#include "paint/OrvPaintView.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace layer_panels_test {
namespace navigator_panel_test {

namespace {

class NavigatorPanelTest : public PanelTest {
protected:
    QQuickItem* sliderIn(const char* name) { return find(QString::fromLatin1(name)); }
    void clickAt(QQuickItem* slider, double fraction)
    {
        QTest::mouseClick(window(), Qt::LeftButton, {},
                          slider->mapToScene(QPointF(slider->width() * fraction, slider->height() / 2)).toPoint());
    }
    // The last report of the view: scale and angle.
    static std::pair<float, int> last(const QSignalSpy& spy)
    {
        const QList<QVariant> args = spy.last();
        return {args.at(0).toFloat(), args.at(1).toInt()};
    }
};

TEST_F(NavigatorPanelTest, SlidersZoomAndTurnTheCanvasView)
{
    orv::test::WarningLog log;
    ASSERT_TRUE(openWithPanel("NavigatorPanel"));
    ASSERT_TRUE(waitForFrame());
    QSignalSpy scrolls(item, &orv::app::OrvPaintView::scrollChanged);
    QQuickItem* zoom = sliderIn("navigatorZoomSlider");
    QQuickItem* rotate = sliderIn("navigatorRotateSlider");
    ASSERT_NE(zoom, nullptr);
    ASSERT_NE(rotate, nullptr);

    // Towards the large end of the zoom slider: the view zooms in.
    clickAt(zoom, 0.85);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scrolls.isEmpty() && last(scrolls).first > 1.5f; }, kWaitMs));
    // The panel shows what the view reports.
    const float scale = last(scrolls).first;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return qAbs(panel->property("zoomPercent").toDouble() - scale * 100) < 0.5; }, kWaitMs));

    // The right quarter of the rotation slider: about +90 degrees.
    clickAt(rotate, 0.75);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rotate->property("value").toDouble() > 45; }, kWaitMs));
    const int wanted = qRound(rotate->property("value").toDouble());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !scrolls.isEmpty() && qAbs(qAbs(last(scrolls).second) - wanted) <= 1; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return qAbs(panel->property("angle").toInt() - wanted) <= 1; }, kWaitMs));

    // Its reset button turns the view upright again.
    ASSERT_TRUE(click(find(QStringLiteral("navigatorRotateReset"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return last(scrolls).second == 0; }, kWaitMs));
    saveShot(QStringLiteral("navigator-panel"));

    EXPECT_TRUE(panelWarnings(log).isEmpty()) << panelWarnings(log).join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace layer_panels_test

} // namespace navigator_panel_test
