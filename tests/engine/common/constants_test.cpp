#include "OrvBrushKeys.h"
#include "OrvConstants.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {
TEST(OrvConstantsTest, EachDraftPartHasItsOwnTemporaryName)
{
    const struct {
        const char* part;
        const char* tmp;
    } cases[] = {
        {"paint.dat", "paintTmp.dat"},       {"paint_as.dat", "paintTmp_as.dat"},
        {"brush.dat", "brushTmp.dat"},       {"brush_as.dat", "brushTmp_as.dat"},
        {"pdata.dat", "pdataTmp.dat"},       {"personal.dat", "personalTmp.dat"},
        {"anim.dat", "animTmp.dat"},         {"audio.dat", "audioTmp.dat"},
        {"draft_log.dat", "draft_log_tmp.dat"}, {"info", "tmp_info"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrvConst::draftPartTempName(QString::fromLatin1(c.part)), QString::fromLatin1(c.tmp)) << c.part;
    for (const char* other : {"Paint.dat", "cover", "paintTmp.dat", ""})
        EXPECT_TRUE(OrvConst::draftPartTempName(QString::fromLatin1(other)).isEmpty()) << other;
}

TEST(OrvConstantsTest, SpecialLayerIdsAreExactAndLowerCase)
{
    for (const char* id : {"liqlayer", "sellayer", "fillayer"})
        EXPECT_TRUE(OrvConst::isSpecialLayerId(QString::fromLatin1(id))) << id;
    for (const char* id : {"LIQLAYER", "Sellayer", "fillayer ", "", "0123456789abcdef0123456789abcdef"})
        EXPECT_FALSE(OrvConst::isSpecialLayerId(QString::fromLatin1(id))) << id;
}

TEST(OrvConstantsTest, ReferSchemeIsCaseSensitiveAndThumbnailIsNot)
{
    EXPECT_TRUE(OrvConst::isReferPath(u"orvrefer://a.png"));
    EXPECT_FALSE(OrvConst::isReferPath(u"ORVREFER://a.png"));
    EXPECT_FALSE(OrvConst::isReferPath(u"/tmp/orvrefer://a.png"));

    EXPECT_TRUE(OrvConst::isThumbnailFile(u"thumbnail.png"));
    EXPECT_TRUE(OrvConst::isThumbnailFile(u"Thumbnail.PNG"));
    EXPECT_FALSE(OrvConst::isThumbnailFile(u"thumbnail.png.bak"));
    EXPECT_EQ(OrvConst::PackageMagic.size(), 8);
}

TEST(OrvConstantsTest, PixelPenBrushIds)
{
    EXPECT_TRUE(OrvConst::isPixelPenBrushId(u"NTPPFFzvQlqY73HMkg_Bog"));
    EXPECT_TRUE(OrvConst::isPixelPenBrushId(u"JmKE0HURSj-ZmoL58CjZkg"));
    EXPECT_FALSE(OrvConst::isPixelPenBrushId(u"jmke0hursj-zmol58cjzkg"));
}

TEST(BrushKeysTest, EveryKeyIsFoundUnderItsExactNameOnly)
{
    QSet<QString> seen;
    for (const BrushKey& key : brushKeys()) {
        EXPECT_EQ(findBrushKey(key.name), &key) << key.name.toString().toStdString();
        EXPECT_FALSE(seen.contains(key.name.toString())) << "duplicate " << key.name.toString().toStdString();
        seen.insert(key.name.toString());
    }
    EXPECT_EQ(brushKeys().size(), 158u);
    EXPECT_EQ(findBrushKey(u"Width"), nullptr);
    EXPECT_EQ(findBrushKey(u"mpSend"), nullptr) << "a field without a key";
}

TEST(BrushKeysTest, TypeAndAccessOfKeysFromEachGroup)
{
    const struct {
        const char16_t* name;
        BrushKeyType type;
        bool inJson;
        bool settable;
    } cases[] = {
        {u"allBrushRect", BrushKeyType::Bool, true, true}, {u"waterBorder", BrushKeyType::Bool, true, true},
        {u"visible", BrushKeyType::Bool, true, false},     {u"buildin", BrushKeyType::Bool, true, false},
        {u"eraser", BrushKeyType::Bool, true, false},      {u"pixelPen", BrushKeyType::Bool, true, false},
        {u"blendType", BrushKeyType::Int, true, true},     {u"texBlendType", BrushKeyType::Int, true, true},
        {u"ver", BrushKeyType::Int, true, false},          {u"ownerId", BrushKeyType::Int, true, false},
        {u"alpha", BrushKeyType::Float, true, true},       {u"widthPressFun", BrushKeyType::Float, true, true},
        {u"name", BrushKeyType::String, true, true},       {u"pressureCurvePoints", BrushKeyType::String, true, true},
        {u"id", BrushKeyType::String, true, false},        {u"sellerNick", BrushKeyType::String, true, false},
        {u"creator", BrushKeyType::String, false, true},   {u"userId", BrushKeyType::String, false, false},
    };
    for (const auto& c : cases) {
        const BrushKey* key = findBrushKey(QStringView(c.name));
        ASSERT_NE(key, nullptr) << QStringView(c.name).toString().toStdString();
        EXPECT_EQ(key->type, c.type) << QStringView(c.name).toString().toStdString();
        EXPECT_EQ(key->inJson, c.inJson) << QStringView(c.name).toString().toStdString();
        EXPECT_EQ(key->settable, c.settable) << QStringView(c.name).toString().toStdString();
    }
}
} // namespace
