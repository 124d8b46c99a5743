// A brush's parameters by key: every key reads back what was written and
// writes its own field only; read-only, renamed and unknown keys; the size
// keys; the parameter object form.
#include "brush_object_test_support.h"

#include "BrushManager.h"
#include "EngineServices.h"
#include "PaintEngine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <set>

namespace orv::test {
namespace {

using google::protobuf::FieldDescriptor;

// Keys whose field is named differently.
const std::map<std::string, std::string>& renamedKeys()
{
    static const std::map<std::string, std::string> map = {
        {"visible", "isVisible"},
        {"buildin", "buildIn"},
        {"roundnessHori", "roundNessHori"},
        {"texPingpu", "bruTexPingpu"},
        {"hollowCol", "hollowColor"},
        {"hollowAlp", "hollowAlpha"},
        {"sellerId", "marketSellerId"},
        {"sellerNick", "marketSellerNick"},
        {"borderStren", "borderStrength"},
        {"borderBlendType", "borderBlendMode"},
        {"waterBorder", "waterEdge"},
        {"waterBorderStren", "waterEdgeStren"},
        {"waterBorderBleStren", "waterEdgeBleStren"},
        {"waterBorderDepth", "waterColorDepth"},
        {"shapeDynFlipX", "shapeDynamicFlipX"},
        {"shapeDynFlipY", "shapeDynamicFlipY"},
        {"texOffsetVal", "texOffsetV2"},
        {"fingerPressureFade", "fingerPressuFade"},
        {"colPreMinP", "colorPresMinP"},
        {"widthPressFun", "widthPressFunc"},
        {"flowPressFun", "flowPressFunc"},
        {"assistBrush", "isAssistBrush"},
        {"texOffsetLineRand", "texOffsetLineRnd"},
        {"strokeBru", "isStrokeBru"},
        {"tiltW", "tiltWidth"},
    };
    return map;
}

const FieldDescriptor* fieldOfKey(const std::string& key)
{
    auto it = renamedKeys().find(key);
    return Brush::descriptor()->FindFieldByName(it == renamedKeys().end() ? key : it->second);
}

const std::vector<std::string> kBoolRW = {
    "rotFlowFinger", "roundnessHori", "useTex", "reverseTex", "texPingpu", "useTexOffset", "useShape",
    "reverseShape", "opacitySmooth", "supportPressure", "shapeColor", "square", "rgbToAlpha", "speedPress",
    "holAlpInd", "transmit", "pressReverse", "pressUsePercent", "spread", "spreadXY", "openColorRand",
    "openColorPres", "allBrushRect", "brushFlowSmooth", "noAA", "openTaper", "taperEffect", "newSpaceCalType",
    "border", "waterBorder", "mixColOpen", "shapeDynFlipX", "shapeDynFlipY", "texOffsetType",
    "fingerPressureFade", "assistBrush", "useDualBrush", "useTexColor", "texSampCenter", "texOffsetLineRand",
    "noUseStroke", "strokeColorInd", "strokeBru", "rgbAssiColScal", "ribbon", "tiltOpened",
    "pressureCurveIndependent"};
const std::vector<std::string> kBoolRO = {"visible", "eraser", "pixelPen", "buildin"};
const std::vector<std::string> kIntRW = {
    "color", "contrast", "depth", "hollowCol", "spreadPoints", "blendType", "stronglyMix", "texBlendType",
    "hoverCursorStyle", "paintCursorStyle", "borderBlendType", "shapeFilterType", "renderCount", "shapeRotType",
    "engineVer", "comeFrom", "dualBlendMode", "blurStep", "blurSize"};
const std::vector<std::string> kIntRO = {"ver", "sellerId"};
const std::vector<std::string> kFloatRW = {
    "width", "smallWidth", "dynamicWidth", "alpha", "smallAlpha", "dynamicAlpha", "spacing", "dynamicSpa",
    "rotation", "dynamicRot", "roundness", "roundnessDynamic", "roundnessMin", "hardness", "texScale", "brushFlow",
    "dynamicBrushFlow", "depth2", "dynamicDepth2", "smallBrushFlow", "minWidth", "maxWidth", "hollowVal",
    "hollowAlp", "smallBrushFlowPercent", "smallWidthPercent", "smearStrength", "spreadVal",
    "dynamicSpreadPoints", "colorRandH", "colorRandS", "colorRandV", "colorRandC", "colorPresH", "colorPresS",
    "colorPresV", "colorPresC", "smearLen", "smearTaper", "smearBlur", "taperHeadLength", "taperTailLength",
    "taperSize", "taperOpacity", "smoothStrength", "borderWidth", "borderStren", "bruBlendStren",
    "waterBorderStren", "waterBorderBleStren", "mixColStren", "mixColLen", "mixColWatStren", "mixColTaper",
    "mixColLight", "smearLight", "fingerPress", "waterBorderDepth", "texOffsetVal", "texRotAngle", "bruWScale",
    "bruWMaxScale", "colPreMinP", "widthPressFun", "flowPressFun", "texDragOffset", "strokeWidth", "fillAlpha",
    "tiltActiveAngle", "tiltFlow", "tiltGradient", "tiltSpread", "tiltW"};
const std::vector<std::string> kStringRW = {"name", "texPath", "maskTexPath", "dualBrushId", "strokeBrushId",
                                            "creator", "pressureCurvePoints"};
const std::vector<std::string> kStringRO = {"id", "pkgId", "iconPath", "sellerNick", "userId"};

// Float keys the size model answers, tested on their own.
const std::set<std::string> kSizeKeys = {"width", "maxWidth", "bruWScale", "bruWMaxScale", "spacing"};

QString q(const std::string& key)
{
    return QString::fromStdString(key);
}

// The fields of the record that hold a non-default value.
std::set<std::string> setFields(const Brush& b)
{
    std::vector<const FieldDescriptor*> fields;
    b.GetReflection()->ListFields(b, &fields);
    std::set<std::string> names;
    for (const FieldDescriptor* f : fields)
        names.insert(f->name());
    return names;
}

// A brush whose record starts empty, with an id that keeps changes from
// being saved or shown anywhere.
WraperPtr emptyBrush()
{
    auto* record = new Brush;
    return WraperPtr(BrushWraper::wrap(record, false));
}

using BrushObjectKeys = BrushObjectTest;

TEST_F(BrushObjectKeys, TheKeyListsHaveTheirSizes)
{
    EXPECT_EQ(kBoolRW.size() + kBoolRO.size() + kIntRW.size() + kIntRO.size() + kFloatRW.size()
                  + kStringRW.size() + kStringRO.size(),
              157u);
    for (const auto& [key, field] : renamedKeys())
        EXPECT_NE(fieldOfKey(key), nullptr) << key;
}

TEST_F(BrushObjectKeys, EveryWritableKeyWritesItsOwnFieldAndReadsItBack)
{
    int n = 0;
    for (const std::string& key : kBoolRW) {
        auto w = emptyBrush();
        bool ok = false;
        ASSERT_TRUE(w->setBool(q(key), true)) << key;
        EXPECT_TRUE(w->getBool(q(key), &ok)) << key;
        EXPECT_TRUE(ok) << key;
        EXPECT_EQ(setFields(*w->brush), std::set<std::string>{fieldOfKey(key)->name()}) << key;
        ASSERT_TRUE(w->setBool(q(key), false)) << key;
        EXPECT_FALSE(w->getBool(q(key))) << key;
    }
    for (const std::string& key : kIntRW) {
        auto w = emptyBrush();
        const int value = 3 + (n++ % 7);
        bool ok = false;
        ASSERT_TRUE(w->setInt(q(key), value)) << key;
        EXPECT_EQ(w->getInt(q(key), &ok), value) << key;
        EXPECT_TRUE(ok) << key;
        EXPECT_EQ(setFields(*w->brush), std::set<std::string>{fieldOfKey(key)->name()}) << key;
    }
    for (const std::string& key : kFloatRW) {
        if (kSizeKeys.count(key))
            continue;
        auto w = emptyBrush();
        const float value = key.rfind("tilt", 0) == 0 ? 0.375f : 12.375f + float(n++);
        bool ok = false;
        ASSERT_TRUE(w->setFloat(q(key), value)) << key;
        EXPECT_FLOAT_EQ(w->getFloat(q(key), &ok), value) << key;
        EXPECT_TRUE(ok) << key;
        EXPECT_EQ(setFields(*w->brush), std::set<std::string>{fieldOfKey(key)->name()}) << key;
    }
    for (const std::string& key : kStringRW) {
        auto w = emptyBrush();
        QString value = QStringLiteral("value of ") + q(key);
        QString expectedRead = value;
        if (key == "texPath" || key == "maskTexPath") {
            value = QStringLiteral("pt3");
            expectedRead = QStringLiteral(":/orveng/tex/texture/3.jpg");
        } else if (key == "pressureCurvePoints") {
            value = QStringLiteral("[{\"x\":0,\"y\":10},{\"x\":50,\"y\":70},{\"x\":100,\"y\":100}]");
            expectedRead = value;
        }
        bool ok = false;
        ASSERT_TRUE(w->setString(q(key), value)) << key;
        EXPECT_EQ(w->getString(q(key), &ok), expectedRead) << key;
        EXPECT_TRUE(ok) << key;
        EXPECT_EQ(setFields(*w->brush), std::set<std::string>{fieldOfKey(key)->name()}) << key;
    }
}

TEST_F(BrushObjectKeys, ReadOnlyKeysReadTheirFieldAndRefuseWrites)
{
    auto w = emptyBrush();
    Brush& b = *w->brush;
    const auto* refl = b.GetReflection();
    for (const std::string& key : kBoolRO)
        refl->SetBool(&b, fieldOfKey(key), true);
    refl->SetInt32(&b, fieldOfKey("ver"), 29);
    refl->SetInt32(&b, fieldOfKey("sellerId"), 4711);
    for (const std::string key : {"id", "pkgId", "sellerNick", "userId"})
        refl->SetString(&b, fieldOfKey(key), "ro-" + std::string(key));
    b.set_iconpath("icons/ro");
    const std::string before = b.SerializeAsString();

    for (const std::string& key : kBoolRO) {
        bool ok = false;
        EXPECT_TRUE(w->getBool(q(key), &ok)) << key;
        EXPECT_TRUE(ok) << key;
        EXPECT_FALSE(w->setBool(q(key), false)) << key;
    }
    EXPECT_EQ(w->getInt(QStringLiteral("ver")), 29);
    EXPECT_EQ(w->getInt(QStringLiteral("sellerId")), 4711);
    for (const std::string& key : kIntRO)
        EXPECT_FALSE(w->setInt(q(key), 1)) << key;
    for (const std::string key : {"id", "pkgId", "sellerNick", "userId"})
        EXPECT_EQ(w->getString(q(key)), QStringLiteral("ro-") + q(key)) << key;
    EXPECT_EQ(w->getString(QStringLiteral("iconPath")), QStringLiteral(":/orveng/brushpkgs/pkg0/icons/ro.png"));
    for (const std::string& key : kStringRO)
        EXPECT_FALSE(w->setString(q(key), QStringLiteral("changed"))) << key;
    EXPECT_EQ(b.SerializeAsString(), before);
}

TEST_F(BrushObjectKeys, UnknownKeysAndKeysOfAnotherTypeAreRefused)
{
    auto w = makeBrush("keys-unknown");
    const std::string before = w->brush->SerializeAsString();
    // Field names behind renamed keys are no keys; nor are case variants.
    const char* unknown[] = {"size", "", "Width", "isVisible", "hollowColor", "tiltWidth", "marketSellerId",
                             "dualBrush", "strokeBrush", "sortIndex", "mpSend", "previewImg", "WIDTH"};
    for (const char* key : unknown) {
        bool ok = true;
        EXPECT_FALSE(w->getBool(QString::fromUtf8(key), &ok)) << key;
        EXPECT_FALSE(ok) << key;
        ok = true;
        EXPECT_EQ(w->getInt(QString::fromUtf8(key), &ok), 0) << key;
        EXPECT_FALSE(ok) << key;
        ok = true;
        EXPECT_EQ(w->getFloat(QString::fromUtf8(key), &ok), 0.0f) << key;
        EXPECT_FALSE(ok) << key;
        ok = true;
        EXPECT_TRUE(w->getString(QString::fromUtf8(key), &ok).isEmpty()) << key;
        EXPECT_FALSE(ok) << key;
        EXPECT_FALSE(w->setBool(QString::fromUtf8(key), true)) << key;
        EXPECT_FALSE(w->setInt(QString::fromUtf8(key), 1)) << key;
        EXPECT_FALSE(w->setFloat(QString::fromUtf8(key), 1.0f)) << key;
        EXPECT_FALSE(w->setString(QString::fromUtf8(key), QStringLiteral("x"))) << key;
    }
    // A key of one type is unknown to the other accessors.
    bool ok = true;
    EXPECT_EQ(w->getInt(QStringLiteral("width"), &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(w->setBool(QStringLiteral("color"), true));
    EXPECT_FALSE(w->setFloat(QStringLiteral("name"), 1.0f));
    EXPECT_FALSE(w->setString(QStringLiteral("useTex"), QStringLiteral("true")));
    EXPECT_EQ(w->brush->SerializeAsString(), before);
}

TEST_F(BrushObjectKeys, WithoutARecordGettersAnswerZeroAndLeaveOk)
{
    WraperPtr w(BrushWraper::wrap(nullptr, true));
    bool ok = true;
    EXPECT_FALSE(w->getBool(QStringLiteral("useTex"), &ok));
    EXPECT_EQ(w->getInt(QStringLiteral("color"), &ok), 0);
    EXPECT_EQ(w->getFloat(QStringLiteral("width"), &ok), 0.0f);
    EXPECT_TRUE(w->getString(QStringLiteral("name"), &ok).isEmpty());
    EXPECT_TRUE(ok);
    EXPECT_FALSE(w->setBool(QStringLiteral("useTex"), true));
    EXPECT_FALSE(w->setInt(QStringLiteral("color"), 1));
    EXPECT_FALSE(w->setFloat(QStringLiteral("hardness"), 1.0f));
    EXPECT_FALSE(w->setString(QStringLiteral("name"), QStringLiteral("x")));
    EXPECT_FALSE(w->isBuildIn());
    EXPECT_TRUE(w->getPackageId().isEmpty());
}

TEST_F(BrushObjectKeys, SpecialValues)
{
    auto w = emptyBrush();
    struct Clamp {
        const char* key;
        float written;
        float stored;
    };
    for (const Clamp& c : {Clamp{"tiltActiveAngle", 120.0f, 90.0f}, Clamp{"tiltActiveAngle", -5.0f, 0.0f},
                           Clamp{"tiltFlow", -1.0f, 0.0f}, Clamp{"tiltGradient", 2.0f, 1.0f},
                           Clamp{"tiltSpread", 1.5f, 1.0f}, Clamp{"tiltW", -0.5f, 0.0f},
                           Clamp{"hardness", 120.0f, 120.0f}}) {
        ASSERT_TRUE(w->setFloat(QString::fromUtf8(c.key), c.written));
        EXPECT_FLOAT_EQ(w->getFloat(QString::fromUtf8(c.key)), c.stored) << c.key;
    }

    EXPECT_FALSE(w->getBool(QStringLiteral("rgbToAlpha")));
    EXPECT_FALSE(w->brush->has_rgbtoalpha());
    ASSERT_TRUE(w->setBool(QStringLiteral("rgbToAlpha"), true));
    EXPECT_TRUE(w->brush->has_rgbtoalpha());
    EXPECT_TRUE(w->brush->rgbtoalpha().value());

    // Pressure curves take 2 to 6 points; anything else clears the curve.
    const QString three = QStringLiteral("[{\"x\":0,\"y\":10},{\"x\":50,\"y\":70},{\"x\":100,\"y\":100}]");
    struct Curve {
        const char* what;
        QString json;
        int points;
    };
    QJsonArray seven;
    for (int i = 0; i < 7; ++i)
        seven.append(QJsonObject{{QStringLiteral("x"), i * 15}, {QStringLiteral("y"), i * 10}});
    const Curve curves[] = {
        {"three points", three, 3},
        {"one point", QStringLiteral("[{\"x\":0,\"y\":10}]"), 0},
        {"seven points", QString::fromUtf8(QJsonDocument(seven).toJson(QJsonDocument::Compact)), 0},
        {"not json", QStringLiteral("[{\"x\":"), 0},
        {"strings", QStringLiteral("[{\"x\":\"0\",\"y\":10},{\"x\":100,\"y\":100}]"), 0},
    };
    for (const Curve& c : curves) {
        ASSERT_TRUE(w->setString(QStringLiteral("pressureCurvePoints"), three));
        ASSERT_EQ(w->brush->pressurecurvepoints_size(), 3);
        ASSERT_TRUE(w->setString(QStringLiteral("pressureCurvePoints"), c.json)) << c.what;
        EXPECT_EQ(w->brush->pressurecurvepoints_size(), c.points) << c.what;
    }
}

using BrushObjectSizeKeys = BrushObjectTest;

TEST_F(BrushObjectSizeKeys, WidthFollowsTheSizeModel)
{
    struct Case {
        float written;
        float scale;
        float width;
    };
    for (const Case& c : {Case{100.0f, 0.2f, 100.0f}, Case{800.0f, 1.0f, 500.0f}, Case{-10.0f, 0.1f, 50.0f}}) {
        auto w = makeBrush("size-1");
        ASSERT_TRUE(w->setFloat(QStringLiteral("width"), c.written));
        EXPECT_FLOAT_EQ(w->brush->bruwscale(), c.scale) << c.written;
        EXPECT_FLOAT_EQ(w->brush->width(), c.width) << c.written;
        EXPECT_FLOAT_EQ(w->getFloat(QStringLiteral("width")), c.width) << c.written;
        // The pen slot follows the stored float.
        ASSERT_NE(w->diff, nullptr);
        EXPECT_FLOAT_EQ(w->diff->brushwidth(), c.width);
    }
}

TEST_F(BrushObjectSizeKeys, MaxWidthIsDerivedAndStoresAnUnsetMaximumScale)
{
    auto w = makeBrush("size-2");
    w->brush->set_spacing(1.0f);
    w->brush->set_bruwmaxscale(0.0f);
    w->brush->set_maxwidth(77.0f);
    EXPECT_FLOAT_EQ(w->getFloat(QStringLiteral("maxWidth")), 500.0f);
    EXPECT_FLOAT_EQ(w->brush->bruwmaxscale(), 1.0f);
    EXPECT_FLOAT_EQ(w->brush->maxwidth(), 77.0f);
    // Writing stores the field; reading stays derived.
    ASSERT_TRUE(w->setFloat(QStringLiteral("maxWidth"), 123.0f));
    EXPECT_FLOAT_EQ(w->brush->maxwidth(), 123.0f);
    EXPECT_FLOAT_EQ(w->getFloat(QStringLiteral("maxWidth")), 500.0f);
}

TEST_F(BrushObjectSizeKeys, SpacingAndMaxScaleRecomputeLargestAndCurrentWidth)
{
    auto w = makeBrush("size-3");
    w->brush->set_bruwmaxscale(8.0f);
    w->brush->set_bruwscale(0.5f);
    ASSERT_TRUE(w->setFloat(QStringLiteral("spacing"), 0.25f));
    EXPECT_FLOAT_EQ(w->brush->spacing(), 0.25f);
    EXPECT_FLOAT_EQ(w->brush->maxwidth(), 2500.0f);
    EXPECT_FLOAT_EQ(w->brush->width(), 1250.0f);

    ASSERT_TRUE(w->setFloat(QStringLiteral("bruWMaxScale"), 2.0f));
    EXPECT_FLOAT_EQ(w->getFloat(QStringLiteral("bruWMaxScale")), 2.0f);
    EXPECT_FLOAT_EQ(w->brush->maxwidth(), 1000.0f);
    EXPECT_FLOAT_EQ(w->brush->width(), 500.0f);
    EXPECT_FLOAT_EQ(w->diff->brushmaxwidth(), 1000.0f);
}

TEST_F(BrushObjectSizeKeys, ScaleKeyTakesAWidth)
{
    auto w = makeBrush("size-4");
    ASSERT_TRUE(w->setFloat(QStringLiteral("bruWScale"), 250.0f));
    EXPECT_FLOAT_EQ(w->getFloat(QStringLiteral("bruWScale")), 0.5f);
    ASSERT_TRUE(w->setFloat(QStringLiteral("bruWScale"), 5000.0f));
    EXPECT_FLOAT_EQ(w->getFloat(QStringLiteral("bruWScale")), 1.0f);
    // An unset scale reads as width / largest width and is stored.
    w->brush->set_bruwscale(0.0f);
    w->brush->set_width(125.0f);
    EXPECT_FLOAT_EQ(w->getFloat(QStringLiteral("bruWScale")), 0.25f);
    EXPECT_FLOAT_EQ(w->brush->bruwscale(), 0.25f);
}

TEST_F(BrushObjectSizeKeys, ValuesOfTheCurrentTypeGoToItsSlotOnly)
{
    auto w = makeBrush("size-5");
    w->prepareForType(BRUSH_TYPE_ERASER);
    ASSERT_TRUE(w->setFloat(QStringLiteral("alpha"), 0.25f));
    ASSERT_TRUE(w->setFloat(QStringLiteral("width"), 200.0f));
    EXPECT_FLOAT_EQ(w->diff->eraseropacity(), 0.25f);
    EXPECT_FLOAT_EQ(w->diff->eraserwidth(), 200.0f);
    EXPECT_FLOAT_EQ(w->diff->brushwidth(), 50.0f);
    EXPECT_FLOAT_EQ(w->diff->smearwidth(), 50.0f);
    w->prepareForType(BRUSH_TYPE_PEN);
    EXPECT_FLOAT_EQ(w->getFloat(QStringLiteral("width")), 50.0f);
    w->prepareForType(BRUSH_TYPE_ERASER);
    EXPECT_FLOAT_EQ(w->getFloat(QStringLiteral("width")), 200.0f);
}

TEST_F(BrushObjectSizeKeys, PaintPotAlphaIsTheFillOpacity)
{
    BrushViewHooks& hooks = BrushManager::viewHooks();
    const BrushViewHooks saved = hooks;
    int tool = 5;
    hooks.isViewReady = [] { return true; };
    hooks.currentToolId = [&tool] { return tool; };
    PaintEngine* engine = PaintEngine::getInstance();
    const float savedFill = engine->potFillAlpha.load();

    auto w = makeBrush("pot-1");
    w->brush->set_alpha(0.8f);
    const std::string before = w->brush->SerializeAsString();
    EXPECT_TRUE(w->setFloat(QStringLiteral("alpha"), 0.5f));
    EXPECT_FLOAT_EQ(engine->potFillAlpha.load(), 0.5f);
    EXPECT_FLOAT_EQ(w->getFloat(QStringLiteral("alpha")), 0.5f);
    EXPECT_EQ(w->brush->SerializeAsString(), before);
    EXPECT_EQ(w->diff, nullptr);

    tool = 2;
    EXPECT_FLOAT_EQ(w->getFloat(QStringLiteral("alpha")), 0.8f);
    EXPECT_TRUE(w->setFloat(QStringLiteral("alpha"), 0.3f));
    EXPECT_FLOAT_EQ(w->brush->alpha(), 0.3f);
    EXPECT_FLOAT_EQ(engine->potFillAlpha.load(), 0.5f);

    engine->potFillAlpha.store(savedFill);
    hooks = saved;
}

TEST_F(BrushObjectSizeKeys, LiquefyBrushRefusesFloatsOnly)
{
    auto w = makeBrush("liquefy-1");
    const BrushWraper* liquefy = w.get();
    setLiquefyBrushTest([liquefy](const BrushWraper* b) { return b == liquefy; });
    EXPECT_FALSE(w->setFloat(QStringLiteral("hardness"), 0.5f));
    EXPECT_FLOAT_EQ(w->brush->hardness(), 0.0f);
    EXPECT_TRUE(w->setInt(QStringLiteral("color"), 7));
    EXPECT_EQ(w->brush->color(), 7);
    auto other = makeBrush("liquefy-2");
    EXPECT_TRUE(other->setFloat(QStringLiteral("hardness"), 0.5f));
    // Back to the brush manager's own test.
    BrushManager::installDatabaseCodec();
}

// Counts the view refreshes that follow changes, with no brush manager in
// reach (nothing is saved or posted).
class ChangeCounter {
public:
    ChangeCounter()
        : m_savedHooks(BrushManager::viewHooks())
        , m_savedProvider(engineServices().brushManager)
    {
        engineServices().brushManager = []() -> IOrvBrushManager* { return nullptr; };
        BrushViewHooks& hooks = BrushManager::viewHooks();
        hooks.isViewReady = [] { return true; };
        hooks.currentToolId = [] { return 2; };
        hooks.onBrushParamsChanged = [this](BrushWraper* w) {
            ++count;
            last = w;
        };
    }
    ~ChangeCounter()
    {
        BrushManager::viewHooks() = m_savedHooks;
        engineServices().brushManager = m_savedProvider;
    }
    int count = 0;
    BrushWraper* last = nullptr;

private:
    BrushViewHooks m_savedHooks;
    std::function<IOrvBrushManager*()> m_savedProvider;
};

TEST_F(BrushObjectKeys, StoredValuesAreFollowedByTheChangeHandlingRefusalsAreNot)
{
    ChangeCounter changes;
    auto w = makeBrush("changes-1");
    struct Case {
        const char* what;
        std::function<bool()> call;
        bool stored;
    };
    const Case cases[] = {
        {"bool", [&] { return w->setBool(QStringLiteral("useTex"), true); }, true},
        {"read-only bool", [&] { return w->setBool(QStringLiteral("eraser"), true); }, false},
        {"int", [&] { return w->setInt(QStringLiteral("color"), 5); }, true},
        {"read-only int", [&] { return w->setInt(QStringLiteral("ver"), 5); }, false},
        {"float", [&] { return w->setFloat(QStringLiteral("hardness"), 0.5f); }, true},
        {"width", [&] { return w->setFloat(QStringLiteral("width"), 80.0f); }, true},
        {"unknown float", [&] { return w->setFloat(QStringLiteral("size"), 0.5f); }, false},
        {"string", [&] { return w->setString(QStringLiteral("name"), QStringLiteral("n")); }, true},
        {"texture", [&] { return w->setString(QStringLiteral("texPath"), QStringLiteral("pt2")); }, true},
        {"read-only string", [&] { return w->setString(QStringLiteral("id"), QStringLiteral("x")); }, false},
    };
    for (const Case& c : cases) {
        const int before = changes.count;
        EXPECT_EQ(c.call(), c.stored) << c.what;
        EXPECT_EQ(changes.count - before, c.stored ? 1 : 0) << c.what;
    }
    EXPECT_EQ(changes.last, w.get());
}

TEST_F(BrushObjectKeys, AssistChangesAreFollowedWhenAsked)
{
    ChangeCounter changes;
    auto main = makeBrush("changes-2");
    auto other = makeBrush("changes-3");
    main->setAssistBrush(other.get(), false);
    main->setStrokeBrush(other.get(), false);
    EXPECT_EQ(changes.count, 0);
    main->setAssistBrush(static_cast<IOrvBrush*>(other.get()));
    EXPECT_EQ(changes.count, 1);
    main->setStrokeBrush(static_cast<IOrvBrush*>(other.get()));
    EXPECT_EQ(changes.count, 2);
    // Detaching what is not there still counts as a change when asked.
    auto plain = makeBrush("changes-4");
    plain->setAssistBrush(static_cast<IOrvBrush*>(nullptr));
    EXPECT_EQ(changes.count, 3);
    // Refusals are not.
    main->getAssistBrush()->setAssistBrush(static_cast<IOrvBrush*>(other.get()));
    EXPECT_EQ(changes.count, 3);
    EXPECT_TRUE(main->swapMainAndAssistBrush());
    EXPECT_EQ(changes.count, 4);
}

using BrushObjectJson = BrushObjectTest;

TEST_F(BrushObjectJson, ParameterObjectFillsTheRecord)
{
    QJsonObject json{
        {QStringLiteral("id"), QStringLiteral("json-1")},
        {QStringLiteral("name"), QStringLiteral("铅笔")},
        {QStringLiteral("visible"), true},
        {QStringLiteral("buildin"), true},
        {QStringLiteral("ver"), 29},
        {QStringLiteral("width"), 12.5},
        {QStringLiteral("hollowCol"), -1},
        {QStringLiteral("texOffsetVal"), 0.25},
        {QStringLiteral("blendType"), 3},
        {QStringLiteral("tiltW"), 0.5},
        {QStringLiteral("sellerNick"), QStringLiteral("seller")},
        {QStringLiteral("userId"), QStringLiteral("not read")},
        {QStringLiteral("creator"), QStringLiteral("not read")},
        {QStringLiteral("spacing"), QStringLiteral("0.5")}, // wrong type: default
        {QStringLiteral("useTex"), 1},                      // wrong type: default
        {QStringLiteral("pressureCurvePoints"),
         QJsonArray{QJsonObject{{QStringLiteral("x"), 0}, {QStringLiteral("y"), 20}},
                    QJsonObject{{QStringLiteral("x"), 100}, {QStringLiteral("y"), 90}}}},
    };
    WraperPtr w(BrushWraper::fromJson(json));
    const Brush& b = *w->brush;
    EXPECT_EQ(b.id(), "json-1");
    EXPECT_EQ(QString::fromStdString(b.name()), QStringLiteral("铅笔"));
    EXPECT_TRUE(b.isvisible());
    EXPECT_TRUE(b.buildin());
    EXPECT_EQ(b.ver(), 29);
    EXPECT_FLOAT_EQ(b.width(), 12.5f);
    EXPECT_EQ(b.hollowcolor(), -1);
    EXPECT_FLOAT_EQ(b.texoffsetv2(), 0.25f);
    EXPECT_EQ(b.blendtype(), 3);
    EXPECT_FLOAT_EQ(b.tiltwidth(), 0.5f);
    EXPECT_EQ(b.marketsellernick(), "seller");
    EXPECT_TRUE(b.userid().empty());
    EXPECT_TRUE(b.creator().empty());
    EXPECT_FLOAT_EQ(b.spacing(), 0.0f);
    EXPECT_FALSE(b.usetex());
    ASSERT_EQ(b.pressurecurvepoints_size(), 2);
    EXPECT_FLOAT_EQ(b.pressurecurvepoints(1).y(), 90.0f);
    EXPECT_TRUE(b.has_rgbtoalpha());
    EXPECT_FALSE(b.rgbtoalpha().value());
    EXPECT_EQ(w->diff, nullptr);
    EXPECT_EQ(w->brushType, BRUSH_TYPE_PEN);
    EXPECT_EQ(w->assistWraper, nullptr);
    EXPECT_EQ(w->strokeWraper, nullptr);
}

TEST_F(BrushObjectJson, ShapeColorIsReadAsANumber)
{
    struct Case {
        QJsonValue value;
        bool expected;
    };
    for (const Case& c : {Case{QJsonValue(true), false}, Case{QJsonValue(1), true}, Case{QJsonValue(2), true},
                          Case{QJsonValue(0), false}, Case{QJsonValue(), false}}) {
        WraperPtr w(BrushWraper::fromJson(QJsonObject{{QStringLiteral("shapeColor"), c.value}}));
        EXPECT_EQ(w->brush->shapecolor(), c.expected) << c.value.toVariant().toString().toStdString();
    }
    WraperPtr withAlpha(BrushWraper::fromJson(QJsonObject{{QStringLiteral("rgbToAlpha"), true}}));
    EXPECT_TRUE(withAlpha->brush->rgbtoalpha().value());
}

} // namespace
} // namespace orv::test
