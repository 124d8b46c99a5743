#include "Layer.h"
#include "GLTexture.h"
#include "gif_model_support.h"

using orv::test::GifModelLog;
using orv::test::GifModelTest;

namespace {

constexpr qint64 kBudget = GifMakeData::kCanvasBudgetBytes;

class FrameCanvasCacheTest : public GifModelTest {
protected:
    // Gives the frame a canvas of that size, as a thumbnail node does.
    void giveCanvas(int frameId, int width, int height)
    {
        OrvGifFrame* f = model->getFrame(frameId);
        ASSERT_NE(f, nullptr);
        Layer* layer = Layer::create(&context(), false);
        ASSERT_TRUE(layer->resize(width, height, RGBA8));
        delete f->canvas;
        f->canvas = layer;
        f->canvasRevision = model->getFrameThumbRevision(frameId);
    }
    std::vector<int> lru() const { return {model->canvasLru.begin(), model->canvasLru.end()}; }
    bool hasCanvas(int frameId) { return model->getFrame(frameId)->canvas != nullptr; }
};

TEST_F(FrameCanvasCacheTest, TheBudgetHoldsExactlyAndOneBytePastEvictsTheOldest)
{
    // Bytes outside the three 1x1 canvases stand for the rest of the cache.
    struct Case {
        const char* name;
        qint64 otherBytes;
        std::vector<int> expectLru;
        std::vector<int> expectEvicted;
    };
    const Case cases[] = {
        {"at the budget", kBudget - 12, {1, 2, 3}, {}},
        {"one byte past", kBudget - 11, {2, 3}, {1}},
        {"well under", 0, {1, 2, 3}, {}},
        {"past by more than one canvas", kBudget - 4, {3}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model = std::make_unique<GifMakeData>(&context());
        addFrames({1, 2, 3});
        for (int id : {1, 2, 3})
            giveCanvas(id, 1, 1);
        model->cacheBytes = c.otherBytes;
        GifModelLog log;
        for (int id : {1, 2, 3})
            model->touchFrameCanvas(id);
        EXPECT_EQ(lru(), c.expectLru);
        QStringList expectLines;
        qint64 bytes = c.otherBytes + 12;
        for (int id : c.expectEvicted) {
            EXPECT_FALSE(hasCanvas(id)) << id;
            EXPECT_EQ(model->getFrame(id)->canvasRevision, -1);
            EXPECT_EQ(model->getFrame(id)->canvasBytes, 0);
            bytes -= 4;
        }
        EXPECT_EQ(model->cacheBytes, bytes);
        for (int id : c.expectLru)
            EXPECT_TRUE(hasCanvas(id)) << id;
        EXPECT_EQ(log.linesStartingWith("evictFrameCanvas").size(), qsizetype(c.expectEvicted.size()));
        expectConsistent();
    }
}

TEST_F(FrameCanvasCacheTest, TwoCanvasesFillingTheBudgetStayUntilAThirdComes)
{
    addFrames({1, 2, 3});
    giveCanvas(1, 4096, 3072);
    giveCanvas(2, 4096, 3072);
    giveCanvas(3, 1, 1);
    model->touchFrameCanvas(1);
    model->touchFrameCanvas(2);
    EXPECT_EQ(model->cacheBytes, kBudget);
    EXPECT_TRUE(hasCanvas(1));
    EXPECT_TRUE(hasCanvas(2));
    GifModelLog log;
    model->touchFrameCanvas(3);
    EXPECT_FALSE(hasCanvas(1));
    EXPECT_TRUE(hasCanvas(2));
    EXPECT_EQ(model->cacheBytes, kBudget / 2 + 4);
    EXPECT_EQ(lru(), (std::vector<int>{2, 3}));
    EXPECT_EQ(log.linesStartingWith("evictFrameCanvas"),
              QStringList{QStringLiteral("evictFrameCanvas frameId 1 cacheBytes %1 budgetBytes %2")
                              .arg(kBudget + 4)
                              .arg(kBudget)});
}

TEST_F(FrameCanvasCacheTest, TouchingAgainMovesTheFrameToTheNewEndAndCountsItOnce)
{
    addFrames({1, 2});
    giveCanvas(1, 4, 2);
    giveCanvas(2, 3, 3);
    model->touchFrameCanvas(1);
    model->touchFrameCanvas(2);
    model->touchFrameCanvas(1);
    EXPECT_EQ(lru(), (std::vector<int>{2, 1}));
    EXPECT_EQ(model->cacheBytes, 32 + 36);
    // A new canvas of another size counts the difference.
    giveCanvas(1, 8, 2);
    model->touchFrameCanvas(1);
    EXPECT_EQ(model->cacheBytes, 64 + 36);
    EXPECT_EQ(model->getFrame(1)->canvasBytes, 64);
    // Ids without a frame or without a canvas do nothing.
    addFrames({3});
    model->touchFrameCanvas(3);
    model->touchFrameCanvas(42);
    EXPECT_EQ(lru(), (std::vector<int>{2, 1}));
    expectConsistent();
}

TEST_F(FrameCanvasCacheTest, TheFrameJustTouchedIsNeverEvictedByThatTouch)
{
    addFrames({1, 2});
    giveCanvas(1, 1, 1);
    giveCanvas(2, 1, 1);
    // The rest of the cache alone fills the budget: frame 1's canvas is over.
    model->cacheBytes = kBudget;
    model->touchFrameCanvas(1);
    EXPECT_TRUE(hasCanvas(1));
    EXPECT_EQ(model->cacheBytes, kBudget + 4);
    // The next touch evicts it, then stops at its own entry though still over.
    model->touchFrameCanvas(2);
    EXPECT_FALSE(hasCanvas(1));
    EXPECT_TRUE(hasCanvas(2));
    EXPECT_EQ(model->cacheBytes, kBudget + 4);
    EXPECT_EQ(lru(), (std::vector<int>{2}));
}

TEST_F(FrameCanvasCacheTest, AnEntryWhoseCanvasIsGoneIsDroppedWithoutALine)
{
    addFrames({1, 2});
    giveCanvas(1, 1, 1);
    giveCanvas(2, 1, 1);
    model->touchFrameCanvas(1);
    // The canvas goes without the cache hearing of it.
    OrvGifFrame* one = model->getFrame(1);
    delete one->canvas;
    one->canvas = nullptr;
    model->cacheBytes = kBudget;
    GifModelLog log;
    model->touchFrameCanvas(2);
    EXPECT_EQ(lru(), (std::vector<int>{2}));
    EXPECT_TRUE(hasCanvas(2));
    EXPECT_TRUE(log.linesStartingWith("evictFrameCanvas").isEmpty());
    expectConsistent();
}

TEST_F(FrameCanvasCacheTest, FramesLeavingTheModelTakeTheirCanvasesWithThem)
{
    struct Case {
        const char* name;
        std::function<void(GifMakeData&)> change;
        std::vector<int> expectLru;
        qint64 expectBytes;
    };
    const Case cases[] = {
        {"deleteFrame", [](GifMakeData& m) { m.deleteFrame(2); }, {1, 3}, 8},
        {"deleteFrames", [](GifMakeData& m) { m.deleteFrames({3, 2}); }, {1}, 4},
        {"clear", [](GifMakeData& m) { m.clear(); }, {}, 0},
        {"a reload that keeps 3 only", [](GifMakeData& m) {
             GifAllFrameData stored;
             stored.add_datas()->set_id(3);
             m.setFrameData(stored);
         }, {}, 0},
        {"a move keeps them", [](GifMakeData& m) { m.moveFrame(0, 2); }, {1, 2, 3}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model = std::make_unique<GifMakeData>(&context());
        addFrames({1, 2, 3});
        for (int id : {1, 2, 3}) {
            giveCanvas(id, 1, 1);
            model->touchFrameCanvas(id);
        }
        QList<OrvGifFrame*> objects = model->getFrames();
        c.change(*model);
        EXPECT_EQ(lru(), c.expectLru);
        EXPECT_EQ(model->cacheBytes, c.expectBytes);
        for (OrvGifFrame* f : objects) {
            const bool cached = std::find(c.expectLru.begin(), c.expectLru.end(), f->frameId) != c.expectLru.end();
            EXPECT_EQ(f->canvas != nullptr, cached) << f->frameId;
            if (!cached) {
                EXPECT_EQ(f->canvasBytes, 0);
                EXPECT_EQ(f->canvasRevision, -1);
            }
        }
        expectConsistent();
    }
}

class SharedCanvasTest : public FrameCanvasCacheTest {
protected:
    void SetUp() override
    {
        FrameCanvasCacheTest::SetUp();
        prepare();
    }
    // Frames 1 and 2 changed together; frame 1's canvas registered as "k".
    void prepare()
    {
        model = std::make_unique<GifMakeData>(&context());
        addFrames({1, 2});
        generation = model->markFrameThumbsChanged({1, 2}).revision;
        giveCanvas(1, 2, 2);
        model->rememberSharedCanvas(generation, "k", 1, model->getFrame(1)->canvasRevision);
        ASSERT_TRUE(model->sharedCanvases.contains("k"));
    }
    quint64 generation = 0;
};

TEST_F(SharedCanvasTest, AnotherFrameWithTheSameContentFindsTheCanvas)
{
    model->touchFrameCanvas(1);
    giveCanvas(2, 2, 2);
    model->touchFrameCanvas(2);
    EXPECT_EQ(model->findSharedCanvas(generation, "k", 2), 1);
    // The found canvas is the most recently used now.
    EXPECT_EQ(lru(), (std::vector<int>{2, 1}));
    // The frame that registered the key finds nothing and keeps the entry.
    EXPECT_EQ(model->findSharedCanvas(generation, "k", 1), -1);
    EXPECT_TRUE(model->sharedCanvases.contains("k"));
    EXPECT_EQ(model->findSharedCanvas(generation, "other", 2), -1);
}

TEST_F(SharedCanvasTest, AStaleEntryIsDroppedWhenLookedUp)
{
    struct Case {
        const char* name;
        std::function<void(GifMakeData&)> change;
    };
    const Case cases[] = {
        {"a new canvas revision", [](GifMakeData& m) { m.getFrame(1)->canvasRevision += 1; }},
        {"no canvas", [](GifMakeData& m) { m.evictFrameCanvas(m.getFrame(1)); }},
        {"the frame is gone", [](GifMakeData& m) { m.deleteFrame(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        c.change(*model);
        // Removals leave the table as it was until the lookup.
        EXPECT_TRUE(model->sharedCanvases.contains("k"));
        EXPECT_EQ(model->findSharedCanvas(generation, "k", 2), -1);
        EXPECT_FALSE(model->sharedCanvases.contains("k"));
    }
}

TEST_F(SharedCanvasTest, GenerationsOtherThanTheLatestContentChangeShareNothing)
{
    giveCanvas(2, 2, 2);
    // Generation 0 and an older generation: neither operation acts.
    for (quint64 g : {quint64(0), generation - 1}) {
        SCOPED_TRACE(g);
        model->rememberSharedCanvas(g, "g", 2, model->getFrame(2)->canvasRevision);
        EXPECT_FALSE(model->sharedCanvases.contains("g"));
        EXPECT_EQ(model->findSharedCanvas(g, "k", 2), -1);
        EXPECT_TRUE(model->sharedCanvases.contains("k"));
    }
    // A later content change empties the table.
    model->markFrameThumbsChanged({2});
    EXPECT_TRUE(model->sharedCanvases.isEmpty());
    // A removal or a move leaves it.
    const quint64 g2 = model->revision();
    giveCanvas(2, 2, 2);
    model->rememberSharedCanvas(g2, "m", 2, model->getFrame(2)->canvasRevision);
    ASSERT_TRUE(model->sharedCanvases.contains("m"));
    model->moveFrame(0, 1);
    EXPECT_TRUE(model->sharedCanvases.contains("m"));
    EXPECT_EQ(model->shareRevision, g2);
}

TEST_F(SharedCanvasTest, RememberingWithAStaleCanvasRevisionOrNoCanvasDoesNothing)
{
    model->rememberSharedCanvas(generation, "r", 1, model->getFrame(1)->canvasRevision + 1);
    EXPECT_FALSE(model->sharedCanvases.contains("r"));
    model->rememberSharedCanvas(generation, "r", 2, model->getFrame(2)->canvasRevision);
    EXPECT_FALSE(model->sharedCanvases.contains("r")); // frame 2 has no canvas
    model->rememberSharedCanvas(generation, "r", 42, 1);
    EXPECT_FALSE(model->sharedCanvases.contains("r"));
}

TEST_F(SharedCanvasTest, TheTableEmptiesAtItsLimitOnlyForANewKey)
{
    const int rev = model->getFrame(1)->canvasRevision;
    for (int i = 1; i < GifMakeData::kMaxSharedCanvases; ++i)
        model->rememberSharedCanvas(generation, QByteArray::number(i), 1, rev);
    ASSERT_EQ(model->sharedCanvases.size(), GifMakeData::kMaxSharedCanvases);
    // A key already there is replaced in place.
    giveCanvas(2, 2, 2);
    model->rememberSharedCanvas(generation, "k", 2, model->getFrame(2)->canvasRevision);
    EXPECT_EQ(model->sharedCanvases.size(), GifMakeData::kMaxSharedCanvases);
    EXPECT_EQ(model->sharedCanvases.value("k").frameId, 2);
    // A new key empties the table first.
    model->rememberSharedCanvas(generation, "new", 1, rev);
    EXPECT_EQ(model->sharedCanvases.size(), 1);
    EXPECT_TRUE(model->sharedCanvases.contains("new"));
}

} // namespace
