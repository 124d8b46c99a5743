// Size model, stroke predicates, content hash, record upgrades and the
// one-time spacing conversion.
#include "brush_object_test_support.h"

#include "BrushManager.h"
#include "BrushRules.h"
#include "BrushUpgradeSpace.h"

#include "DrawModel.pb.h"

namespace orv::test {
namespace {

using BrushObjectRules = BrushObjectTest;

Brush sized(float spacing, float maxScale, float scale = 0.0f, float width = 0.0f)
{
    Brush b;
    b.set_spacing(spacing);
    b.set_bruwmaxscale(maxScale);
    b.set_bruwscale(scale);
    b.set_width(width);
    return b;
}

TEST_F(BrushObjectRules, LargestWidthAtItsLimits)
{
    struct Case {
        float spacing, maxScale;
        float factor, largest, storedMaxScale;
    };
    const Case cases[] = {
        {0.04f, 3.0f, 2.0f, 1000.0f, 3.0f},
        {2.0f, 1.0f, 10.0f, 500.0f, 1.0f},     // factor capped at 10
        {1.0f, 20.0f, 10.0f, 5000.0f, 20.0f},  // the cap wins over a larger scale
        {1.0f, 0.0f, 10.0f, 500.0f, 1.0f},     // unset scale reads and stores 1
        {1.0f, 0.000009f, 10.0f, 500.0f, 1.0f},
        {1.0f, 0.00001f, 10.0f, 0.005f, 0.00001f}, // the smallest set scale
        {0.0f, 1.0f, 0.0f, 0.0f, 1.0f},
        {-1.0f, 1.0f, 0.0f, 0.0f, 1.0f},       // no NaN from a negative spacing
    };
    for (const Case& c : cases) {
        Brush b = sized(c.spacing, c.maxScale);
        EXPECT_FLOAT_EQ(spacingSizeFactor(b), c.factor) << c.spacing;
        EXPECT_FLOAT_EQ(brushMaxWidth(b, BRUSH_TYPE_PEN), c.largest) << c.spacing << " " << c.maxScale;
        EXPECT_FLOAT_EQ(b.bruwmaxscale(), c.storedMaxScale) << c.maxScale;
    }
}

TEST_F(BrushObjectRules, UnsetScaleIsStoredUnclamped)
{
    Brush b = sized(1.0f, 1.0f, 0.0f, 750.0f);
    EXPECT_FLOAT_EQ(brushWScale(b, BRUSH_TYPE_PEN), 1.5f);
    EXPECT_FLOAT_EQ(b.bruwscale(), 1.5f);
    Brush empty = sized(0.0f, 1.0f, 0.0f, 10.0f); // largest width 0
    EXPECT_FLOAT_EQ(brushWScale(empty, BRUSH_TYPE_PEN), 0.0f);
}

TEST_F(BrushObjectRules, SetWidthClampsTheScaleAndMovesTheDualBrush)
{
    struct Case {
        float width, scale, stored;
    };
    // A width of 0 or less gives scale 0, which counts as unset and is taken
    // from the current width again: the size stays.
    for (const Case& c : {Case{1000.0f, 1.0f, 500.0f}, Case{100.0f, 0.2f, 100.0f}, Case{0.0f, 0.5f, 250.0f},
                          Case{-3.0f, 0.5f, 250.0f}}) {
        Brush b = sized(1.0f, 1.0f, 0.5f, 250.0f);
        *b.mutable_dualbrush() = sized(0.04f, 3.0f, 0.0f, 40.0f);
        setBrushWidth(b, c.width, BRUSH_TYPE_PEN, false, false);
        EXPECT_FLOAT_EQ(b.bruwscale(), c.scale) << c.width;
        EXPECT_FLOAT_EQ(b.width(), c.stored) << c.width;
        EXPECT_FLOAT_EQ(b.dualbrush().width(), 1000.0f * c.scale) << c.width;
    }
}

TEST_F(BrushObjectRules, FollowingTheSmallWidth)
{
    Brush b;
    b.set_width(10.0f);
    b.set_minwidth(1.0f);
    b.set_smallwidth(5.0f);
    b.set_maxwidth(100.0f);
    followSmallWidth(b, 20.0f);
    EXPECT_FLOAT_EQ(b.smallwidth(), 10.0f);

    b.set_smallwidth(5.0f);
    b.set_maxwidth(8.0f);
    followSmallWidth(b, 20.0f);
    EXPECT_FLOAT_EQ(b.smallwidth(), 8.0f); // capped at maxWidth

    b.set_smallwidth(5.0f);
    b.set_minwidth(11.0f); // a - b + 1 = 0
    followSmallWidth(b, 20.0f);
    EXPECT_FLOAT_EQ(b.smallwidth(), 5.0f);
}

TEST_F(BrushObjectRules, DiffParamsAndLibrarySync)
{
    auto w = makeBrush("sync-1");
    w->prepareForType(BRUSH_TYPE_SMEAR);
    BrushWraper* library = w.get();
    setBrushByIdLookup([library](const QString& id) { return id == QLatin1String("sync-1") ? library : nullptr; });

    setBrushDiffParam(*w->brush, 0.5f, BRUSH_TYPE_SMEAR, 2);
    EXPECT_FLOAT_EQ(w->diff->smearopacity(), 0.5f);
    setBrushDiffParam(*w->brush, 3.0f, BRUSH_TYPE_SMEAR, 99);
    EXPECT_FLOAT_EQ(w->brush->width(), 50.0f);
    // A copy of the record does not make the library brush store anything.
    Brush copy(*w->brush);
    setBrushDiffParam(copy, 0.125f, BRUSH_TYPE_SMEAR, 2);
    EXPECT_FLOAT_EQ(w->diff->smearopacity(), 0.5f);
    refreshMaxWidth(*w->brush, BRUSH_TYPE_SMEAR);
    EXPECT_FLOAT_EQ(w->diff->smearmaxwidth(), 500.0f);

    // Back to the brush manager's own lookup.
    BrushManager::installDatabaseCodec();
}

TEST_F(BrushObjectRules, StrokePredicates)
{
    struct Case {
        const char* what;
        int brushType;
        bool eraser, mix, dual, salix, allowMix;
        bool smear, plain;
        int mixing;
    };
    const Case cases[] = {
        {"normal", 0, false, false, false, false, true, false, true, 0},
        {"normal mixing", 0, false, true, false, false, true, true, false, 0},
        {"mixing with dual brush", 0, false, true, true, false, true, false, true, 0},
        {"mixing on salix line", 0, false, true, false, true, true, false, true, 0},
        {"mixing eraser", 0, true, true, false, false, true, false, true, 0},
        {"mixing switched off", 0, false, true, false, false, false, false, true, 0},
        {"smear", 1, false, false, false, false, true, true, false, 0},
        {"smear mixing", 1, false, true, false, false, true, true, false, 1},
        {"other type", 2, false, true, false, false, true, false, false, 0},
    };
    for (const Case& c : cases) {
        Brush b;
        b.set_eraser(c.eraser);
        b.set_mixcolopen(c.mix);
        b.set_usedualbrush(c.dual);
        EXPECT_EQ(needSmearRender(c.brushType, &b, c.salix, c.allowMix), c.smear) << c.what;
        EXPECT_EQ(isPlainNormalStroke(c.brushType, &b, c.salix, c.allowMix), c.plain) << c.what;
        EXPECT_EQ(isMixingSmearStroke(c.brushType, &b, c.salix, c.allowMix), c.mixing) << c.what;
    }
    EXPECT_TRUE(needSmearRender(1, nullptr, false, true));
    EXPECT_TRUE(isPlainNormalStroke(0, nullptr, false, true));

    DrawLine line;
    EXPECT_FALSE(isSalixLeafLine(nullptr));
    for (auto [type, salix] : {std::pair{1, false}, std::pair{4, true}, std::pair{5, true}, std::pair{0, false}}) {
        line.set_linetype(DrawLine::LineType(type));
        EXPECT_EQ(isSalixLeafLine(&line), salix) << type;
        EXPECT_EQ(isSalixLeafLineType(type), salix) << type;
    }
}

TEST_F(BrushObjectRules, UserTexturesAndRibbons)
{
    struct Case {
        const char* path;
        bool user;
    };
    for (const Case& c : {Case{"", false}, Case{"ps12", false}, Case{"pt3", false}, Case{"PT3", false},
                          Case{":/orveng/tex/shape/a.png", false}, Case{"qrc:/x.png", false},
                          Case{"icons/qb", false}, Case{"1700000000000", true}, Case{"/home/u/tex.png", true},
                          Case{"file:///home/u/tex.png", true}}) {
        Brush b;
        b.set_texpath(c.path);
        b.set_masktexpath(c.path);
        EXPECT_EQ(isUserTexture(b), c.user) << c.path;
        EXPECT_EQ(isUserMaskTexture(b), c.user) << c.path;
    }

    Brush ribbon;
    ribbon.set_ribbon(true);
    ribbon.set_useshape(true);
    ribbon.set_masktexpath("ps1");
    EXPECT_TRUE(isRibbonShapeBrush(ribbon, false));
    Brush main;
    EXPECT_FALSE(isRibbonShapeBrush(main, true));
    *main.mutable_dualbrush() = ribbon;
    EXPECT_FALSE(isRibbonShapeBrush(main, true)); // dual brush not in use
    main.set_usedualbrush(true);
    EXPECT_TRUE(isRibbonShapeBrush(main, true));
    EXPECT_FALSE(isRibbonShapeBrush(main, false));
    ribbon.clear_masktexpath();
    EXPECT_FALSE(isRibbonShapeBrush(ribbon, false));
}

TEST_F(BrushObjectRules, ContentHashIgnoresIdentityFieldsOnly)
{
    Brush a = sized(1.0f, 1.0f, 0.1f, 50.0f);
    a.set_id("same");
    a.set_name("one");
    a.set_sortindex(3);
    a.mutable_dualbrush()->set_name("dual one");
    Brush b(a);
    b.set_name("two");
    b.set_sortindex(9);
    b.set_creator("someone");
    b.set_pkgid("other");
    b.set_iconpath("icons/x");
    b.mutable_dualbrush()->set_name("dual two");
    const QString hash = brushContentHash(a);
    EXPECT_EQ(hash.size(), 32);
    EXPECT_EQ(hash, hash.toLower());
    EXPECT_EQ(brushContentHash(b), hash);
    b.set_width(51.0f);
    EXPECT_NE(brushContentHash(b), hash);
    Brush c(a);
    c.set_id("other id");
    EXPECT_NE(brushContentHash(c), hash);
}

// Record upgrades.
struct UpgradeCase {
    const char* what;
    std::function<void(Brush&)> given;
    bool changed;
    std::function<void(const Brush&)> check;
};

TEST_F(BrushObjectRules, UpgradesToTheCurrentVersion)
{
    const UpgradeCase cases[] = {
        {"version 5 user record",
         [](Brush& b) {
             b.set_ver(5);
             b.set_transmit(true);
             b.set_smallbrushflowpercent(0.3f);
             b.set_minwidth(0.5f);
             b.set_maxwidth(200.0f);
         },
         true,
         [](const Brush& b) {
             EXPECT_EQ(b.ver(), 31);
             EXPECT_FLOAT_EQ(b.smallalpha(), 0.3f);
             EXPECT_EQ(b.contrast(), 100);
             EXPECT_EQ(b.depth(), 15);
             EXPECT_FALSE(b.transmit());
             EXPECT_TRUE(b.brushflowsmooth());
             EXPECT_FLOAT_EQ(b.hollowalpha(), 1.0f);
             EXPECT_EQ(b.hollowcolor(), -1);
             EXPECT_TRUE(b.holalpind());
             EXPECT_FLOAT_EQ(b.minwidth(), 1.0f);
             EXPECT_FLOAT_EQ(b.maxwidth(), 200.0f);
         }},
        {"version 11 without transmit",
         [](Brush& b) {
             b.set_ver(11);
             b.set_minwidth(1.0f);
             b.set_maxwidth(0.5f);
             b.set_brushflowsmooth(true);
             b.set_smallalpha(0.7f);
             b.set_rotflowfinger(true);
         },
         true,
         [](const Brush& b) {
             EXPECT_FALSE(b.brushflowsmooth());
             EXPECT_FLOAT_EQ(b.smallalpha(), 0.7f);
             EXPECT_FLOAT_EQ(b.maxwidth(), 1.0f);
             EXPECT_EQ(b.shaperottype(), PATH_ROT);
         }},
        {"version 22 only sets the hollow flag",
         [](Brush& b) {
             b.set_ver(22);
             b.set_minwidth(1.0f);
             b.set_maxwidth(10.0f);
             b.set_hollowalpha(0.5f);
         },
         true,
         [](const Brush& b) {
             EXPECT_TRUE(b.holalpind());
             EXPECT_FLOAT_EQ(b.hollowalpha(), 0.5f);
             EXPECT_EQ(b.shaperottype(), ROT);
         }},
        {"built-in version 20 keeps its old fields",
         [](Brush& b) {
             b.set_ver(20);
             b.set_buildin(true);
             b.set_minwidth(0.5f);
             b.set_transmit(true);
             b.set_hollowalpha(0.5f);
             b.set_rotflowfinger(true);
         },
         true,
         [](const Brush& b) {
             EXPECT_EQ(b.ver(), 31);
             EXPECT_FLOAT_EQ(b.minwidth(), 0.5f);
             EXPECT_TRUE(b.transmit());
             EXPECT_FLOAT_EQ(b.hollowalpha(), 0.5f);
             EXPECT_EQ(b.shaperottype(), PATH_ROT);
         }},
        {"version 30 drag offset",
         [](Brush& b) {
             b.set_ver(30);
             b.set_minwidth(1.0f);
             b.set_maxwidth(10.0f);
             b.set_enginever(2);
             b.set_texoffsettype(true);
             b.set_texoffsetv2(0.4f);
             b.set_shaperottype(START_ROT);
         },
         true,
         [](const Brush& b) {
             EXPECT_FLOAT_EQ(b.texdragoffset(), 0.4f);
             EXPECT_FLOAT_EQ(b.texoffsetv2(), 0.0f);
             EXPECT_EQ(b.shaperottype(), START_ROT);
         }},
        {"version 30 without offset type",
         [](Brush& b) {
             b.set_ver(30);
             b.set_minwidth(1.0f);
             b.set_maxwidth(10.0f);
             b.set_enginever(2);
             b.set_texoffsetv2(0.4f);
             b.set_texdragoffset(0.9f);
         },
         true,
         [](const Brush& b) {
             EXPECT_FLOAT_EQ(b.texdragoffset(), 0.0f);
             EXPECT_FLOAT_EQ(b.texoffsetv2(), 0.4f);
         }},
        {"version 29 ping-pong texture",
         [](Brush& b) {
             b.set_ver(29);
             b.set_minwidth(1.0f);
             b.set_maxwidth(10.0f);
             b.set_usetex(true);
             b.set_brutexpingpu(true);
             b.set_enginever(2);
             b.set_texoffsetv2(0.4f);
             b.set_texdragoffset(0.3f);
         },
         true,
         [](const Brush& b) {
             EXPECT_FLOAT_EQ(b.texoffsetv2(), 0.0f);
             EXPECT_FLOAT_EQ(b.texdragoffset(), 0.0f);
         }},
        {"version 25 ping-pong texture of engine 0",
         [](Brush& b) {
             b.set_ver(25);
             b.set_minwidth(1.0f);
             b.set_maxwidth(10.0f);
             b.set_usetex(true);
             b.set_brutexpingpu(true);
             b.set_usetexoffset(true);
         },
         true, [](const Brush& b) { EXPECT_FALSE(b.usetexoffset()); }},
        {"current version untouched",
         [](Brush& b) {
             b.set_ver(31);
             b.set_minwidth(1.0f);
             b.set_maxwidth(10.0f);
             b.set_enginever(2);
             b.set_texoffsetv2(0.4f);
         },
         false, [](const Brush& b) { EXPECT_FLOAT_EQ(b.texoffsetv2(), 0.4f); }},
        {"current version with a small minimum",
         [](Brush& b) {
             b.set_ver(31);
             b.set_minwidth(0.5f);
             b.set_maxwidth(10.0f);
         },
         true,
         [](const Brush& b) {
             EXPECT_FLOAT_EQ(b.minwidth(), 1.0f);
             EXPECT_EQ(b.ver(), 31);
         }},
        {"newer version set back",
         [](Brush& b) {
             b.set_ver(40);
             b.set_minwidth(1.0f);
             b.set_maxwidth(10.0f);
             b.set_enginever(2);
             b.set_texoffsettype(true);
             b.set_texoffsetv2(0.4f);
         },
         true,
         [](const Brush& b) {
             EXPECT_EQ(b.ver(), 31);
             EXPECT_FLOAT_EQ(b.texoffsetv2(), 0.4f);
         }},
        {"dual brush of a current record",
         [](Brush& b) {
             b.set_ver(31);
             b.set_minwidth(1.0f);
             b.set_maxwidth(10.0f);
             b.mutable_dualbrush()->set_ver(5);
             b.mutable_dualbrush()->set_smallbrushflowpercent(0.25f);
         },
         true,
         [](const Brush& b) {
             EXPECT_EQ(b.dualbrush().ver(), 31);
             EXPECT_FLOAT_EQ(b.dualbrush().smallalpha(), 0.25f);
             EXPECT_EQ(b.dualbrush().depth(), 15);
         }},
    };
    for (const UpgradeCase& c : cases) {
        Brush b;
        c.given(b);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(upgradeBrushParams(b), c.changed);
        c.check(b);
        EXPECT_EQ(b.ver(), 31);
        EXPECT_FALSE(upgradeBrushParams(b)); // a second run changes nothing
    }
}

// The one-time spacing conversion.
TEST_F(BrushObjectRules, ShapeSpacingIsScaledOnceByTheDrawnWidth)
{
    auto preset = makeBrush("space-1");
    auto user = makeBrush("space-1");
    for (BrushWraper* w : {preset.get(), user.get()}) {
        w->brush->set_useshape(true);
        w->brush->set_masktexpath("ps9");
        w->brush->set_spacing(0.25f);
        w->brush->set_dynamicspa(6.0f);
    }
    QStringList asked;
    const BrushShapeTextureLookup lookup = [&asked](const QString& path) {
        asked << path;
        return std::optional<BrushShapeTextureInfo>(BrushShapeTextureInfo{256, 64, 192});
    };
    QList<BrushWraper*> presets, users;
    updateBrushSpaceOf(preset.get(), user.get(), lookup, presets, users);
    EXPECT_EQ(asked, QStringList{QStringLiteral(":/orveng/tex/shape/9.png")});
    EXPECT_EQ(presets, QList<BrushWraper*>{preset.get()});
    EXPECT_EQ(users, QList<BrushWraper*>{user.get()});
    EXPECT_FLOAT_EQ(user->brush->spacing(), 0.5f);
    EXPECT_FLOAT_EQ(preset->brush->spacing(), 0.5f);
    EXPECT_FLOAT_EQ(user->brush->dynamicspa(), 10.0f); // capped
    EXPECT_FLOAT_EQ(preset->brush->dynamicspa(), 10.0f);
    ASSERT_NE(user->diff, nullptr);
    EXPECT_FLOAT_EQ(user->diff->brushspacing(), 0.5f);
    EXPECT_FLOAT_EQ(user->diff->eraserspacing(), 0.5f);
    EXPECT_FLOAT_EQ(user->diff->smearspacing(), 0.5f);
    EXPECT_TRUE(user->brush->newspacecaltype());
    EXPECT_TRUE(preset->brush->newspacecaltype());

    // Once marked, nothing happens again.
    presets.clear();
    users.clear();
    updateBrushSpaceOf(preset.get(), user.get(), lookup, presets, users);
    EXPECT_TRUE(presets.isEmpty());
    EXPECT_TRUE(users.isEmpty());
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(BrushObjectRules, SpacingConversionWithoutUsableImage)
{
    struct Case {
        const char* what;
        bool useShape;
        const char* mask;
        std::optional<BrushShapeTextureInfo> info;
        bool hasUser;
    };
    const Case cases[] = {
        {"image cannot be loaded", true, "ps1", std::nullopt, true},
        {"no shape", false, "ps1", BrushShapeTextureInfo{256, 0, 128}, true},
        {"no shape name", true, "", BrushShapeTextureInfo{256, 0, 128}, true},
        {"shape name leaves its folder", true, "../x", BrushShapeTextureInfo{256, 0, 128}, true},
        {"no drawn columns", true, "ps1", BrushShapeTextureInfo{256, 5, 5}, true},
        {"no user brush", true, "ps1", BrushShapeTextureInfo{256, 0, 128}, false},
    };
    for (const Case& c : cases) {
        auto preset = makeBrush("space-2");
        auto user = makeBrush("space-2");
        user->brush->set_useshape(c.useShape);
        user->brush->set_masktexpath(c.mask);
        user->brush->set_spacing(0.25f);
        QList<BrushWraper*> presets, users;
        updateBrushSpaceOf(preset.get(), c.hasUser ? user.get() : nullptr,
                           [&c](const QString&) { return c.info; }, presets, users);
        EXPECT_FLOAT_EQ(user->brush->spacing(), 0.25f) << c.what;
        EXPECT_EQ(presets.size(), 1) << c.what;
        EXPECT_EQ(users.size(), c.hasUser ? 1 : 0) << c.what;
        EXPECT_EQ(user->brush->newspacecaltype(), c.hasUser) << c.what;
    }
}

} // namespace
} // namespace orv::test
