// Preset descriptors of version 6 files: the tip values, the option
// records, the sets of the hierarchy and the limits of the walk.
#include "AbrLoad.h"
#include "BigEndianBinaryReader.h"
#include "BrushSectionParser.h"
#include "abr_test_writer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

using namespace orv::test::abr;

namespace {

// Parses a version 6 file's sections and descriptors.
struct Parsed {
    std::unique_ptr<BrushSectionParser> parser;
    QString error;
};

Parsed parse(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    BigEndianBinaryReader reader(&buffer);
    EXPECT_TRUE(reader.open());
    Parsed out;
    try {
        out.parser = std::make_unique<BrushSectionParser>(reader);
    } catch (const AbrError& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

Parsed parsePresets(const std::vector<Desc::Body>& presets)
{
    V6File f;
    f.descriptor = presetList(presets);
    return parse(v6File(f).bytes);
}

TEST(AbrDescriptorTest, TipValuesTakeTheirUnitsIntoAccount)
{
    struct Case {
        const char* what;
        Desc::Body tip;
        float diameter;
        float hardness;
        float spacing;
    };
    const Case cases[] = {
        {"pixels and percent", [](Desc& d) { d.unit("Dmtr", "#Pxl", 12.5).unit("Hrdn", "#Prc", 40).unit("Spcn", "#Prc", 25.4); },
         13, 40, 25},
        {"diameter in percent is dropped", [](Desc& d) { d.unit("Dmtr", "#Prc", 30); }, 0, 100, 0},
        {"hardness in pixels is dropped", [](Desc& d) { d.unit("Hrdn", "#Pxl", 30); }, 0, 100, 0},
        {"spacing in pixels is dropped", [](Desc& d) { d.unit("Spcn", "#Pxl", 30); }, 0, 100, 0},
    };
    for (const Case& c : cases) {
        const Parsed p = parsePresets({preset(QString(), c.tip)});
        ASSERT_TRUE(p.parser) << c.what << p.error.toStdString();
        ASSERT_EQ(p.parser->brushes.size(), 1u) << c.what;
        const AbrBrush& b = *p.parser->brushes[0];
        EXPECT_EQ(b.diameter, c.diameter) << c.what;
        EXPECT_EQ(b.hardness, c.hardness) << c.what;
        EXPECT_EQ(b.spacing, c.spacing) << c.what;
        EXPECT_TRUE(b.computed) << c.what;
    }
}

TEST(AbrDescriptorTest, ThePresetNameReplacesTheTipNameOnlyWhenItComesFirst)
{
    const Parsed p = parsePresets({
        preset(QStringLiteral("Preset"), [](Desc& d) { d.text("Nm  ", QStringLiteral("Tip")); }),
        [](Desc& d) {
            d.object("Brsh", "computedBrush", [](Desc& t) { t.text("Nm  ", QStringLiteral("Own")); });
            d.text("Nm  ", QStringLiteral("Late"));
        },
        // A "Brsh" that is no object reads nothing: the bytes behind it are
        // the next item.
        [](Desc& d) {
            d.rawItems(Bytes().key("Brsh").code("long").data, 1);
            d.text("Nm  ", QStringLiteral("Next"));
            d.object("Brsh", "computedBrush", [](Desc& t) { t.unit("Dmtr", "#Pxl", 7); });
        },
    });
    ASSERT_TRUE(p.parser) << p.error.toStdString();
    ASSERT_EQ(p.parser->brushes.size(), 3u);
    EXPECT_EQ(p.parser->brushes[0]->name, QStringLiteral("Preset"));
    EXPECT_EQ(p.parser->brushes[1]->name, QStringLiteral("Own"));
    EXPECT_EQ(p.parser->brushes[2]->name, QStringLiteral("Next"));
    EXPECT_EQ(p.parser->brushes[2]->diameter, 7);
    EXPECT_EQ(p.parser->declaredCount, 3);
}

TEST(AbrDescriptorTest, EveryOptionRecordIsFilledFromItsKeys)
{
    auto control = [](int source, double jitter, double minimum) {
        return [=](Desc& d) {
            d.lng("bVTy", source);
            d.lng("fStp", 25);
            d.unit("jitter", "#Prc", jitter);
            d.unit("Mnm ", "#Prc", minimum);
        };
    };
    const Parsed p = parsePresets({preset(QStringLiteral("Full"), sampledTip("tip-1", 40, 30, 15, 80), [&](Desc& d) {
        d.boolean("useTipDynamics", true);
        d.boolean("flipX", true);
        d.unit("minimumDiameter", "#Prc", 20);
        d.unit("minimumRoundness", "#Prc", 30);
        d.object("szVr", "brVr", control(2, 40, 10));
        d.object("angleDynamics", "brVr", control(6, 50, 0));
        d.object("roundnessDynamics", "brVr", control(0, 60, 0));
        d.boolean("useScatter", true);
        d.dbl("Cnt ", 3);
        d.boolean("bothAxes", true);
        d.object("scatterDynamics", "brVr", control(0, 120, 0));
        d.object("countDynamics", "brVr", control(0, 45, 0));
        d.boolean("useTexture", true);
        d.boolean("TxtC", true);
        d.boolean("InvT", true);
        d.enm("textureBlendMode", "BlnM", "CBrn");
        d.unit("textureDepth", "#Prc", 75);
        d.object("Txtr", "Ptrn", [](Desc& t) {
            t.text("Nm  ", QStringLiteral("Grain"));
            t.text("Idnt", QStringLiteral("pat-1"));
        });
        d.unit("textureScale", "#Prc", 150);
        d.lng("textureBrightness", 100);
        d.lng("textureContrast", -50);
        d.object("textureDepthDynamics", "brVr", control(0, 33, 0));
        d.boolean("usePaintDynamics", true);
        d.object("opVr", "brVr", control(2, 0, 25));
        d.object("prVr", "brVr", control(2, 70, 35));
        d.boolean("useColorDynamics", true);
        d.object("clVr", "brVr", control(0, 20, 0));
        d.unit("H   ", "#Prc", 10);
        d.unit("Strt", "#Prc", 20);
        d.unit("Brgh", "#Prc", 30);
        d.boolean("colorDynamicsPerTip", true);
        d.boolean("Wtdg", true);
        d.object("toolOptions", "brushToolOptions", [](Desc& t) {
            t.lng("flow", 60);
            t.lng("Opct", 80);
            t.enm("Md  ", "BlnM", "Mltp");
            t.dbl("wetness", 50);
            t.dbl("mix", 20);
        });
        d.object("dualBrush", "dualBrush", [](Desc& t) {
            t.boolean("useDualBrush", true);
            t.boolean("Flip", true);
            t.object("Brsh", "sampledBrush", [](Desc& b) {
                b.unit("Dmtr", "#Pxl", 25);
                b.unit("Angl", "#Ang", 45);
                b.unit("Rndn", "#Prc", 50);
                b.unit("Spcn", "#Prc", 40);
                b.boolean("Intr", true);
                b.text("Nm  ", QStringLiteral("Second"));
                b.text("sampledData", QStringLiteral("tip-2"));
            });
            t.enm("BlnM", "BlnM", "Ovrl");
            t.boolean("useScatter", true);
            t.unit("Spcn", "#Prc", 99);
            t.dbl("Cnt ", 2);
            t.object("countDynamics", "brVr", [](Desc& c) { c.lng("bVTy", 0).unit("jitter", "#Prc", 15); });
        });
    })});
    ASSERT_TRUE(p.parser) << p.error.toStdString();
    ASSERT_EQ(p.parser->brushes.size(), 1u);
    const AbrBrush& b = *p.parser->brushes[0];
    EXPECT_EQ(b.name, QStringLiteral("Full"));
    EXPECT_EQ(b.tipId, QStringLiteral("tip-1"));
    EXPECT_EQ(b.angle, 15);
    EXPECT_EQ(b.roundness, 80);
    ASSERT_TRUE(b.useTipDynamics && b.tipDynamics);
    EXPECT_TRUE(b.tipDynamics->flipX);
    EXPECT_EQ(b.tipDynamics->minimumDiameter, 20);
    ASSERT_TRUE(b.tipDynamics->sizeControl);
    EXPECT_EQ(b.tipDynamics->sizeControl->source, 2);
    EXPECT_EQ(b.tipDynamics->sizeControl->fadeSteps, 25);
    EXPECT_EQ(b.tipDynamics->sizeControl->jitter, 40);
    EXPECT_EQ(b.tipDynamics->sizeControl->minimum, 10);
    EXPECT_EQ(b.tipDynamics->angleControl->source, 6);
    EXPECT_EQ(b.tipDynamics->roundnessControl->jitter, 60);
    ASSERT_TRUE(b.useScatter && b.scatter);
    EXPECT_EQ(b.scatter->count, 3);
    EXPECT_TRUE(b.scatter->bothAxes);
    EXPECT_EQ(b.scatter->scatterControl->jitter, 120);
    EXPECT_EQ(b.scatter->countControl->jitter, 45);
    ASSERT_TRUE(b.useTexture && b.texture);
    EXPECT_TRUE(b.texture->eachTip);
    EXPECT_TRUE(b.texture->invert);
    EXPECT_EQ(b.texture->blendMode, QStringLiteral("CBrn"));
    EXPECT_EQ(b.texture->depth, 75);
    EXPECT_EQ(b.texture->patternName, QStringLiteral("Grain"));
    EXPECT_EQ(b.texture->patternId, QStringLiteral("pat-1"));
    EXPECT_EQ(b.texture->scale, 150);
    EXPECT_EQ(b.texture->brightness, 100);
    EXPECT_EQ(b.texture->contrast, -50);
    EXPECT_EQ(b.texture->depthControl->jitter, 33);
    ASSERT_TRUE(b.useTransfer && b.transfer);
    EXPECT_EQ(b.transfer->opacityControl->minimum, 25);
    EXPECT_EQ(b.transfer->flowControl->jitter, 70);
    ASSERT_TRUE(b.useColorDynamics && b.colorDynamics && b.colorDynamics->control);
    EXPECT_EQ(b.colorDynamics->control->jitter, 20);
    EXPECT_EQ(b.colorDynamics->saturation, 20);
    EXPECT_TRUE(b.colorDynamics->perTip);
    EXPECT_TRUE(b.wetEdges);
    ASSERT_TRUE(b.toolOptions);
    EXPECT_EQ(b.toolOptions->flow, 60);
    EXPECT_EQ(b.toolOptions->opacity, 80);
    EXPECT_EQ(b.toolOptions->blendMode, QStringLiteral("Mltp"));
    EXPECT_EQ(b.wetness, 50);
    EXPECT_EQ(b.mix, 20);
    ASSERT_TRUE(b.useDualBrush && b.dualBrush);
    const AbrDualBrush& d = *b.dualBrush;
    EXPECT_TRUE(d.flip);
    EXPECT_EQ(d.diameter, 25);
    EXPECT_EQ(d.angle, 45);
    EXPECT_EQ(d.roundness, 50);
    EXPECT_EQ(d.name, QStringLiteral("Second"));
    EXPECT_EQ(d.tipId, QStringLiteral("tip-2"));
    EXPECT_EQ(d.blendMode, QStringLiteral("Ovrl"));
    // The second spacing, behind the scatter switch, is not the dual's.
    EXPECT_EQ(d.spacing, 40);
    EXPECT_TRUE(d.spacingEnabled);
    ASSERT_TRUE(d.useScatter && d.scatter);
    EXPECT_EQ(d.scatter->count, 2);
    ASSERT_TRUE(d.scatter->countControl);
    EXPECT_EQ(d.scatter->countControl->jitter, 15);
}

TEST(AbrDescriptorTest, APatternStampIsReadFromTheToolOptions)
{
    const Parsed p = parsePresets({preset(QStringLiteral("Stamp"), computedTip(10, 100, 25), [](Desc& d) {
        d.object("toolOptions", "patternStampToolOptions", [](Desc& t) {
            t.boolean("StmA", true);
            t.object("Ptrn", "Ptrn", [](Desc& p) {
                p.text("Nm  ", QStringLiteral("Bricks"));
                p.text("Idnt", QStringLiteral("pat-9"));
            });
            t.boolean("Imps", true);
            t.lng("Smoo", 12);
        });
    })});
    ASSERT_TRUE(p.parser) << p.error.toStdString();
    const AbrBrush& b = *p.parser->brushes[0];
    ASSERT_TRUE(b.patternStamp);
    EXPECT_TRUE(b.patternStamp->aligned);
    EXPECT_TRUE(b.patternStamp->impressionist);
    EXPECT_EQ(b.patternStamp->name, QStringLiteral("Bricks"));
    EXPECT_EQ(b.patternStamp->patternId, QStringLiteral("pat-9"));
    ASSERT_TRUE(b.toolOptions);
    EXPECT_EQ(b.toolOptions->smoothing, 12);
}

TEST(AbrDescriptorTest, ControlKeysOutsideAControlAreReadAndDropped)
{
    const Parsed p = parsePresets({preset(QStringLiteral("P"), computedTip(10, 100, 25), [](Desc& d) {
        d.object("someObject", "thing", [](Desc& t) {
            t.lng("bVTy", 3);
            t.unit("jitter", "#Prc", 10);
        });
        d.boolean("Wtdg", true);
    })});
    ASSERT_TRUE(p.parser) << p.error.toStdString();
    EXPECT_TRUE(p.parser->brushes[0]->wetEdges);
}

TEST(AbrDescriptorTest, TheHierarchyMakesTheSetsWithTheirCounts)
{
    V6File f;
    f.descriptor = presetList({preset(QStringLiteral("1"), computedTip(1, 100, 25)),
                               preset(QStringLiteral("2"), computedTip(2, 100, 25)),
                               preset(QStringLiteral("3"), computedTip(3, 100, 25)),
                               preset(QStringLiteral("4"), computedTip(4, 100, 25))});
    f.hasHierarchy = true;
    f.groups = {{QStringLiteral("First"), {QStringLiteral("1"), QStringLiteral("2")}},
                {QStringLiteral("Second"), {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}}};
    const QByteArray bytes = v6File(f).bytes;
    const Parsed p = parse(bytes);
    ASSERT_TRUE(p.parser) << p.error.toStdString();
    ASSERT_EQ(p.parser->groups.size(), 2u);
    EXPECT_EQ(p.parser->groups[0].name, QStringLiteral("First"));
    EXPECT_EQ(p.parser->groups[0].declaredCount, 2);
    EXPECT_EQ(p.parser->groups[1].name, QStringLiteral("Second"));
    EXPECT_EQ(p.parser->groups[1].declaredCount, 3);
    EXPECT_EQ(p.parser->declaredCount, 4);

    // The import hands out the brushes by those counts.
    QTemporaryDir dir;
    QBuffer buffer;
    buffer.setData(bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QString error;
    const auto result = AbrLoad::load(&buffer, dir.path(), &error);
    ASSERT_NE(result, nullptr) << error.toStdString();
    ASSERT_EQ(result->groups.size(), 2u);
    ASSERT_EQ(result->groups[0].brushes.size(), 2u);
    ASSERT_EQ(result->groups[1].brushes.size(), 2u);
    EXPECT_EQ(result->groups[1].declaredCount, 2);
    EXPECT_EQ(result->groups[1].brushes[0]->diameter, 3);
    EXPECT_EQ(result->groups[1].brushes[1]->diameter, 4);
}

TEST(AbrDescriptorTest, PresetsNoSetListsAreNamedAsNotImported)
{
    V6File f;
    f.descriptor = presetList({preset(QStringLiteral("1"), computedTip(1, 100, 25)),
                               preset(QStringLiteral("2"), computedTip(2, 100, 25)),
                               preset(QStringLiteral("3"), computedTip(3, 100, 25))});
    f.hasHierarchy = true;
    f.groups = {{QStringLiteral("Only"), {QStringLiteral("1")}}, {QStringLiteral("Empty"), {}}};
    QTemporaryDir dir;
    QBuffer buffer;
    buffer.setData(v6File(f).bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QString error;
    const auto result = AbrLoad::load(&buffer, dir.path(), &error);
    ASSERT_NE(result, nullptr) << error.toStdString();
    ASSERT_EQ(result->groups.size(), 2u);
    EXPECT_EQ(result->groups[0].brushes.size(), 1u);
    EXPECT_TRUE(result->groups[1].brushes.empty());
    EXPECT_EQ(result->failed, QStringList({QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(result->declaredCount, 3);
}

TEST(AbrDescriptorTest, WithoutAHierarchyAllBrushesFormOneUnnamedSet)
{
    V6File f;
    f.descriptor = presetList({preset(QStringLiteral("1"), computedTip(1, 100, 25)),
                               preset(QStringLiteral("2"), computedTip(2, 100, 25))});
    QTemporaryDir dir;
    QBuffer buffer;
    buffer.setData(v6File(f).bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QString error;
    const auto result = AbrLoad::load(&buffer, dir.path(), &error);
    ASSERT_NE(result, nullptr) << error.toStdString();
    ASSERT_EQ(result->groups.size(), 1u);
    EXPECT_EQ(result->groups[0].name, QString());
    EXPECT_EQ(result->groups[0].brushes.size(), 2u);
    EXPECT_EQ(result->declaredCount, 2);
}

TEST(AbrDescriptorTest, AFileWithoutDescriptorsHasNoBrushes)
{
    V6File f;
    f.tips.push_back({"t", discAlpha(3, 3), 8, false});
    f.hasDescriptor = false;
    const Parsed p = parse(v6File(f).bytes);
    ASSERT_TRUE(p.parser) << p.error.toStdString();
    EXPECT_TRUE(p.parser->brushes.empty());
    EXPECT_TRUE(p.parser->groups.empty());
    EXPECT_EQ(p.parser->declaredCount, -1);
    EXPECT_GE(p.parser->sections.samp, 0);
    EXPECT_EQ(p.parser->sections.desc, -1);
}

TEST(AbrDescriptorTest, NestingStopsAtItsLimit)
{
    // Each level is a value and an object: 64 open is the limit.
    auto nested = [](int levels) {
        Desc::Body body = [](Desc& d) { d.lng("leaf", 1); };
        for (int i = 0; i < levels; ++i)
            body = [body](Desc& d) { d.object("next", "deep", body); };
        return preset(QStringLiteral("Deep"), computedTip(10, 100, 25), body);
    };
    // list value, preset object: depth 2 when the preset's items are read.
    // Each nested "next" adds a value and an object.
    const Parsed fits = parsePresets({nested(30)});
    EXPECT_TRUE(fits.parser) << fits.error.toStdString();
    const Parsed deep = parsePresets({nested(32)});
    EXPECT_FALSE(deep.parser);
    EXPECT_EQ(deep.error, QStringLiteral("ABR descriptor nesting too deep"));
}

} // namespace
