#include "LayerRules.h"
#include "test_case_name.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace orv::schema;

LayerInfo item(int layerNo, bool group, int clipGroup = 0)
{
    LayerInfo info;
    info.set_layerno(layerNo);
    info.set_isgroup(group);
    info.set_clipmaskgroupid(clipGroup);
    return info;
}

TEST(LayerNames, DefaultNameFromNumber)
{
    EXPECT_EQ(shownLayerName(item(7, false)), QStringLiteral("图层7"));
    EXPECT_EQ(shownLayerName(item(7, true)), QStringLiteral("图层组7"));
    LayerInfo named = item(7, false);
    named.set_name("天空");
    EXPECT_EQ(shownLayerName(named), QStringLiteral("天空"));
}

TEST(LayerNumbers, LayersAndGroupsCountSeparately)
{
    const LayerInfo a = item(1, false), b = item(2, false), c = item(5, false), g = item(9, true);
    EXPECT_EQ(nextLayerNumber({&a, &b, &c, &g}, false), 6);
    EXPECT_EQ(nextLayerNumber({&a, &b, &c, &g}, true), 10);
    EXPECT_EQ(nextLayerNumber({}, false), 1);
}

TEST(LayerNumbers, NewClipGroupIdIsAboveAllOfTheTree)
{
    const LayerInfo a = item(1, false, 1), b = item(2, false, 4), c = item(3, false);
    EXPECT_EQ(nextClipGroupId({&a, &b, &c}), 5);
    EXPECT_EQ(nextClipGroupId({&c}), 1);
}

// Siblings written lowest first as type letters and ids: N none, B bottom,
// M middle, T top.
std::vector<ClipState> parse(const std::string& text)
{
    std::vector<ClipState> out;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        ClipState s;
        switch (token[0]) {
        case 'B': s.type = LayerInfo::MASK_BOTTOM; break;
        case 'M': s.type = LayerInfo::MASK_MIDDLE; break;
        case 'T': s.type = LayerInfo::MASK_TOP; break;
        default: s.type = LayerInfo::Mask_NONE; break;
        }
        s.groupId = token.size() > 1 ? std::stoi(token.substr(1)) : 0;
        out.push_back(s);
    }
    return out;
}

std::string dump(const std::vector<ClipState>& siblings)
{
    std::string out;
    for (const ClipState& s : siblings) {
        if (!out.empty())
            out += ' ';
        out += "NTMB"[s.type];
        if (s.type != LayerInfo::Mask_NONE)
            out += std::to_string(s.groupId);
    }
    return out;
}

struct ClipCase {
    const char* name;
    const char* before;
    std::size_t index;
    bool release;
    const char* after;
    std::size_t changes;
};

class ClipRules : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipRules, KeepGroupsConsistent)
{
    const ClipCase& c = GetParam();
    std::vector<ClipState> siblings = parse(c.before);
    const ClipOutcome outcome = c.release ? releaseClip(siblings, c.index)
                                          : clipOntoBelow(siblings, c.index, 5);
    EXPECT_EQ(dump(siblings), c.after);
    EXPECT_EQ(outcome.changes.size(), c.changes);
    for (const ClipChange& change : outcome.changes)
        EXPECT_EQ(siblings[change.index].type, change.after.type);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipRules,
    ::testing::Values(ClipCase{"two free items form a group", "N N", 1, false, "B5 T5", 2},
                      ClipCase{"onto a top", "B1 T1 N", 2, false, "B1 M1 T1", 2},
                      ClipCase{"a base onto a free item", "N B2 T2", 1, false, "B2 M2 T2", 2},
                      ClipCase{"a base onto another top joins", "B1 T1 B2 M2 T2", 2, false,
                               "B1 M1 M1 M1 T1", 4},
                      ClipCase{"a top onto a middle changes nothing", "B1 M1 T1 N", 2, false, "B1 M1 T1 N", 0},
                      ClipCase{"release the top", "B1 M1 T1", 2, true, "B1 T1 N", 2},
                      ClipCase{"release a middle", "B1 M1 M1 T1", 1, true, "N N N N", 4},
                      ClipCase{"release the base", "N B3 T3", 1, true, "N N N", 2},
                      ClipCase{"release a free item", "N N", 1, true, "N N", 0}),
    orv::test::CaseName());

TEST(ClipRules, LowestItemCannotBeClipped)
{
    std::vector<ClipState> siblings = parse("N N");
    EXPECT_EQ(clipOntoBelow(siblings, 0, 1).status, ClipStatus::NoItemBelow);
    EXPECT_EQ(dump(siblings), "N N");
}

TEST(ClipRules, InsertedLayerJoinsTheGroupBelowIt)
{
    EXPECT_EQ(clipStateAbove({LayerInfo::MASK_BOTTOM, 2}).type, LayerInfo::MASK_MIDDLE);
    EXPECT_EQ(clipStateAbove({LayerInfo::MASK_MIDDLE, 2}).groupId, 2);
    EXPECT_EQ(clipStateAbove({LayerInfo::MASK_TOP, 2}).type, LayerInfo::Mask_NONE);
}

TEST(GroupBlend, FlattenedGroupsBlendNormallyUnlessTheyHaveAFormula)
{
    EXPECT_EQ(flattenedBlendMode(LayerInfo::PASS_THROUGH), LayerInfo::NORMAL);
    EXPECT_EQ(flattenedBlendMode(LayerInfo::GROUP_NORMAL), LayerInfo::NORMAL);
    EXPECT_EQ(flattenedBlendMode(LayerInfo::MULTIPLY), LayerInfo::MULTIPLY);
}

TEST(GroupBlend, PsdKeysMapBothWays)
{
    EXPECT_EQ(psdBlendKey(LayerInfo::MULTIPLY), "mul ");
    EXPECT_EQ(psdBlendKey(LayerInfo::EXCLUSION), "smud");
    EXPECT_EQ(psdBlendKey(LayerInfo::GLOW), "");
    EXPECT_EQ(psdBlendKey(LayerInfo::BlendMode(99)), "");
    for (int m = 0; m <= LayerInfo::GROUP_NORMAL; ++m) {
        const auto mode = LayerInfo::BlendMode(m);
        if (!psdBlendKey(mode).empty()) {
            EXPECT_EQ(blendModeFromPsdKey(psdBlendKey(mode)), mode);
        }
    }
    EXPECT_FALSE(blendModeFromPsdKey("xxxx").has_value());
    EXPECT_FALSE(blendModeFromPsdKey("").has_value());
}

} // namespace
