// The colour screens' questions, answered by the engine's colour-space
// manager when there is one and by fixed answers when there is none.
#include "manager/ColorSpaceManager.h"

#include "EngineServices.h"
#include "OrvColorSpaceManager.h"

#include <gtest/gtest.h>

#include <functional>

using orv::app::ColorSpaceManager;

namespace {

class ScopedColorSpaceManager {
public:
    explicit ScopedColorSpaceManager(OrvColorSpaceManager* manager) : m_saved(engineServices().colorSpaceManager)
    {
        if (manager)
            engineServices().colorSpaceManager = [manager] { return manager; };
        else
            engineServices().colorSpaceManager = nullptr;
    }
    ~ScopedColorSpaceManager() { engineServices().colorSpaceManager = m_saved; }

private:
    std::function<OrvColorSpaceManager*()> m_saved;
};

TEST(ColorSpaceManagerTest, WithoutAnEngineManagerTheFixedAnswersHold)
{
    ScopedColorSpaceManager none(nullptr);
    ColorSpaceManager* m = ColorSpaceManager::instance();
    EXPECT_FALSE(m->isSupportWideGamut());
    EXPECT_FALSE(m->isSupportColorSpace());
    EXPECT_FALSE(m->isSupportCmykColorModel());
    EXPECT_FALSE(m->checkCurrentIsDisplayP3ColorSpace());
    EXPECT_FALSE(m->checkCurrentIsSRGBColorSpace());
    EXPECT_FALSE(m->checkCurrentIsCMYKColorSpace());
    EXPECT_EQ(m->getDefaultIccName(), QStringLiteral("sRGB_IEC61966-2-1"));
    EXPECT_EQ(m->getColorSpaceShort(QStringLiteral("Display P3")), QStringLiteral("Display P3"));
    EXPECT_EQ(m->getColorSpaceShort(QString()), QString());
}

TEST(ColorSpaceManagerTest, ForwardsToTheEnginesManager)
{
    OrvColorSpaceManager* engine = OrvColorSpaceManager::get();
    ASSERT_NE(engine, nullptr) << "the engine builds its colour-space manager on first use";
    ColorSpaceManager* m = ColorSpaceManager::instance();
    EXPECT_EQ(m->isSupportWideGamut(), engine->isSupportWideGamut());
    EXPECT_EQ(m->isSupportColorSpace(), engine->isSupportColorSpace());
    EXPECT_EQ(m->isSupportCmykColorModel(), engine->isSupportCmykColorModel());
    EXPECT_EQ(m->checkCurrentIsSRGBColorSpace(), engine->isCurrentSrgb());
    EXPECT_EQ(m->checkCurrentIsDisplayP3ColorSpace(), engine->isCurrentDisplayP3());
    EXPECT_EQ(m->checkCurrentIsCMYKColorSpace(), engine->isCurrentCmyk());
    const bool wide = engine->isSupportWideGamut();
    EXPECT_EQ(m->getDefaultIccName(), wide ? QStringLiteral("Display P3") : QStringLiteral("sRGB_IEC61966-2-1"));
    struct Case {
        const char* name;
        const char* label;
    };
    const Case cases[] = {{"Display P3", "P3"}, {"my p3 profile", "P3"}, {"sRGB_IEC61966-2-1", "sRGB"}};
    for (const Case& c : cases)
        EXPECT_EQ(m->getColorSpaceShort(QString::fromUtf8(c.name)), QString::fromUtf8(c.label)) << c.name;
    EXPECT_EQ(m->getColorSpaceShort(QString()), wide ? QStringLiteral("P3") : QStringLiteral("sRGB"));
}

} // namespace
