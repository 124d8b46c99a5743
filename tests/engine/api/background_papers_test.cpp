#include "api/OrvEngine.h"

#include "BackgroundPaper.h"

#include "DrawModel.pb.h"

#include <gtest/gtest.h>

TEST(BackgroundPapers, SevenPresetsThatLiveForTheProcess)
{
    const QList<BackGroundParams*> papers = OrvEngine::getBackgroundPapers();
    ASSERT_EQ(papers.size(), 7);
    EXPECT_EQ(OrvEngine::getBackgroundPapers(), papers);
    for (int i = 0; i < papers.size(); ++i)
        EXPECT_EQ(papers[i]->index(), i);
    EXPECT_EQ(papers[0]->name(), QStringLiteral("无纸纹"));
    EXPECT_EQ(papers[0]->alphaPercent(), -1.0f);
    EXPECT_EQ(papers[4]->name(), QStringLiteral("水墨"));
    EXPECT_FLOAT_EQ(papers[4]->depositionPercent(), 0.8f);
    EXPECT_EQ(papers[4]->lightPercent(), -1.0f);
    EXPECT_TRUE(papers[0]->icon(32, 32).isNull()); // the plain background has no icon
}

TEST(BackgroundPapers, SettersKeepUnusedValuesAndRefuseNonPositive)
{
    BackgroundPaper paper(9, QStringLiteral("test"), 1, {0.5f, -1, 0.4f, 0.3f, 0.2f});
    paper.setAlphaPercent(0.0f);
    paper.setShadowPercent(-0.3f);
    paper.setLightPercent(0.9f); // unused by this paper
    paper.setScalePercent(0.7f);
    EXPECT_FLOAT_EQ(paper.alphaPercent(), 0.5f);
    EXPECT_FLOAT_EQ(paper.shadowPercent(), 0.4f);
    EXPECT_EQ(paper.lightPercent(), -1.0f);
    EXPECT_FLOAT_EQ(paper.scalePercent(), 0.7f);
}

TEST(BackgroundPapers, RecordsPickAndUpdateTheirPreset)
{
    BgPaperData record;
    record.set_index(2);
    record.set_alphapercent(0.9f);
    record.set_lightpercent(0.1f);
    record.set_shadowpercent(0.2f);
    record.set_depositionpercent(0.3f);
    record.set_scalepercent(0.4f);
    record.set_papertype(0);
    BackgroundPaper* paper = backgroundPaperFromData(record);
    EXPECT_EQ(paper, OrvEngine::getBackgroundPapers()[2]);
    EXPECT_FLOAT_EQ(paper->alphaPercent(), 0.9f);

    BgPaperData back;
    backgroundPaperToData(paper, &back);
    EXPECT_EQ(back.SerializeAsString(), record.SerializeAsString());

    record.set_index(42); // unknown: the plain background, left as it is
    BackgroundPaper* plain = backgroundPaperFromData(record);
    EXPECT_EQ(plain->index(), 0);
    EXPECT_EQ(plain->alphaPercent(), -1.0f);

    BgPaperData none;
    none.set_scalepercent(0.5f);
    none.set_index(3);
    backgroundPaperToData(nullptr, &none);
    EXPECT_EQ(none.index(), 0);
    EXPECT_FLOAT_EQ(none.scalepercent(), 0.5f);
}
