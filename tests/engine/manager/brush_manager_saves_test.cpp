// Debounced background saves of edited user brushes.
#include "brush_manager_test_support.h"

#include "PaintEngine.h"

using namespace orv::test::brushmgr;

namespace {

class BrushSavesTest : public BrushManagerTest {
protected:
    void SetUp() override
    {
        BrushManagerTest::SetUp();
        writeStandardLibrary();
        ASSERT_EQ(start()->initState, 1);
        io.advance(0);
    }
    float storedWidth(const QString& id)
    {
        Brush b;
        EXPECT_TRUE(storedBrush(id, false, &b));
        return b.width();
    }
};

} // namespace

TEST_F(BrushSavesTest, ABurstOfChangesIsWrittenOnceWithTheLastValues)
{
    BrushWraper* b = manager->findBrushById("brushB");
    ASSERT_FLOAT_EQ(storedWidth("brushB"), 20.0f);
    for (float width : {11.0f, 12.0f, 13.0f}) {
        b->brush->set_width(width);
        manager->asyncSaveUserBrush2Database(b);
        io.advance(300);
    }
    // The saves of the first two changes fall due at 3000 and 3300 and
    // find a newer one pending.
    io.advance(3599 - io.now());
    EXPECT_FLOAT_EQ(storedWidth("brushB"), 20.0f);
    io.advance(1);
    EXPECT_FLOAT_EQ(storedWidth("brushB"), 13.0f);
    EXPECT_TRUE(manager->saveTokens.isEmpty());
    EXPECT_EQ(io.pending(), 0);
}

TEST_F(BrushSavesTest, ValuesAreTakenWhenTheChangeIsMade)
{
    BrushWraper* b = manager->findBrushById("brushB");
    b->brush->set_width(31.0f);
    manager->asyncSaveUserBrush2Database(b);
    b->brush->set_width(32.0f); // not saved: no change notice followed
    io.advance(3000);
    EXPECT_FLOAT_EQ(storedWidth("brushB"), 31.0f);
}

TEST_F(BrushSavesTest, BorrowedBrushesAreNeverSaved)
{
    Brush record;
    record.set_id("borrowed");
    std::unique_ptr<BrushWraper> w(BrushWraper::wrap(&record, true));
    manager->asyncSaveUserBrush2Database(w.get());
    manager->asyncSaveUserBrush2Database(nullptr);
    EXPECT_EQ(io.pending(), 0);
}

TEST_F(BrushSavesTest, TheExitFlushWritesPendingSavesAtOnce)
{
    BrushWraper* b = manager->findBrushById("brushB");
    b->brush->set_width(44.0f);
    manager->asyncSaveUserBrush2Database(b);
    io.advance(0);
    manager->flushPendingSaves();
    EXPECT_FLOAT_EQ(storedWidth("brushB"), 44.0f);
    // The delayed job then finds nothing to do.
    b->brush->set_width(55.0f);
    ASSERT_TRUE(db->addOrUpdateBrush(b, false));
    io.advance(5000);
    EXPECT_FLOAT_EQ(storedWidth("brushB"), 55.0f);
}

TEST_F(BrushSavesTest, AChangeSurvivesARestartThroughTheGlobalIoThread)
{
    BrushManager* real = start(true);
    ASSERT_EQ(real->initState, 1);
    BrushWraper* b = real->findBrushById("brushB");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->setFloat(QStringLiteral("hardness"), 0.375f));
    ASSERT_TRUE(waitUntil([&] {
        Brush stored;
        return storedBrush("brushB", false, &stored) && stored.hardness() == 0.375f;
    }));
    BrushManager* next = start();
    EXPECT_FLOAT_EQ(next->findBrushById("brushB")->brush->hardness(), 0.375f);
    // The preset is not touched by user edits.
    EXPECT_NE(static_cast<BrushWraper*>(next->getBrushById("brushB", 0))->brush->hardness(), 0.375f);
}

// An assist brush is a borrowed view into its owner's record: its edits are
// saved by saving the owner, in time for the exit flush.
TEST_F(BrushSavesTest, AnAssistEditIsSavedWithItsOwnerAndSurvivesARestart)
{
    BrushWraper* main = manager->findBrushById("brushB");
    ASSERT_NE(main->setAssistBrush(static_cast<IOrvBrush*>(manager->findBrushById("brushD"))), nullptr);
    io.advance(3000);
    BrushWraper* assist = main->getAssistBrush();
    ASSERT_NE(assist, nullptr);
    ASSERT_TRUE(assist->borrowed);

    ASSERT_TRUE(assist->setFloat(QStringLiteral("hardness"), 0.625f));
    io.advance(0);
    manager->flushPendingSaves(); // the program exits before the delayed save
    Brush stored;
    ASSERT_TRUE(storedBrush("brushB", false, &stored));
    ASSERT_TRUE(stored.has_dualbrush());
    EXPECT_FLOAT_EQ(stored.dualbrush().hardness(), 0.625f);

    BrushManager* next = start();
    BrushWraper* reloaded = next->findBrushById("brushB")->getAssistBrush();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_FLOAT_EQ(reloaded->brush->hardness(), 0.625f);
}
