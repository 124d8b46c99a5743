// Photoshop brushes as brush records: units, sizes, options and the dual
// brush.
#include "AbrLoad.h"
#include "PaintEngine.h"

#include "BrushModel.pb.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::unique_ptr<AbrBrush> plainBrush(float diameter)
{
    auto b = std::make_unique<AbrBrush>();
    b->diameter = diameter;
    b->roundness = 100;
    return b;
}

// Converts one brush; the caller owns the record.
std::unique_ptr<Brush> convert(std::unique_ptr<AbrBrush> brush, const QStringList& transparent = {})
{
    AbrBrushList list;
    list.push_back(std::move(brush));
    QList<Brush*> out = AbrLoad::toBrushes(list, transparent);
    EXPECT_EQ(out.size(), 1);
    return std::unique_ptr<Brush>(out.isEmpty() ? nullptr : out.first());
}

TEST(AbrRecordsTest, ABrushWithoutOptionsGetsTheFixedValues)
{
    PaintEngine::getInstance()->uid = 42;
    for (float diameter : {0.0f, 30.0f, 800.0f, 5000.0f}) {
        SCOPED_TRACE(diameter);
        const auto r = convert(plainBrush(diameter));
        EXPECT_EQ(r->id().size(), 32u);
        EXPECT_EQ(r->pkgid().size(), 32u);
        EXPECT_EQ(r->userid(), "42");
        EXPECT_EQ(r->comefrom(), Abr);
        EXPECT_EQ(r->shapefiltertype(), 2);
        EXPECT_FALSE(r->useshape());
        EXPECT_FALSE(r->square());
        EXPECT_FLOAT_EQ(r->spacing(), 0.3f);
        EXPECT_FLOAT_EQ(r->alpha(), 1);
        EXPECT_FLOAT_EQ(r->brushflow(), 1);
        EXPECT_TRUE(r->supportpressure());
        EXPECT_EQ(uint32_t(r->color()), 0xFF000000u);
        EXPECT_EQ(r->ver(), 31);
        EXPECT_TRUE(r->has_rgbtoalpha());
        EXPECT_FALSE(r->rgbtoalpha().value());
        const float scale = std::min(10.0f, std::sqrt(30.0f));
        EXPECT_NEAR(r->width(), std::min(500.0f * scale, std::clamp(diameter, 1.0f, 3000.0f)), 0.01f);
        EXPECT_NEAR(r->maxwidth(), 500.0f * std::min(scale, r->bruwmaxscale()), 0.01f);
        EXPECT_NEAR(r->bruwscale(), r->width() / r->maxwidth(), 1e-5f);
        EXPECT_EQ(r->fingerpressufade(), r->width() > 100.1f);
        EXPECT_FALSE(r->usedualbrush());
        EXPECT_FALSE(r->has_dualbrush());
    }
    PaintEngine::getInstance()->uid = 0;
}

TEST(AbrRecordsTest, TipValuesBecomeOurs)
{
    struct Case {
        float angle;
        float rotation;
    };
    for (const Case& c : {Case{30, 330}, Case{-30, 30}, Case{0, 0}}) {
        auto b = plainBrush(20);
        b->angle = c.angle;
        b->roundness = 40;
        b->hardness = 60;
        b->spacing = 50;
        b->spacingEnabled = true;
        const auto r = convert(std::move(b));
        EXPECT_FLOAT_EQ(r->rotation(), c.rotation);
        EXPECT_FLOAT_EQ(r->roundness(), 0.4f);
        EXPECT_FLOAT_EQ(r->hardness(), 0.6f);
        EXPECT_FLOAT_EQ(r->spacing(), 0.5f);
    }
    // A sampled tip: its shape, hard and square, under its name without
    // hyphens.
    auto b = plainBrush(20);
    b->computed = false;
    b->tipId = QStringLiteral("ab-cd-ef");
    b->hardness = 10;
    b->spacing = 0;
    b->spacingEnabled = true;
    const auto r = convert(std::move(b));
    EXPECT_EQ(r->masktexpath(), "abcdef");
    EXPECT_TRUE(r->useshape());
    EXPECT_TRUE(r->square());
    EXPECT_FLOAT_EQ(r->hardness(), 1);
    EXPECT_EQ(r->shapefiltertype(), 0);
    EXPECT_FLOAT_EQ(r->spacing(), 0.01f);
}

TEST(AbrRecordsTest, ToolOptionsOfZeroKeepFullOpacity)
{
    auto b = plainBrush(20);
    b->toolOptions = std::make_unique<AbrToolOptions>();
    b->toolOptions->opacity = 0;
    b->toolOptions->flow = 40;
    b->toolOptions->blendMode = QStringLiteral("Mltp");
    const auto r = convert(std::move(b));
    EXPECT_FLOAT_EQ(r->alpha(), 1);
    EXPECT_FLOAT_EQ(r->brushflow(), 0.4f);
    EXPECT_EQ(r->blendtype(), MULTIPLY);
}

TEST(AbrRecordsTest, TextureValuesAndTheirSignsWithTransparency)
{
    struct Case {
        int contrast;
        int brightness;
        bool transparent;
        int outContrast;
        int depth;
        bool reverse;
    };
    const Case cases[] = {
        {100, 100, false, 100, 38, true},  {-100, -100, false, -100, -38, true},
        {50, 0, false, 25, 0, true},       {-50, 100, true, -25, -38, false},
        {0, -100, true, 0, 38, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contrast);
        auto b = plainBrush(20);
        b->useTexture = true;
        b->texture = std::make_unique<AbrTexture>();
        b->texture->patternId = QStringLiteral("pat-1");
        b->texture->contrast = c.contrast;
        b->texture->brightness = c.brightness;
        b->texture->invert = true;
        b->texture->scale = 150;
        b->texture->depth = 75;
        b->texture->blendMode = QStringLiteral("linearHeight");
        const auto r = convert(std::move(b), c.transparent ? QStringList{QStringLiteral("pat1")} : QStringList{});
        EXPECT_EQ(r->texpath(), "pat1");
        EXPECT_TRUE(r->usetex());
        EXPECT_EQ(r->contrast(), c.outContrast);
        EXPECT_EQ(r->depth(), c.depth);
        EXPECT_EQ(r->reversetex(), c.reverse);
        EXPECT_FLOAT_EQ(r->texscale(), 1.5f);
        EXPECT_NEAR(r->depth2(), 1 - 75.49f / 100, 1e-5);
        EXPECT_EQ(r->texblendtype(), TEX_LINEAR_HEIGHT_V2);
    }
}

TEST(AbrRecordsTest, APatternStampTakesTheTextureFromItsOwnPattern)
{
    for (bool impressionist : {false, true}) {
        SCOPED_TRACE(impressionist);
        auto b = plainBrush(20);
        b->useTexture = true;
        b->texture = std::make_unique<AbrTexture>();
        b->texture->patternId = QStringLiteral("texture-pattern");
        b->texture->scale = 300;
        b->patternStamp = std::make_unique<AbrPatternStamp>();
        b->patternStamp->patternId = QStringLiteral("stamp-pattern");
        b->patternStamp->impressionist = impressionist;
        b->patternStamp->aligned = !impressionist;
        const auto r = convert(std::move(b));
        EXPECT_EQ(r->texpath(), "stamppattern");
        EXPECT_TRUE(r->usetexcolor());
        EXPECT_TRUE(r->usetex());
        EXPECT_EQ(r->brutexpingpu(), !impressionist);
        EXPECT_EQ(r->texsampcenter(), impressionist);
        EXPECT_FLOAT_EQ(r->texoffsetv2(), impressionist ? 1.0f : 0.0f);
        // The texture's own values are not used with a stamp.
        EXPECT_FLOAT_EQ(r->texscale(), 1);
    }
}

TEST(AbrRecordsTest, BlendModesMapByTheirIdentifiers)
{
    struct Case {
        const char* id;
        BruBlendMode blend;
        BruTexBlendMode texture;
        DualBruBlendMode dual;
    };
    const Case cases[] = {
        {"Nrml", NORMAL, TEX_MULTIPLY, DUAL_NORMAL},
        {"Drkn", DARK, TEX_DARK, DUAL_DARK},
        {"linearBurn", LINEAR_BURN, TEX_LINEAR_BURN, DUAL_LINEAR_BURN},
        {"hardMix", HARD_MIX, TEX_HARD_MIX, DUAL_HARD_MIX},
        {"Sbtr", NORMAL, TEX_SUBTRACT, DUAL_NORMAL},
        {"blendSubtraction", SUBTRACT, TEX_MULTIPLY, DUAL_NORMAL},
        {"Hght", NORMAL, TEX_HEIGHT_V2, DUAL_NORMAL},
        {"linearHeight", NORMAL, TEX_LINEAR_HEIGHT_V2, DUAL_LINEAR_HEIGHT},
        {"H   ", HUE, TEX_MULTIPLY, DUAL_NORMAL},
        {"Lmns", LUMINOSITY, TEX_MULTIPLY, DUAL_NORMAL},
        {"noSuchMode", NORMAL, TEX_MULTIPLY, DUAL_NORMAL},
        {"", NORMAL, TEX_MULTIPLY, DUAL_NORMAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto b = plainBrush(20);
        b->toolOptions = std::make_unique<AbrToolOptions>();
        b->toolOptions->blendMode = QString::fromLatin1(c.id);
        b->texture = std::make_unique<AbrTexture>();
        b->texture->blendMode = QString::fromLatin1(c.id);
        b->useDualBrush = true;
        b->dualBrush = std::make_unique<AbrDualBrush>();
        b->dualBrush->blendMode = QString::fromLatin1(c.id);
        b->dualBrush->diameter = 10;
        const auto r = convert(std::move(b));
        EXPECT_EQ(r->blendtype(), c.blend);
        EXPECT_EQ(r->texblendtype(), c.texture);
        EXPECT_EQ(r->dualblendmode(), c.dual);
    }
}

TEST(AbrRecordsTest, DynamicsScatterAndColourMapOntoOurOptions)
{
    auto control = [](int source, float jitter, float minimum) {
        auto c = std::make_unique<AbrControl>();
        c->source = source;
        c->jitter = jitter;
        c->minimum = minimum;
        return c;
    };
    struct RotCase {
        int source;
        ShapeRotType type;
    };
    for (const RotCase& rc : {RotCase{0, ROT}, RotCase{8, ROT}, RotCase{5, START_ROT}, RotCase{6, PATH_ROT},
                              RotCase{2, PRESSURE}, RotCase{3, PATH_ROT}}) {
        auto b = plainBrush(20);
        b->useTipDynamics = true;
        b->tipDynamics = std::make_unique<AbrTipDynamics>();
        b->tipDynamics->angleControl = control(rc.source, 50, 0);
        EXPECT_EQ(convert(std::move(b))->shaperottype(), rc.type) << rc.source;
    }

    auto b = plainBrush(20);
    b->useTipDynamics = true;
    b->tipDynamics = std::make_unique<AbrTipDynamics>();
    b->tipDynamics->sizeControl = control(2, 40, 0);
    b->tipDynamics->minimumDiameter = 20;
    b->tipDynamics->minimumRoundness = 30;
    b->tipDynamics->roundnessControl = control(0, 60, 0);
    b->tipDynamics->flipY = true;
    b->useTransfer = true;
    b->transfer = std::make_unique<AbrTransfer>();
    b->transfer->opacityControl = control(2, 0, 25);
    b->transfer->flowControl = control(2, 170, 35);
    b->useColorDynamics = true;
    b->colorDynamics = std::make_unique<AbrColorDynamics>();
    b->colorDynamics->control = control(1, 20, 0);
    b->colorDynamics->hue = 10;
    b->useScatter = true;
    b->scatter = std::make_unique<AbrScatter>();
    b->scatter->count = 3.4f;
    b->scatter->scatterControl = control(0, 120, 0);
    b->wetEdges = true;
    b->wetness = 10;
    b->mix = 20;
    const auto r = convert(std::move(b));
    EXPECT_FLOAT_EQ(r->smallwidthpercent(), 0.2f);
    EXPECT_FLOAT_EQ(r->dynamicwidth(), 0.4f);
    EXPECT_FLOAT_EQ(r->roundnessdynamic(), 0.6f);
    EXPECT_FLOAT_EQ(r->roundnessmin(), 0.3f);
    EXPECT_TRUE(r->shapedynamicflipy());
    EXPECT_TRUE(r->transmit());
    EXPECT_FLOAT_EQ(r->smallalpha(), 0.25f);
    EXPECT_FALSE(r->opacitysmooth());
    EXPECT_FLOAT_EQ(r->smallbrushflowpercent(), 0.35f);
    // Colour dynamics keep the flow jitter at most 1.
    EXPECT_FLOAT_EQ(r->dynamicbrushflow(), 1.0f);
    EXPECT_TRUE(r->opencolorrand());
    EXPECT_TRUE(r->opencolorpres());
    EXPECT_FLOAT_EQ(r->colorpresc(), 0.2f);
    EXPECT_FLOAT_EQ(r->colorrandc(), 0);
    EXPECT_FLOAT_EQ(r->colorrandh(), 0.1f);
    EXPECT_EQ(r->spreadpoints(), 3);
    EXPECT_FLOAT_EQ(r->spreadval(), 1.2f);
    EXPECT_TRUE(r->spread());
    EXPECT_NEAR(r->spacing(), 0.3f * 2.2f, 1e-5);
    EXPECT_TRUE(r->wateredge());
    EXPECT_TRUE(r->mixcolopen());
    EXPECT_FLOAT_EQ(r->mixcolstren(), 0.8f);
}

TEST(AbrRecordsTest, ADualBrushHangsInItsMainRecordWithoutTexture)
{
    auto b = plainBrush(5000);
    b->useDualBrush = true;
    b->useTexture = true;
    b->texture = std::make_unique<AbrTexture>();
    b->texture->patternId = QStringLiteral("pat");
    b->dualBrush = std::make_unique<AbrDualBrush>();
    AbrDualBrush& d = *b->dualBrush;
    d.diameter = 800;
    d.angle = 45;
    d.roundness = 50;
    d.name = QStringLiteral("Second");
    d.tipId = QStringLiteral("ti-p2");
    d.blendMode = QStringLiteral("Ovrl");
    d.useScatter = true;
    d.scatter = std::make_unique<AbrScatter>();
    d.scatter->count = 1;
    const auto r = convert(std::move(b));
    EXPECT_FLOAT_EQ(r->width(), 500);
    EXPECT_TRUE(r->usedualbrush());
    EXPECT_EQ(r->dualblendmode(), DUAL_OVERLAY);
    ASSERT_TRUE(r->has_dualbrush());
    const Brush& s = r->dualbrush();
    EXPECT_EQ(r->dualbrushid(), s.id());
    EXPECT_NE(s.id(), r->id());
    EXPECT_EQ(s.pkgid(), r->pkgid());
    EXPECT_TRUE(s.isassistbrush());
    EXPECT_FLOAT_EQ(s.width(), 80);
    EXPECT_FLOAT_EQ(s.bruwmaxscale(), 0.16f);
    EXPECT_FLOAT_EQ(s.rotation(), 315);
    EXPECT_FLOAT_EQ(s.roundness(), 0.5f);
    EXPECT_EQ(s.name(), "Second");
    EXPECT_EQ(s.masktexpath(), "tip2");
    EXPECT_TRUE(s.useshape());
    EXPECT_FLOAT_EQ(s.dynamicspreadpoints(), 1);
    EXPECT_TRUE(s.spread());
    EXPECT_FALSE(s.usetex());
    EXPECT_EQ(s.texpath(), "");
    EXPECT_FALSE(s.has_dualbrush());
    EXPECT_EQ(r->texpath(), "pat");
}

} // namespace
