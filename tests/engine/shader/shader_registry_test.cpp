#include "ShaderManager.h"
#include "shader_test_support.h"

#include <map>

namespace orv {
namespace {

ShaderManager::BlitSwitches blitSwitchesOf(int bits, int sampleType)
{
    ShaderManager::BlitSwitches s;
    s.colorSpaceTransform = bits & 1;
    s.antiAliasing = bits & 2;
    s.highQuality = bits & 4;
    s.selectionMask = bits & 8;
    s.renderRadius = bits & 16;
    s.greyColor = bits & 32;
    s.nearest = bits & 64;
    s.sampleType = sampleType;
    return s;
}

BlitRequest requestOf(const ShaderManager::BlitSwitches& s)
{
    BlitRequest r;
    static_cast<BlitSwitches&>(r) = s;
    return r;
}

TEST(ShaderVariantKeyTest, BlitKeysAndDefinesDetermineEachOther)
{
    std::map<uint64_t, QString> definesOfKey;
    std::map<QString, uint64_t> keyOfDefines;
    for (int bits = 0; bits < 128; ++bits)
        for (int sampleType : {-1, 0, 1, 2, 5}) {
            const ShaderVariant v = blitVariant(requestOf(blitSwitchesOf(bits, sampleType)));
            auto [k, newKey] = definesOfKey.emplace(v.key, v.fragmentDefines);
            EXPECT_TRUE(newKey || k->second == v.fragmentDefines) << v.key;
            auto [d, newDefines] = keyOfDefines.emplace(v.fragmentDefines, v.key);
            EXPECT_TRUE(newDefines || d->second == v.key);
            EXPECT_TRUE(v.vertexDefines.isEmpty());
        }
    EXPECT_EQ(definesOfKey.size(), 256u);
    const ShaderVariant all = blitVariant(requestOf(blitSwitchesOf(127, 0)));
    EXPECT_EQ(all.fragmentDefines, QString("#define COL_SPA_TRANS 1\n#define NEED_AA 1\n#define HIGH_QUALITY 1\n"
                                           "#define USE_SEL_MASK 1\n#define USE_RENDER_RADIUS 1\n#define GRAY_COL 1\n"
                                           "#define SAPTYPE_BELOW2 1\n#define SAM_NEAREST 1\n"));
    EXPECT_EQ(all.key, 255u);

    // The plain copy stands alone, whatever else is asked for.
    ShaderManager::BlitSwitches plain = blitSwitchesOf(127, 2);
    plain.plain = true;
    const ShaderVariant bare = blitVariant(requestOf(plain));
    EXPECT_EQ(bare.fragmentDefines, QString("#define PLAIN_COPY 1\n"));
    EXPECT_EQ(bare.key, 256u);
    EXPECT_EQ(definesOfKey.count(bare.key), 0u);
}

TEST(ShaderVariantKeyTest, LayerBlendKeysAndDefinesDetermineEachOther)
{
    std::map<uint64_t, QString> definesOfKey;
    std::map<QString, uint64_t> keyOfDefines;
    for (int mode = -3; mode <= 200; ++mode)
        for (bool through : {false, true})
            for (bool plain : {false, true}) {
                const BlendLayerVariant v = blendLayerVariant(mode, through, plain);
                auto [it, inserted] = definesOfKey.emplace(v.key, v.fragmentDefines);
                EXPECT_TRUE(inserted || it->second == v.fragmentDefines) << mode;
                auto [d, newDefines] = keyOfDefines.emplace(v.fragmentDefines, v.key);
                EXPECT_TRUE(newDefines || d->second == v.key) << mode;
            }
    EXPECT_EQ(definesOfKey.size(), 116u);
    EXPECT_EQ(blendLayerVariant(28, true, true).fragmentDefines,
              QString("#define BLEND_28 1\n#define BLEND_THROUGH 1\n#define PLAIN_LAYER 1\n"));
    EXPECT_EQ(blendLayerVariant(28, true, true).key, 124u);
    EXPECT_EQ(blendLayerVariant(-3, false).key, 0u);
    EXPECT_EQ(blendLayerVariant(29, false).fragmentDefines, QString("#define BLEND_28 1\n"));
    EXPECT_EQ(blendLayerVariant(28, true).fragmentDefines, QString("#define BLEND_28 1\n#define BLEND_THROUGH 1\n"));
    EXPECT_EQ(blendLayerVariant(28, true).key, 60u);
}

class ShaderRegistryTest : public test::ShaderGLTest {
protected:
    ShaderManager& registry = *ShaderManager::getInstance();
};

TEST_F(ShaderRegistryTest, PlainProgramsAreBuiltOnceAndListed)
{
    // No other test of this binary asks for the dashed-line program.
    const size_t before = registry.allPrograms().size();
    DotLineShader* first = registry.getDotLineShader();
    EXPECT_TRUE(first->isBuilt()) << first->logText().toStdString();
    ASSERT_EQ(registry.allPrograms().size(), before + 1);
    EXPECT_EQ(registry.allPrograms().back(), first);
    EXPECT_EQ(registry.getDotLineShader(), first);
    EXPECT_EQ(registry.allPrograms().size(), before + 1);
}

TEST_F(ShaderRegistryTest, VariantFamiliesShareProgramsOnlyForEqualKeys)
{
    EXPECT_EQ(registry.getBlendV2Layer(28, false), registry.getBlendV2Layer(29, false));
    EXPECT_EQ(registry.getBlendV2Layer(28, false), registry.getBlendV2Layer(200, false));
    EXPECT_EQ(registry.getBlendV2Layer(-3, false), registry.getBlendV2Layer(0, false));
    EXPECT_NE(registry.getBlendV2Layer(28, true), registry.getBlendV2Layer(28, false));
    EXPECT_NE(registry.getBlendShader(3), registry.getBlendShader(27));
    EXPECT_EQ(registry.getBlendShader(3)->fragmentName(), registry.getBlendShader(27)->fragmentName());

    EXPECT_EQ(registry.getBlitShader(blitSwitchesOf(0, 2)), registry.getBlitShader(blitSwitchesOf(0, 5)));
    EXPECT_NE(registry.getBlitShader(blitSwitchesOf(0, 2)), registry.getBlitShader(blitSwitchesOf(0, 1)));
    // A later request does not change what an earlier variant was built with.
    BlitShader* grey = registry.getBlitShader(blitSwitchesOf(32, 0));
    registry.getBlitShader(blitSwitchesOf(1, 0));
    EXPECT_EQ(grey->fragmentDefines(), QString("#define GRAY_COL 1\n#define SAPTYPE_BELOW2 1\n"));
}

} // namespace
} // namespace orv
