// The reference panel on an open draft: it loads the draft's own images
// onto its board once set up, and its tabs switch between the board and
// the second view of the canvas.
#include "layer_panel_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace layer_panels_test {
namespace reference_panel_test {

namespace {

using ReferencePanelTest = PanelTest;

TEST_F(ReferencePanelTest, LoadsTheDraftsImagesAndSwitchesBetweenBoardAndCanvas)
{
    orv::test::WarningLog log;
    ASSERT_TRUE(showItem());
    ASSERT_TRUE(openOneLayerDraft());
    panel = addQmlItem("import QtQuick\nimport \"qrc:/draw/panels\"\nReferencePanel { x: "
                       + QByteArray::number(kPanelX) + "; width: " + QByteArray::number(kWindowW - kPanelX)
                       + "; height: 400 }");
    ASSERT_NE(panel, nullptr);
    QQuickItem* board = find(QStringLiteral("referenceBoard"));
    ASSERT_NE(board, nullptr);
    QSignalSpy ended(board, SIGNAL(endAddImage()));
    ASSERT_TRUE(ended.wait(kWaitMs) || !ended.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->property("loading").toBool(); }, kWaitMs));

    ASSERT_TRUE(click(find(QStringLiteral("referenceCanvasTab"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(QStringLiteral("referenceCanvasView")) != nullptr; }, kWaitMs));
    EXPECT_EQ(find(QStringLiteral("referenceBoard")), nullptr);
    EXPECT_FALSE(panel->property("showImages").toBool());
    // Clearing belongs to the board only.
    EXPECT_FALSE(find(QStringLiteral("referenceClearButton"))->isEnabled());

    ASSERT_TRUE(click(find(QStringLiteral("referenceImagesTab"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(QStringLiteral("referenceBoard")) != nullptr; }, kWaitMs));
    EXPECT_EQ(find(QStringLiteral("referenceCanvasView")), nullptr);
    EXPECT_TRUE(find(QStringLiteral("referenceClearButton"))->isEnabled());
    saveShot(QStringLiteral("reference-panel"));

    EXPECT_TRUE(panelWarnings(log).isEmpty()) << panelWarnings(log).join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace layer_panels_test

} // namespace reference_panel_test
