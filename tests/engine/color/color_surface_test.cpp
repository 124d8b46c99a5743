// The display surface profile: validation, installation with its revision,
// and conversions between the canvas and the surface.
#include "color/CMSFactory.h"

#include "log_lines.h"
#include "color_test_support.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace colortest;

namespace {

class ColorSurfaceTest : public ManagerFixture {};

QByteArray editedSrgb(const std::function<void(cmsHPROFILE)>& edit)
{
    ProfileHandle profile = openProfile(srgbIcc());
    edit(profile.get());
    return saveProfile(profile.get());
}

QByteArray adobeLikeIcc(const QString& description = QStringLiteral("Gamma 2.2 Wide"))
{
    RgbProfileSpec spec;
    spec.primaries = kAdobePrimaries;
    spec.description = description;
    for (Curve& c : spec.curves)
        c = gammaCurve(2.2);
    return rgbIcc(spec);
}

} // namespace

TEST(ColorSurfaceValidation, StagesOfRejection)
{
    RgbProfileSpec scanner;
    scanner.deviceClass = cmsSigInputClass;
    RgbProfileSpec dim; // white needs twice the full signal
    for (Curve& c : dim.curves) {
        c.type = 5;
        const double p[7] = {1.0, 0.5, 0.0, 0.5, 0.0, 0.0, 0.0};
        std::copy(p, p + 7, c.params);
    }
    QByteArray padded = srgbIcc();
    padded.append(QByteArray(67108864 - padded.size(), '\0'));
    const struct {
        const char* name;
        QByteArray icc;
        const char* stage; // nullptr: accepted
    } cases[] = {
        {"empty", QByteArray(), "stage=size"},
        {"one byte over 64 MiB", padded + QByteArray(1, '\0'), "stage=size"},
        {"garbage", QByteArray(300, 'g'), "stage=open"},
        {"truncated", srgbIcc().left(128), "stage=open"},
        {"grey", grayIcc(), "stage=profile-signatures"},
        {"CMYK", builtInIcc(QStringLiteral("cms/cmyk/JapanColor2011Coated")), "stage=profile-signatures"},
        {"input class", rgbIcc(scanner), "stage=profile-signatures"},
        {"green colorant missing",
         editedSrgb([](cmsHPROFILE p) { cmsWriteTag(p, cmsSigGreenColorantTag, nullptr); }),
         "stage=incomplete-colorants"},
        {"colorants off white", editedSrgb([](cmsHPROFILE p) {
             cmsCIEXYZ red = *static_cast<const cmsCIEXYZ*>(cmsReadTag(p, cmsSigRedColorantTag));
             red.X += 0.2;
             cmsWriteTag(p, cmsSigRedColorantTag, &red);
         }),
         "stage=colorant-white-mismatch"},
        {"white out of range", rgbIcc(dim), "stage=neutral-output-range"},
        {"sRGB", srgbIcc(), nullptr},
        {"Display P3", p3Icc(), nullptr},
        {"gamma 2.2", adobeLikeIcc(), nullptr},
        {"exactly 64 MiB", padded, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogLines log;
        EXPECT_EQ(ColorSpaceManager::validateDisplayProfile(c.icc), c.stage == nullptr);
        if (c.stage) {
            EXPECT_TRUE(LogLines::contains(QStringLiteral("[ColorSurface] profile validation failed ")
                                             + QString::fromLatin1(c.stage)))
                << LogLines::text();
        } else {
            EXPECT_FALSE(LogLines::contains(QStringLiteral("profile validation failed")));
        }
    }
}

TEST(ColorSurfaceValidation, OutOfRangeNeutralNamesItsSampleAndTheSmokeTest)
{
    RgbProfileSpec dim;
    for (Curve& c : dim.curves) {
        c.type = 5;
        const double p[7] = {1.0, 0.5, 0.0, 0.5, 0.0, 0.0, 0.0};
        std::copy(p, p + 7, c.params);
    }
    LogLines log;
    EXPECT_FALSE(ColorSpaceManager::validateDisplayProfile(rgbIcc(dim)));
    EXPECT_TRUE(LogLines::contains(QStringLiteral("stage=neutral-output-range sample=3 channel=0")))
        << LogLines::text();
    EXPECT_TRUE(LogLines::contains(QStringLiteral("stage=smoke-test")));
}

TEST_F(ColorSurfaceTest, EmptyPathInstallsBuiltInSrgbOnce)
{
    LogLines log;
    OrvSurfaceProfileUpdateResult r = manager->updateSurfaceProfile(QString(), true);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.changed);
    EXPECT_FALSE(r.wideGamut);
    EXPECT_EQ(r.revision, 1);
    EXPECT_TRUE(LogLines::contains(QStringLiteral("profile validation failed stage=size bytes=0")));
    EXPECT_TRUE(LogLines::contains(
        QStringLiteral("[ColorSurface] system profile rejected; using built-in sRGB reason=empty-profile-path")));
    r = manager->updateSurfaceProfile(QString(), true);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.revision, 1);
    EXPECT_EQ(manager->getRevision(), 1u);
}

TEST_F(ColorSurfaceTest, RejectionReasons)
{
    const QString broken = writeFile(QStringLiteral("broken.icc"), QByteArray(400, 'x'));
    LogLines log;
    EXPECT_EQ(manager->updateSurfaceProfile(root.filePath(QStringLiteral("missing.icc")), true).status, 2);
    EXPECT_TRUE(LogLines::contains(QStringLiteral("reason=read-failure profile=missing.icc bytes=0")));
    // The built-in sRGB is already installed: the same bytes again.
    const OrvSurfaceProfileUpdateResult r = manager->updateSurfaceProfile(broken, true);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.revision, 1);
    EXPECT_TRUE(LogLines::contains(QStringLiteral("reason=validation-failure profile=broken.icc bytes=400")));
    EXPECT_FALSE(manager->isSupportWideGamut());
    // A huge file is read no further than needed to refuse it.
    QByteArray huge = srgbIcc();
    huge.append(QByteArray(67108864 + 10 - huge.size(), '\0'));
    const QString hugePath = writeFile(QStringLiteral("huge.icc"), huge);
    huge.clear();
    EXPECT_EQ(manager->updateSurfaceProfile(hugePath, true).status, 0);
    EXPECT_TRUE(LogLines::contains(QStringLiteral("stage=size bytes=67108865")));
}

TEST_F(ColorSurfaceTest, WideProfileInstallsAndRepeatsChangeNothing)
{
    const QString path = writeFile(QStringLiteral("p3.icc"), p3Icc());
    OrvSurfaceProfileUpdateResult r = manager->updateSurfaceProfile(path, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.changed);
    EXPECT_TRUE(r.wideGamut);
    EXPECT_EQ(r.revision, 1);
    EXPECT_TRUE(manager->isSupportWideGamut());
    EXPECT_TRUE(manager->isWideGamutSurface());
    EXPECT_EQ(manager->getIccNames(0).size(), 2);
    r = manager->updateSurfaceProfile(path, false);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.changed);
    EXPECT_TRUE(r.wideGamut) << "an equal profile keeps the installed flag";
    EXPECT_EQ(manager->getRevision(), 1u);
    // Another profile is a new revision; the RGB names follow its flag.
    r = manager->updateSurfaceProfile(writeFile(QStringLiteral("srgb.icc"), srgbIcc()), false);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.revision, 2);
    EXPECT_EQ(manager->getIccNames(0), QStringList{kSrgb});
}

TEST_F(ColorSurfaceTest, ConversionsFollowTheInstalledSurface)
{
    manager->setColorSpace(kSrgb);
    // The built-in sRGB surface: colours pass unchanged.
    EXPECT_EQ(manager->toSurfaceColor(pack(12, 200, 99, 5)), pack(12, 200, 99, 5));

    const QByteArray adobe = adobeLikeIcc();
    ASSERT_EQ(manager->updateSurfaceProfile(writeFile(QStringLiteral("adobe.icc"), adobe), true).status, 1);
    auto from = openProfile(srgbIcc()), to = openProfile(adobe);
    cmsHTRANSFORM ref = cmsCreateTransform(from.get(), TYPE_RGB_FLT, to.get(), TYPE_RGB_FLT, INTENT_PERCEPTUAL, 0);
    cmsHTRANSFORM refBack = cmsCreateTransform(to.get(), TYPE_RGB_FLT, from.get(), TYPE_RGB_FLT, INTENT_PERCEPTUAL, 0);
    ASSERT_TRUE(ref && refBack);
    QByteArray pixels;
    for (int i = 0; i < 50; ++i) {
        const int r = (i * 37) % 256, g = (i * 91) % 256, b = (i * 13) % 256, a = i * 5;
        pixels.append(char(r)).append(char(g)).append(char(b)).append(char(a));
        const float in[3] = {r / 255.0f, g / 255.0f, b / 255.0f};
        float out[3];
        cmsDoTransform(ref, in, out, 1);
        const uint expected = pack(ColorLut::toByte(out[0]), ColorLut::toByte(out[1]), ColorLut::toByte(out[2]), a);
        EXPECT_EQ(manager->toSurfaceColor(pack(r, g, b, a)), expected);
        EXPECT_EQ(manager->toSurfaceColorForCanvas(pack(r, g, b, a)), expected);
        EXPECT_EQ(manager->toSurfaceColorForUi(pack(r, g, b, a)), expected);
        // And a surface colour back into the canvas space.
        const float shown[3] = {b / 255.0f, r / 255.0f, g / 255.0f};
        cmsDoTransform(refBack, shown, out, 1);
        const uint back = pack(ColorLut::toByte(out[0]), ColorLut::toByte(out[1]), ColorLut::toByte(out[2]), a);
        EXPECT_EQ(manager->fromSurfaceColor(pack(b, r, g, a)), back);
        EXPECT_EQ(manager->fromSurfaceColorAlias(pack(b, r, g, a)), back);
    }
    cmsDeleteTransform(ref);
    cmsDeleteTransform(refBack);
    const QByteArray converted = manager->toSurfacePixels(pixels);
    ASSERT_EQ(converted.size(), pixels.size());
    for (int i = 0; i < 50; ++i) {
        const auto px = [&](const QByteArray& b, int k) { return uchar(b[i * 4 + k]); };
        EXPECT_EQ(pack(px(converted, 0), px(converted, 1), px(converted, 2), px(converted, 3)),
                  manager->toSurfaceColor(pack(px(pixels, 0), px(pixels, 1), px(pixels, 2), px(pixels, 3))));
    }
    EXPECT_EQ(manager->toSurfacePixels(QByteArray("abcde")), QByteArray("abcde"));
    EXPECT_EQ(manager->toSurfacePixels(QByteArray()), QByteArray());
}

TEST_F(ColorSurfaceTest, DiskProfileIsReloadedAfterAReset)
{
    const QString path = writeFile(QStringLiteral("adobe.icc"), adobeLikeIcc());
    ASSERT_EQ(manager->updateSurfaceProfile(path, true).status, 1);
    manager->setColorSpace(kSrgb);
    const uint converted = manager->toSurfaceColor(pack(200, 30, 30, 255));
    EXPECT_NE(converted, pack(200, 30, 30, 255));
    // The surface profile object is rebuilt from its file, not from sRGB.
    manager->resetSurface();
    EXPECT_EQ(manager->toSurfaceColor(pack(200, 30, 30, 255)), converted);
    EXPECT_TRUE(ColorSpaceManager::profileSourceExists(path));
    EXPECT_TRUE(ColorSpaceManager::profileSourceExists(QStringLiteral("cms/rgb/Display P3")));
    EXPECT_FALSE(ColorSpaceManager::profileSourceExists(QStringLiteral("cms/rgb/")));
    EXPECT_FALSE(ColorSpaceManager::profileSourceExists(QStringLiteral("cms/../../etc/passwd")));
    EXPECT_FALSE(ColorSpaceManager::profileSourceExists(root.filePath(QStringLiteral("none.icc"))));
}
