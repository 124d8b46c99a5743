#include "api/OrvEngine.h"

#include "BackgroundPaper.h"

#include "DrawModel.pb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace {

BgPaperData record(int index, float alpha, float light, float shadow, float deposition, float scale, int type)
{
    BgPaperData r;
    r.set_index(index);
    r.set_alphapercent(alpha);
    r.set_lightpercent(light);
    r.set_shadowpercent(shadow);
    r.set_depositionpercent(deposition);
    r.set_scalepercent(scale);
    r.set_papertype(type);
    return r;
}

// The presets are shared by the whole process: each test puts back what it
// changed.
class BackgroundPapers : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (BackgroundPaper* preset : backgroundPaperPresets()) {
            BgPaperData saved;
            backgroundPaperToData(preset, &saved);
            m_saved.push_back(saved);
        }
    }
    void TearDown() override
    {
        for (const BgPaperData& saved : m_saved)
            backgroundPaperFromData(saved);
    }

private:
    std::vector<BgPaperData> m_saved;
};

TEST_F(BackgroundPapers, PresetsInListOrderWithTheirResources)
{
    const struct {
        int index;
        const char* name;
        const char* texture;
        const char* second;
        const char* icon;
        float alpha, light, shadow, deposition, scale;
        int type;
    } expected[] = {
        {0, "无纸纹", "", "", "", -1, -1, -1, -1, -1, 0},
        {1, "粗水彩", "paper_watercolor_rough.jpg", "paper_watercolor_rough_color.jpg", "paper_watercolor_rough_icon",
         0.6f, 0.5f, 0.5f, 0.35f, 0.6f, 0},
        {2, "中水彩", "paper_watercolor_half_rough.jpg", "paper_watercolor_rough_color.jpg",
         "paper_watercolor_half_rough_icon", 0.45f, 0.6f, 0.35f, 0.35f, 0.5f, 0},
        {3, "细水彩", "paper_watercolor_fine.jpg", "paper_watercolor_rough_color.jpg", "paper_watercolor_fine_icon",
         0.75f, 0.75f, 0.5f, 0.35f, 0.4f, 0},
        {4, "水墨", "paper_ink.jpg", "paper_ink_color.jpg", "paper_ink_icon", 0.8f, -1, -1, 0.8f, 1.0f, 1},
        {6, "书法", "paper_calligraphy.jpg", "paper_ink_color.jpg", "paper_calligraphy_icon", 0.5f, -1, -1, 0.6f,
         0.9f, 1},
        {5, "油画", "paper_oil.jpg", "paper_oil_light.jpg", "paper_oil_icon", 0.3f, 0.4f, 0.6f, -1, 0.8f, 2},
    };
    const QList<BackgroundPaper*>& presets = backgroundPaperPresets();
    ASSERT_EQ(presets.size(), 7);
    auto under = [](const char* folder, const char* file) {
        return *file ? QString::fromUtf8(folder) + QString::fromUtf8(file) : QString();
    };
    for (int i = 0; i < presets.size(); ++i) {
        const auto& e = expected[i];
        const BackgroundPaper* p = presets[i];
        SCOPED_TRACE(e.index);
        EXPECT_EQ(p->getIndex(), e.index);
        EXPECT_EQ(p->getName(), QString::fromUtf8(e.name));
        EXPECT_EQ(p->texturePath(), under(":/orveng/paper/", e.texture));
        EXPECT_EQ(p->secondTexturePath(), under(":/orveng/paper/", e.second));
        EXPECT_EQ(p->iconPath(), under(":/orveng/paper/icons/", e.icon));
        EXPECT_EQ(p->getAlphaPercent(), e.alpha);
        EXPECT_EQ(p->getLightPercent(), e.light);
        EXPECT_EQ(p->getShadowPercent(), e.shadow);
        EXPECT_EQ(p->getDepositionPercent(), e.deposition);
        EXPECT_EQ(p->getScalePercent(), e.scale);
        EXPECT_EQ(p->paperType(), e.type);
    }
    EXPECT_TRUE(presets[0]->getIconImage(32, 32).isNull()); // the plain background has no icon
}

TEST_F(BackgroundPapers, HostListHandsOutTheSharedPresets)
{
    const QList<BackGroundParams*> host = OrvEngine::getBackgroundPapers();
    const QList<BackgroundPaper*>& presets = backgroundPaperPresets();
    ASSERT_EQ(host.size(), presets.size());
    for (int i = 0; i < host.size(); ++i)
        EXPECT_EQ(host[i], static_cast<BackGroundParams*>(presets[i])) << i;
    EXPECT_EQ(OrvEngine::getBackgroundPapers(), host);
    EXPECT_EQ(&backgroundPaperPresets(), &presets);

    // A tuned value is what every holder sees.
    host[2]->setScalePercent(0.95f);
    EXPECT_FLOAT_EQ(backgroundPaperByIndex(2)->scalePercent(), 0.95f);
}

TEST_F(BackgroundPapers, NewPaperHasNoValues)
{
    const BackgroundPaper paper;
    EXPECT_EQ(paper.getIndex(), 0);
    EXPECT_TRUE(paper.getName().isEmpty());
    EXPECT_TRUE(paper.iconPath().isEmpty());
    EXPECT_TRUE(paper.texturePath().isEmpty());
    EXPECT_TRUE(paper.secondTexturePath().isEmpty());
    EXPECT_EQ(paper.paperType(), 0);
    for (float v : {paper.getAlphaPercent(), paper.getLightPercent(), paper.getShadowPercent(),
                    paper.getDepositionPercent(), paper.getScalePercent()})
        EXPECT_EQ(v, -1.0f);
    EXPECT_TRUE(BackgroundPaper(9, {}, {}, {}, 1, 1, 1, 1, 1, 0).getName().isEmpty()); // unknown index: no name
}

TEST_F(BackgroundPapers, SettersChangeOnlyPositiveValuesToPositiveValues)
{
    struct Accessor {
        const char* name;
        std::function<float(const BackgroundPaper&)> get;
        std::function<void(BackgroundPaper&, float)> set;
    };
    const Accessor accessors[] = {
        {"alpha", [](const BackgroundPaper& p) { return p.getAlphaPercent(); },
         [](BackgroundPaper& p, float v) { p.setAlphaPercent(v); }},
        {"light", [](const BackgroundPaper& p) { return p.getLightPercent(); },
         [](BackgroundPaper& p, float v) { p.setLightPercent(v); }},
        {"shadow", [](const BackgroundPaper& p) { return p.getShadowPercent(); },
         [](BackgroundPaper& p, float v) { p.setShadowPercent(v); }},
        {"deposition", [](const BackgroundPaper& p) { return p.getDepositionPercent(); },
         [](BackgroundPaper& p, float v) { p.setDepositionPercent(v); }},
        {"scale", [](const BackgroundPaper& p) { return p.getScalePercent(); },
         [](BackgroundPaper& p, float v) { p.setScalePercent(v); }},
    };
    const struct {
        float current;
        float requested;
        float after;
    } cases[] = {
        {0.5f, 0.9f, 0.9f},
        {0.5f, 0.0f, 0.5f},
        {0.5f, -0.3f, 0.5f},
        {0.5f, std::numeric_limits<float>::quiet_NaN(), 0.5f},
        {-1.0f, 0.9f, -1.0f}, // a value the paper does not have stays absent
        {-1.0f, -1.0f, -1.0f},
    };
    for (const Accessor& a : accessors) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << a.name << " from " << c.current << " to " << c.requested);
            BackgroundPaper paper(3, {}, {}, {}, c.current, c.current, c.current, c.current, c.current, 0);
            a.set(paper, c.requested);
            EXPECT_EQ(a.get(paper), c.after);
        }
    }
}

TEST_F(BackgroundPapers, SharedPresetsFollowTheSetterRule)
{
    BackgroundPaper* ink = backgroundPaperByIndex(4);
    ink->setLightPercent(0.7f);
    EXPECT_EQ(ink->getLightPercent(), -1.0f);
    ink->setAlphaPercent(0.0f);
    EXPECT_FLOAT_EQ(ink->getAlphaPercent(), 0.8f);
}

TEST_F(BackgroundPapers, LookupByIndexFallsBackToThePlainBackground)
{
    const QList<BackgroundPaper*>& presets = backgroundPaperPresets();
    for (int index : {0, 7, -1, 1000})
        EXPECT_EQ(backgroundPaperByIndex(index), presets[0]) << index;
    EXPECT_EQ(backgroundPaperByIndex(0)->getName(), QStringLiteral("无纸纹"));
    for (const BackgroundPaper* preset : presets)
        EXPECT_EQ(backgroundPaperByIndex(preset->getIndex()), preset);
}

TEST_F(BackgroundPapers, StoredPaperUpdatesTheSharedPreset)
{
    // A draft that stored rough watercolour with alpha 0.9 is loaded.
    BackgroundPaper* loaded = backgroundPaperFromData(record(1, 0.9f, 0.2f, 0.3f, 0.4f, 0.7f, 0));
    EXPECT_EQ(loaded, backgroundPaperPresets()[1]);
    EXPECT_FLOAT_EQ(OrvEngine::getBackgroundPapers()[1]->getAlphaPercent(), 0.9f);
    EXPECT_FLOAT_EQ(loaded->getScalePercent(), 0.7f);

    // The plain background keeps its values whatever the record says.
    BackgroundPaper* plain = backgroundPaperFromData(record(0, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 2));
    EXPECT_EQ(plain, backgroundPaperPresets()[0]);
    EXPECT_EQ(plain->getAlphaPercent(), -1.0f);
    EXPECT_EQ(plain->paperType(), 0);
    BackgroundPaper* unknown = backgroundPaperFromData(record(42, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 2));
    EXPECT_EQ(unknown, plain);
    EXPECT_EQ(unknown->getScalePercent(), -1.0f);
}

TEST_F(BackgroundPapers, RecordsCarryIndexValuesAndType)
{
    const BgPaperData stored = record(5, 0.25f, 0.5f, 0.75f, -1.0f, 0.125f, 2);
    BgPaperData written;
    backgroundPaperToData(backgroundPaperFromData(stored), &written);
    EXPECT_EQ(written.SerializeAsString(), stored.SerializeAsString());

    BgPaperData none = record(3, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1);
    backgroundPaperToData(nullptr, &none);
    EXPECT_EQ(none.SerializeAsString(), record(0, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1).SerializeAsString());
}

TEST_F(BackgroundPapers, PaperValuesGoIntoTheirPreset)
{
    EXPECT_EQ(backgroundPaperWithValues(nullptr), backgroundPaperPresets()[0]);

    BackgroundPaper edited(*backgroundPaperByIndex(6));
    edited.setAlphaPercent(0.33f);
    edited.setScalePercent(0.44f);
    BackgroundPaper* preset = backgroundPaperWithValues(&edited);
    EXPECT_EQ(preset, backgroundPaperByIndex(6));
    EXPECT_FLOAT_EQ(preset->getAlphaPercent(), 0.33f);
    EXPECT_FLOAT_EQ(preset->getScalePercent(), 0.44f);
    EXPECT_EQ(preset->getLightPercent(), -1.0f);
    EXPECT_TRUE(isSameBackgroundPaper(preset, &edited));
    EXPECT_EQ(backgroundPaperWithValues(preset), preset); // its own values: unchanged

    BackgroundPaper stranger(42, {}, {}, {}, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1);
    BackgroundPaper* plain = backgroundPaperWithValues(&stranger);
    EXPECT_EQ(plain, backgroundPaperPresets()[0]);
    EXPECT_EQ(plain->getAlphaPercent(), -1.0f);
}

TEST_F(BackgroundPapers, CopiesTakeEveryFieldAndStayApart)
{
    BackgroundPaper* oil = backgroundPaperByIndex(5);
    BackgroundPaper copy(*oil);
    BackgroundPaper assigned;
    assigned = *oil;
    for (const BackgroundPaper* p : {&copy, &assigned}) {
        EXPECT_EQ(p->getIndex(), 5);
        EXPECT_EQ(p->getName(), oil->getName());
        EXPECT_EQ(p->iconPath(), oil->iconPath());
        EXPECT_EQ(p->texturePath(), oil->texturePath());
        EXPECT_EQ(p->secondTexturePath(), oil->secondTexturePath());
        EXPECT_EQ(p->paperType(), 2);
        EXPECT_TRUE(isSameBackgroundPaper(p, oil));
    }
    copy.setShadowPercent(0.99f);
    EXPECT_FLOAT_EQ(oil->getShadowPercent(), 0.6f);
}

TEST_F(BackgroundPapers, SamenessIsIndexTypeAndFuzzyValues)
{
    const BackgroundPaper base(2, {}, {}, {}, 0.6f, -1, 0.0f, 0.35f, 0.5f, 0);
    const struct {
        const char* what;
        BackgroundPaper other;
        bool same;
    } cases[] = {
        {"identical", BackgroundPaper(2, {}, {}, {}, 0.6f, -1, 0.0f, 0.35f, 0.5f, 0), true},
        {"seventh digit", BackgroundPaper(2, {}, {}, {}, 0.6000005f, -1, 0.0f, 0.3500002f, 0.5000004f, 0), true},
        {"fourth digit", BackgroundPaper(2, {}, {}, {}, 0.6005f, -1, 0.0f, 0.35f, 0.5f, 0), false},
        {"zero against a tiny value", BackgroundPaper(2, {}, {}, {}, 0.6f, -1, 1e-6f, 0.35f, 0.5f, 0), false},
        {"absent against present", BackgroundPaper(2, {}, {}, {}, 0.6f, 0.5f, 0.0f, 0.35f, 0.5f, 0), false},
        {"paper type", BackgroundPaper(2, {}, {}, {}, 0.6f, -1, 0.0f, 0.35f, 0.5f, 1), false},
        {"index", BackgroundPaper(3, {}, {}, {}, 0.6f, -1, 0.0f, 0.35f, 0.5f, 0), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isSameBackgroundPaper(&base, &c.other), c.same) << c.what;
        EXPECT_EQ(isSameBackgroundPaper(&c.other, &base), c.same) << c.what;
    }
    EXPECT_TRUE(isSameBackgroundPaper(nullptr, nullptr));
    EXPECT_FALSE(isSameBackgroundPaper(&base, nullptr));
    EXPECT_FALSE(isSameBackgroundPaper(nullptr, &base));
}

// The GUI thread tunes a shared preset while the render thread loads and
// stores it: every record the render side writes is one whole state.
TEST_F(BackgroundPapers, RecordsStayWholeWhileAnotherThreadLoadsThePreset)
{
    const BgPaperData a = record(3, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0);
    const BgPaperData b = record(3, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 1);
    backgroundPaperFromData(a);
    std::atomic<bool> stop{false};
    std::thread loader([&] {
        for (int i = 0; !stop.load(); ++i)
            backgroundPaperFromData(i % 2 ? a : b);
    });
    int torn = 0;
    BackgroundPaper* preset = backgroundPaperByIndex(3);
    for (int i = 0; i < 20000; ++i) {
        BgPaperData seen;
        backgroundPaperToData(preset, &seen);
        const BgPaperData& whole = seen.alphapercent() == 0.25f ? a : b;
        if (seen.SerializeAsString() != whole.SerializeAsString())
            ++torn;
    }
    stop = true;
    loader.join();
    EXPECT_EQ(torn, 0);
}

// In a process of its own: the first use comes from several threads at once.
TEST(BackgroundPaperFirstUse, ThreadsAskingTogetherShareOneList)
{
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::vector<const QList<BackgroundPaper*>*> lists(kThreads);
    std::vector<BackgroundPaper*> inks(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < kThreads) {
            }
            if (t % 2)
                lists[t] = &backgroundPaperPresets();
            inks[t] = backgroundPaperByIndex(4);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const QList<BackgroundPaper*>& presets = backgroundPaperPresets();
    ASSERT_EQ(presets.size(), 7);
    for (int t = 0; t < kThreads; ++t) {
        if (lists[t]) {
            EXPECT_EQ(lists[t], &presets);
        }
        EXPECT_EQ(inks[t], presets[4]);
    }
}

} // namespace
