// The colour-space manager: names and selection, conversions in the RGB
// model, Display P3 colours and the shader parameter records.
#include "color/CMSFactory.h"
#include "color/TransformRGB.h"

#include "color_test_support.h"

#include <QColorSpace>
#include <gtest/gtest.h>

using namespace colortest;

namespace {

class ColorManagerTest : public ManagerFixture {};

QImage imageIn(QColorSpace space)
{
    QImage image(2, 2, QImage::Format_RGBA8888);
    image.setColorSpace(space);
    return image;
}

} // namespace

TEST_F(ColorManagerTest, StartsWithTheFlagsOfTheProbe)
{
    EXPECT_TRUE(manager->isSupportColorSpace());
    EXPECT_TRUE(manager->isSupportCmykColorModel());
    EXPECT_FALSE(manager->isSupportWideGamut()) << "no GL colour-space extension under test";
    EXPECT_FALSE(manager->isWideGamutSurface());
    EXPECT_EQ(manager->getRevision(), 0u);
    EXPECT_EQ(manager->getColorSpaceDisplayName(QStringLiteral("fallback")), QStringLiteral("fallback"));
}

TEST_F(ColorManagerTest, NarrowSurfaceOffersSrgbAndCompatibleP3)
{
    EXPECT_EQ(manager->getIccNames(0), QStringList{kSrgb});
    EXPECT_EQ(manager->getIccNames(1), QStringList{kCmyk});
    EXPECT_EQ(manager->getDefaultIccName(), kSrgb);
    EXPECT_TRUE(manager->setColorSpace(kP3Compat));
    EXPECT_TRUE(manager->isCurrentDisplayP3());
    EXPECT_FALSE(manager->isCurrentCmyk());
    EXPECT_FALSE(manager->isCurrentSrgb());
    EXPECT_TRUE(manager->needColorTransform());
    EXPECT_EQ(manager->getColorSpaceDisplayName(QString()), kP3Compat);
    EXPECT_EQ(manager->currentIccData(), builtInIcc(QStringLiteral("cms/rgb/Display P3")));
}

TEST_F(ColorManagerTest, WideSurfaceListsBothRgbProfiles)
{
    installWideSurface();
    EXPECT_EQ(manager->getIccNames(0), (QStringList{kP3, kSrgb}));
    EXPECT_EQ(manager->getDefaultIccName(), kP3);
    EXPECT_TRUE(manager->setColorSpace(kP3Compat));
    EXPECT_TRUE(manager->isCurrentDisplayP3());
    EXPECT_EQ(manager->getColorSpaceDisplayName(QString()), kP3);
}

TEST_F(ColorManagerTest, SwitchesBetweenTheModels)
{
    manager->setColorSpace(kCmyk);
    EXPECT_TRUE(manager->isCurrentCmyk());
    EXPECT_TRUE(manager->needColorTransform());
    EXPECT_EQ(manager->currentIccData(), builtInIcc(QStringLiteral("cms/cmyk/JapanColor2011Coated")));
    manager->setColorSpace(kSrgb);
    EXPECT_FALSE(manager->isCurrentCmyk());
    EXPECT_TRUE(manager->isCurrentSrgb());
    EXPECT_FALSE(manager->needColorTransform());
    // A part of a name selects the profile that contains it.
    manager->setColorSpace(QStringLiteral("Japan"));
    EXPECT_TRUE(manager->isCurrentCmyk());
    EXPECT_EQ(manager->getColorSpaceDisplayName(QString()), kCmyk);
}

TEST_F(ColorManagerTest, UnknownAndEmptyNamesFallBackToSrgb)
{
    manager->setColorSpace(QStringLiteral("No Such Profile"));
    EXPECT_FALSE(manager->isCurrentCmyk());
    EXPECT_TRUE(manager->isCurrentSrgb()) << "the next profile load falls back to sRGB";
    EXPECT_EQ(manager->getColorSpaceDisplayName(QString()), kSrgb);

    // Every name contains the empty one; it must not select the CMYK model.
    manager->setColorSpace(kCmyk);
    manager->setColorSpace(QString());
    EXPECT_FALSE(manager->isCurrentCmyk());
    EXPECT_TRUE(manager->isCurrentSrgb());
}

TEST_F(ColorManagerTest, NamesOutsideTheModelsListNothing)
{
    EXPECT_TRUE(manager->getIccNames(-1).isEmpty());
    EXPECT_TRUE(manager->getIccNames(2).isEmpty());
    EXPECT_TRUE(manager->getIccNames(7).isEmpty());
    EXPECT_FALSE(manager->isCmykColorSpace(QString()));
    EXPECT_EQ(ColorSpaceManager::normalizeColorSpaceName(kP3Compat), kP3);
    EXPECT_EQ(ColorSpaceManager::normalizeColorSpaceName(kCmyk), kCmyk);
}

TEST_F(ColorManagerTest, ShortNames)
{
    const struct {
        QString name;
        const char* narrow;
        const char* wide;
    } cases[] = {{QString(), "sRGB", "P3"},
                 {kP3, "P3", "P3"},
                 {QStringLiteral("my p3 monitor"), "P3", "P3"},
                 {kCmyk, "CMYK", "CMYK"},
                 {QStringLiteral("Coated"), "CMYK", "CMYK"},
                 {kSrgb, "sRGB", "sRGB"},
                 {QStringLiteral("Adobe RGB"), "sRGB", "sRGB"}};
    for (const auto& c : cases)
        EXPECT_EQ(manager->getColorSpaceShort(c.name), QString::fromLatin1(c.narrow)) << c.name.toStdString();
    installWideSurface();
    for (const auto& c : cases)
        EXPECT_EQ(manager->getColorSpaceShort(c.name), QString::fromLatin1(c.wide)) << c.name.toStdString();
}

TEST_F(ColorManagerTest, CmykConversionsNeedTheCmykModel)
{
    manager->setColorSpace(kSrgb);
    EXPECT_TRUE(manager->rgbaToCmyk(0xff0000ffu).isEmpty());
    EXPECT_TRUE(manager->cmykToRgba({0, 0, 0, 0}).isEmpty());
    EXPECT_TRUE(manager->rgbaPixelsToCmyk(QByteArray(8, '\x40')).isEmpty());
    EXPECT_TRUE(manager->rgbaToCmykPercent(1, 2, 3, 4).isEmpty());
    EXPECT_TRUE(manager->cmykPercentToRgba(1, 2, 3, 4).isEmpty());
}

TEST_F(ColorManagerTest, DisplayP3ColoursOnAnSrgbCanvas)
{
    const uint p3 = pack(200, 100, 50, 77);
    manager->setColorSpace(kSrgb);
    const auto connector = ColorManager::LocalColorSpace::connect(ColorManager::LocalColorSpace::get(7),
                                                                  ColorManager::LocalColorSpace::get(0), 0);
    const QList<float> expected = connector->transform(200 / 255.0f, 100 / 255.0f, 50 / 255.0f);
    EXPECT_EQ(manager->fromDisplayP3Color(p3), pack(ColorLut::toByte(expected[0]), ColorLut::toByte(expected[1]),
                                                    ColorLut::toByte(expected[2]), 77));
    EXPECT_NE(manager->fromDisplayP3Color(p3), p3);
    manager->setColorSpace(kP3);
    EXPECT_EQ(manager->fromDisplayP3Color(p3), p3);
    manager->setColorSpace(kCmyk);
    EXPECT_EQ(manager->fromDisplayP3Color(p3), p3);
}

TEST_F(ColorManagerTest, RecognisesDisplayP3Profiles)
{
    const QByteArray p3 = builtInIcc(QStringLiteral("cms/rgb/Display P3"));
    EXPECT_TRUE(ColorSpaceManager::isDisplayP3Profile(p3));
    EXPECT_TRUE(ColorSpaceManager::isDisplayP3Profile(withDescription(p3, QStringLiteral("Studio DISPLAY p3 D65"))));
    EXPECT_FALSE(ColorSpaceManager::isDisplayP3Profile(withDescription(p3, QStringLiteral("DisplayP3"))));
    EXPECT_FALSE(ColorSpaceManager::isDisplayP3Profile(builtInIcc(QStringLiteral("cms/rgb/sRGB_IEC61966-2-1"))));
    EXPECT_FALSE(ColorSpaceManager::isDisplayP3Profile(QByteArray()));
    EXPECT_FALSE(ColorSpaceManager::isDisplayP3Profile(QByteArray("Display P3 but no profile")));
}

TEST_F(ColorManagerTest, ShaderRecordsOfTransforms)
{
    EXPECT_FALSE(ColorSpaceManager::makeGlParams(nullptr));
    auto s = std::make_shared<ProfileRGB>(QStringLiteral("cms/rgb/sRGB_IEC61966-2-1"));
    auto p = std::make_shared<ProfileRGB>(QStringLiteral("cms/rgb/Display P3"));
    auto rgb = std::make_shared<TransformRGB>(s, p);
    auto matrixForm = ColorSpaceManager::makeGlParams(rgb);
    ASSERT_TRUE(matrixForm);
    EXPECT_TRUE(matrixForm->lutKey.isEmpty());
    EXPECT_TRUE(matrixForm->lut.isNull());
    EXPECT_EQ(matrixForm->matrix, rgb->matrix());
    EXPECT_EQ(matrixForm->sourceCurve, rgb->sourceCurve());
    EXPECT_EQ(matrixForm->destinationCurve, rgb->destinationCurve());

    auto image = std::make_shared<QImage>(4096, 4096, QImage::Format_RGBA8888);
    EXPECT_FALSE(ColorSpaceManager::makeGlParams(std::make_shared<TransformLut>(image, QString())));
    EXPECT_FALSE(ColorSpaceManager::makeGlParams(std::make_shared<TransformLut>(nullptr, QStringLiteral("k"))));
    auto lutForm = ColorSpaceManager::makeGlParams(std::make_shared<TransformLut>(image, QStringLiteral("k")));
    ASSERT_TRUE(lutForm);
    EXPECT_EQ(lutForm->lutKey, QStringLiteral("k"));
    EXPECT_EQ(lutForm->lut.cacheKey(), image->cacheKey()) << "a shared copy";
    EXPECT_TRUE(lutForm->matrix.isEmpty());
    EXPECT_FALSE(ColorSpaceManager::makeGlParams(std::make_shared<TransformWrapperLCMS>(nullptr, nullptr)));
}

TEST_F(ColorManagerTest, PlacedImageRecordsByCanvasAndImageSpace)
{
    const QImage srgbImage = imageIn(QColorSpace(QColorSpace::SRgb));
    const QImage untagged = imageIn(QColorSpace());
    const QImage p3Image = imageIn(QColorSpace(QColorSpace::DisplayP3));
    auto s = std::make_shared<ProfileRGB>(QStringLiteral("cms/rgb/sRGB_IEC61966-2-1"));
    auto p = std::make_shared<ProfileRGB>(QStringLiteral("cms/rgb/Display P3"));
    const QList<float> toP3 = TransformRGB(s, p).matrix();
    const QList<float> toSrgb = TransformRGB(p, s).matrix();
    const auto kindOf = [&](const QImage& image) {
        const auto list = manager->imageGlParams(image);
        if (list.isEmpty())
            return 0;
        EXPECT_EQ(list.size(), 1);
        return list.first()->matrix == toP3 ? 1 : (list.first()->matrix == toSrgb ? 2 : -1);
    };
    // A picture without a colour space is sRGB; one tagged with another
    // space than sRGB counts as Display P3.
    const QImage adobeImage = imageIn(QColorSpace(QColorSpace::AdobeRgb));
    manager->setColorSpace(kSrgb);
    EXPECT_EQ(kindOf(srgbImage), 0);
    EXPECT_EQ(kindOf(untagged), 0);
    EXPECT_EQ(kindOf(p3Image), 2);
    EXPECT_EQ(kindOf(adobeImage), 2);
    manager->setColorSpace(kP3);
    EXPECT_EQ(kindOf(srgbImage), 1);
    EXPECT_EQ(kindOf(untagged), 1);
    EXPECT_EQ(kindOf(p3Image), 0);
    manager->setColorSpace(kCmyk);
    EXPECT_EQ(kindOf(srgbImage), 0);
    EXPECT_EQ(kindOf(untagged), 0);
    EXPECT_EQ(kindOf(p3Image), 2);
    installWideSurface();
    EXPECT_EQ(kindOf(srgbImage), 1);
    EXPECT_EQ(kindOf(untagged), 1);
    EXPECT_EQ(kindOf(p3Image), 0);
}

TEST_F(ColorManagerTest, ViewRecordsForTheSurface)
{
    // sRGB canvas on the built-in sRGB surface: the identity in matrix form.
    const auto list = manager->applyColorSpaceForView(QString());
    EXPECT_TRUE(manager->isCurrentSrgb());
    ASSERT_EQ(list.size(), 1);
    EXPECT_TRUE(list.first()->lut.isNull());
    ASSERT_EQ(list.first()->matrix.size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(list.first()->matrix[i], i % 4 == 0 ? 1.0f : 0.0f, 1e-6f);

    // A gamma-2.2 wide display: the canvas's sRGB goes through its matrix.
    RgbProfileSpec adobe;
    adobe.primaries = kAdobePrimaries;
    for (Curve& c : adobe.curves)
        c = gammaCurve(2.2);
    const QString path = writeFile(QStringLiteral("adobe.icc"), rgbIcc(adobe));
    ASSERT_EQ(manager->updateSurfaceProfile(path, true).status, 1);
    const auto wide = manager->applyColorSpaceForView(QString());
    EXPECT_TRUE(manager->isCurrentDisplayP3()) << "empty name on a wide surface";
    ASSERT_EQ(wide.size(), 1);
    ASSERT_EQ(wide.first()->destinationCurve.size(), 7);
    EXPECT_NEAR(wide.first()->destinationCurve[6], 2.2f, 1e-4f) << "read from the profile's fixed-point curve";
    EXPECT_NEAR(wide.first()->sourceCurve[6], 2.4f, 1e-4f);
    EXPECT_EQ(manager->surfaceGlParams().first()->matrix, wide.first()->matrix);
}
