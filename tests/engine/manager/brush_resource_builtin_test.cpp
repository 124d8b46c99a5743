// The built-in brush resources as the engine reads them: the eighteen package
// setting files, the selection-stroke brush, and the generated tip shapes,
// grain textures and default brush icon.
#include "AssertsManager.h"
#include "BrushWraper.h"
#include "brush_manager_test_support.h"

#include "BrushModel.pb.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <memory>

namespace {

struct PackageCase {
    const char* setting; // suffix of "brushpkgs/pkg0/setting"
    const char* id;
    bool salixLeaf;
};

// Every setting resource the library reads, in the order it reads them.
const PackageCase kPackages[] = {
    {"", "o0w3LQlFSgWl70K-oJcJtg=", false},   {"1", "vy0LGUCiTRSNNT6_wZceQQ=", false},
    {"9", "WTD256mJQUm-TuDET9KNiA=", false},  {"2", "KLZBkQPMTpS6W8mD82gnmA", false},
    {"3", "da4kGWokQjyk7IQGnbGIvw=", false},  {"4", "z0wmDs_mRIeLoDFV8Lr3Nw=", false},
    {"5", "0t_YjXXsTL-ieBpqyTOrmg=", false},  {"6", "Lko6SIt7T7ico4V4xe8Bhg=", false},
    {"7", "m5fWPYW6TJWXkI5ABICUgw=", false},  {"8", "VNfYLsQbTYWAkiAdQl68Lg=", false},
    {"14", "nWCEPj44QuGmCrysQQ8NYQ", false},  {"10", "uOTTcLDnT4SJvqOq3tJ46w=", false},
    {"11", "N24SSsp-RM2Cph-_foYThw=", false}, {"13", "y__-PDgfRzakqzJEnbKyxQ=", false},
    {"12", "nY5JyzoKTjy3iqOiZIOwDQ=", false}, {"15", "ehXG5WH_QO6WHy0opJkW1w", true},
    {"16", "JNXwxm0zQjiVyiilzmVdlg", true},   {"17", "eMdx3OtoTNqVngXBlKeVLA", true},
};

QJsonObject readSetting(const char* suffix)
{
    const QJsonDocument doc =
        AssertsManager::getInstance()->readJson(QStringLiteral("brushpkgs/pkg0/setting") + QLatin1String(suffix));
    return doc.object();
}

QJsonArray brushesOf(const QJsonObject& package) { return package.value(QStringLiteral("brushesDefaultJson")).toArray(); }

// Every built-in brush, with the id of the package file it came from.
QList<std::pair<QString, QJsonObject>> allBrushes()
{
    QList<std::pair<QString, QJsonObject>> out;
    for (const PackageCase& p : kPackages) {
        for (const QJsonValue& v : brushesOf(readSetting(p.setting)))
            out.append({QString::fromLatin1(p.id), v.toObject()});
    }
    return out;
}

// Share of pixels whose value differs from the image's first pixel by more
// than `step` (alpha for shapes, grey for textures).
double variedShare(const QImage& image, bool alpha, int step)
{
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    auto value = [alpha](QRgb p) { return alpha ? qAlpha(p) : qGray(p); };
    const int first = value(img.pixel(0, 0));
    int varied = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            varied += std::abs(value(img.pixel(x, y)) - first) > step ? 1 : 0;
    return double(varied) / (img.width() * img.height());
}

} // namespace

TEST(BuiltinBrushResources, everySettingFileHoldsItsBindingPackage)
{
    for (const PackageCase& p : kPackages) {
        SCOPED_TRACE(p.setting);
        const QJsonObject pkg = readSetting(p.setting);
        ASSERT_FALSE(pkg.isEmpty());
        EXPECT_EQ(pkg.value(QStringLiteral("id")).toString(), QLatin1String(p.id));
        EXPECT_TRUE(pkg.value(QStringLiteral("buildin")).toBool());
        EXPECT_EQ(pkg.value(QStringLiteral("salixleaf")).toBool(false), p.salixLeaf);
        EXPECT_GE(pkg.value(QStringLiteral("version")).toInt(), 1);
        EXPECT_FALSE(pkg.value(QStringLiteral("name")).toString().isEmpty());
        EXPECT_GE(brushesOf(pkg).size(), 2);
    }
}

TEST(BuiltinBrushResources, brushIdsAreUniqueBuiltinIdsOfTheirPackage)
{
    static const QRegularExpression builtinId(QStringLiteral("^[A-Za-z0-9_-]{22}=?$"));
    QSet<QString> seen;
    const auto brushes = allBrushes();
    ASSERT_GE(brushes.size(), 60);
    for (const auto& [pkgId, json] : brushes) {
        const QString id = json.value(QStringLiteral("id")).toString();
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(builtinId.match(id).hasMatch());
        EXPECT_FALSE(seen.contains(id));
        seen.insert(id);
        EXPECT_EQ(json.value(QStringLiteral("pkgId")).toString(), pkgId);
        EXPECT_TRUE(json.value(QStringLiteral("buildin")).toBool());
        EXPECT_FALSE(json.value(QStringLiteral("name")).toString().isEmpty());
    }
}

TEST(BuiltinBrushResources, brushesTheEngineNamesByIdExist)
{
    struct Named {
        const char* id;
        const char* pkgId; // nullptr: any package
        bool eraser;
    };
    const Named named[] = {
        {"GZqo0vtmSpmXsgW8vWrIiQ", "y__-PDgfRzakqzJEnbKyxQ=", true}, // the pen's eraser end
        {"PEucSCQnQPWuUsVRmk3o2g", nullptr, true},
        {"eyjiXHa9QCWR-xusU8QovQ", nullptr, true},
        {"JmKE0HURSj-ZmoL58CjZkg", nullptr, true},                  // pixel eraser
        {"NTPPFFzvQlqY73HMkg_Bog", nullptr, false},                 // pixel pen
        {"wWUEESiHR4ipA3h_In6e0A", nullptr, false},                 // template of new brushes
        {"fvRuCmFvSZ2Hd-QYfDkZQw", nullptr, true},                  // template of new erasers
        {"vqUkt0dPT8ucjx-v12JWWQ", nullptr, false},                 // default pen
        {"zvigrllaQKGsJeyDivLIdA", nullptr, false},                 // smudge
        {"R2ccq_HQSe-n0CMgjWIJ3w", "ehXG5WH_QO6WHy0opJkW1w", false}, // default salix leaf
    };
    const auto brushes = allBrushes();
    for (const Named& n : named) {
        SCOPED_TRACE(n.id);
        const auto it = std::find_if(brushes.begin(), brushes.end(), [&](const auto& b) {
            return b.second.value(QStringLiteral("id")).toString() == QLatin1String(n.id);
        });
        ASSERT_NE(it, brushes.end());
        if (n.pkgId)
            EXPECT_EQ(it->first, QLatin1String(n.pkgId));
        EXPECT_EQ(it->second.value(QStringLiteral("eraser")).toBool(), n.eraser);
    }
}

TEST(BuiltinBrushResources, everyBrushHasDrawableSizesAndReadableImages)
{
    for (const auto& [pkgId, json] : allBrushes()) {
        std::unique_ptr<BrushWraper> wrapper(BrushWraper::fromJson(json));
        ASSERT_TRUE(wrapper && wrapper->brush);
        const Brush& b = *wrapper->brush;
        SCOPED_TRACE(b.name());
        EXPECT_GT(b.width(), 0.0f);
        EXPECT_LE(b.width(), b.maxwidth());
        EXPECT_GT(b.spacing(), 0.0f);
        EXPECT_GT(b.alpha(), 0.0f);
        EXPECT_GT(b.brushflow(), 0.0f);
        EXPECT_EQ(b.enginever(), 1);
        if (b.useshape()) {
            const QString path = getBrushMaskTexturePath(&b);
            ASSERT_TRUE(path.startsWith(QLatin1String(":/orveng/tex/shape/"))) << path.toStdString();
            EXPECT_FALSE(AssertsManager::getInstance()->readImage(path, -1, -1).isNull());
        }
        if (b.usetex()) {
            const QString path = getBrushTexturePath(&b);
            ASSERT_TRUE(path.startsWith(QLatin1String(":/orveng/tex/texture/"))) << path.toStdString();
            EXPECT_FALSE(AssertsManager::getInstance()->readImage(path, -1, -1).isNull());
        }
    }
}

TEST(BuiltinBrushResources, selectionStrokeBrushIsANonEmptyObject)
{
    const QJsonDocument doc =
        AssertsManager::getInstance()->readJson(QStringLiteral("brushpkgs/pkg0/selection_area_stroke_brush.txt"));
    ASSERT_TRUE(doc.isObject());
    EXPECT_FALSE(doc.object().isEmpty());
    std::unique_ptr<BrushWraper> wrapper(BrushWraper::fromJson(doc.object()));
    ASSERT_TRUE(wrapper && wrapper->brush);
    EXPECT_GT(wrapper->brush->width(), 0.0f);
}

TEST(BuiltinBrushResources, presetShapesAreTipsWithClearSurroundings)
{
    int count = 0;
    for (int n = 115; n <= 204; ++n) {
        const QString path = QStringLiteral(":/orveng/tex/shape/%1.png").arg(n);
        const QImage image = AssertsManager::getInstance()->readImage(path, -1, -1);
        const bool missing = n == 117 || n == 124 || n == 126 || n == 154;
        SCOPED_TRACE(n);
        EXPECT_EQ(image.isNull(), missing);
        if (missing)
            continue;
        ++count;
        EXPECT_TRUE(image.hasAlphaChannel());
        // The corner is clear and part of the tip paints.
        EXPECT_LT(qAlpha(image.convertToFormat(QImage::Format_ARGB32).pixel(0, 0)), 40);
        EXPECT_GT(variedShare(image, true, 64), 0.02); // splatter tips are sparse
    }
    EXPECT_EQ(count, 86);
}

TEST(BuiltinBrushResources, presetTexturesHaveGrain)
{
    int count = 0;
    for (int n = 104; n <= 159; ++n) {
        const QImage image =
            AssertsManager::getInstance()->readImage(QStringLiteral(":/orveng/tex/texture/%1.jpg").arg(n), -1, -1);
        SCOPED_TRACE(n);
        EXPECT_EQ(image.isNull(), n == 153);
        if (image.isNull())
            continue;
        ++count;
        EXPECT_GE(image.width(), 128);
        EXPECT_GT(variedShare(image, false, 24), 0.05);
    }
    EXPECT_EQ(count, 55);
}

TEST(BuiltinBrushResources, aBrushWithoutIconShowsTheDefaultIcon)
{
    const std::unique_ptr<BrushWraper> wrapper(BrushWraper::createNew());
    ASSERT_TRUE(wrapper && wrapper->brush);
    wrapper->brush->clear_iconpath();
    const QString path = wrapper->getBrushIconPath();
    EXPECT_EQ(path, QStringLiteral(":/orveng/brushpkgs/pkg0/icons/qb.png"));
    const QImage icon = AssertsManager::getInstance()->readImage(path, -1, -1);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(96, 96));
    EXPECT_TRUE(icon.hasAlphaChannel());
    // A stroke on a clear ground: the corner is clear and part of it paints.
    EXPECT_EQ(qAlpha(icon.convertToFormat(QImage::Format_ARGB32).pixel(0, 0)), 0);
    EXPECT_GT(variedShare(icon, true, 128), 0.05);
}

namespace {

// The library started from the built-in resources themselves.
class BuiltinBrushLibraryTest : public orv::test::brushmgr::BrushManagerTest {
protected:
    void copyBuiltinResources()
    {
        QStringList paths = {QStringLiteral("brushpkgs/pkg0/selection_area_stroke_brush.txt")};
        for (const PackageCase& p : kPackages)
            paths << QStringLiteral("brushpkgs/pkg0/setting") + QLatin1String(p.setting);
        for (const QString& path : paths) {
            const QByteArray bytes = AssertsManager::readDecrypted(QLatin1String(AssertsManager::kPrefix) + path);
            ASSERT_FALSE(bytes.isEmpty()) << path.toStdString();
            writeResource(path, bytes);
        }
    }
};

} // namespace

TEST_F(BuiltinBrushLibraryTest, startsWithEveryBuiltinPackageInItsOrder)
{
    copyBuiltinResources();
    BrushManager* m = start();
    ASSERT_EQ(m->initState, 1);
    const QList<BrushPackageEntity*> pkgs = m->packageEntities();
    ASSERT_EQ(pkgs.size(), 18);
    int brushes = 0;
    for (int i = 0; i < pkgs.size(); ++i) {
        SCOPED_TRACE(pkgs[i]->m_id.toStdString());
        EXPECT_EQ(pkgs[i]->sortIndex, BrushManager::defaultSortIndexOf(pkgs[i]->m_id));
        if (i > 0)
            EXPECT_LE(pkgs[i - 1]->sortIndex, pkgs[i]->sortIndex);
        EXPECT_EQ(pkgs[i]->presetBrushes.size(), pkgs[i]->userBrushes.size());
        brushes += int(pkgs[i]->presetBrushes.size() + pkgs[i]->presetEraserBrushes.size());
    }
    EXPECT_EQ(brushes, int(allBrushes().size()));

    // The eraser presets sit in the eraser lists of their packages.
    BrushPackageEntity* erasers = m->packageById(QStringLiteral("y__-PDgfRzakqzJEnbKyxQ="));
    ASSERT_TRUE(erasers);
    QStringList eraserIds;
    for (BrushWraper* w : erasers->presetEraserBrushes)
        eraserIds << idOf(w);
    EXPECT_TRUE(eraserIds.contains(QStringLiteral("GZqo0vtmSpmXsgW8vWrIiQ")));

    // The runtime brushes come from the selection-stroke brush.
    ASSERT_TRUE(m->selectionBrush && m->selectionBrush->brush);
    EXPECT_EQ(m->selectionBrush->brush->id(), "_runtime_inner_sel_brush");
    BrushWraper* pen = m->getFirstBrushOfType(1);
    ASSERT_TRUE(pen && pen->brush);
    EXPECT_TRUE(pen->brush->buildin());
}
