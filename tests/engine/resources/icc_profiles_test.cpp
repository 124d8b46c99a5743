#include "AssertsManager.h"
#include "PaintEngine.h"

#include <QFile>
#include <QResource>
#include <QTextStream>
#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>
#include <memory>

namespace {

using Profile = std::unique_ptr<void, decltype(&cmsCloseProfile)>;

Profile openBuiltIn(const QString& path)
{
    static QByteArray keep; // lcms reads the memory while opening only
    keep = AssertsManager::read(path);
    return Profile(cmsOpenProfileFromMem(keep.constData(), cmsUInt32Number(keep.size())), &cmsCloseProfile);
}

double deltaE(const cmsCIELab& a, const cmsCIELab& b) { return cmsDeltaE(&a, &b); }

struct Patch {
    double cmyk[4];
    cmsCIELab lab;
};

// The measured patches of the characterisation data the profile was built from.
std::vector<Patch> fograPatches()
{
    std::vector<Patch> patches;
    QFile f(QStringLiteral(ORV_FOGRA39_DATA));
    if (!f.open(QIODevice::ReadOnly))
        return patches;
    bool inData = false;
    while (!f.atEnd()) {
        const QString line = QString::fromLatin1(f.readLine()).trimmed();
        if (line == QLatin1String("BEGIN_DATA")) { inData = true; continue; }
        if (line == QLatin1String("END_DATA")) break;
        const QStringList v = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!inData || v.size() < 11)
            continue;
        Patch p{{v[1].toDouble(), v[2].toDouble(), v[3].toDouble(), v[4].toDouble()}, {v[8].toDouble(), v[9].toDouble(), v[10].toDouble()}};
        patches.push_back(p);
    }
    return patches;
}

} // namespace

TEST(BuiltInProfiles, ListedByColourSpaceFolder)
{
    EXPECT_EQ(AssertsManager::listFileNames(QStringLiteral("cms/rgb/")),
              (QStringList{QStringLiteral("Display P3"), QStringLiteral("sRGB_IEC61966-2-1")}));
    EXPECT_EQ(AssertsManager::listFileNames(QStringLiteral("cms/cmyk/")), QStringList{QStringLiteral("JapanColor2011Coated")});
    for (const QString& path : AssertsManager::listFiles(QStringLiteral("cms/")))
        EXPECT_EQ(QResource(path).compressionAlgorithm(), QResource::NoCompression) << path.toStdString();
}

TEST(BuiltInProfiles, RgbProfilesCarryTheirPrimaries)
{
    EXPECT_FALSE(PaintEngine::isWideGamutIcc(QStringLiteral(":/orveng/cms/rgb/sRGB_IEC61966-2-1")));
    EXPECT_TRUE(PaintEngine::isWideGamutIcc(QStringLiteral(":/orveng/cms/rgb/Display P3")));

    // sRGB red lands where the standard puts it (D50 PCS).
    Profile srgb = openBuiltIn(QStringLiteral("cms/rgb/sRGB_IEC61966-2-1"));
    ASSERT_TRUE(srgb);
    Profile lab(cmsCreateLab4Profile(nullptr), &cmsCloseProfile);
    cmsHTRANSFORM t = cmsCreateTransform(srgb.get(), TYPE_RGB_8, lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_TRUE(t);
    const unsigned char red[3] = {255, 0, 0};
    cmsCIELab out;
    cmsDoTransform(t, red, &out, 1);
    cmsDeleteTransform(t);
    EXPECT_LT(deltaE(out, {54.29, 80.80, 69.89}), 1.0) << out.L << " " << out.a << " " << out.b;
}

TEST(BuiltInProfiles, CmykProfileFollowsItsMeasurementsAndRoundTrips)
{
    Profile cmyk = openBuiltIn(QStringLiteral("cms/cmyk/JapanColor2011Coated"));
    ASSERT_TRUE(cmyk);
    EXPECT_EQ(cmsGetColorSpace(cmyk.get()), cmsSigCmykData);
    Profile lab(cmsCreateLab4Profile(nullptr), &cmsCloseProfile);
    cmsHTRANSFORM toLab = cmsCreateTransform(cmyk.get(), TYPE_CMYK_DBL, lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHTRANSFORM toCmyk = cmsCreateTransform(lab.get(), TYPE_Lab_DBL, cmyk.get(), TYPE_CMYK_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_TRUE(toLab && toCmyk);

    const std::vector<Patch> patches = fograPatches();
    ASSERT_GT(patches.size(), 1000u);
    const cmsCIELab paper = patches.front().lab;
    double sum = 0;
    double sumTrip = 0;
    for (const Patch& p : patches) {
        cmsCIELab predicted;
        cmsDoTransform(toLab, p.cmyk, &predicted, 1);
        // Measured Lab is absolute; the profile speaks relative to the paper.
        cmsCIEXYZ xyz;
        cmsLab2XYZ(cmsD50_XYZ(), &xyz, &p.lab);
        cmsCIEXYZ white;
        cmsLab2XYZ(cmsD50_XYZ(), &white, &paper);
        const cmsCIEXYZ* d50 = cmsD50_XYZ();
        cmsCIEXYZ rel{xyz.X / white.X * d50->X, xyz.Y / white.Y * d50->Y, xyz.Z / white.Z * d50->Z};
        cmsCIELab measured;
        cmsXYZ2Lab(cmsD50_XYZ(), &measured, &rel);
        sum += deltaE(predicted, measured);

        double back[4];
        cmsDoTransform(toCmyk, &predicted, back, 1);
        cmsCIELab again;
        cmsDoTransform(toLab, back, &again, 1);
        sumTrip += deltaE(again, predicted);
    }
    cmsDeleteTransform(toLab);
    cmsDeleteTransform(toCmyk);
    EXPECT_LT(sum / double(patches.size()), 4.0);
    EXPECT_LT(sumTrip / double(patches.size()), 2.0);
}
