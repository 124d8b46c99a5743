#include "input_fixture.h"

#include "common/TaskQueueThread.h"

namespace orv::test {
namespace {

constexpr int64_t kNow = 10'000'000;

class PaintTimeTest : public InputViewTest {
protected:
    void SetUp() override
    {
        InputViewTest::SetUp();
        view->clockMs = [] { return kNow; };
        view->draftPaintTime.add = [this](int64_t ms) {
            QMutexLocker lock(&mutex);
            added.push_back(ms);
        };
        view->draftPaintTime.store = [this] {
            QMutexLocker lock(&mutex);
            storedOnIo = view->context->ioThread->isCurrentThread();
            ++stores;
        };
    }
    void TearDown() override
    {
        // The re-armed check must not run into the test's gone state.
        if (view)
            view->draftPaintTime = {};
        InputViewTest::TearDown();
    }
    void check(long long last, long long since)
    {
        ASSERT_TRUE(onRender([&] { view->handleCheckPaintTime(last, since); }));
    }
    std::vector<int64_t> addedCopy()
    {
        QMutexLocker lock(&mutex);
        return added;
    }

    QMutex mutex;
    std::vector<int64_t> added;
    int stores = 0;
    bool storedOnIo = false;
};

TEST_F(PaintTimeTest, CountsTheTimeSinceTheLastCheckWhileInputIsRecent)
{
    struct Case {
        long long last, since;
        int64_t inputAgoMs;
        int64_t expected; // -1: nothing counted
    };
    const Case cases[] = {
        {kNow - 30000, kNow - 30000, 5000, 30000},
        {kNow - 31000, kNow - 31000, 119999, 31000},
        {kNow - 30000, kNow - 30000, 120000, -1}, // two minutes without input
        {0, 0, 1000, -1},                          // the starting call
        {kNow - 30000, 0, 1000, -1},
    };
    for (const Case& c : cases) {
        {
            QMutexLocker lock(&mutex);
            added.clear();
        }
        view->lastSystemInputMs = kNow - c.inputAgoMs;
        check(c.last, c.since);
        const std::vector<int64_t> got = addedCopy();
        if (c.expected < 0) {
            EXPECT_TRUE(got.empty()) << c.last << " " << c.inputAgoMs;
        } else {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0], c.expected);
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QMutexLocker lock(&mutex);
        return stores == 2;
    }, 10000));
    QMutexLocker lock(&mutex);
    EXPECT_TRUE(storedOnIo);
}

TEST_F(PaintTimeTest, InputThroughTheEntryKeepsTheWindowOpen)
{
    view->lastSystemInputMs = 0;
    view->handleAllocatedEvent(touchEvent(ORV_ACTION_PRESS, 5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.releasedCount() == 1; }, 10000));
    check(kNow - 30000, kNow - 30000);
    EXPECT_EQ(addedCopy(), std::vector<int64_t>{30000});
}

TEST_F(PaintTimeTest, NothingCountsWithoutADraftOrAfterClosing)
{
    view->lastSystemInputMs = kNow;
    auto add = view->draftPaintTime.add;
    view->draftPaintTime.add = nullptr;
    check(kNow - 30000, kNow - 30000);
    view->draftPaintTime.add = add;
    // A closing view accepts no jobs; the check itself stops first thing.
    view->closing = true;
    view->handleCheckPaintTime(kNow - 30000, kNow - 30000);
    view->closing = false;
    EXPECT_TRUE(addedCopy().empty());
}

} // namespace
} // namespace orv::test
