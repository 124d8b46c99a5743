// The thumbnail and preview items in a real window: the frame thumbnail's
// node made, kept, replaced and dropped as its frame and list change, drawn
// where the item sits and clipped to the list; the engine's probe and
// snapshot nodes hosted; the brush and layer thumbnails draw nothing.
#include "main/QmlRegistration.h"
#include "paint/OrvFrameThumbView.h"
#include "paint/OrvThumbItems.h"
#include "api/OrvRender.h"

#include "quick_fixture.h"

#include "OrvBrushPreview.h"

#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <mutex>

namespace pad_thumb_items_test {

namespace {

using orv::app::OrvBrushThumbView;
using orv::app::OrvFactoryNodeItem;
using orv::app::OrvFrameThumbView;
using orv::app::OrvLayerThumbView;

constexpr int kWaitMs = 10000;

// Fills the item's rectangle, clipped to the list's, with one colour.
class SolidNode : public OrvRender {
public:
    explicit SolidNode(QColor colour) : m_colour(colour) { ++alive; }
    ~SolidNode() override { --alive; }

    void setViewport(float windowHeightPx, const QRectF& listRect, const QRectF& viewRect) override
    {
        m_windowHeight = windowHeightPx;
        m_list = listRect;
        m_view = viewRect;
    }
    void initializeGL() override { ++initialized; }
    StateFlags changedStates() const override { return ScissorState | ColorState; }
    void render(const RenderState*) override
    {
        QRectF area = m_view;
        if (!m_list.isEmpty())
            area &= m_list;
        if (area.isEmpty())
            return;
        QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glScissor(int(area.x()), int(m_windowHeight - area.bottom()), int(area.width()), int(area.height()));
        gl->glClearColor(m_colour.redF(), m_colour.greenF(), m_colour.blueF(), 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        gl->glDisable(GL_SCISSOR_TEST);
    }

    static inline std::atomic<int> alive{0};
    std::atomic<int> initialized{0};

private:
    QColor m_colour;
    float m_windowHeight = 0;
    QRectF m_list;
    QRectF m_view;
};

class ThumbItems : public orv::test::QuickTest {
protected:
    void SetUp() override
    {
        QuickTest::SetUp();
        static std::once_flag once;
        std::call_once(once, [] { orv::app::registerQmlTypes(); });
    }
    void TearDown() override
    {
        QuickTest::TearDown();
        OrvFrameThumbView::thumbFactory() = nullptr;
    }
    bool isGreen(QPoint p)
    {
        const QRgb c = grab().pixel(p);
        return qGreen(c) > 200 && qRed(c) < 40 && qBlue(c) < 40;
    }
};

// A frame list model as the thumbnail reads it: a frame id, and whether the
// engine has the frame.
struct FakeFrames {
    std::atomic<bool> hasFrame{true};
    std::atomic<bool> makesNode{true};
};

TEST_F(ThumbItems, FrameThumbnailFollowsItsFrameAndItsList)
{
    // Outlives the window, whose render thread may still ask the factory.
    static FakeFrames frames;
    frames.hasFrame = true;
    frames.makesNode = true;
    OrvFrameThumbView::thumbFactory() = [](QObject*, bool* found) -> OrvRender* {
        *found = frames.hasFrame.load();
        return frames.makesNode.load() ? new SolidNode(Qt::green) : nullptr;
    };
    QQuickItem* list = addQmlItem("import QtQuick\nItem { x: 0; y: 0; width: 128; height: 64 }");
    QQuickItem* item = addQmlItem("import orvina 1.0\nOrvFrameThumbView { x: 10; y: 10; width: 30; height: 30 }");
    ASSERT_TRUE(list && item);
    auto* thumb = qobject_cast<OrvFrameThumbView*>(item);
    ASSERT_TRUE(thumb);
    QObject model;
    model.setProperty("frameId", 1);
    thumb->setListView(list);
    thumb->setFrameModel(&model);
    const quint64 made = OrvFrameThumbView::createdNodes();

    ASSERT_TRUE(showAndWaitForFrame());
    ASSERT_TRUE(waitForFrame());
    EXPECT_EQ(thumb->renderedFrameId(), 1);
    ASSERT_NE(thumb->node(), nullptr);
    EXPECT_EQ(static_cast<SolidNode*>(thumb->node())->initialized.load(), 1);
    EXPECT_EQ(OrvFrameThumbView::createdNodes(), made + 1);
    EXPECT_TRUE(isGreen(QPoint(20, 20)));
    EXPECT_FALSE(isGreen(QPoint(50, 20)));
    EXPECT_FALSE(isGreen(QPoint(20, 50)));

    // Same frame: the node stays.
    OrvRender* first = thumb->node();
    thumb->viewUpdate();
    ASSERT_TRUE(waitForFrame());
    EXPECT_EQ(thumb->node(), first);
    EXPECT_EQ(OrvFrameThumbView::createdNodes(), made + 1);

    // Another frame: replaced in the same update, the old node deleted.
    model.setProperty("frameId", 2);
    thumb->viewUpdate();
    ASSERT_TRUE(waitForFrame());
    EXPECT_EQ(thumb->renderedFrameId(), 2);
    EXPECT_EQ(OrvFrameThumbView::createdNodes(), made + 2);
    EXPECT_EQ(SolidNode::alive.load(), 1);
    EXPECT_TRUE(isGreen(QPoint(20, 20)));

    // Scrolled partly out of the list: drawn only inside it.
    list->setHeight(20);
    thumb->viewUpdate();
    ASSERT_TRUE(waitForFrame());
    EXPECT_TRUE(isGreen(QPoint(20, 15)));
    EXPECT_FALSE(isGreen(QPoint(20, 30)));
    list->setHeight(64);

    // No list: nothing shown, frame id -1; the list back brings a node back.
    thumb->setListView(nullptr);
    thumb->viewUpdate();
    ASSERT_TRUE(waitForFrame());
    EXPECT_EQ(thumb->renderedFrameId(), -1);
    EXPECT_EQ(thumb->node(), nullptr);
    EXPECT_EQ(SolidNode::alive.load(), 0);
    EXPECT_FALSE(isGreen(QPoint(20, 20)));
    thumb->setListView(list);
    thumb->viewUpdate();
    ASSERT_TRUE(waitForFrame());
    EXPECT_EQ(thumb->renderedFrameId(), 2);
    EXPECT_TRUE(isGreen(QPoint(20, 20)));

    // A frame the engine does not have: nothing, the id kept.
    frames.hasFrame = false;
    model.setProperty("frameId", 3);
    thumb->viewUpdate();
    ASSERT_TRUE(waitForFrame());
    EXPECT_EQ(thumb->node(), nullptr);
    EXPECT_EQ(thumb->renderedFrameId(), 2);
    EXPECT_EQ(SolidNode::alive.load(), 0) << "a node made for a missing frame is not kept";

    // The engine has the frame but makes no node: nothing, the id kept.
    frames.hasFrame = true;
    frames.makesNode = false;
    thumb->viewUpdate();
    ASSERT_TRUE(waitForFrame());
    EXPECT_EQ(thumb->node(), nullptr);
    EXPECT_EQ(thumb->renderedFrameId(), 2);

    // An item taken out of the window takes its node with it.
    frames.makesNode = true;
    thumb->viewUpdate();
    ASSERT_TRUE(waitForFrame());
    EXPECT_EQ(SolidNode::alive.load(), 1);
    thumb->setParentItem(nullptr);
    ASSERT_TRUE(waitForFrame());
    EXPECT_TRUE(QTest::qWaitFor([] { return SolidNode::alive.load() == 0; }, kWaitMs));
}

TEST_F(ThumbItems, TheEngineProbeAndSnapshotNodesAreHosted)
{
    auto* probe = qobject_cast<OrvFactoryNodeItem*>(
        addQmlItem("import orvina 1.0\nOrvOpenGLView { width: 1; height: 1 }"));
    auto* snapshot = qobject_cast<OrvFactoryNodeItem*>(
        addQmlItem("import orvina 1.0\nOrvWinSnapshotView { width: 64; height: 64 }"));
    ASSERT_TRUE(probe && snapshot);
    ASSERT_TRUE(showAndWaitForFrame());
    ASSERT_TRUE(waitForFrame());
    // The render thread has its context current while the items update.
    EXPECT_NE(probe->node(), nullptr);
    EXPECT_NE(snapshot->node(), nullptr);
    OrvRender* kept = probe->node();
    probe->viewUpdate();
    ASSERT_TRUE(waitForFrame());
    EXPECT_EQ(probe->node(), kept);
}

TEST_F(ThumbItems, BrushAndLayerThumbnailsKeepTheirValuesAndDrawNothing)
{
    QQuickItem* list = addQmlItem("import QtQuick\nRectangle { width: 10; height: 10; color: \"black\" }");
    auto* brush = qobject_cast<OrvBrushThumbView*>(addQmlItem(
        "import orvina 1.0\nOrvBrushThumbView { x: 0; y: 0; width: 60; height: 60; isDualBrush: true }"));
    auto* layer = qobject_cast<OrvLayerThumbView*>(
        addQmlItem("import orvina 1.0\nOrvLayerMaskThumbView { x: 60; y: 60; width: 60; height: 60 }"));
    ASSERT_TRUE(list && brush && layer);
    EXPECT_TRUE(brush->isDualBrush());
    EXPECT_EQ(brush->bgColor(), 0xff474747u);
    EXPECT_EQ(brush->renderAs(), 1);

    QSignalSpy listChanged(brush, &OrvBrushThumbView::listViewChanged);
    brush->setListView(list);
    brush->setListView(list);
    EXPECT_EQ(listChanged.count(), 1);
    QSignalSpy dualChanged(brush, &OrvBrushThumbView::isDualBrushChanged);
    brush->setIsDualBrush(true);
    EXPECT_EQ(dualChanged.count(), 0);
    brush->setRenderAs(3);
    brush->setBgColor(0xff102030u);
    EXPECT_EQ(brush->renderAs(), 3);
    EXPECT_EQ(brush->bgColor(), 0xff102030u);

    QSignalSpy groupChanged(layer, &OrvLayerThumbView::layerGroupChanged);
    layer->setLayerGroup(nullptr);
    EXPECT_EQ(groupChanged.count(), 0);

    ASSERT_TRUE(showAndWaitForFrame());
    ASSERT_TRUE(waitForFrame());
    const QImage frame = grab();
    for (QPoint p : {QPoint(30, 30), QPoint(90, 90)})
        EXPECT_EQ(frame.pixel(p) & 0xffffffu, 0u) << p.x() << "," << p.y();
}

TEST_F(ThumbItems, PenPreviewFollowsTheWindowSize)
{
    // Completed inside the window, as the screens create it.
    QQmlComponent component(engine());
    component.setData("import orvina 1.0\nOrvBrushPreview { x: 8; y: 16; width: 100; height: 40 }", QUrl());
    std::unique_ptr<QObject> object(component.beginCreate(engine()->rootContext()));
    auto* item = qobject_cast<QQuickItem*>(object.get());
    ASSERT_TRUE(item) << component.errorString().toStdString();
    item->setParentItem(window()->contentItem());
    component.completeCreate();
    ASSERT_TRUE(showAndWaitForFrame());
    ASSERT_TRUE(waitForFrame());
    ::OrvBrushPreview* node = ::OrvBrushPreview::current();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->item, item);
    EXPECT_FLOAT_EQ(node->windowHeight, float(window()->height()));
    EXPECT_EQ(node->rect, QRectF(8, 16, 100, 40));

    // Only the window changes; the item is repainted all the same.
    window()->resize(128, 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return node->windowHeight == 200.0f; }, kWaitMs));
    object.reset();
    ASSERT_TRUE(waitForFrame());
}

TEST(FrameThumbTrace, RequestsAreCountedOnlyWhileTheTraceIsOn)
{
    OrvFrameThumbView thumb;
    QLoggingCategory::setFilterRules(QStringLiteral("orv.legacyAnimation.viewport.view.debug=false"));
    thumb.viewUpdate();
    thumb.viewUpdateWithReason(QStringLiteral("scroll"), 7, 3);
    EXPECT_EQ(thumb.requestSerial(), 0u);
    EXPECT_EQ(thumb.requestsSincePaint(), 0);

    QLoggingCategory::setFilterRules(QStringLiteral("orv.legacyAnimation.viewport.view.debug=true"));
    thumb.viewUpdateWithReason(QStringLiteral("scroll"), 7, 3);
    thumb.traceDelegateEvent(QStringLiteral("created"), 7, 3);
    EXPECT_EQ(thumb.requestSerial(), 1u);
    EXPECT_EQ(thumb.requestsSincePaint(), 1);
    QLoggingCategory::setFilterRules(QString());
}

} // namespace

} // namespace pad_thumb_items_test
