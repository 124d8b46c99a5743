// The background papers' built-in textures and icons, read the way the
// engine reads them: every preset's images are there, stored enciphered,
// the textures repeat without a seam and mean what the paper shader takes
// them for.
#include "AssertsManager.h"
#include "BackgroundPaper.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Texture {
    QString path;
    bool relief; // the first texture of a paper; else where pigment gathers
};

// Every texture the presets name, each once.
QList<Texture> presetTextures()
{
    QList<Texture> out;
    QStringList seen;
    for (const BackgroundPaper* paper : backgroundPaperPresets()) {
        for (const Texture& t : {Texture{paper->texturePath(), true}, Texture{paper->secondTexturePath(), false}}) {
            if (!t.path.isEmpty() && !seen.contains(t.path)) {
                seen << t.path;
                out << t;
            }
        }
    }
    return out;
}

QImage grey(const QString& path)
{
    return AssertsManager::getInstance()->readImage(path, 0, 0).convertToFormat(QImage::Format_Grayscale8);
}

// Mean absolute grey difference between the lines `a` and `b` (columns, or
// rows when `rows` is set).
double lineDifference(const QImage& image, int a, int b, bool rows)
{
    const int length = rows ? image.width() : image.height();
    double sum = 0;
    for (int i = 0; i < length; ++i) {
        const int va = rows ? image.constScanLine(a)[i] : image.constScanLine(i)[a];
        const int vb = rows ? image.constScanLine(b)[i] : image.constScanLine(i)[b];
        sum += std::abs(va - vb);
    }
    return sum / length;
}

double meanGrey(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += image.constScanLine(y)[x];
    return sum / (double(image.width()) * image.height());
}

} // namespace

TEST(PaperImages, EveryPresetsTexturesAndIconLoadFromTheirEncipheredResources)
{
    int papers = 0;
    for (const BackgroundPaper* paper : backgroundPaperPresets()) {
        if (paper->index() == 0)
            continue;
        ++papers;
        for (const QString& path : {paper->texturePath(), paper->secondTexturePath()}) {
            ASSERT_FALSE(path.isEmpty()) << paper->index();
            const QImage image = AssertsManager::getInstance()->readImage(path, 0, 0);
            ASSERT_FALSE(image.isNull()) << qPrintable(path);
            EXPECT_EQ(image.size(), QSize(512, 512)) << qPrintable(path);
            // Stored enciphered: the bytes as kept are no picture.
            const QByteArray stored = AssertsManager::readRaw(path);
            EXPECT_FALSE(stored.isEmpty()) << qPrintable(path);
            EXPECT_TRUE(QImage::fromData(stored).isNull()) << qPrintable(path);
        }
        const QImage icon = paper->getIconImage(56, 56);
        ASSERT_FALSE(icon.isNull()) << qPrintable(paper->iconPath());
        EXPECT_LE(icon.width(), 56);
        EXPECT_LE(icon.height(), 56);
        const QImage full = AssertsManager::getInstance()->readImage(paper->iconPath(), 0, 0);
        EXPECT_EQ(full.size(), QSize(96, 96)) << qPrintable(paper->iconPath());
        EXPECT_TRUE(QImage::fromData(AssertsManager::readRaw(paper->iconPath())).isNull());
    }
    EXPECT_EQ(papers, 6);
}

// The canvas repeats each texture: across the wrap from the last column to
// the first (and last row to first) the grey changes no more than it does
// between neighbouring lines inside the picture.
TEST(PaperImages, TexturesTileWithoutASeam)
{
    const QList<Texture> textures = presetTextures();
    ASSERT_EQ(textures.size(), 9);
    for (const Texture& t : textures) {
        const QImage image = grey(t.path);
        ASSERT_FALSE(image.isNull()) << qPrintable(t.path);
        const int n = image.width();
        for (bool rows : {false, true}) {
            double neighbours = 0, apart = 0;
            for (int i = 0; i + 1 < n; ++i)
                neighbours += lineDifference(image, i, i + 1, rows);
            // Over many distances, so a weave's own period does not hide it.
            int pairs = 0;
            for (int distance = n / 8; distance <= n / 2; distance += 7) {
                for (int i = 0; i < n; i += 5, ++pairs)
                    apart += lineDifference(image, i, (i + distance) % n, rows);
            }
            neighbours /= n - 1;
            apart /= pairs;
            const double seam = lineDifference(image, n - 1, 0, rows);
            // Lines far apart differ clearly more than neighbours, so a
            // texture that did not wrap would show at the seam. A canvas
            // weave changes from thread to thread within a few texels, so
            // there neighbours already differ as much as lines far apart.
            if (!t.path.contains(QLatin1String("paper_oil")))
                EXPECT_LT(neighbours * 1.4, apart) << qPrintable(t.path) << (rows ? " rows" : " columns");
            EXPECT_LT(seam, neighbours * 1.3 + 1.0)
                << qPrintable(t.path) << (rows ? " rows" : " columns") << ": seam " << seam << ", neighbours "
                << neighbours;
        }
    }
}

// The shader reads a relief texture as shading about a flat mid grey and a
// gathering texture as darkening from white, so the reliefs sit around the
// middle and the gathering textures stay mostly light; both have grain.
TEST(PaperImages, TexturesCarryGrainAboutTheirNeutralGrey)
{
    for (const Texture& t : presetTextures()) {
        const QImage image = grey(t.path);
        ASSERT_FALSE(image.isNull()) << qPrintable(t.path);
        const double mean = meanGrey(image);
        if (t.relief)
            EXPECT_NEAR(mean, 127.5, 12.0) << qPrintable(t.path);
        else
            EXPECT_GT(mean, 170.0) << qPrintable(t.path);
        double spread = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                spread += std::pow(image.constScanLine(y)[x] - mean, 2);
        spread = std::sqrt(spread / (double(image.width()) * image.height()));
        EXPECT_GT(spread, 8.0) << qPrintable(t.path);
    }
}

// Each paper kind has a grain of its own: no two reliefs are the same picture.
TEST(PaperImages, ReliefsDifferFromOneAnother)
{
    QList<QImage> reliefs;
    for (const Texture& t : presetTextures()) {
        if (t.relief)
            reliefs << grey(t.path);
    }
    ASSERT_EQ(reliefs.size(), 6);
    for (int i = 0; i < reliefs.size(); ++i) {
        for (int j = i + 1; j < reliefs.size(); ++j) {
            double diff = 0;
            for (int y = 0; y < 512; ++y)
                for (int x = 0; x < 512; ++x)
                    diff += std::abs(reliefs[i].constScanLine(y)[x] - reliefs[j].constScanLine(y)[x]);
            EXPECT_GT(diff / (512.0 * 512.0), 5.0) << i << " vs " << j;
        }
    }
}
