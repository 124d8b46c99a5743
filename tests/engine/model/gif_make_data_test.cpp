#include "gif_model_support.h"

#include <QMutex>
#include <QRegularExpression>

using orv::test::GifModelLog;
using orv::test::GifModelTest;

namespace {

TEST_F(GifModelTest, ANewModelIsEmptyAtTenFramesASecond)
{
    EXPECT_EQ(model->frameCount(), 0);
    EXPECT_EQ(model->allFrameData.framerate(), 10);
    EXPECT_EQ(model->allFrameData.selframeid(), 0);
    EXPECT_EQ(model->revision(), 0u);
    EXPECT_EQ(model->nextFrameId, 1);
    EXPECT_FALSE(model->isPlaying);
}

TEST_F(GifModelTest, TheFirstFrameOfANewModel)
{
    QMap<QString, VisLayerInfo> none;
    const GifMakeData::AddNewFrameRet r = model->addNewFrame(-1, -1, none, true);
    EXPECT_EQ(r.frameId, 1);
    EXPECT_EQ(r.srcFrameId, 0);
    EXPECT_EQ(r.position, 0);
    EXPECT_EQ(r.revision, 1u);
    ASSERT_NE(r.frame, nullptr);
    EXPECT_EQ(r.frame->getFrameId(), 1);
    EXPECT_EQ(r.frameData, model->getFrameData(1));
    EXPECT_TRUE(r.frameData->bgvisible());
    EXPECT_EQ(model->getFrameThumbRevision(1), 1);
    EXPECT_EQ(model->getFrameContentGeneration(1), 1u);
    EXPECT_EQ(model->nextFrameId, 2);
    expectConsistent();
}

TEST_F(GifModelTest, WithoutASourceAFrameShowsTheCurrentLayers)
{
    LayerOrGroupItem* shown = tree->layer("shown");
    LayerOrGroupItem* hidden = tree->layer("hidden");
    LayerOrGroupItem* faint = tree->layer("faint");
    LayerOrGroupItem* group = tree->group("group");
    LayerOrGroupItem* inner = tree->layer("inner", group);
    hidden->setVisible(false);
    faint->setVisible(false);
    faint->setOpacity(0.25f);
    shown->setOpacity(0.5f);
    inner->setVisible(true);
    QMap<QString, VisLayerInfo> none;
    const GifMakeData::AddNewFrameRet r = model->addNewFrame(-1, -1, none, true);
    ASSERT_NE(r.frameData, nullptr);
    // A hidden item at full opacity is what a missing entry already says.
    EXPECT_EQ(keysOf(r.frameData), (QStringList{"faint", "group", "inner", "shown"}));
    const auto& map = r.frameData->allvislayersinfo();
    EXPECT_FLOAT_EQ(map.at("shown").opacity(), 0.5f);
    EXPECT_TRUE(map.at("shown").visible());
    EXPECT_FLOAT_EQ(map.at("faint").opacity(), 0.25f);
    EXPECT_FALSE(map.at("faint").visible());
}

// addNewFrame from a model holding frames 1, 2 (2 showing "a", "b") and 3,
// with frame 2 selected.
struct AddCase {
    const char* name;
    int src;
    int id;
    bool withMap;
    int expectId;
    int expectPosition; // -1: nothing inserted
    QStringList expectKeys;
    int expectNext;
    QList<int> expectOrder;
};

TEST_F(GifModelTest, AddNewFrameCases)
{
    const AddCase cases[] = {
        {"after the selected frame", -1, -1, false, 4, 2, {"a", "b"}, 5, {1, 2, 4, 3}},
        {"after a named frame, its map", 3, -1, false, 4, 3, {}, 5, {1, 2, 3, 4}},
        {"a given map wins", 2, -1, true, 4, 2, {"x"}, 5, {1, 2, 4, 3}},
        {"a source that is not live: the front, no map", 42, -1, false, 4, 0, {}, 5, {4, 1, 2, 3}},
        {"the front", 0, -1, false, 4, 0, {}, 5, {4, 1, 2, 3}},
        {"an explicit id moves the counter past it", 3, 10, false, 10, 3, {}, 11, {1, 2, 3, 10}},
        {"a live id: its record, nothing inserted", 3, 3, false, 3, -1, {}, 4, {1, 2, 3}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        model = std::make_unique<GifMakeData>(&context());
        addFrames({1, 2, 3});
        QMap<QString, VisLayerInfo> shown = map({{"a", true}, {"b", false}});
        ASSERT_TRUE(model->setFrameVisLayers(2, shown));
        model->allFrameData.set_selframeid(2);
        const quint64 before = model->revision();
        QMap<QString, VisLayerInfo> given = c.withMap ? map({{"x", true}}) : QMap<QString, VisLayerInfo>();
        GifModelLog log;
        const GifMakeData::AddNewFrameRet r = model->addNewFrame(c.src, c.id, given, false);
        EXPECT_EQ(r.frameId, c.expectId);
        EXPECT_EQ(r.position, c.expectPosition);
        EXPECT_EQ(ids(), c.expectOrder);
        EXPECT_EQ(model->nextFrameId, c.expectNext);
        if (c.expectPosition >= 0) {
            EXPECT_EQ(keysOf(r.frameData), c.expectKeys);
            EXPECT_FALSE(r.frameData->bgvisible());
            EXPECT_EQ(r.revision, before + 1);
            EXPECT_EQ(model->getFrameThumbRevision(r.frameId), 1);
            EXPECT_EQ(model->getFrameContentGeneration(r.frameId), before + 1);
            EXPECT_EQ(model->shareRevision, before + 1);
            EXPECT_EQ(model->getFrame(r.frameId), r.frame);
            EXPECT_EQ(log.linesStartingWith("addNewFrame").size(), 1);
        } else {
            // A live id: its record, nothing else.
            EXPECT_EQ(r.frameData, model->getFrameData(c.id));
            EXPECT_EQ(r.revision, 0u);
            EXPECT_EQ(r.frame, nullptr);
            EXPECT_EQ(model->revision(), before);
            EXPECT_TRUE(log.lines().isEmpty());
        }
        expectConsistent();
    }
}

TEST_F(GifModelTest, TheInsertLogLineNamesTheFrameAndTheModelFile)
{
    GifModelLog log;
    addFrames({1, 2});
    const QStringList lines = log.linesStartingWith("addNewFrame");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(QRegularExpression("^addNewFrame frameId 2 position 1 frames 2 revision 2 elapsedMs \\d+$")
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
    EXPECT_EQ(log.lastFile(), QStringLiteral("engine/model/GifMakeData"));
}

TEST_F(GifModelTest, WithoutTheDebugRuleNothingIsWritten)
{
    static QMutex mutex;
    static QStringList seen;
    {
        QMutexLocker lock(&mutex);
        seen.clear();
    }
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& c, const QString& m) {
        if (QLatin1String(c.category) == QLatin1String("orv.legacyAnimation.engine")) {
            QMutexLocker lock(&mutex);
            seen.append(m);
        }
    });
    addFrames({1, 2});
    model->getFrames();
    qInstallMessageHandler(previous);
    QMutexLocker lock(&mutex);
    EXPECT_TRUE(seen.isEmpty()) << seen.join('\n').toStdString();
}

TEST_F(GifModelTest, ABatchAfterAFrameTakesIdsInOrder)
{
    addFrames({1, 2});
    model->nextFrameId = 3;
    const quint64 r = model->revision();
    QList<GifMakeData::NewGifFrameSpec> specs(3);
    specs[0].frameId = -1;
    specs[1].frameId = 5;
    specs[1].visLayers = map({{"q", true}});
    specs[2].frameId = -1;
    GifModelLog log;
    const QList<GifMakeData::AddNewFrameRet> out = model->addNewFramesAfter(1, specs);
    ASSERT_EQ(out.size(), 3);
    const int expectIds[] = {3, 5, 6};
    const int expectSrc[] = {1, 3, 5};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].frameId, expectIds[i]);
        EXPECT_EQ(out[i].srcFrameId, expectSrc[i]);
        EXPECT_EQ(out[i].position, 1 + i);
        EXPECT_EQ(out[i].revision, r + 1 + quint64(i));
        EXPECT_EQ(out[i].frameData, model->getFrameData(expectIds[i]));
        EXPECT_EQ(out[i].frame, model->getFrame(expectIds[i]));
        EXPECT_EQ(model->getFrameContentGeneration(expectIds[i]), r + 3);
        EXPECT_EQ(model->getFrameThumbRevision(expectIds[i]), 1);
    }
    // The third inherits the map of the one before it.
    EXPECT_EQ(keysOf(out[2].frameData), QStringList{"q"});
    EXPECT_EQ(ids(), (QList<int>{1, 3, 5, 6, 2}));
    EXPECT_EQ(model->nextFrameId, 7);
    EXPECT_EQ(model->shareRevision, r + 3);
    const QStringList lines = log.linesStartingWith("addNewFramesAfter");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("addNewFramesAfter insertPosition 1 addedFrames 3 frames 5 revision "))
        << lines[0].toStdString();
    expectConsistent();
}

TEST_F(GifModelTest, ABatchThatWouldClashChangesNothing)
{
    struct Case {
        const char* name;
        QList<int> ids;
    };
    const Case cases[] = {
        {"the same id twice", {7, 7}},
        {"a live id", {-1, 2}},
        {"a new id that an explicit one repeats", {-1, 3}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model = std::make_unique<GifMakeData>(&context());
        addFrames({1, 2});
        const quint64 r = model->revision();
        const int next = model->nextFrameId;
        QList<GifMakeData::NewGifFrameSpec> specs;
        for (int id : c.ids) {
            GifMakeData::NewGifFrameSpec s;
            s.frameId = id;
            specs << s;
        }
        GifModelLog log;
        EXPECT_TRUE(model->addNewFramesAfter(1, specs).isEmpty());
        EXPECT_EQ(model->revision(), r);
        EXPECT_EQ(model->nextFrameId, next);
        EXPECT_EQ(ids(), (QList<int>{1, 2}));
        EXPECT_TRUE(log.lines().isEmpty());
        expectConsistent();
    }
}

// Deleting one frame of 1, 2, 3 (or of 1 alone).
struct DeleteCase {
    const char* name;
    QList<int> frames;
    int selected;
    int remove;
    int expectPosition;
    int expectSelected;
    int expectSrc;
    int expectSelectedRecord; // 0: null
};

TEST_F(GifModelTest, DeleteFrameMovesTheSelectionOnlyWhenItWasRemoved)
{
    const DeleteCase cases[] = {
        {"the selected first frame: the new first", {1, 2, 3}, 1, 1, 0, 2, 0, 2},
        {"the selected middle frame: the one before", {1, 2, 3}, 2, 2, 1, 1, 1, 1},
        {"the selected last frame: the one before", {1, 2, 3}, 3, 3, 2, 2, 2, 2},
        {"the only frame: no selection", {1}, 1, 1, 0, 0, 0, 0},
        {"a frame that is not selected", {1, 2, 3}, 3, 1, 0, 3, 0, 0},
        {"an id that is not live", {1, 2, 3}, 2, 9, -1, 2, 0, 0},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        model = std::make_unique<GifMakeData>(&context());
        for (int id : c.frames)
            addFrames({id});
        QMap<QString, VisLayerInfo> shown = map({{"L", true}});
        model->setFrameVisLayers(c.remove, shown);
        model->allFrameData.set_selframeid(c.selected);
        OrvGifFrame* object = model->getFrame(c.remove);
        const quint64 r = model->revision();
        GifModelLog log;
        const GifMakeData::DeleteFrameRet d = model->deleteFrame(c.remove);
        EXPECT_EQ(d.position, c.expectPosition);
        EXPECT_EQ(model->allFrameData.selframeid(), c.expectSelected);
        EXPECT_EQ(d.srcFrameId, c.expectSrc);
        if (c.expectSelectedRecord)
            EXPECT_EQ(d.selectedFrameData, model->getFrameData(c.expectSelectedRecord));
        else
            EXPECT_EQ(d.selectedFrameData, nullptr);
        if (c.expectPosition >= 0) {
            EXPECT_EQ(d.revision, r + 1);
            EXPECT_EQ(d.removedFrameData.id(), c.remove);
            EXPECT_EQ(keysOf(&d.removedFrameData), QStringList{"L"});
            EXPECT_TRUE(object->retired);
            EXPECT_EQ(object->getFrameId(), c.remove);
            EXPECT_FALSE(model->containsFrame(object));
            EXPECT_EQ(model->getFrameThumbRevision(c.remove), 0);
            EXPECT_EQ(model->getFrameContentGeneration(c.remove), 0u);
            EXPECT_EQ(model->indexOfFrame(c.remove), -1);
            EXPECT_TRUE(model->retiredFrames.contains(object));
            EXPECT_EQ(log.linesStartingWith("deleteFrame").size(), 1);
        } else {
            EXPECT_EQ(d.revision, 0u);
            EXPECT_EQ(model->revision(), r);
            EXPECT_TRUE(log.lines().isEmpty());
        }
        expectConsistent();
    }
}

TEST_F(GifModelTest, DeleteFramesTakesARunNamedFromItsLastFrame)
{
    struct Case {
        const char* name;
        QList<int> remove;
        int selected;
        QList<int> expectPositions; // empty: refused
        QList<int> expectLeft;
        int expectSelected;
        int expectSrc;
    };
    // Frames 1..6 at positions 0..5.
    const Case cases[] = {
        {"positions 4, 3, 2", {5, 4, 3}, 1, {4, 3, 2}, {1, 2, 6}, 1, 0},
        {"the selection in the run moves before it", {5, 4, 3}, 4, {4, 3, 2}, {1, 2, 6}, 2, 2},
        {"the run at the front selects the new first", {2, 1}, 1, {1, 0}, {3, 4, 5, 6}, 3, 0},
        {"all of them", {6, 5, 4, 3, 2, 1}, 3, {5, 4, 3, 2, 1, 0}, {}, 0, 0},
        {"ascending is refused", {3, 4, 5}, 1, {}, {1, 2, 3, 4, 5, 6}, 1, 0},
        {"a gap is refused", {5, 3}, 1, {}, {1, 2, 3, 4, 5, 6}, 1, 0},
        {"an id that is not live is refused", {5, 99}, 1, {}, {1, 2, 3, 4, 5, 6}, 1, 0},
        {"empty", {}, 1, {}, {1, 2, 3, 4, 5, 6}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model = std::make_unique<GifMakeData>(&context());
        addFrames({1, 2, 3, 4, 5, 6});
        model->allFrameData.set_selframeid(c.selected);
        QList<OrvGifFrame*> objects;
        for (int id : c.remove)
            objects << model->getFrame(id);
        const quint64 r = model->revision();
        GifModelLog log;
        const GifMakeData::DeleteFramesRet d = model->deleteFrames(c.remove);
        EXPECT_EQ(d.positions, c.expectPositions);
        EXPECT_EQ(ids(), c.expectLeft);
        EXPECT_EQ(model->allFrameData.selframeid(), c.expectSelected);
        EXPECT_EQ(d.srcFrameId, c.expectSrc);
        if (c.expectPositions.isEmpty()) {
            EXPECT_EQ(d.revision, 0u);
            EXPECT_EQ(model->revision(), r);
            EXPECT_TRUE(log.lines().isEmpty());
        } else {
            EXPECT_EQ(d.revision, r + quint64(c.remove.size()));
            for (OrvGifFrame* f : objects)
                EXPECT_TRUE(f && f->retired);
            const QStringList lines = log.linesStartingWith("deleteFrames");
            ASSERT_EQ(lines.size(), 1);
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("deleteFrames firstPosition %1 removedFrames %2 ")
                                                .arg(c.expectPositions.last())
                                                .arg(c.remove.size())))
                << lines[0].toStdString();
        }
        expectConsistent();
    }
}

TEST_F(GifModelTest, MoveFrameCases)
{
    struct Case {
        const char* name;
        int from;
        int to;
        QList<int> expect;
        bool moved;
    };
    const Case cases[] = {
        {"forward", 0, 3, {2, 3, 4, 1, 5}, true},
        {"back", 4, 1, {1, 5, 2, 3, 4}, true},
        {"neighbours", 2, 3, {1, 2, 4, 3, 5}, true},
        {"the same position", 2, 2, {1, 2, 3, 4, 5}, false},
        {"past the end", 1, 5, {1, 2, 3, 4, 5}, false},
        {"negative", -1, 2, {1, 2, 3, 4, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model = std::make_unique<GifMakeData>(&context());
        addFrames({1, 2, 3, 4, 5});
        const quint64 r = model->revision();
        const quint64 share = model->shareRevision;
        const int thumb = model->getFrameThumbRevision(1);
        model->moveFrame(c.from, c.to);
        EXPECT_EQ(ids(), c.expect);
        EXPECT_EQ(model->revision(), r + (c.moved ? 1 : 0));
        EXPECT_EQ(model->shareRevision, share);
        EXPECT_EQ(model->getFrameThumbRevision(1), thumb);
        expectConsistent();
    }
}

TEST_F(GifModelTest, MarkingSkipsRepeatsAndIdsThatAreNotLive)
{
    addFrames({3, 7});
    const quint64 r = model->revision();
    const int thumb = model->getFrameThumbRevision(7);
    GifModelLog log;
    const GifMakeData::MarkFrameThumbsChangedRet m = model->markFrameThumbsChanged({7, 7, 99});
    EXPECT_EQ(m.baseRevision, r);
    EXPECT_EQ(m.revision, r + 1);
    ASSERT_EQ(m.frames.size(), 1);
    EXPECT_EQ(m.frames[0].frameId, 7);
    EXPECT_EQ(m.frames[0].thumbRevision, thumb + 1);
    EXPECT_EQ(model->getFrameThumbRevision(7), thumb + 1);
    EXPECT_EQ(model->getFrameContentGeneration(7), r + 1);
    EXPECT_EQ(model->getFrameContentGeneration(3), 1u); // its insertion
    EXPECT_EQ(model->shareRevision, r + 1);
    EXPECT_EQ(log.linesStartingWith("markFrameThumbsChanged"),
              QStringList{QStringLiteral("markFrameThumbsChanged baseRevision %1 revision %2 frames 1").arg(r).arg(r + 1)});

    // Nothing live: nothing changes and nothing is written.
    const GifMakeData::MarkFrameThumbsChangedRet none = model->markFrameThumbsChanged({99, 100});
    EXPECT_TRUE(none.frames.isEmpty());
    EXPECT_EQ(none.baseRevision, none.revision);
    EXPECT_EQ(model->revision(), r + 1);
    EXPECT_EQ(log.linesStartingWith("markFrameThumbsChanged").size(), 1);
}

TEST_F(GifModelTest, MarkingAllFrames)
{
    EXPECT_EQ(model->markAllFrameThumbsChanged(), 0u);
    EXPECT_EQ(model->revision(), 0u);
    addFrames({1, 2});
    model->markFrameThumbsChanged({2});
    const quint64 r = model->revision();
    EXPECT_EQ(model->markAllFrameThumbsChanged(), r + 1);
    EXPECT_EQ(model->getFrameThumbRevision(1), 2);
    EXPECT_EQ(model->getFrameThumbRevision(2), 3);
    EXPECT_EQ(model->getFrameContentGeneration(1), r + 1);
    EXPECT_EQ(model->getFrameContentGeneration(2), r + 1);
    EXPECT_EQ(model->shareRevision, r + 1);
}

TEST_F(GifModelTest, ContainsFrameOnlyForTheLiveObjectOfItsId)
{
    addFrames({1, 2});
    OrvGifFrame* first = model->getFrame(1);
    EXPECT_TRUE(model->containsFrame(first));
    EXPECT_FALSE(model->containsFrame(nullptr));
    model->deleteFrame(1);
    EXPECT_FALSE(model->containsFrame(first));
    // The id comes back with a new object; the old one stays retired.
    QMap<QString, VisLayerInfo> none;
    const GifMakeData::AddNewFrameRet again = model->addNewFrame(0, 1, none, true);
    ASSERT_NE(again.frame, nullptr);
    EXPECT_NE(again.frame, first);
    EXPECT_TRUE(model->containsFrame(again.frame));
    EXPECT_FALSE(model->containsFrame(first));
    EXPECT_TRUE(first->retired);
    EXPECT_EQ(first->getFrameId(), 1);
    EXPECT_EQ(model->getFrameThumbRevision(1), 1);
    // A retired frame still makes a node for its id.
    std::unique_ptr<OrvRender> node(first->createFrameThumb());
    EXPECT_NE(node, nullptr);
}

TEST_F(GifModelTest, ClearRetiresEverythingAndIdsStartAgain)
{
    addFrames({1, 2, 3});
    model->allFrameData.set_selframeid(2);
    model->isPlaying = true;
    const QList<OrvGifFrame*> objects = model->getFrames();
    const quint64 r = model->revision();
    model->clear();
    EXPECT_EQ(model->frameCount(), 0);
    EXPECT_EQ(model->allFrameData.selframeid(), 0);
    EXPECT_EQ(model->revision(), r + 1);
    EXPECT_EQ(model->shareRevision, 0u);
    EXPECT_FALSE(model->isPlaying);
    EXPECT_EQ(model->retiredFrames, objects);
    for (OrvGifFrame* f : objects)
        EXPECT_TRUE(f->retired);
    QMap<QString, VisLayerInfo> none;
    EXPECT_EQ(model->addNewFrame(-1, -1, none, true).frameId, 1);
    EXPECT_EQ(model->revision(), r + 2);
    expectConsistent();
}

TEST_F(GifModelTest, LoadingKeepsObjectsOfKnownIdsAndRaisesTheirRevisions)
{
    addFrames({1, 2, 3});
    model->markFrameThumbsChanged({2});
    model->markFrameThumbsChanged({2});
    model->markFrameThumbsChanged({2}); // 4
    OrvGifFrame* two = model->getFrame(2);
    OrvGifFrame* one = model->getFrame(1);
    two->thumbImage = QImage(2, 2, QImage::Format_RGBA8888);
    two->thumbRevision = 4;

    GifAllFrameData stored;
    stored.set_selframeid(9);
    stored.set_coverpos(1);
    stored.set_framerate(24);
    for (int id : {9, 2}) {
        GifFrameData* f = stored.add_datas();
        f->set_id(id);
        f->set_bgvisible(id == 2);
    }
    const quint64 r = model->revision();
    model->setFrameData(stored);
    EXPECT_EQ(model->revision(), r + 1);
    EXPECT_EQ(ids(), (QList<int>{9, 2}));
    EXPECT_EQ(model->getFrameThumbRevision(2), 5);
    EXPECT_EQ(model->getFrameThumbRevision(9), 1);
    EXPECT_EQ(model->getFrameContentGeneration(9), r + 1);
    EXPECT_EQ(model->getFrameContentGeneration(2), r + 1);
    EXPECT_EQ(model->shareRevision, r + 1);
    EXPECT_EQ(model->nextFrameId, 10);
    EXPECT_EQ(model->allFrameData.selframeid(), 9);
    EXPECT_EQ(model->allFrameData.coverpos(), 1);
    EXPECT_EQ(model->allFrameData.framerate(), 24);
    // The object of id 2 lives on without its old picture; 1 and 3 retire.
    EXPECT_EQ(model->getFrame(2), two);
    EXPECT_FALSE(two->retired);
    EXPECT_TRUE(two->thumbImage.isNull());
    EXPECT_EQ(two->thumbRevision, -1);
    EXPECT_TRUE(one->retired);
    EXPECT_EQ(model->retiredFrames.size(), 2);
    expectConsistent();
}

TEST_F(GifModelTest, LookupsOfUnknownIdsAndPositions)
{
    addFrames({4, 8});
    EXPECT_EQ(model->getFrame(5), nullptr);
    EXPECT_EQ(model->getFrameData(5), nullptr);
    EXPECT_EQ(model->getFrameDataAt(-1), nullptr);
    EXPECT_EQ(model->getFrameDataAt(2), nullptr);
    EXPECT_EQ(model->getFrameDataAt(1)->id(), 8);
    EXPECT_EQ(model->indexOfFrame(5), -1);
    EXPECT_EQ(model->indexOfFrame(8), 1);
    EXPECT_EQ(model->getSelectedFrameData(), nullptr);
    model->allFrameData.set_selframeid(8);
    EXPECT_EQ(model->getSelectedFrameData(), model->getFrameData(8));
    QMap<QString, VisLayerInfo> shown = map({{"a", true}});
    EXPECT_FALSE(model->setFrameVisLayers(5, shown));
    EXPECT_TRUE(model->setSelectedFrameBgVisible(false));
    EXPECT_FALSE(model->getFrameData(8)->bgvisible());
    model->allFrameData.set_selframeid(0);
    EXPECT_FALSE(model->setSelectedFrameBgVisible(true));
}

TEST_F(GifModelTest, ChangingAFramesMapChangesNoRevision)
{
    addFrames({1});
    const quint64 r = model->revision();
    QMap<QString, VisLayerInfo> first = map({{"a", true}, {"b", true}});
    QMap<QString, VisLayerInfo> second = map({{"c", false}});
    ASSERT_TRUE(model->setFrameVisLayers(1, first));
    ASSERT_TRUE(model->setFrameVisLayers(1, second));
    EXPECT_EQ(keysOf(model->getFrameData(1)), QStringList{"c"});
    EXPECT_EQ(model->revision(), r);
    EXPECT_EQ(model->getFrameThumbRevision(1), 1);
}

TEST_F(GifModelTest, GetFramesWritesItsLine)
{
    addFrames({1, 2, 3});
    model->deleteFrame(2);
    GifModelLog log;
    EXPECT_EQ(model->getFrames().size(), 2);
    const QStringList lines = log.linesStartingWith("getFrames");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("getFrames frames 2 retired 1 elapsedMs ")) << lines[0].toStdString();
}

} // namespace
