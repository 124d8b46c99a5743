// The layer-limit check that copying and pasting frame contents asks before
// it copies, on a real view.
#include "view_fixture.h"

#include "FrameContentList.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "LayersFrameContentList.h"
#include "PaintContext.h"

#include <QTest>

#include <cmath>
#include <memory>

using orv::test::runOnRenderThread;
using orv::test::ViewTest;

namespace {

const QString kEndMarker = QStringLiteral("budget-check-done");

// Key 0 holds one plain layer; a frame content's group with one layer and
// its mask (1.25 units) lies on key 1, so the count of key 0 does not
// include it. The limit is set a quarter unit below what the copy needs.
class AnimBudgetTest : public ViewTest {
protected:
    static constexpr int kW = 24;
    static constexpr int kH = 16;

    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_TRUE(runOnRenderThread(view, [this] {
            ASSERT_TRUE(view->setCanvasTargetsSize(kW, kH));
            LayerManager* layers = view->context->layerManager;
            ASSERT_NE(layers->createLayer(NewLayerParams()), nullptr);
            NewGroupParams g;
            g.key = 1;
            group = layers->createGroup(g);
            ASSERT_NE(group, nullptr);
            NewLayerParams l;
            l.key = 1;
            l.parent = group;
            l.withMask = true;
            ASSERT_NE(layers->createLayer(l), nullptr);
            list = std::make_unique<LayersFrameContentList>(view->context, nullptr, QString(), QString(), false,
                                                            false, nullptr);
            list->rootGroup = group;
            fake = std::make_unique<FakeFrameContentList>(view->context, QStringLiteral("fake"));
            units = layers->countLayerUnits(group);
            base = view->getLayerCount(0, true);
        }));
        ASSERT_EQ(units, 1.25f);
        ASSERT_EQ(base, std::floor(base)) << "the key's count must be whole for the quarter to tell";
        savedMax = OrvGLView::maxLayerCount.load();
        OrvGLView::maxLayerCount = int(base) + 1;
    }
    void TearDown() override
    {
        OrvGLView::maxLayerCount = savedMax;
        if (view) {
            runOnRenderThread(view, [this] {
                view->setFrameGroupBuildState(false, false);
                view->draftKind = 0;
                list.reset();
                fake.reset();
            });
        }
        ViewTest::TearDown();
    }

    // Render thread: every item of both keys with its unit count.
    QString treeDump()
    {
        QString dump;
        LayerManager* layers = view->context->layerManager;
        layers->preorderTraversal(-1, [&](int key, LayerOrGroupItem* item) {
            dump += QStringLiteral("%1:%2:%3 ").arg(key).arg(item->getId()).arg(item->hasMask());
            return true;
        }, true);
        return dump + QString::number(layers->countLayerUnitsOfKey(0)) + QLatin1Char('/')
            + QString::number(layers->countLayerUnitsOfKey(1));
    }
    // Runs the check with the build flags, then the toasts it showed.
    bool check(bool building, bool temporary, QStringList* toasts, bool* treeKept = nullptr)
    {
        bool fits = true;
        const int before = int(callback.calls().size());
        EXPECT_TRUE(runOnRenderThread(view, [&] {
            const QString dumpBefore = treeDump();
            view->setFrameGroupBuildState(building, temporary);
            fits = view->checkFrameLayerBudget({fake.get(), list.get()});
            view->setFrameGroupBuildState(false, false);
            if (treeKept)
                *treeKept = treeDump() == dumpBefore;
            view->showToast(kEndMarker);
        }));
        const QString end = QStringLiteral("showInfo:") + kEndMarker;
        EXPECT_TRUE(QTest::qWaitFor([&] { return callback.calls().mid(before).contains(end); }, 10000));
        toasts->clear();
        for (const QString& call : callback.calls().mid(before)) {
            if (call == end)
                break;
            if (call.startsWith(QStringLiteral("showInfo:")))
                *toasts << call.mid(9);
        }
        return fits;
    }

    LayerOrGroupItem* group = nullptr;
    std::unique_ptr<LayersFrameContentList> list;
    std::unique_ptr<FakeFrameContentList> fake;
    float units = 0;
    float base = 0;
    int savedMax = 0;
};

struct BudgetToastCase {
    const char* name;
    bool building;
    bool temporary;
    const char* toast; // null: none
};

class AnimBudgetToast : public AnimBudgetTest, public ::testing::WithParamInterface<BudgetToastCase> {};

} // namespace

TEST_P(AnimBudgetToast, AQuarterUnitTooManyIsRefusedWithTheFlagsMessageAndTheTreeKept)
{
    const BudgetToastCase& c = GetParam();
    QStringList toasts;
    bool treeKept = false;
    EXPECT_FALSE(check(c.building, c.temporary, &toasts, &treeKept));
    EXPECT_EQ(toasts, c.toast ? QStringList{QString::fromUtf8(c.toast)} : QStringList{});
    EXPECT_TRUE(treeKept);
}

INSTANTIATE_TEST_SUITE_P(Flags, AnimBudgetToast,
                         ::testing::Values(BudgetToastCase{"notBuilding", false, false, "不能再添加图层了"},
                                           BudgetToastCase{"notBuildingTemporary", false, true, "不能再添加图层了"},
                                           BudgetToastCase{"buildingPermanent", true, false,
                                                           "添加帧失败，可用图层数不足"},
                                           BudgetToastCase{"buildingTemporary", true, true, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimBudgetTest, ACopyThatReachesTheLimitExactlyFits)
{
    OrvGLView::maxLayerCount = int(base) + 2; // base + 1.25 fits under base + 2
    QStringList toasts;
    EXPECT_TRUE(check(false, false, &toasts));
    EXPECT_TRUE(toasts.isEmpty());
    // Without the mask the same copy needs one unit: base + 1 is the limit.
    OrvGLView::maxLayerCount = int(base) + 1;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        for (LayerOrGroupItem* child : group->children)
            ASSERT_TRUE(child->layer->deleteMask());
    }));
    EXPECT_TRUE(check(false, false, &toasts));
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(AnimBudgetTest, ADraftOpenedForReplayIsNeverRefused)
{
    for (int kind : {3, 4}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(runOnRenderThread(view, [&] { view->draftKind = kind; }));
        QStringList toasts;
        EXPECT_TRUE(check(false, false, &toasts));
        EXPECT_TRUE(toasts.isEmpty());
    }
}

TEST_F(AnimBudgetTest, ListsWithoutALayerGroupAddNothing)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] { list->rootGroup = nullptr; }));
    QStringList toasts;
    EXPECT_TRUE(check(false, false, &toasts));
    EXPECT_TRUE(toasts.isEmpty());
}
