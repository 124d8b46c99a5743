#include "BrushModel.pb.h"
#include "BrushShader2.h"
#include "GLCapabilities.h"

#include <gtest/gtest.h>
#include <map>
#include <random>

namespace orv {
namespace {

// One random brush and request over the values the records can hold,
// including ones outside the ranges the shader knows.
struct RandomRequest {
    Brush brush;
    BrushStampRequest request;
};

RandomRequest randomRequest(std::mt19937& rng)
{
    auto flag = [&rng] { return (rng() & 1) != 0; };
    auto pick = [&rng](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
    RandomRequest r;
    Brush& b = r.brush;
    b.set_roundnesshori(flag());
    b.set_square(flag());
    b.set_holalpind(flag());
    b.set_useshape(flag());
    b.set_shapecolor(flag());
    if (flag())
        b.mutable_rgbtoalpha()->set_value(flag());
    b.set_noaa(flag());
    b.set_brushflowsmooth(flag());
    b.set_usetex(flag());
    b.set_brutexpingpu(flag());
    b.set_hollowval(flag() ? 0.0f : 0.4f);
    b.set_stronglymix(pick(-1, 2));
    b.set_blendtype(BruBlendMode(pick(-3, 40)));
    b.set_texblendtype(BruTexBlendMode(pick(-3, 40)));
    b.set_enginever(pick(-3, 20));
    b.set_texsampcenter(flag());
    b.set_usetexcolor(flag());
    b.set_tiltopened(flag());
    b.set_transmit(flag());
    b.set_opencolorrand(flag());
    b.set_opencolorpres(flag());
    b.set_rgbassicolscal(flag());
    BrushStampRequest& q = r.request;
    q.smear = flag();
    q.strokeVersion = pick(5, 45);
    q.pixelCanvas = flag();
    q.useSelectionMask = flag();
    q.colorDither = flag();
    q.needReturn = flag();
    q.noAntiAliasing = flag();
    q.mipmapLevel0 = flag();
    q.calculateOutsideCircle = flag();
    q.shaderBlend = flag();
    q.imageFormat = pick(-1, 3);
    return r;
}

ShaderVariant variantOf(const Brush& brush, BrushStampRequest request)
{
    fillBrushStampRequest(request, brush);
    return brushShaderVariant(request);
}

TEST(BrushVariantKeyTest, KeyAndDefineTextsDetermineEachOther)
{
    std::mt19937 rng(20261214);
    std::map<uint64_t, QString> textOfKey;
    std::map<QString, uint64_t> keyOfText;
    for (int i = 0; i < 60000; ++i) {
        const RandomRequest r = randomRequest(rng);
        const ShaderVariant v = variantOf(r.brush, r.request);
        const QString text = v.fragmentDefines + QStringLiteral("|") + v.vertexDefines;
        const auto [k, keyNew] = textOfKey.emplace(v.key, text);
        ASSERT_EQ(k->second, text) << "key 0x" << std::hex << v.key << " maps to two programs";
        const auto [t, textNew] = keyOfText.emplace(text, v.key);
        ASSERT_EQ(t->second, v.key) << "one program under two keys:\n" << text.toStdString();
        ASSERT_LT(v.key, uint64_t(1) << 42);
    }
    EXPECT_GT(textOfKey.size(), 10000u);
}

TEST(BrushVariantKeyTest, PixelCanvasIgnoresNoAntiAliasing)
{
    Brush a, b;
    b.set_noaa(true);
    BrushStampRequest request;
    request.strokeVersion = 40;
    request.pixelCanvas = true;
    EXPECT_EQ(variantOf(a, request).key, variantOf(b, request).key);
    request.pixelCanvas = false;
    EXPECT_NE(variantOf(a, request).key, variantOf(b, request).key);
}

TEST(BrushVariantKeyTest, StrokeVersionSwitches)
{
    Brush brush;
    brush.set_texblendtype(TEX_OVERLAY);
    BrushStampRequest request;
    request.strokeVersion = 10;
    const QString old = variantOf(brush, request).fragmentDefines;
    EXPECT_TRUE(old.contains(QLatin1String("#define TEX_BLEND_TYPE_1 1\n")));
    EXPECT_TRUE(old.contains(QLatin1String("#define LINE_VER_BELOW_17 1\n")));
    request.strokeVersion = 17;
    const QString current = variantOf(brush, request).fragmentDefines;
    EXPECT_FALSE(current.contains(QLatin1String("TEX_BLEND_TYPE_1")));
    EXPECT_FALSE(current.contains(QLatin1String("LINE_VER_BELOW_17")));
    EXPECT_TRUE(current.contains(QLatin1String("#define TEX_BLEND_TYPE6 1\n")));
}

TEST(BrushVariantKeyTest, BlendTypeNeedsStrongMixing)
{
    Brush brush;
    brush.set_blendtype(LINEAR_DODGE);
    brush.set_stronglymix(1);
    BrushStampRequest request;
    request.strokeVersion = 40;
    EXPECT_TRUE(variantOf(brush, request)
                    .fragmentDefines.contains(
                        QLatin1String("#define BLEND_TYPE_GREATER_THAN_0 1\n#define BLEND_TYPE3 1\n")));
    brush.set_stronglymix(0);
    const QString plain = variantOf(brush, request).fragmentDefines;
    EXPECT_TRUE(plain.contains(QLatin1String("#define BLEND_TYPE0 1\n")));
    EXPECT_FALSE(plain.contains(QLatin1String("GREATER_THAN_0")));
}

// Values outside the known ranges fall back to defined modes instead of
// emitting switches no program knows (such as "ENGINE_-1").
TEST(BrushVariantKeyTest, OutOfRangeValuesGiveKnownSwitches)
{
    Brush brush;
    brush.set_enginever(-1);
    brush.set_stronglymix(1);
    brush.set_blendtype(BruBlendMode(35));
    brush.set_texblendtype(BruTexBlendMode(-4));
    BrushStampRequest request;
    request.strokeVersion = 40;
    const ShaderVariant v = variantOf(brush, request);
    EXPECT_TRUE(v.fragmentDefines.contains(QLatin1String("#define ENGINE_0 1\n")));
    EXPECT_TRUE(v.vertexDefines.contains(QLatin1String("#define ENGINE_0 1\n")));
    EXPECT_TRUE(v.fragmentDefines.contains(QLatin1String("#define BLEND_TYPE0 1\n")));
    EXPECT_TRUE(v.fragmentDefines.contains(QLatin1String("#define TEX_BLEND_TYPE_1 1\n")));
    EXPECT_FALSE(v.fragmentDefines.contains(QLatin1String("-")));
}

// The vertex stage's TRANSMIT depends on transmit, so it is in the key.
TEST(BrushVariantKeyTest, TransmitChangesTheProgram)
{
    Brush plain, transmit;
    transmit.set_transmit(true);
    BrushStampRequest request;
    request.strokeVersion = 40;
    const ShaderVariant a = variantOf(plain, request), b = variantOf(transmit, request);
    EXPECT_NE(a.key, b.key);
    EXPECT_TRUE(b.vertexDefines.contains(QLatin1String("#define TRANSMIT 1\n")));
    request.pixelCanvas = true; // no transmit on a pixel canvas without pixel texture
    EXPECT_EQ(variantOf(plain, request).key, variantOf(transmit, request).key);
}

TEST(BrushVariantKeyTest, DefineOrder)
{
    Brush brush;
    brush.set_tiltopened(true);
    brush.set_usetex(true);
    brush.set_texblendtype(TEX_MULTIPLY);
    brush.set_enginever(1);
    BrushStampRequest request;
    request.strokeVersion = 40;
    request.shaderBlend = true;
    request.imageFormat = 1;
    request.smear = true;
    request.mipmapLevel0 = true;
    request.calculateOutsideCircle = true;
    const ShaderVariant v = variantOf(brush, request);
    EXPECT_EQ(v.fragmentDefines.toStdString(),
              "#define USE_TILT_ANGLE 1\n#define FBO_FETCH 1\n#define IMAGE2D_RGBA16F 1\n#define TMB_BRU 1\n#define NEED_AA 1\n"
              "#define BLEND_TYPE0 1\n#define USE_TEX 1\n#define TEX_BLEND_TYPE0 1\n#define ENGINE_1 1\n"
              "#define USE_MIP_MAP_LOD0 1\n#define CAL_OUTSIDE_CIRCLE 1\n");
    EXPECT_EQ(v.vertexDefines.toStdString(), "#define USE_MIP_MAP_LOD0 1\n#define TMB_BRU 1\n");
}

GLCapabilities capsOf(int major, int minor, bool extFetch, bool loadStore, bool arbLock, bool nvLock)
{
    GLCapabilities caps;
    caps.major = major;
    caps.minor = minor;
    caps.extFetch = extFetch;
    caps.loadStore = loadStore;
    caps.arbLock = arbLock;
    caps.nvLock = nvLock;
    caps.can_use_interlock_ext = loadStore && (arbLock || nvLock) && major * 10 + minor > 45;
    return caps;
}

TEST(BrushProgramHeadersTest, InterlockOnGl46WithImageFormat1)
{
    const BrushProgramHeaders h = brushProgramHeaders(capsOf(4, 6, false, true, true, false), true, 1);
    EXPECT_EQ(h.version, QByteArray("#version 460\n"));
    EXPECT_TRUE(h.fragmentPrelude.contains(QLatin1String("#extension GL_ARB_fragment_shader_interlock : enable\n")));
    EXPECT_EQ(h.imageDeclarations, QLatin1String("layout(rgba16f) coherent uniform image2D image2d16f;\n"));
    EXPECT_EQ(h.interlockMacros.toStdString(),
              "layout(pixel_interlock_ordered) in;\nvec4 imageOutColor;\n"
              "#define BEGIN_FRAGMENT_INTERLOCK() beginInvocationInterlockARB()\n"
              "#define END_INVOCATION_INTERLOCK() endInvocationInterlockARB()\n"
              "#define STORE_IMAGE_OUT_COLOR() imageStore(image2d16f, ivec2(gl_FragCoord.xy), imageOutColor)\n"
              "#define END_FRAGMENT_INTERLOCK() STORE_IMAGE_OUT_COLOR(); END_INVOCATION_INTERLOCK()\n");
}

TEST(BrushProgramHeadersTest, ChoiceByCapability)
{
    struct Case {
        const char* name;
        GLCapabilities caps;
        bool shaderBlend;
        const char* version;
        const char* extension; // empty: no extension line
        bool interlock;
    } cases[] = {
        {"ext fetch", capsOf(4, 6, true, true, true, false), true, "#version 400\n",
         "#extension GL_EXT_shader_framebuffer_fetch : require\n", false},
        {"image on 4.5", capsOf(4, 5, false, true, false, false), true, "#version 450\n",
         "#extension GL_ARB_shader_image_load_store : enable\n", false},
        {"nv interlock", capsOf(4, 6, false, true, false, true), true, "#version 460\n",
         "#extension GL_NV_fragment_shader_interlock : enable\n", true},
        {"interlock needs 4.6", capsOf(4, 5, false, true, true, false), true, "#version 450\n",
         "#extension GL_ARB_shader_image_load_store : enable\n", false},
        {"old image", capsOf(3, 3, false, true, false, false), true, "#version 400\n",
         "#extension GL_ARB_shader_image_load_store : enable\n", false},
        {"no shader blend", capsOf(4, 6, true, true, true, false), false, "#version 400\n", "", false},
        {"nothing to read with", capsOf(4, 6, false, false, false, false), true, "#version 400\n", "", false},
    };
    for (const Case& c : cases) {
        const BrushProgramHeaders h = brushProgramHeaders(c.caps, c.shaderBlend, 2);
        EXPECT_EQ(h.version.toStdString(), c.version) << c.name;
        if (*c.extension)
            EXPECT_TRUE(h.fragmentPrelude.contains(QLatin1String(c.extension))) << c.name;
        else
            EXPECT_FALSE(h.fragmentPrelude.contains(QLatin1String("#extension"))) << c.name;
        EXPECT_EQ(h.interlockMacros.contains(QLatin1String("pixel_interlock_ordered")), c.interlock) << c.name;
        if (!c.interlock)
            EXPECT_EQ(h.interlockMacros,
                      QLatin1String("#define BEGIN_FRAGMENT_INTERLOCK()\n#define END_FRAGMENT_INTERLOCK()\n"))
                << c.name;
    }
}

TEST(BrushProgramHeadersTest, TiltSpreadCurve)
{
    const float expected[][2] = {{0, 0}, {0.25f, 0.3232f}, {0.5f, 0.5f}, {0.75f, 0.6768f}, {1, 1}, {-2, 0}, {3, 1}};
    for (const auto& e : expected)
        EXPECT_NEAR(tiltSpreadCurve(e[0]), e[1], 1e-4f) << e[0];
}

TEST(BrushStampDecisionTest, CallerRules)
{
    const GLCapabilities mesa = capsOf(4, 5, true, true, false, false);
    const GLCapabilities imageOnly = capsOf(4, 5, false, true, false, false);
    const GLCapabilities interlock = capsOf(4, 6, false, true, true, false);
    const GLCapabilities none = capsOf(3, 3, false, false, false, false);
    Brush plain;
    Brush mixing;
    mixing.set_stronglymix(1);
    mixing.set_blendtype(MULTIPLY);
    Brush eraser;
    eraser.set_eraser(true);
    Brush transmit;
    transmit.set_transmit(true);
    Brush pressureColour = transmit;
    pressureColour.set_opencolorpres(true);
    Brush assistColour = transmit;
    assistColour.set_rgbassicolscal(true);
    struct Case {
        const char* name;
        const Brush& brush;
        BrushStampContext context;
        const GLCapabilities& caps;
        BrushStampDecision want;
    } cases[] = {
        {"fetch blends every brush", plain, {}, mesa, {true, 0, false}},
        {"image only: plain brush returns", plain, {}, imageOnly, {false, 0, true}},
        {"image only: mixing brush, 8-bit canvas", mixing, {}, imageOnly, {true, 2, false}},
        {"image only: mixing brush, half-float canvas", mixing, {false, 0, false, true}, imageOnly,
         {true, 1, false}},
        {"eraser returns", eraser, {}, mesa, {true, 0, true}},
        {"plain transmit returns", transmit, {}, mesa, {true, 0, true}},
        {"transmit with pressure colour blends", pressureColour, {}, mesa, {true, 0, false}},
        {"transmit with assisted colour blends", assistColour, {}, mesa, {true, 0, false}},
        {"transmit on pixel canvas", transmit, {false, 0, true, false}, mesa, {true, 0, false}},
        {"no capability", mixing, {}, none, {false, 0, true}},
        {"smear with interlock", plain, {true, 1, false, false}, interlock, {true, 2, false}},
        {"smear mode 1 without fetch", plain, {true, 1, false, false}, imageOnly, {false, 0, false}},
        {"smear mode 0 with image", plain, {true, 0, false, false}, imageOnly, {true, 2, false}},
    };
    for (const Case& c : cases) {
        const BrushStampDecision d = decideBrushStamp(c.brush, c.context, c.caps);
        EXPECT_EQ(d.shaderBlend, c.want.shaderBlend) << c.name;
        EXPECT_EQ(d.imageFormat, c.want.imageFormat) << c.name;
        EXPECT_EQ(d.needReturn, c.want.needReturn) << c.name;
    }
}

} // namespace
} // namespace orv
