#include "OrvEvent.h"

#include <gtest/gtest.h>

namespace {
TEST(OrvEventTest, SourceFromQtButtonBitsPrefersLeftThenRightThenMiddle)
{
    const struct {
        int buttons;
        EVENT_SOURCE source;
    } cases[] = {{0x0, EVENT_SOURCE_NONE},  {0x1, EVENT_SOURCE_LEFT},   {0x2, EVENT_SOURCE_RIGHT},
                 {0x3, EVENT_SOURCE_LEFT},  {0x4, EVENT_SOURCE_MIDDLE}, {0x6, EVENT_SOURCE_RIGHT},
                 {0x7, EVENT_SOURCE_LEFT},  {0x8, EVENT_SOURCE_NONE},   {0x18, EVENT_SOURCE_NONE}};
    for (const auto& c : cases) {
        OrvEvent event;
        event.source = EVENT_SOURCE_ENGINE;
        event.fillSourceByQt(c.buttons);
        EXPECT_EQ(event.source, c.source) << c.buttons;
    }
}

TEST(OrvEventTest, FromSystemMeansSourceBelow100)
{
    const struct {
        int source;
        bool fromSystem;
    } cases[] = {{0, true}, {3, true}, {99, true}, {100, false}, {101, false}};
    for (const auto& c : cases) {
        OrvEvent event;
        event.source = EVENT_SOURCE(c.source);
        EXPECT_EQ(event.isFromSystem(), c.fromSystem) << c.source;
    }
}

TEST(OrvEventTest, StartsZeroAndCopiesAllThreeFields)
{
    const OrvEvent fresh;
    EXPECT_EQ(fresh.action, 0);
    EXPECT_EQ(fresh.source, EVENT_SOURCE_NONE);
    EXPECT_EQ(fresh.eventTimeMs, 0);

    OrvEvent event;
    event.action = ORV_ACTION_HOVER_LEAVE;
    event.source = EVENT_SOURCE_ENGINE;
    event.eventTimeMs = 1765700000123LL;
    const OrvEvent copy(event);
    OrvEvent assigned;
    assigned = event;
    for (const OrvEvent* e : {&copy, static_cast<const OrvEvent*>(&assigned)}) {
        EXPECT_EQ(e->action, 9);
        EXPECT_EQ(e->source, 101);
        EXPECT_EQ(e->eventTimeMs, 1765700000123LL);
    }
}
} // namespace
