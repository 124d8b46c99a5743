#include "ShaderSource.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

TEST(ShaderSourceTest, AssemblyStripsEsLinesAndDefinesPrecisionAwayOnDesktop)
{
    const QByteArray source = "#version 300 es\nprecision highp float;\nprecision mediump int;\nvoid main(){}\n";
    const QByteArray text = assembleShaderSource("#version 140\n", "#define A 1\n", source, false);
    EXPECT_EQ(text, QByteArray("#version 140\n#define A 1\n#define lowp\n#define mediump\n#define highp\n"
                               "\n\n\nvoid main(){}\n"));
}

TEST(ShaderSourceTest, AssemblyKeepsPrecisionQualifiersOnEs)
{
    const QByteArray text = assembleShaderSource("#version 300 es\n", QString(), "void main(){}", true);
    EXPECT_EQ(text, QByteArray("#version 300 es\nvoid main(){}"));
}

class IncludeTest : public ::testing::Test {
protected:
    QByteArray expand(const QByteArray& source)
    {
        return expandShaderIncludes(source, [this](const QString& path) { return files.value(path); });
    }
    QMap<QString, QByteArray> files;
};

TEST_F(IncludeTest, IncludeLinesAreReplacedByTheNamedFile)
{
    files["shaders/blends/a.glsl"] = "float a() { return 1.0; }";
    const QByteArray out = expand("x\n  #include \"blends/a.glsl\"\ny");
    EXPECT_EQ(out, QByteArray("x\nfloat a() { return 1.0; }\ny"));
}

TEST_F(IncludeTest, NestedIncludesExpandAndSelfIncludeStops)
{
    files["shaders/a.glsl"] = "A\n#include \"b.glsl\"";
    files["shaders/b.glsl"] = "B";
    files["shaders/loop.glsl"] = "L\n#include \"loop.glsl\"";
    EXPECT_EQ(expand("#include \"a.glsl\""), QByteArray("A\nB"));
    // The depth limit ends a cycle; the remaining line fails at compile.
    EXPECT_TRUE(expand("#include \"loop.glsl\"").contains("#include"));
}

TEST_F(IncludeTest, IncludeNamesLeavingTheShaderFolderAreRefused)
{
    files["secret.txt"] = "SECRET";
    const QByteArray out = expand("#include \"../secret.txt\"");
    EXPECT_FALSE(out.contains("SECRET"));
}

TEST(BuiltInShaderSourceTest, SourcesComeDecipheredFromTheResourceTree)
{
    const QByteArray blit = readShaderResource("shaders/blit.vsh");
    EXPECT_TRUE(blit.startsWith("#version 300 es")) << blit.left(40).constData();
    const QByteArray layer = expandShaderIncludes(readShaderResource("shaders/blends/blendlayer.fsh"), readShaderResource);
    EXPECT_FALSE(layer.contains("#include"));
    EXPECT_TRUE(layer.contains("vec4 orvComposite("));
    EXPECT_TRUE(readShaderResource("shaders/no_such.fsh").isEmpty());
}

} // namespace
