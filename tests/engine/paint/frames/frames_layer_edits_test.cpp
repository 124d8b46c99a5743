// Layer-tree edits on a legacy frame draft: the frames that show what an
// edit changed get new thumbnails, and grouping records the selected frame.
#include "frames_fake_model_test.h"
#include "tree_edit_fixture.h"

#include "KeyActionLists.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"

#include <QTest>

#include <functional>
#include <ostream>
#include <mutex>
#include <set>

namespace orv::test {
namespace {

constexpr int kSentinelFrame = 9; // shows nothing; its report closes a wait

struct ThumbLog {
    std::mutex mutex;
    std::vector<OrvLegacyFrameChangeSet> sets;
};

class FramesLayerEditsTest : public TreeEditTest {
protected:
    void SetUp() override
    {
        TreeEditTest::SetUp();
        if (HasFatalFailure())
            return;
        // Tree: l1, g1 { l2, l3 }, l4. Frame 1 shows l1, frame 2 the group
        // with l2, frame 3 l4 and l2 without its group (so not l2).
        model = std::make_shared<FakeFrameModel>(std::initializer_list<int>{1, 2, 3, kSentinelFrame});
        model->show(1, "l1", true);
        model->show(2, "g1", true);
        model->show(2, "l2", true);
        model->show(3, "l4", true);
        model->show(3, "l2", true);
        onRender([this] {
            view->installLegacyFrameModel(model);
            view->draftLoaded = true;
        });
        OrvLegacyFrameEventCallbackV2 cb;
        auto sink = log;
        cb.onChangeSet = [sink](OrvPaint*, const OrvLegacyFrameChangeSet& set) {
            std::lock_guard<std::mutex> lock(sink->mutex);
            sink->sets.push_back(set);
        };
        view->setLegacyFrameEventCallbackV2(&cb);
    }

    // The thumbnail changes reported so far, waiting behind a sentinel
    // report: the async thread delivers in order.
    std::vector<OrvLegacyFrameChange> thumbChanges()
    {
        onRender([this] { view->markLegacyFramesChanged(QList<int>{kSentinelFrame}); });
        const auto sentinelArrived = [this] {
            std::lock_guard<std::mutex> lock(log->mutex);
            return !log->sets.empty() && log->sets.back().changes.size() == 1
                && log->sets.back().changes[0].frameId == kSentinelFrame;
        };
        EXPECT_TRUE(QTest::qWaitFor(sentinelArrived, 10000));
        std::lock_guard<std::mutex> lock(log->mutex);
        std::vector<OrvLegacyFrameChange> out;
        for (size_t i = 0; i + 1 < log->sets.size(); ++i) {
            for (const OrvLegacyFrameChange& c : log->sets[i].changes)
                out.push_back(c);
        }
        log->sets.clear();
        return out;
    }
    std::set<int> thumbFrames()
    {
        std::set<int> ids;
        for (const OrvLegacyFrameChange& c : thumbChanges()) {
            EXPECT_EQ(c.type, 3);
            ids.insert(c.frameId);
        }
        return ids;
    }

public:
    // A filled layer at index of the root; render thread.
    LayerOrGroupItem* addLayer(const QString& id, int index)
    {
        return addFilledLayer(id, nullptr, index, 0xff336699u, OrvRect(2, 2, 10, 10));
    }
    std::shared_ptr<FakeFrameModel> model;
    std::shared_ptr<ThumbLog> log = std::make_shared<ThumbLog>();
};

struct FrameEditCase {
    const char* name; // a test-name-safe word
    std::function<bool(FramesLayerEditsTest&, OrvGLView&)> edit; // render thread
    std::set<int> frames;                                       // thumbnails reported
};

void PrintTo(const FrameEditCase& c, std::ostream* os) { *os << c.name; }

std::vector<FrameEditCase> frameEditCases()
{
    auto at = [](FramesLayerEditsTest& t, const char* id) { return t.caseItem(QString::fromUtf8(id)); };
    return {
        {"DeleteLayer",
         [at](FramesLayerEditsTest& t, OrvGLView& v) {
             v.deleteLayer(0, 0, 0, nullptr, false, false, at(t, "l1"), true, true, false, true, 1);
             return t.caseItem(QStringLiteral("l1")) == nullptr;
         },
         {1}},
        // The base leaves and releases l5, which frame 3 shows.
        {"DeleteClippingBase",
         [at](FramesLayerEditsTest& t, OrvGLView& v) {
             LayerOrGroupItem* l5 = t.addLayer(QStringLiteral("l5"), 1);
             t.model->show(3, QStringLiteral("l5"), true);
             LayerOrGroupItem* l1 = at(t, "l1");
             l1->setClipMaskType(LayerInfo::MASK_BOTTOM);
             l1->setClipMaskGroupId(5);
             l5->setClipMaskType(LayerInfo::MASK_TOP);
             l5->setClipMaskGroupId(5);
             const ClipMaskInfos changes =
                 v.deleteLayer(0, 0, 0, nullptr, false, false, l1, true, true, false, true, 1);
             return changes.size() == 1 && l5->getClipMask() == LayerInfo::Mask_NONE;
         },
         {1, 3}},
        {"DeleteGroup",
         [at](FramesLayerEditsTest& t, OrvGLView& v) {
             return v.deleteGroup(0, 0, 0, at(t, "g1"), nullptr, false, true, true, false, true, 1);
         },
         {2}},
        // The group was a base: l4 above it is released, and frame 3 shows l4.
        {"DeleteClippingBaseGroup",
         [at](FramesLayerEditsTest& t, OrvGLView& v) {
             at(t, "g1")->setClipMaskType(LayerInfo::MASK_BOTTOM);
             at(t, "g1")->setClipMaskGroupId(5);
             at(t, "l4")->setClipMaskType(LayerInfo::MASK_TOP);
             at(t, "l4")->setClipMaskGroupId(5);
             return v.deleteGroup(0, 0, 0, at(t, "g1"), nullptr, false, true, true, false, true, 1)
                 && at(t, "l4")->getClipMask() == LayerInfo::Mask_NONE;
         },
         {2, 3}},
        {"MergeDownIntoAShownLayer",
         [at](FramesLayerEditsTest& t, OrvGLView& v) {
             return v.mergeLayerDown(0, 0, 0, nullptr, false, at(t, "l3")->layer, nullptr, 49, false, true, false,
                                     true, 1);
         },
         {2}},
        // l1 is the base; l4 is deleted, and frame 3 showed it.
        {"MergeItemsIntoAShownBase",
         [at](FramesLayerEditsTest& t, OrvGLView& v) {
             v.context->layerManager->setActiveItem(0, at(t, "l1"));
             return v.mergeItemsV2(0, 0, 0, {at(t, "l1"), at(t, "l4")}, true, false, true, 3);
         },
         {1, 3}},
        {"MoveAShownLayer",
         [at](FramesLayerEditsTest& t, OrvGLView& v) {
             LayerOrGroupItem* root = v.context->layerManager->getRootItem(0);
             v.moveItems(0, 0, 0, {at(t, "l1")}, root, 3, true, false, true, true, nullptr, 1, false);
             return root->children.last() == at(t, "l1");
         },
         {1}},
    };
}

class FrameEditCases : public FramesLayerEditsTest, public ::testing::WithParamInterface<FrameEditCase> {};

TEST_P(FrameEditCases, ReportsTheFramesThatShowWhatChanged)
{
    EXPECT_TRUE(thumbFrames().empty());
    bool made = false;
    onRender([&] { made = GetParam().edit(*this, *view); });
    ASSERT_TRUE(made);
    EXPECT_EQ(thumbFrames(), GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(Edits, FrameEditCases, ::testing::ValuesIn(frameEditCases()),
                         [](const ::testing::TestParamInfo<FrameEditCase>& info) { return std::string(info.param.name); });

TEST_F(FramesLayerEditsTest, GroupingRefreshesEveryFrameAndRecordsTheSelectedFrame)
{
    onRender([&] { model->setSelFrameId(2); });
    bool made = false;
    onRender([&] {
        made = view->moveItemsToNewGroup(0, 0, 0, QString(), {caseItem(QStringLiteral("l4"))}, true, false, 1);
    });
    ASSERT_TRUE(made);
    const auto changes = thumbChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].type, 3);
    EXPECT_EQ(changes[0].frameId, -1);

    PaintMsg envelope;
    onRender([&] {
        const KeyActionLists* lists = manager->listsOf(0);
        ASSERT_TRUE(lists && !lists->undo.empty());
        ASSERT_TRUE(lists->undo.back()->action->UnpackTo(&envelope));
    });
    EXPECT_TRUE(envelope.msg().Is<MoveItemsToNewGroupAction>());
    EXPECT_EQ(envelope.frameid(), 2);
}

} // namespace
} // namespace orv::test
