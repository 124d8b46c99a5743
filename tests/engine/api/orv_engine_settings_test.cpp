#include "api/OrvEngine.h"

#include "PaintEngine.h"

#include <gtest/gtest.h>

TEST(OrvEngineSettings, VersionsAreFixed)
{
    EXPECT_EQ(OrvEngine::buildTime(), QStringLiteral("2026-10-18 10:18:41"));
    EXPECT_EQ(OrvEngine::verCode(), 1);
    EXPECT_EQ(OrvEngine::verName(), QStringLiteral("2026.10.18"));
    EXPECT_EQ(OrvEngine::getPaintVer(), 49);
    EXPECT_FALSE(OrvEngine::projectIsAdministrator());
    OrvEngine::setApp(462, QStringLiteral("3.4.6"));
    EXPECT_EQ(OrvEngine::getAppVerCode(), 462);
    EXPECT_EQ(OrvEngine::getAppVerName(), QStringLiteral("3.4.6"));
}

TEST(OrvEngineSettings, TuningValuesStartAtTheirDefaultsAndKeepWhatIsSet)
{
    EXPECT_FLOAT_EQ(OrvEngine::getDDXZFilterDist(), 0.2f);
    EXPECT_EQ(OrvEngine::getDDXZFilterMs(), 10);
    EXPECT_EQ(OrvEngine::getDrawEventLogTime(), 100);
    EXPECT_FLOAT_EQ(OrvEngine::getSalixLeafDDXZ(), 0.3f);
    EXPECT_FLOAT_EQ(OrvEngine::getSalixLeafSmooth(), 0.8f);
    EXPECT_EQ(OrvEngine::drawPathAs(), 0);
    EXPECT_FALSE(OrvEngine::isFullLog());

    OrvEngine::setDDXZFilterDist(-1.5f);
    OrvEngine::setDDXZFilterMs(0);
    OrvEngine::setDrawEventLogTime(7);
    OrvEngine::setSalixLeafDDXZ(2.0f);
    OrvEngine::setSalixLeafSmooth(0.1f);
    OrvEngine::setDrawPathAs(2);
    OrvEngine::setLogLevel(3);
    EXPECT_FLOAT_EQ(OrvEngine::getDDXZFilterDist(), -1.5f);
    EXPECT_EQ(OrvEngine::getDDXZFilterMs(), 0);
    EXPECT_EQ(OrvEngine::getDrawEventLogTime(), 7);
    EXPECT_FLOAT_EQ(OrvEngine::getSalixLeafDDXZ(), 2.0f);
    EXPECT_FLOAT_EQ(OrvEngine::getSalixLeafSmooth(), 0.1f);
    EXPECT_EQ(OrvEngine::drawPathAs(), 2);
    EXPECT_TRUE(OrvEngine::isFullLog());
    OrvEngine::setLogLevel(2);
    EXPECT_FALSE(OrvEngine::isFullLog());
}

TEST(OrvEngineSettings, MoveThinningWithoutAScreenUses2560)
{
    EXPECT_FLOAT_EQ(OrvEngine::calcDDXZFilterDist(0.2f), 2560.0f * 0.1f * 0.2f);
}

TEST(OrvEngineSettings, UserGoesIntoThePaintEngine)
{
    OrvEngine::setUser(42, 3, QStringLiteral("nick"), QStringLiteral("real"));
    PaintEngine* engine = PaintEngine::getInstance();
    EXPECT_EQ(engine->uid, 42);
    EXPECT_EQ(engine->level, 3);
    EXPECT_EQ(engine->nickName, QStringLiteral("nick"));
    EXPECT_EQ(engine->realName, QStringLiteral("real"));
}

TEST(OrvEngineSettings, RenderTimeRecordingSwitches)
{
    EXPECT_FALSE(OrvEngine::getRecordRenderTime());
    OrvEngine::recordRenderTime(true);
    EXPECT_TRUE(OrvEngine::getRecordRenderTime());
    EXPECT_TRUE(OrvEngine::getRecordRenderTime());
    OrvEngine::recordRenderTime(false);
    EXPECT_FALSE(OrvEngine::getRecordRenderTime());
}

TEST(OrvEngineSettings, GLDictionaryTextIsKept)
{
    EXPECT_TRUE(OrvEngine::getGLInfoForDictionary().isEmpty());
    OrvEngine::setGLInfoForDictionary(QStringLiteral("{\"glMajor\": 4}"));
    EXPECT_EQ(OrvEngine::getGLInfoForDictionary(), QStringLiteral("{\"glMajor\": 4}"));
}
