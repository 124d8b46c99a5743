#include "OrvGLTest.h"
#include "shader_test_support.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace orv {
namespace {

OrvGLTestBrush named(const char* name, const char* id, const std::function<void(Brush&)>& edit = {})
{
    OrvGLTestBrush b;
    b.brush.set_name(name);
    b.brush.set_id(id);
    b.brush.set_alpha(1);
    if (edit)
        edit(b.brush);
    return b;
}

// Brushes that switch every feature of the stamping program on at least
// once: each switch alone, every blend type, every texture blend type, and
// one brush with everything.
std::vector<OrvGLTestBrush> featureBrushes()
{
    using Edit = std::function<void(Brush&)>;
    const std::pair<const char*, Edit> features[] = {
        {"plain", {}},
        {"roundness_hori", [](Brush& b) { b.set_roundnesshori(true); }},
        {"square", [](Brush& b) { b.set_square(true); }},
        {"hollow", [](Brush& b) { b.set_hollowval(0.4f); b.set_holalpind(true); }},
        {"shape", [](Brush& b) { b.set_useshape(true); }},
        {"shape_color", [](Brush& b) { b.set_useshape(true); b.set_shapecolor(true); }},
        {"rgb_to_alpha", [](Brush& b) { b.set_useshape(true); b.mutable_rgbtoalpha()->set_value(true); }},
        {"no_aa", [](Brush& b) { b.set_noaa(true); }},
        {"flow_smooth", [](Brush& b) { b.set_brushflowsmooth(true); }},
        {"texture", [](Brush& b) { b.set_usetex(true); }},
        {"texture_center", [](Brush& b) { b.set_usetex(true); b.set_texsampcenter(true); }},
        {"texture_color", [](Brush& b) { b.set_usetex(true); b.set_usetexcolor(true); }},
        {"tilt", [](Brush& b) { b.set_tiltopened(true); }},
        {"transmit", [](Brush& b) { b.set_transmit(true); }},
        {"color_rand", [](Brush& b) { b.set_opencolorrand(true); }},
        {"color_press", [](Brush& b) { b.set_opencolorpres(true); b.set_rgbassicolscal(true); }},
        {"eraser", [](Brush& b) { b.set_eraser(true); }},
        {"engine_1", [](Brush& b) { b.set_enginever(1); b.set_shapefiltertype(1); }},
        {"everything",
         [](Brush& b) {
             b.set_roundnesshori(true);
             b.set_hollowval(0.3f);
             b.set_holalpind(true);
             b.set_useshape(true);
             b.set_shapecolor(true);
             b.mutable_rgbtoalpha()->set_value(true);
             b.set_brushflowsmooth(true);
             b.set_usetex(true);
             b.set_texsampcenter(true);
             b.set_usetexcolor(true);
             b.set_tiltopened(true);
             b.set_transmit(true);
             b.set_opencolorrand(true);
             b.set_opencolorpres(true);
             b.set_stronglymix(1);
             b.set_blendtype(OVERLAY);
             b.set_enginever(2);
         }},
    };
    std::vector<OrvGLTestBrush> brushes;
    for (const auto& [name, edit] : features)
        brushes.push_back(named(name, name, edit));
    for (int mode = 1; mode < 28; ++mode) {
        const std::string name = "blend_" + std::to_string(mode);
        brushes.push_back(named(name.c_str(), name.c_str(), [mode](Brush& b) {
            b.set_stronglymix(1);
            b.set_blendtype(BruBlendMode(mode));
        }));
    }
    for (int mode = 0; mode < 15; ++mode) {
        const std::string name = "tex_blend_" + std::to_string(mode);
        brushes.push_back(named(name.c_str(), name.c_str(), [mode](Brush& b) {
            b.set_usetex(true);
            b.set_texblendtype(BruTexBlendMode(mode));
        }));
    }
    return brushes;
}

class BrushHarnessTest : public test::ShaderGLTest {
protected:
    void SetUp() override
    {
        ShaderGLTest::SetUp();
        root = test::workDir() + QStringLiteral("/harness_root");
        QDir().mkpath(root + QStringLiteral("/db"));
        QFile db(root + QStringLiteral("/db/orvina.db"));
        ASSERT_TRUE(db.open(QIODevice::WriteOnly));
        ASSERT_TRUE(OrvGLTest::loadBrushV2Sources(vertex, fragment, error)) << error.toStdString();
        useBrushes({named("Pen", "pen-1"), named("airbrush", "pen-2"), named("Pen", "pen-3")}, {});
    }

    void TearDown() override { OrvGLTest::setBrushReader({}); }

    static void useBrushes(std::vector<OrvGLTestBrush> presets, std::vector<OrvGLTestBrush> users)
    {
        OrvGLTestBrushLists lists{std::move(presets), std::move(users)};
        OrvGLTest::setBrushReader([lists](const QString&) { return lists; });
    }

    bool run(const QString& key, bool smear, int lineVer, int image, int extension, QString& report)
    {
        return OrvGLTest::initialize(root, key, smear, lineVer, image, extension, vertex, fragment, report);
    }

    QString root, vertex, fragment, error;
};

TEST_F(BrushHarnessTest, FolderWithoutDatabaseIsRefused)
{
    const QString empty = test::workDir() + QStringLiteral("/no_data");
    QDir().mkpath(empty);
    EXPECT_TRUE(OrvGLTest::brushNames(empty, error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("找不到笔刷数据库：%1/db/orvina.db").arg(empty));
    QString report;
    EXPECT_FALSE(OrvGLTest::initialize(empty, QStringLiteral("Pen"), false, 40, 0, 2, vertex, fragment, report));
    EXPECT_TRUE(report.contains(QStringLiteral("--work-root")));
}

TEST_F(BrushHarnessTest, BrushNamesAreUniqueAndSortedWithoutCase)
{
    useBrushes({named("Pen", "a"), named("airbrush", "b")}, {named("Pen", "c"), named("Marker", "d")});
    EXPECT_EQ(OrvGLTest::brushNames(root, error), (QList<QString>{"airbrush", "Marker", "Pen"}));
    EXPECT_TRUE(error.isEmpty());
    useBrushes({}, {});
    EXPECT_TRUE(OrvGLTest::brushNames(root, error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("笔刷数据库中没有笔刷"));
}

TEST_F(BrushHarnessTest, KeyMatchesIdOrNamePresetsFirst)
{
    useBrushes({named("first", "shared")}, {named("shared", "other")});
    QString report;
    ASSERT_TRUE(run(QStringLiteral("shared"), false, 40, 0, 2, report)) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("笔刷: first (shared)"))) << report.toStdString();
    EXPECT_FALSE(run(QStringLiteral("missing"), false, 40, 0, 2, report));
    EXPECT_EQ(report, QStringLiteral("找不到笔刷：missing"));
    EXPECT_FALSE(OrvGLTest::initialize(root, "pen-1", false, 40, 0, 2, {}, fragment, report));
    EXPECT_EQ(report, QStringLiteral("VSH 和 FSH 均不能为空"));
}

TEST_F(BrushHarnessTest, SwitchesFollowTheDevice)
{
    QString report;
    {
        // No framebuffer fetch, no image load/store: a plain brush in drawing
        // mode returns its colour for fixed-function blending.
        test::DriverFlagsOverride flags(false, false, false);
        ASSERT_TRUE(run(QStringLiteral("pen-1"), false, 40, 0, 2, report)) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("isSmear=0, fboFetch=0, needReturn=1"))) << report.toStdString();
    }
    test::DriverFlagsOverride flags(false, false, true);
    glCapabilities().can_use_interlock_ext = true;
    for (int mode : {0, 1, 2}) {
        ASSERT_TRUE(run(QStringLiteral("pen-1"), true, 40, 2, mode, report)) << report.toStdString();
        const QString want = QStringLiteral("isSmear=1, fboFetch=%1").arg(mode == 0 ? 0 : 1);
        EXPECT_TRUE(report.contains(want)) << mode << report.toStdString();
    }
}

TEST_F(BrushHarnessTest, BrokenSourcesReportTheCompilerLog)
{
    QString report;
    EXPECT_FALSE(OrvGLTest::initialize(root, "pen-1", false, 40, 0, 2, vertex,
                                       QStringLiteral("void main() { undefinedCall(); }"), report));
    EXPECT_TRUE(report.contains(QStringLiteral("link=0, program=0\n"))) << report.toStdString();
    EXPECT_GT(report.section(QStringLiteral("link=0, program=0\n"), 1).size(), 5);
}

// Every feature of the stamping program compiles and links on this driver,
// through framebuffer fetch, the canvas image and the fixed-function path;
// the reports are kept beside the test log.
TEST_F(BrushHarnessTest, EveryVariantLinks)
{
    const std::vector<OrvGLTestBrush> brushes = featureBrushes();
    useBrushes(brushes, {});
    const int lineVers[] = {10, 16, 40};
    QString all;
    int failures = 0, runs = 0;
    auto check = [&](const std::string& id, bool smear, int lineVer, int image, int extension) {
        QString report;
        ++runs;
        const bool linked = run(QString::fromStdString(id), smear, lineVer, image, extension, report);
        all += report + QStringLiteral("\n----\n");
        if (!linked && failures++ < 3)
            ADD_FAILURE() << id << " smear " << smear << " lineVer " << lineVer << " image " << image << "\n"
                          << report.toStdString();
    };
    for (size_t i = 0; i < brushes.size(); ++i)
        check(brushes[i].brush.id(), i % 2 == 1, lineVers[i % 3], int(i % 3), int((i / 2) % 3));
    for (bool smear : {false, true})
        for (int extension : {0, 1, 2})
            check("everything", smear, 40, 0, extension);
    {
        // The image path, as on a driver without framebuffer fetch.
        test::DriverFlagsOverride flags(false, false, true);
        for (int image : {1, 2})
            for (const char* id : {"everything", "plain", "blend_5", "tex_blend_12"})
                for (bool smear : {false, true})
                    check(id, smear, 40, image, 1);
    }
    const QString dir = qEnvironmentVariable("ORV_TEST_BINARY_DIR", test::workDir());
    QFile out(dir + QStringLiteral("/brush_harness_report.txt"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(all.toUtf8());
    EXPECT_EQ(failures, 0) << "of " << runs;
}

} // namespace
} // namespace orv
