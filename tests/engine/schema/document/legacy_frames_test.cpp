#include "LegacyFrameRules.h"

#include <gtest/gtest.h>

namespace {

using namespace orv::schema;

GifAllFrameData framesWithIds(std::initializer_list<int> ids)
{
    GifAllFrameData list;
    for (int id : ids)
        list.add_datas()->set_id(id);
    return list;
}

std::vector<int> ids(const GifAllFrameData& list)
{
    std::vector<int> out;
    for (const GifFrameData& f : list.datas())
        out.push_back(f.id());
    return out;
}

FrameVisibility visibility(const std::string& id, float opacity)
{
    FrameVisibility map;
    map[id].set_opacity(opacity);
    map[id].set_visible(true);
    return map;
}

TEST(FrameIds, CounterStartsAboveTheLargestId)
{
    FrameIdCounter counter;
    counter.resetFrom(framesWithIds({3, 7, 4}));
    EXPECT_EQ(counter.take(), 8);
    counter.observe(20);
    EXPECT_EQ(counter.take(), 21);
    counter.observe(5);
    EXPECT_EQ(counter.next(), 22);
    counter.resetFrom(GifAllFrameData());
    EXPECT_EQ(counter.next(), 1);
}

TEST(AddFrame, PlacesAfterSelectedAfterAGivenFrameOrFirst)
{
    GifAllFrameData list = framesWithIds({1, 2, 3});
    list.set_selframeid(2);
    FrameIdCounter counter;
    counter.resetFrom(list);
    AddFrameParams params;
    params.current = visibility("cur", 0.5f);
    EXPECT_EQ(addFrame(list, counter, params), 2);
    EXPECT_EQ(ids(list), (std::vector<int>{1, 2, 4, 3}));

    params.afterFrameId = 3;
    EXPECT_EQ(addFrame(list, counter, params), 4);
    params.afterFrameId = 99;
    EXPECT_EQ(addFrame(list, counter, params), 0);
    EXPECT_EQ(ids(list), (std::vector<int>{6, 1, 2, 4, 3, 5}));
}

TEST(AddFrame, VisibilityPrefersGivenThenCopyThenCurrent)
{
    GifAllFrameData list = framesWithIds({1});
    (*list.mutable_datas(0)->mutable_allvislayersinfo())["a"].set_opacity(0.3f);
    FrameIdCounter counter;
    counter.resetFrom(list);
    AddFrameParams params;
    params.current = visibility("cur", 0.5f);
    params.afterFrameId = 1;
    params.frameId = 10;
    addFrame(list, counter, params);
    EXPECT_EQ(list.datas(1).id(), 10);
    EXPECT_EQ(list.datas(1).allvislayersinfo().at("a").opacity(), 0.3f);
    EXPECT_EQ(counter.next(), 11);

    params.frameId.reset();
    params.visibility = visibility("given", 0.9f);
    addFrame(list, counter, params);
    EXPECT_EQ(list.datas(1).allvislayersinfo().count("given"), 1u);

    params.visibility.clear();
    params.afterFrameId.reset();
    addFrame(list, counter, params); // nothing selected: appended, current state
    EXPECT_EQ(list.datas(list.datas_size() - 1).allvislayersinfo().count("cur"), 1u);
}

TEST(DeleteFrame, SelectionMovesToThePreviousOrNewFirstFrame)
{
    GifAllFrameData list = framesWithIds({1, 2, 3});
    list.set_selframeid(1);
    deleteSelectedFrame(list);
    EXPECT_EQ(list.selframeid(), 2);
    list.set_selframeid(3);
    deleteSelectedFrame(list);
    EXPECT_EQ(list.selframeid(), 2);
    deleteSelectedFrame(list);
    EXPECT_EQ(list.selframeid(), 0);
    EXPECT_EQ(list.datas_size(), 0);
}

struct RateCase {
    int workingRate;
    int loadedRate;
    float interval;
    std::optional<int> rate;
};

class OpeningRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(OpeningRate, FromRateOrInterval)
{
    GifAllFrameData working, loaded;
    working.set_framerate(GetParam().workingRate);
    loaded.set_framerate(GetParam().loadedRate);
    loaded.set_frameintervaltime(GetParam().interval);
    EXPECT_EQ(openingFrameRate(working, loaded), GetParam().rate);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpeningRate,
                         ::testing::Values(RateCase{12, 8, 0.5f, 12}, RateCase{0, 8, 0.5f, 8},
                                           RateCase{0, 0, 0.04f, 24}, RateCase{0, 0, 0.3f, 3},
                                           RateCase{0, 0, 5.0f, 1}, RateCase{0, 0, 0.4f, 3},
                                           RateCase{0, 0, 1e-30f, 24}, RateCase{0, 0, 0.0f, std::nullopt},
                                           RateCase{-3, 0, -1.0f, std::nullopt}));

// The view interface stores any rate; playing must not divide by zero.
TEST(FramePlay, IntervalOfNonPositiveRatesIsBounded)
{
    EXPECT_EQ(framePlayIntervalMs(10), 100);
    EXPECT_EQ(framePlayIntervalMs(24), 41);
    EXPECT_EQ(framePlayIntervalMs(0), 1000);
    EXPECT_EQ(framePlayIntervalMs(-5), 1000);
}

} // namespace
