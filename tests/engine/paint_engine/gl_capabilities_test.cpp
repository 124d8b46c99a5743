#include "GLCapabilities.h"

#include "log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Mesa's answer on a desktop: load/store, no interlock, no fetch.
GLFacts mesaFacts()
{
    GLFacts f;
    f.major = 4;
    f.minor = 5;
    f.renderer = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
    f.vendor = QStringLiteral("Mesa");
    f.extensionCount = 2;
    f.extensions = {QStringLiteral("GL_ARB_shader_image_load_store"), QStringLiteral("GL_ARB_texture_view")};
    f.hasMemoryBarrier = true;
    f.hasMemoryBarrierByRegion = true;
    f.maxTextureSize = 16384;
    f.maxVertexTextureUnits = 32;
    return f;
}

GLCapabilities apply(const GLFacts& facts)
{
    GLCapabilities caps;
    applyGLFacts(caps, facts);
    return caps;
}

} // namespace

TEST(GLCapabilities, AmdIsRecognisedByWholeWordsOnly)
{
    struct Case {
        const char* renderer;
        const char* vendor;
        bool amd;
    } cases[] = {
        {"AMD Radeon RX 6600", "ATI Technologies Inc.", true},
        {"Radeon Pro", "Someone", true},
        {"Something", "ati technologies inc.", true},
        {"GeForce RTX 3060/PCIe/SSE2", "NVIDIA Corporation", false},
        {"Intel(R) UHD Graphics 630", "Intel", false},
        {"Microsoft Basic Render Driver", "Microsoft Corporation", false},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa", false},
        {"AMDGPU-PRO", "X", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isAmdDevice(QString::fromLatin1(c.renderer), QString::fromLatin1(c.vendor)), c.amd) << c.renderer;
}

// Only Mesa's llvmpipe is known to zero new texture storage itself; every
// other driver gets its new textures cleared.
TEST(GLCapabilities, NewTexturesCountAsZeroedOnLlvmpipeOnly)
{
    EXPECT_TRUE(apply(mesaFacts()).newTexturesZeroed);
    for (const char* renderer : {"AMD Radeon RX 6600", "Mesa Intel(R) UHD Graphics 630 (CFL GT2)",
                                 "softpipe", "GeForce RTX 3060/PCIe/SSE2", ""}) {
        GLFacts f = mesaFacts();
        f.renderer = QString::fromLatin1(renderer);
        EXPECT_FALSE(apply(f).newTexturesZeroed) << renderer;
    }
}

TEST(GLCapabilities, ExtensionsAreMatchedAsWholeNames)
{
    GLFacts f = mesaFacts();
    f.extensions = {QStringLiteral("GL_ARB_shader_image_load_store_lod"), QStringLiteral("GL_EXT_shader_framebuffer_fetch_non_coherent"),
                    QStringLiteral("gl_arb_fragment_shader_interlock"), QStringLiteral("GL_NV_fragment_shader_interlock")};
    f.extensionCount = int(f.extensions.size());
    const GLCapabilities caps = apply(f);
    EXPECT_FALSE(caps.loadStore);
    EXPECT_FALSE(caps.extFetch);
    EXPECT_FALSE(caps.arbLock);
    EXPECT_TRUE(caps.nvLock);
}

TEST(GLCapabilities, GlFinishAndInterlockDecisions)
{
    struct Case {
        const char* what;
        int minor;
        QStringList extensions;
        QString vendor;
        bool barrier;
        bool barrierByRegion;
        bool interlock;
        bool glFinish;
    };
    const QString loadStore = QStringLiteral("GL_ARB_shader_image_load_store");
    const QString arb = QStringLiteral("GL_ARB_fragment_shader_interlock");
    const QString fetch = QStringLiteral("GL_EXT_shader_framebuffer_fetch");
    const Case cases[] = {
        {"fetch wins over everything", 6, {fetch}, "Mesa", false, false, false, false},
        {"no load/store", 6, {}, "Mesa", true, true, false, true},
        {"interlock on 4.5 is off", 5, {loadStore, arb}, "Mesa", true, true, false, false},
        {"interlock on 4.5 without barrier", 5, {loadStore, arb}, "Mesa", false, true, false, true},
        {"interlock on 4.6", 6, {loadStore, arb}, "Mesa", false, false, true, false},
        {"AMD needs the by-region barrier", 5, {loadStore}, "ATI Technologies Inc.", true, false, false, true},
        {"AMD with the by-region barrier", 5, {loadStore}, "ATI Technologies Inc.", false, true, false, false},
        {"NVIDIA needs the plain barrier", 5, {loadStore}, "NVIDIA Corporation", true, false, false, false},
    };
    for (const Case& c : cases) {
        GLFacts f = mesaFacts();
        f.minor = c.minor;
        f.vendor = c.vendor;
        f.extensions = c.extensions;
        f.extensionCount = int(c.extensions.size());
        f.hasMemoryBarrier = c.barrier;
        f.hasMemoryBarrierByRegion = c.barrierByRegion;
        const GLCapabilities caps = apply(f);
        EXPECT_EQ(caps.can_use_interlock_ext, c.interlock) << c.what;
        EXPECT_EQ(caps.drawCallUseGlFinish, c.glFinish) << c.what;
    }
}

TEST(GLCapabilities, CanvasSideIsCappedAt6000)
{
    // 0 (or less) is a driver that rejected the query: the default stays.
    for (auto [texture, side] : {std::pair{16384, 6000}, std::pair{6000, 6000}, std::pair{4096, 4096},
                                 std::pair{0, 6000}, std::pair{-1, 6000}}) {
        GLFacts f = mesaFacts();
        f.maxTextureSize = texture;
        EXPECT_EQ(apply(f).NORMAL_CANVAS_MAX_SIZE, side) << texture;
    }
    GLFacts noUnits = mesaFacts();
    noUnits.maxVertexTextureUnits = 0;
    EXPECT_FALSE(apply(noUnits).vertexTextureSupported);
    EXPECT_TRUE(apply(mesaFacts()).vertexTextureSupported);
}

TEST(GLCapabilities, ExtensionCountErrorLeavesTheProbeToRunAgain)
{
    GLFacts f = mesaFacts();
    f.extensionCountError = 1280;
    f.extensionCount = 0;
    f.extensions.clear();
    GLCapabilities caps;
    {
        LogCapture log;
        applyGLFacts(caps, f);
        EXPECT_TRUE(log.contains(QStringLiteral("opengl extra count 0 error 1280 GL_NUM_EXTENSIONS 不支持（版本<3.0?）")));
    }
    EXPECT_FALSE(caps.probed);
    EXPECT_EQ(caps.checkGLError, 1280u);
    EXPECT_FALSE(caps.loadStore);

    applyGLFacts(caps, mesaFacts());
    EXPECT_TRUE(caps.probed);
    EXPECT_TRUE(caps.loadStore);
    EXPECT_EQ(caps.checkGLError, 0u);
}

TEST(GLCapabilities, AbsurdExtensionCountReadsNoExtension)
{
    GLFacts f = mesaFacts();
    f.extensionCount = 10001;
    EXPECT_FALSE(apply(f).loadStore);
}

TEST(GLCapabilities, DrawTypeMarkerPicksTheLowestPresent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(readDrawTypeMarker(dir.path()), 0);
    auto touch = [&](const char* name) { QFile f(dir.filePath(QString::fromLatin1(name))); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); };
    touch("pc_draw_type_3");
    EXPECT_EQ(readDrawTypeMarker(dir.path()), 3);
    touch("pc_draw_type_2.txt");
    EXPECT_EQ(readDrawTypeMarker(dir.path()), 2);
    EXPECT_EQ(readDrawTypeMarker(dir.filePath(QStringLiteral("missing"))), 0);
}

TEST(GLCapabilities, DeviceReportLines)
{
    GLCapabilities caps = apply(mesaFacts());
    caps.checkGLError = 0x502;
    caps.pc_draw_type = 2;
    caps.TOTAL_AVAILABLE_MEMORY_NVX = 77;
    const QString report = buildGLDeviceReport(caps, {1024, 2048});
    const QStringList lines = report.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 17); // 16 lines and the empty tail
    EXPECT_EQ(lines[0], QStringLiteral("opengl llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_EQ(lines[1], QStringLiteral("opengl checkGLError=502"));
    EXPECT_EQ(lines[2], QStringLiteral("opengl major=4 minor=5 gles=0 glthrd=0"));
    EXPECT_EQ(lines[3], QStringLiteral("opengl gpu=1024 shared=2048"));
    EXPECT_EQ(lines[5], QStringLiteral("opengl loadStore=1 arbLock =0 nvLock=0"));
    EXPECT_EQ(lines[7], QStringLiteral("opengl supportMemoryBarrier 1"));
    EXPECT_EQ(lines[12], QStringLiteral("opengl TOTAL_AVAILABLE_MEMORY_NVX=77"));
    EXPECT_EQ(lines[14], QStringLiteral("opengl NORMAL_CANVAS_MAX_SIZE=6000"));
    EXPECT_EQ(lines[15], QStringLiteral("opengl pc_draw_type=2"));
    EXPECT_TRUE(lines[16].isEmpty());
}
