// The save snapshot of the live view and the draft's timeline: both need the
// view's paint context, hence a GL context.
#include "ActionFragment.h"
#include "BackgroundPaper.h"
#include "DraftEntity.h"
#include "DraftRuntime.h"
#include "DrawInfo.h"
#include "LayerAction.pb.h"
#include "common/FileHelper.h"
#include "gl_fixture.h"
#include "layer_test_support.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

#include <tuple>

namespace {

google::protobuf::Any packed(const google::protobuf::Message& record)
{
    google::protobuf::Any any;
    any.PackFrom(record);
    return any;
}

// An opaque timeline handle: the animation side is not part of these tests.
std::shared_ptr<AnimController> fakeTimeline()
{
    static int token = 0;
    return std::shared_ptr<AnimController>(reinterpret_cast<AnimController*>(&token), [](AnimController*) {});
}

class DrawInfoSnapshotTest : public orv::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        orv::drafts::setClock([this] { return now; });
        draft.paintContext = h.context.get();
    }
    void TearDown() override
    {
        draft.paintContext = nullptr;
        drawInfoServices() = {};
        draftLoadServices() = defaultDraftLoadServices();
        orv::drafts::setClock({});
    }

    std::unique_ptr<SaveStorageData> snapshot(bool incremental)
    {
        return draft.buildSaveStorageData(0, {}, {}, nullptr, nullptr, nullptr, nullptr, incremental, false);
    }

    orv::test::LayerTreeHarness h;
    DrawInfo draft;
    int64_t now = 1700000000000;
};

TEST_F(DrawInfoSnapshotTest, ASnapshotCopiesTheLiveLayersActionsAndSettings)
{
    LayerOrGroupItem* group = h.group("G");
    ASSERT_TRUE(group);
    ASSERT_TRUE(h.layer("L1", group));
    LayerOrGroupItem* l2 = h.layer("L2");
    ASSERT_TRUE(l2);
    h.state.canvasKey = 1;
    ASSERT_TRUE(h.layer("K1"));
    h.manager->setActiveItem(0, l2);

    drawInfoServices().perspInfo = [](PaintContext*) {
        PerspInfo guides;
        guides.set_isometricsize(2.5f);
        return guides;
    };
    draft.autoDrawData.add_layers()->set_id("old");
    draft.autoDrawData.add_redoundoactions();
    draft.autoDrawData.mutable_afundoredo4reopen()->set_actionindex(4);
    draft.autoDrawData.set_transferbeginnumber(1);
    draft.exportInfo.set_isautosave(true);
    draft.draftModifiedAt = 70;

    ActionFragment first(nullptr, 1, std::make_unique<google::protobuf::Any>(packed(DrawLine())));
    ActionFragment empty(nullptr, 2, nullptr);
    PaintMsg msg;
    msg.set_userid(5);
    ActionFragment third(nullptr, 3, std::make_unique<google::protobuf::Any>(packed(msg)));
    ActionFragment sent(nullptr, 4, std::make_unique<google::protobuf::Any>(packed(msg)));
    sent.transferNumber = 7;
    ActionFragment last(nullptr, 5, std::make_unique<google::protobuf::Any>(packed(DrawLine())));
    last.transferNumber = 9;
    GifAllFrameData frames;
    frames.set_framerate(6);
    MirrorInfo mirror;
    mirror.set_sectioncount(4);
    const ActionFragmentProtoUndoRedo4Reopen noHistory;

    std::unique_ptr<SaveStorageData> ssd = draft.buildSaveStorageData(
        0, {&first, &empty, &third}, {&sent, &last}, &frames, backgroundPaperByIndex(2), &mirror, &noHistory, true, false);
    ASSERT_TRUE(ssd);
    EXPECT_TRUE(ssd->incremental);
    EXPECT_EQ(ssd->draftModifiedAt, 70);
    const DrawData& record = ssd->drawData;
    EXPECT_TRUE(record.v2data());
    EXPECT_EQ(record.gifallframedata().framerate(), 6);
    EXPECT_EQ(record.bgpaperdata().index(), 2);
    EXPECT_EQ(record.mirrorinfo().sectioncount(), 4);
    EXPECT_FALSE(record.has_afundoredo4reopen());
    EXPECT_EQ(record.activelayer(), "L2");
    EXPECT_EQ(record.layers_size(), 0);
    auto idsOfKey = [&](int key) {
        QStringList ids;
        for (const LayerInfo& info : record.mplayers().at(key).layers())
            ids << QString::fromStdString(info.id());
        return ids;
    };
    auto managerOrder = [&](int key) {
        QStringList ids;
        for (LayerOrGroupItem* item : h.manager->getItemsForKey(key))
            ids << item->getId();
        return ids;
    };
    ASSERT_EQ(record.mplayers_size(), 2);
    const QStringList key0 = idsOfKey(0);
    EXPECT_EQ(key0, managerOrder(0));
    EXPECT_EQ(QSet<QString>(key0.begin(), key0.end()), (QSet<QString>{"G", "L1", "L2"}));
    EXPECT_EQ(idsOfKey(1), QStringList{"K1"});
    ASSERT_EQ(record.redoundoactions_size(), 2);
    EXPECT_TRUE(record.redoundoactions(0).Is<DrawLine>());
    EXPECT_TRUE(record.redoundoactions(1).Is<PaintMsg>());
    ASSERT_EQ(record.transferactions_size(), 2);
    EXPECT_EQ(record.transferbeginnumber(), 7);
    EXPECT_EQ(record.transfermarknumber(), 9);
    EXPECT_FALSE(ssd->exportInfo.isautosave());
    EXPECT_EQ(ssd->exportInfo.modifytime(), now);
    EXPECT_EQ(ssd->exportInfo.paintver(), 49);
    EXPECT_TRUE(ssd->exportInfo.compresslayerdata());
    EXPECT_EQ(ssd->exportInfo.compresslayertype(), 2);
    EXPECT_FLOAT_EQ(ssd->personalInfo.perspinfo().isometricsize(), 2.5f);
    // The draft's own records are brought up to date too.
    EXPECT_EQ(draft.autoDrawData.activelayer(), "L2");
    EXPECT_FLOAT_EQ(draft.personalInfo.perspinfo().isometricsize(), 2.5f);

    // A second save keeps the modify time unless told to touch it; a history
    // with entries is kept for reopening.
    const int64_t firstSave = now;
    now += 5000;
    ActionFragmentProtoUndoRedo4Reopen history;
    history.add_notcanundoactions();
    ssd = draft.buildSaveStorageData(0, {}, {}, nullptr, nullptr, nullptr, &history, false, false);
    EXPECT_EQ(ssd->exportInfo.modifytime(), firstSave);
    EXPECT_EQ(ssd->drawData.afundoredo4reopen().notcanundoactions_size(), 1);
    EXPECT_EQ(ssd->drawData.bgpaperdata().index(), 0);
    EXPECT_EQ(ssd->drawData.gifallframedata().framerate(), 6); // kept when no frame list is given
    EXPECT_EQ(ssd->drawData.transferbeginnumber(), 7);         // kept when nothing was transferred
    EXPECT_EQ(ssd->drawData.transferactions_size(), 0);
    ssd = draft.buildSaveStorageData(0, {}, {}, nullptr, nullptr, nullptr, nullptr, false, true);
    EXPECT_EQ(ssd->exportInfo.modifytime(), now);

    draft.paintContext = nullptr;
    EXPECT_EQ(snapshot(false), nullptr);
}

TEST_F(DrawInfoSnapshotTest, AudioGoesIntoASnapshotOnlyWhenDueAndNeverBesideATimeline)
{
    struct Case {
        const char* name;
        bool incremental;
        bool changedSinceSave;
        bool timeline;
        bool audioInSnapshot;
    } cases[] = {
        {"full save, unchanged audio", false, false, false, true},
        {"auto-save, unchanged audio", true, false, false, false},
        {"auto-save, changed audio", true, true, false, true},
        {"full save, animation draft", false, true, true, false},
    };
    drawInfoServices().viewHasAnimController = [](PaintContext*) { return true; };
    drawInfoServices().fillAnimData = [](AnimController&, AnimData* record) { record->set_framerate(24); };
    for (const Case& c : cases) {
        AudioData audio;
        audio.add_audiotracksliceinfos()->set_uid("s");
        draft.setAudioData(&audio);
        const int64_t stamped = draft.audioModifiedAt.load();
        EXPECT_EQ(stamped, now) << c.name;
        draft.audioSavedAt = c.changedSinceSave ? stamped - 1 : stamped;
        draft.animController = c.timeline ? fakeTimeline() : nullptr;

        std::unique_ptr<SaveStorageData> ssd = snapshot(c.incremental);
        ASSERT_TRUE(ssd) << c.name;
        EXPECT_EQ(bool(ssd->audioData), c.audioInSnapshot) << c.name;
        EXPECT_EQ(ssd->audioModifiedAt, c.audioInSnapshot ? stamped : 0) << c.name;
        EXPECT_EQ(bool(ssd->animData), c.timeline) << c.name;
        if (ssd->animData)
            EXPECT_EQ(ssd->animData->framerate(), 24) << c.name;
    }

    // No timeline is saved when the view has none of its own, or when the
    // draft's view is not the current one.
    draft.animController = fakeTimeline();
    drawInfoServices().viewHasAnimController = [](PaintContext*) { return false; };
    EXPECT_FALSE(snapshot(false)->animData);
    drawInfoServices().viewHasAnimController = [](PaintContext*) { return true; };
    draftLoadServices().isCurrentPaintContext = [](const PaintContext*) { return false; };
    EXPECT_FALSE(snapshot(false)->animData);
}

TEST_F(DrawInfoSnapshotTest, TheTimelineComesFromTheAnimationSideAndLeavesWithTheView)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    draft.folderPath = folder.path();
    EXPECT_EQ(draft.createAnimController(100, 80, 12, 3.0f), nullptr); // no animation side

    QList<std::tuple<int, int, int, float>> made;
    drawInfoServices().createAnimController = [&](PaintContext*, int w, int h, int rate, float sec) {
        made << std::tuple{w, h, rate, sec};
        return fakeTimeline();
    };
    QList<bool> built;
    drawInfoServices().animControllerFromData = [&](PaintContext*, const AnimData&, bool restoring) {
        built << restoring;
        return fakeTimeline();
    };
    EXPECT_NE(draft.createAnimController(100, 80, -1, 0.0f), nullptr);
    EXPECT_EQ(made, (QList<std::tuple<int, int, int, float>>{{100, 80, 0, 0.0f}}));
    draft.setAnimControllerFromData(AnimData());
    draft.restoreAnimController(AnimData());
    EXPECT_EQ(built, (QList<bool>{false, true}));
    EXPECT_TRUE(draft.hasAnimData());

    AnimData stored;
    (*stored.mutable_layerandrootidmap())["layer"] = "root";
    ASSERT_TRUE(FileHelper::writeToFile(draft.getFilePath("anim.dat"), &stored));
    EXPECT_EQ(draft.getAnimDataLayerAndRootMap(), (QMap<QString, QString>{{"layer", "root"}}));

    // Only the draft's own view takes the timeline away.
    orv::test::LayerTreeHarness otherView;
    draft.detachPaintContext(otherView.context.get());
    EXPECT_TRUE(draft.animController);
    draft.detachPaintContext(h.context.get());
    EXPECT_EQ(draft.paintContext, nullptr);
    EXPECT_FALSE(draft.animController);
    EXPECT_TRUE(draft.getAnimDataLayerAndRootMap().isEmpty());
    EXPECT_EQ(draft.createAnimController(100, 80, 12, 3.0f), nullptr);
}

} // namespace
