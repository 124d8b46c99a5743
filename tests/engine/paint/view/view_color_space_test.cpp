// The open draft's colour space through the view: the name the draft keeps,
// the manager switched to it, and the refresh on the first frame after the
// manager's revision moved.
#include "ColorSpaceManager.h"
#include "DrawModel.pb.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "view_fixture.h"

using orv::test::runOnRenderThread;

namespace {

class ViewColorSpaceTest : public orv::test::ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        manager = ColorSpaceManager::getInstance();
        ASSERT_TRUE(engineServices().colorSpaceManager);
        ASSERT_TRUE(runOnRenderThread(view, [this] {
            view->openDraftData = &draft;
            view->draftLoaded = true;
        }));
    }
    void TearDown() override
    {
        runOnRenderThread(view, [this] { view->openDraftData = nullptr; });
        manager->setColorSpace(QStringLiteral("sRGB_IEC61966-2-1"));
        ViewTest::TearDown();
    }
    template <typename T>
    T onRender(const std::function<T()>& read)
    {
        T value{};
        runOnRenderThread(view, [&] { value = read(); });
        return value;
    }

    ColorSpaceManager* manager = nullptr;
    DrawData draft;
};

} // namespace

TEST_F(ViewColorSpaceTest, AChosenSpaceIsKeptByTheDraftAndSwitchesTheManager)
{
    // Called as a host would, off the render thread: it queues itself.
    view->setColorSpaceReal(QStringLiteral("Display P3(兼容)"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return onRender<QString>([&] { return view->colorSpaceName; }) == QStringLiteral("Display P3"); },
        10000));
    EXPECT_EQ(onRender<std::string>([&] { return draft.colorspace(); }), "Display P3");
    EXPECT_TRUE(onRender<bool>([&] { return view->modified.load(); }));
    EXPECT_TRUE(manager->isCurrentDisplayP3());
    EXPECT_EQ(onRender<int64_t>([&] { return view->context->params->colorSpaceRevision; }),
              int64_t(manager->getRevision()));

    // The same name again stamps nothing.
    runOnRenderThread(view, [&] {
        view->modified = false;
        view->setColorSpaceReal(QStringLiteral("Display P3"));
    });
    EXPECT_FALSE(onRender<bool>([&] { return view->modified.load(); }));
}

TEST_F(ViewColorSpaceTest, ANewManagerRevisionReappliesTheDraftsSpaceOnTheNextFrame)
{
    runOnRenderThread(view, [&] {
        draft.set_colorspace("Display P3");
        // As if the display profile changed since the space was applied.
        view->context->params->colorSpaceRevision = int64_t(manager->getRevision()) - 1;
        view->updateView();
    });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return onRender<int64_t>([&] { return view->context->params->colorSpaceRevision; })
                == int64_t(manager->getRevision());
        },
        10000));
    EXPECT_TRUE(manager->isCurrentDisplayP3());
}
