// The brush model's keyed settings over real engine brushes: every property
// reaches the engine under its key and reads back, with its change signal as
// the model promises; an unbound model reads zero values; the pressure curve
// as JSON text; the writes with rules of their own.
#include "brushmodel_fixture.h"

#include "IOrvBrush.h"
#include "OrvBrushKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QMutex>
#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <map>

namespace orv::test::brushmodel {
namespace brushmodel_params_test {

namespace {

enum class Kind { Bool, Int, Float, Text, Curve };

struct KeyedProperty {
    const char* property;
    Kind kind;
    const char* key;
    const char* signal; // null: none
    bool readOnly;
};

// Every keyed property: name, value kind, engine key, change signal.
const KeyedProperty kKeyed[] = {
    {"name", Kind::Text, "name", "nameChanged", false},
    {"id", Kind::Text, "id", nullptr, true},
    {"pkgId", Kind::Text, "pkgId", nullptr, true},
    {"userId", Kind::Text, "userId", nullptr, true},
    {"creator", Kind::Text, "creator", "creatorChanged", false},
    {"sellerNick", Kind::Text, "sellerNick", nullptr, true},
    {"iconPath", Kind::Text, "iconPath", "iconPathChanged", false},
    {"texPath", Kind::Text, "texPath", "texPathChanged", false},
    {"maskTexPath", Kind::Text, "maskTexPath", "maskTexPathChanged", false},
    {"visible", Kind::Bool, "visible", "isVisibleChanged", false},
    {"rotFlowFinger", Kind::Bool, "rotFlowFinger", "rotFlowFingerChanged", false},
    {"reverseTex", Kind::Bool, "reverseTex", "reverseTexChanged", false},
    {"bruTexPingpu", Kind::Bool, "texPingpu", "bruTexPingpuChanged", false},
    {"useTexOffset", Kind::Bool, "useTexOffset", "useTexOffsetChanged", false},
    {"useShape", Kind::Bool, "useShape", "useShapeChanged", false},
    {"reverseShape", Kind::Bool, "reverseShape", "reverseShapeChanged", false},
    {"supportPressure", Kind::Bool, "supportPressure", "supportPressureChanged", false},
    {"buildIn", Kind::Bool, "buildin", "buildInChanged", false},
    {"square", Kind::Bool, "square", "squareChanged", false},
    {"rgbToAlpha", Kind::Bool, "rgbToAlpha", "rgbToAlphaChanged", false},
    {"speedPress", Kind::Bool, "speedPress", "speedPressChanged", false},
    {"holAlpInd", Kind::Bool, "holAlpInd", "holAlpIndChanged", false},
    {"transmit", Kind::Bool, "transmit", "transmitChanged", false},
    {"pressReverse", Kind::Bool, "pressReverse", "pressReverseChanged", false},
    {"pressUsePercent", Kind::Bool, "pressUsePercent", "pressUsePercentChanged", false},
    {"spread", Kind::Bool, "spread", "spreadChanged", false},
    {"spreadXY", Kind::Bool, "spreadXY", "spreadXYChanged", false},
    {"openColorRand", Kind::Bool, "openColorRand", "openColorRandChanged", false},
    {"allBrushRect", Kind::Bool, "allBrushRect", "allBrushRectChanged", false},
    {"roundNessHori", Kind::Bool, "roundnessHori", "roundNessHoriChanged", false},
    {"noAA", Kind::Bool, "noAA", "noAAChanged", false},
    {"openTaper", Kind::Bool, "openTaper", "openTaperChanged", false},
    {"taperEffect", Kind::Bool, "taperEffect", "taperEffectChanged", false},
    {"newSpaceCalType", Kind::Bool, "newSpaceCalType", "newSpaceCalTypeChanged", false},
    {"border", Kind::Bool, "border", "borderChanged", false},
    {"waterBorder", Kind::Bool, "waterBorder", "waterBorderChanged", false},
    {"eraser", Kind::Bool, "eraser", "eraserChanged", false},
    {"pixelPen", Kind::Bool, "pixelPen", "pixelPenChanged", false},
    {"texOffsetType", Kind::Bool, "texOffsetType", "texOffsetTypeChanged", false},
    {"openColorPres", Kind::Bool, "openColorPres", "openColorPresChanged", false},
    {"opacitySmooth", Kind::Bool, "opacitySmooth", "opacitySmoothChanged", false},
    {"useTex", Kind::Bool, "useTex", "useTexChanged", false},
    {"brushFlowSmooth", Kind::Bool, "brushFlowSmooth", "brushFlowSmoothChanged", false},
    {"shapeColor", Kind::Bool, "shapeColor", "shapeColorChanged", false},
    {"mixColOpen", Kind::Bool, "mixColOpen", "mixColOpenChanged", false},
    {"color", Kind::Int, "color", "colorChanged", false},
    {"contrast", Kind::Int, "contrast", "contrastChanged", false},
    {"ver", Kind::Int, "ver", "verChanged", false},
    {"hollowCol", Kind::Int, "hollowCol", "hollowColChanged", false},
    {"spreadPoints", Kind::Int, "spreadPoints", "spreadPointsChanged", false},
    {"stronglyMix", Kind::Int, "stronglyMix", "stronglyMixChanged", false},
    {"hoverCursorStyle", Kind::Int, "hoverCursorStyle", "hoverCursorStyleChanged", false},
    {"paintCursorStyle", Kind::Int, "paintCursorStyle", "paintCursorStyleChanged", false},
    {"ownerId", Kind::Int, "ownerId", "ownerIdChanged", false},
    {"sellerId", Kind::Int, "sellerId", "sellerIdChanged", false},
    {"shapeFilterType", Kind::Int, "shapeFilterType", "shapeFilterTypeChanged", false},
    {"renderCount", Kind::Int, "renderCount", "renderCountChanged", false},
    {"blendType", Kind::Int, "blendType", "blendTypeChanged", false},
    {"texBlendType", Kind::Int, "texBlendType", "texBlendTypeChanged", false},
    {"borderBlendType", Kind::Int, "borderBlendType", "borderBlendTypeChanged", false},
    {"engineVer", Kind::Int, "engineVer", "engineVerChanged", false},
    {"shapeRotType", Kind::Int, "shapeRotType", "shapeRotTypeChanged", false},
    {"depth", Kind::Int, "depth", "depthChanged", false},
    {"width", Kind::Float, "width", "widthChanged", false},
    {"minWidth", Kind::Float, "minWidth", nullptr, false},
    {"maxWidth", Kind::Float, "maxWidth", "maxWidthChanged", false},
    {"alpha", Kind::Float, "alpha", "alphaChanged", false},
    {"brushFlow", Kind::Float, "brushFlow", "brushFlowChanged", false},
    {"smallWidth", Kind::Float, "smallWidth", "smallWidthChanged", false},
    {"dynamicWidth", Kind::Float, "dynamicWidth", "dynamicWidthChanged", false},
    {"smallAlpha", Kind::Float, "smallAlpha", "smallAlphaChanged", false},
    {"dynamicAlpha", Kind::Float, "dynamicAlpha", "dynamicAlphaChanged", false},
    {"spacing", Kind::Float, "spacing", "spacingChanged", false},
    {"dynamicSpa", Kind::Float, "dynamicSpa", "dynamicSpaChanged", false},
    {"rotation", Kind::Float, "rotation", "rotationChanged", false},
    {"dynamicRot", Kind::Float, "dynamicRot", "dynamicRotChanged", false},
    {"roundness", Kind::Float, "roundness", "roundnessChanged", false},
    {"hardness", Kind::Float, "hardness", "hardnessChanged", false},
    {"texScale", Kind::Float, "texScale", "texScaleChanged", false},
    {"smallBrushFlow", Kind::Float, "smallBrushFlow", "smallBrushFlowChanged", false},
    {"dynamicBrushFlow", Kind::Float, "dynamicBrushFlow", "dynamicBrushFlowChanged", false},
    {"hollowVal", Kind::Float, "hollowVal", "hollowValChanged", false},
    {"hollowAlp", Kind::Float, "hollowAlp", "hollowAlpChanged", false},
    {"smallWidthPercent", Kind::Float, "smallWidthPercent", "smallWidthPercentChanged", false},
    {"smallBrushFlowPercent", Kind::Float, "smallBrushFlowPercent", "smallBrushFlowPercentChanged", false},
    {"smearStrength", Kind::Float, "smearStrength", "smearStrengthChanged", false},
    {"spreadVal", Kind::Float, "spreadVal", "spreadValChanged", false},
    {"dynamicSpreadPoints", Kind::Float, "dynamicSpreadPoints", "dynamicSpreadPointsChanged", false},
    {"colorRandH", Kind::Float, "colorRandH", "colorRandHChanged", false},
    {"colorRandS", Kind::Float, "colorRandS", "colorRandSChanged", false},
    {"colorRandV", Kind::Float, "colorRandV", "colorRandVChanged", false},
    {"smearLen", Kind::Float, "smearLen", "smearLenChanged", false},
    {"smearTaper", Kind::Float, "smearTaper", "smearTaperChanged", false},
    {"smearBlur", Kind::Float, "smearBlur", "smearBlurChanged", false},
    {"taperHeadLength", Kind::Float, "taperHeadLength", "taperHeadLengthChanged", false},
    {"taperTailLength", Kind::Float, "taperTailLength", "taperTailLengthChanged", false},
    {"taperSize", Kind::Float, "taperSize", "taperSizeChanged", false},
    {"taperOpacity", Kind::Float, "taperOpacity", "taperOpacityChanged", false},
    {"smoothStrength", Kind::Float, "smoothStrength", "smoothStrengthChanged", false},
    {"borderWidth", Kind::Float, "borderWidth", "borderWidthChanged", false},
    {"borderStren", Kind::Float, "borderStren", "borderStrenChanged", false},
    {"bruBlendStren", Kind::Float, "bruBlendStren", "bruBlendStrenChanged", false},
    {"waterBorderStren", Kind::Float, "waterBorderStren", "waterBorderStrenChanged", false},
    {"waterBorderBleStren", Kind::Float, "waterBorderBleStren", "waterBorderBleStrenChanged", false},
    {"texOffsetV2", Kind::Float, "texOffsetVal", "texOffsetV2Changed", false},
    {"texRotAngle", Kind::Float, "texRotAngle", "texRotAngleChanged", false},
    {"depth2", Kind::Float, "depth2", "depth2Changed", false},
    {"dynamicDepth2", Kind::Float, "dynamicDepth2", "dynamicDepth2Changed", false},
    {"roundnessDynamic", Kind::Float, "roundnessDynamic", "roundnessDynamicChanged", false},
    {"roundnessMin", Kind::Float, "roundnessMin", "roundnessMinChanged", false},
    {"colorRandC", Kind::Float, "colorRandC", "colorRandCChanged", false},
    {"colorPresH", Kind::Float, "colorPresH", "colorPresHChanged", false},
    {"colorPresS", Kind::Float, "colorPresS", "colorPresSChanged", false},
    {"colorPresV", Kind::Float, "colorPresV", "colorPresVChanged", false},
    {"colorPresC", Kind::Float, "colorPresC", "colorPresCChanged", false},
    {"colorPresMinP", Kind::Float, "colPreMinP", "colorPresMinPChanged", false},
    {"fingerPress", Kind::Float, "fingerPress", "fingerPressChanged", false},
    {"bruWMaxScale", Kind::Float, "bruWMaxScale", "bruWMaxScaleChanged", false},
    {"bruWScale", Kind::Float, "bruWScale", "bruWScaleChanged", false},
    {"mixColStren", Kind::Float, "mixColStren", "mixColStrenChanged", false},
    {"mixColLen", Kind::Float, "mixColLen", "mixColLenChanged", false},
    {"mixColWatStren", Kind::Float, "mixColWatStren", "mixColWatStrenChanged", false},
    {"mixColLight", Kind::Float, "mixColLight", "mixColLightChanged", false},
    {"mixColTaper", Kind::Float, "mixColTaper", "mixColTaperChanged", false},
    {"smearLight", Kind::Float, "smearLight", "smearLightChanged", false},
    {"useDualBrush", Kind::Bool, "useDualBrush", "useDualBrushChanged", false},
    {"dualBrushId", Kind::Text, "dualBrushId", "dualBrushIdChanged", false},
    {"dualBlendMode", Kind::Int, "dualBlendMode", "dualBlendModeChanged", false},
    {"dynamicFlipX", Kind::Bool, "shapeDynFlipX", "dynamicFlipXChanged", false},
    {"dynamicFlipY", Kind::Bool, "shapeDynFlipY", "dynamicFlipYChanged", false},
    {"waterBorderDepth", Kind::Float, "waterBorderDepth", "waterBorderDepthChanged", false},
    {"fingerPresFade", Kind::Bool, "fingerPressureFade", "fingerPresFadeChanged", false},
    {"roundNesMin", Kind::Float, "roundnessMin", "roundNesMinChanged", false},
    {"widthPresFun", Kind::Float, "widthPressFun", "widthPresFunChanged", false},
    {"flowPresFun", Kind::Float, "flowPressFun", "flowPresFunChanged", false},
    {"comeFrom", Kind::Int, "comeFrom", "comeFromChanged", false},
    {"isAssistBrush", Kind::Bool, "assistBrush", "isAssistBrushChanged", false},
    {"useTexColor", Kind::Bool, "useTexColor", "useTexColorChanged", false},
    {"texSampCenter", Kind::Bool, "texSampCenter", "texSampCenterChanged", false},
    {"texDragOffset", Kind::Float, "texDragOffset", "texDragOffsetChanged", false},
    {"texOffsetLineRnd", Kind::Bool, "texOffsetLineRand", "texOffsetLineRndChanged", false},
    {"noUseStroke", Kind::Bool, "noUseStroke", "noUseStrokeChanged", false},
    {"strokeBrushId", Kind::Text, "strokeBrushId", "strokeBrushIdChanged", false},
    {"strokeWidth", Kind::Float, "strokeWidth", "strokeWidthChanged", false},
    {"strokeColorInd", Kind::Bool, "strokeColorInd", "strokeColorIndChanged", false},
    {"fillAlpha", Kind::Float, "fillAlpha", "fillAlphaChanged", false},
    {"blurStep", Kind::Int, "blurStep", "blurStepChanged", false},
    {"blurSize", Kind::Int, "blurSize", "blurSizeChanged", false},
    {"isStrokeBru", Kind::Bool, "strokeBru", "isStrokeBruChanged", false},
    {"rgbAssiColScal", Kind::Bool, "rgbAssiColScal", "rgbAssiColScalChanged", false},
    {"pressureCurvePoints", Kind::Curve, "pressureCurvePoints", "pressureCurvePointsChanged", false},
    {"pressureCurveIndependent", Kind::Bool, "pressureCurveIndependent", "pressureCurveIndependentChanged", false},
    {"tiltOpened", Kind::Bool, "tiltOpened", "tiltOpenedChanged", false},
    {"tiltActiveAngle", Kind::Float, "tiltActiveAngle", "tiltActiveAngleChanged", false},
    {"tiltFlow", Kind::Float, "tiltFlow", "tiltFlowChanged", false},
    {"tiltGradient", Kind::Float, "tiltGradient", "tiltGradientChanged", false},
    {"tiltSpread", Kind::Float, "tiltSpread", "tiltSpreadChanged", false},
    {"tiltWidth", Kind::Float, "tiltW", "tiltWidthChanged", false},
    {"ribbon", Kind::Bool, "ribbon", "ribbonChanged", false},
};

QMetaType metaTypeOf(Kind kind)
{
    switch (kind) {
    case Kind::Bool:
        return QMetaType::fromType<bool>();
    case Kind::Int:
        return QMetaType::fromType<int>();
    case Kind::Float:
        return QMetaType::fromType<float>();
    case Kind::Text:
        return QMetaType::fromType<QString>();
    case Kind::Curve:
        return QMetaType::fromType<QVariantList>();
    }
    return {};
}

// The engine brush's own answer under the key, by the property's kind.
QVariant engineValue(IOrvBrush* brush, const KeyedProperty& p, bool* found = nullptr)
{
    const QString key = QString::fromLatin1(p.key);
    switch (p.kind) {
    case Kind::Bool:
        return brush->getBool(key, found);
    case Kind::Int:
        return brush->getInt(key, found);
    case Kind::Float:
        return brush->getFloat(key, found);
    case Kind::Text:
    case Kind::Curve:
        return brush->getString(key, found);
    }
    return {};
}

QVariant zeroOf(Kind kind)
{
    switch (kind) {
    case Kind::Bool:
        return false;
    case Kind::Int:
        return 0;
    case Kind::Float:
        return 0.0f;
    case Kind::Text:
        return QString();
    case Kind::Curve:
        return QVariantList();
    }
    return {};
}

// A value that differs from the current one.
QVariant otherValue(const KeyedProperty& p, const QVariant& current)
{
    switch (p.kind) {
    case Kind::Bool:
        return !current.toBool();
    case Kind::Int:
        return current.toInt() == 2 ? 3 : 2;
    case Kind::Float:
        return current.toFloat() == 0.375f ? 0.625f : 0.375f;
    case Kind::Text:
        return QStringLiteral("v-%1").arg(QLatin1String(p.property));
    case Kind::Curve:
        return QVariantList{QVariantMap{{QStringLiteral("x"), 0}, {QStringLiteral("y"), 10}},
                            QVariantMap{{QStringLiteral("x"), 100}, {QStringLiteral("y"), 90}}};
    }
    return {};
}

// Keys whose stored value the engine derives (widths from the size model)
// or rewrites (image paths become stored names): the model must show what
// the engine holds, which need not be the value written.
bool engineDerives(const QString& key)
{
    static const QStringList keys{QStringLiteral("width"),   QStringLiteral("maxWidth"),
                                  QStringLiteral("spacing"), QStringLiteral("bruWScale"),
                                  QStringLiteral("bruWMaxScale"), QStringLiteral("texPath"),
                                  QStringLiteral("maskTexPath")};
    return keys.contains(key);
}

QMetaMethod signalOf(const char* name)
{
    const QByteArray signature = QByteArray(name) + "()";
    const int index = BrushModel::staticMetaObject.indexOfSignal(signature.constData());
    return index < 0 ? QMetaMethod() : BrushModel::staticMetaObject.method(index);
}

class BrushModelParamsTest : public BrushModelTest {};

TEST_F(BrushModelParamsTest, EveryKeyedPropertyIsDeclaredForQml)
{
    const QMetaObject& meta = BrushModel::staticMetaObject;
    for (const KeyedProperty& p : kKeyed) {
        SCOPED_TRACE(p.property);
        const int index = meta.indexOfProperty(p.property);
        ASSERT_GE(index, 0);
        const QMetaProperty prop = meta.property(index);
        EXPECT_EQ(prop.metaType(), metaTypeOf(p.kind));
        EXPECT_EQ(prop.isWritable(), !p.readOnly);
        EXPECT_EQ(prop.isConstant(), p.readOnly);
        if (p.signal) {
            ASSERT_TRUE(prop.hasNotifySignal());
            EXPECT_EQ(prop.notifySignal().name(), QByteArray(p.signal));
        } else {
            EXPECT_FALSE(prop.hasNotifySignal());
        }
        // The engine knows the key, with the property's value type.
        bool found = false;
        engineValue(engineBrush(QStringLiteral("brushA")), p, &found);
        EXPECT_TRUE(found) << p.key;
    }
}

TEST_F(BrushModelParamsTest, WritesReachTheEngineAndReadBackWithOneSignal)
{
    IOrvBrush* brush = engineBrush(QStringLiteral("brushA"));
    ASSERT_NE(brush, nullptr);
    BrushModel model;
    model.setBrush(brush);
    for (const KeyedProperty& p : kKeyed) {
        SCOPED_TRACE(p.property);
        const QVariant before = engineValue(brush, p);
        if (p.kind == Kind::Curve) {
            EXPECT_EQ(model.property(p.property).toList(),
                      QJsonDocument::fromJson(before.toString().toUtf8()).array().toVariantList());
            continue; // its own test below
        }
        EXPECT_EQ(model.property(p.property), before);
        if (p.readOnly) {
            EXPECT_FALSE(model.setProperty(p.property, otherValue(p, before)));
            continue;
        }
        const QVariant wanted = otherValue(p, before);
        std::unique_ptr<QSignalSpy> spy;
        if (p.signal)
            spy = std::make_unique<QSignalSpy>(&model, signalOf(p.signal));
        ASSERT_TRUE(model.setProperty(p.property, wanted));
        const QVariant after = engineValue(brush, p);
        EXPECT_EQ(model.property(p.property), after);
        const BrushKey* key = findBrushKey(QString::fromLatin1(p.key));
        ASSERT_NE(key, nullptr);
        if (!key->settable)
            EXPECT_EQ(after, before) << "the engine refuses this key";
        else if (!engineDerives(QString::fromLatin1(p.key)))
            EXPECT_EQ(after, wanted);
        if (spy)
            EXPECT_EQ(spy->count(), 1);
    }
}

TEST_F(BrushModelParamsTest, AnUnboundModelReadsZeroValuesAndWritesOnlySignal)
{
    BrushModel model;
    for (const KeyedProperty& p : kKeyed) {
        SCOPED_TRACE(p.property);
        EXPECT_EQ(model.property(p.property), zeroOf(p.kind));
        if (p.readOnly)
            continue;
        std::unique_ptr<QSignalSpy> spy;
        if (p.signal)
            spy = std::make_unique<QSignalSpy>(&model, signalOf(p.signal));
        model.setProperty(p.property, otherValue(p, zeroOf(p.kind)));
        EXPECT_EQ(model.property(p.property), zeroOf(p.kind));
        // Plain writes announce themselves even unbound; the curve and the
        // independence flag announce only what the engine accepted.
        const bool emits = p.kind != Kind::Curve && QLatin1String(p.key) != QLatin1String("pressureCurveIndependent");
        if (spy)
            EXPECT_EQ(spy->count(), emits ? 1 : 0);
    }
    EXPECT_EQ(model.getPackageId(), QString());
    EXPECT_FALSE(model.hasDualBrush());
    EXPECT_FALSE(model.isValidBursh());
    EXPECT_EQ(model.getInternalBrush(), nullptr);
}

TEST_F(BrushModelParamsTest, NameAndCreatorAreWrittenOnlyWhenTheyChange)
{
    BrushModel model;
    model.setBrush(engineBrush(QStringLiteral("brushB")));
    for (const char* property : {"name", "creator"}) {
        SCOPED_TRACE(property);
        QSignalSpy spy(&model, signalOf(property == QByteArray("name") ? "nameChanged" : "creatorChanged"));
        model.setProperty(property, model.property(property));
        EXPECT_EQ(spy.count(), 0);
        model.setProperty(property, QStringLiteral("renamed"));
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(model.getInternalBrush()->getString(QString::fromLatin1(property)), QStringLiteral("renamed"));
        model.setProperty(property, QStringLiteral("renamed"));
        EXPECT_EQ(spy.count(), 1);
    }
}

TEST_F(BrushModelParamsTest, SharedRoundnessKeyAndSilentMinWidth)
{
    BrushModel model;
    model.setBrush(engineBrush(QStringLiteral("brushA")));
    QSignalSpy own(&model, &BrushModel::roundNesMinChanged);
    QSignalSpy other(&model, &BrushModel::roundnessMinChanged);
    model.setRoundNesMin(0.25f);
    EXPECT_FLOAT_EQ(model.roundnessMin(), 0.25f);
    EXPECT_EQ(own.count(), 1);
    EXPECT_EQ(other.count(), 0);

    const float before = model.minWidth();
    model.setMinWidth(before + 1.5f);
    EXPECT_FLOAT_EQ(model.getInternalBrush()->getFloat(QStringLiteral("minWidth")), before + 1.5f);
    EXPECT_LT(model.metaObject()->property(model.metaObject()->indexOfProperty("minWidth")).notifySignalIndex(), 0);
}

TEST_F(BrushModelParamsTest, PressureCurveRoundTripsAsCompactJson)
{
    IOrvBrush* brush = engineBrush(QStringLiteral("brushC"));
    BrushModel model;
    model.setBrush(brush);
    EXPECT_EQ(model.pressureCurvePoints(), QVariantList()); // the default curve

    const QVariantList curve{QVariantMap{{QStringLiteral("x"), 0}, {QStringLiteral("y"), 0}},
                             QVariantMap{{QStringLiteral("x"), 50}, {QStringLiteral("y"), 70}},
                             QVariantMap{{QStringLiteral("x"), 100}, {QStringLiteral("y"), 100}}};
    QSignalSpy spy(&model, &BrushModel::pressureCurvePointsChanged);
    model.setPressureCurvePoints(curve);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(brush->getString(QStringLiteral("pressureCurvePoints")),
              QStringLiteral(R"([{"x":0,"y":0},{"x":50,"y":70},{"x":100,"y":100}])"));
    const QVariantList back = model.pressureCurvePoints();
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back.at(1).toMap().value(QStringLiteral("y")).toDouble(), 70.0);

    // The same points again, as doubles this time: nothing written.
    QVariantList same;
    for (const QVariant& point : curve) {
        const QVariantMap m = point.toMap();
        same << QVariantMap{{QStringLiteral("x"), m.value(QStringLiteral("x")).toDouble()},
                            {QStringLiteral("y"), m.value(QStringLiteral("y")).toDouble()}};
    }
    model.setPressureCurvePoints(same);
    EXPECT_EQ(spy.count(), 1);

    // Back to the default curve.
    model.setPressureCurvePoints({});
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(model.pressureCurvePoints(), QVariantList());
}

TEST_F(BrushModelParamsTest, WritesLogWhatTheyChanged)
{
    BrushModel model;
    model.setBrush(engineBrush(QStringLiteral("brushA")));
    static QMutex mutex;
    static QStringList lines;
    {
        QMutexLocker lock(&mutex);
        lines.clear();
    }
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        QMutexLocker lock(&mutex);
        lines.append(text);
    });
    model.setUseShape(true);
    model.setUseTex(false);
    model.setMaskTexPath(QStringLiteral("mask.png"));
    model.setMaskTexPathReal(QStringLiteral("real.png"));
    qInstallMessageHandler(previous);
    QString all;
    {
        QMutexLocker lock(&mutex);
        all = lines.join(QLatin1Char('\n'));
    }
    EXPECT_TRUE(all.contains(QStringLiteral("setUseShape true"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("setUseTex false"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("setMaskTexPath  \"mask.png\""))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("setMaskTexPathReal  \"real.png\""))) << all.toStdString();
}

// A brush that stores values in a map and can refuse writes: the cases the
// real library never produces (text as handed over, a refused setter).
class MapBrush : public IOrvBrush {
public:
    std::map<QString, QVariant> values;
    bool refuse = false;
    QStringList stringWrites;

    bool getBool(const QString& k, bool* ok) override { return get(k, ok).toBool(); }
    bool setBool(const QString& k, bool v) override { return set(k, v); }
    int getInt(const QString& k, bool* ok) override { return get(k, ok).toInt(); }
    bool setInt(const QString& k, int v) override { return set(k, v); }
    float getFloat(const QString& k, bool* ok) override { return get(k, ok).toFloat(); }
    bool setFloat(const QString& k, float v) override { return set(k, v); }
    QString getString(const QString& k, bool* ok) override { return get(k, ok).toString(); }
    bool setString(const QString& k, const QString& v) override
    {
        stringWrites << v;
        return set(k, v);
    }
    void getThumbImage(int, unsigned, unsigned, std::function<void(QImage)>) override {}
    QString getPackageId() override { return QStringLiteral("pkg"); }
    bool isBuildIn() override { return false; }
    void resetParams() override {}
    bool saveAsDefaultParams() override { return true; }
    IOrvBrush* getAssistBrush() override { return nullptr; }
    IOrvBrush* setAssistBrush(IOrvBrush*) override { return nullptr; }
    IOrvBrush* getStrokeBrush() override { return nullptr; }
    IOrvBrush* setStrokeBrush(IOrvBrush*) override { return nullptr; }
    bool swapMainAndAssistBrush() override { return false; }

private:
    QVariant get(const QString& k, bool* ok)
    {
        const auto it = values.find(k);
        if (ok)
            *ok = it != values.end();
        return it == values.end() ? QVariant() : it->second;
    }
    bool set(const QString& k, const QVariant& v)
    {
        if (refuse)
            return false;
        values[k] = v;
        return true;
    }
};

TEST(BrushModelOverMap, CurveIsHandedOverAsCompactTextAndGarbageReadsEmpty)
{
    MapBrush brush;
    BrushModel model;
    model.setBrush(&brush);
    const QVariantList curve{QVariantMap{{QStringLiteral("x"), 0}, {QStringLiteral("y"), 0}},
                             QVariantMap{{QStringLiteral("x"), 100}, {QStringLiteral("y"), 100}}};
    model.setPressureCurvePoints(curve);
    EXPECT_EQ(brush.stringWrites, QStringList{QStringLiteral(R"([{"x":0,"y":0},{"x":100,"y":100}])")});

    for (const char* stored : {"not json", "{\"x\":1}", "", "[1,"}) {
        SCOPED_TRACE(stored);
        brush.values[QStringLiteral("pressureCurvePoints")] = QString::fromLatin1(stored);
        EXPECT_EQ(model.pressureCurvePoints(), QVariantList());
    }
}

TEST(BrushModelOverMap, RefusedWritesOfTheCurveAndTheIndependenceFlagStaySilent)
{
    MapBrush brush;
    brush.refuse = true;
    BrushModel model;
    model.setBrush(&brush);
    QSignalSpy curve(&model, &BrushModel::pressureCurvePointsChanged);
    QSignalSpy flag(&model, &BrushModel::pressureCurveIndependentChanged);
    model.setPressureCurvePoints({QVariantMap{{QStringLiteral("x"), 1}}});
    model.setPressureCurveIndependent(true);
    EXPECT_EQ(curve.count(), 0);
    EXPECT_EQ(flag.count(), 0);

    brush.refuse = false;
    model.setPressureCurveIndependent(true);
    model.setPressureCurveIndependent(true);
    EXPECT_EQ(flag.count(), 1);
    EXPECT_TRUE(model.pressureCurveIndependent());
}

TEST(BrushModelOverMap, OwnFlagsAnnounceOnlyChanges)
{
    BrushModel model;
    QSignalSpy top(&model, &BrushModel::isTopChanged);
    QSignalSpy upload(&model, &BrushModel::isSelectedForUpload);
    QSignalSpy thumb(&model, &BrushModel::thumbChanged);
    EXPECT_FALSE(model.isTop());
    EXPECT_FALSE(model.selectedForUpload());
    EXPECT_TRUE(model.thumb().isNull());
    for (int i = 0; i < 2; ++i) {
        model.setIsTop(true);
        model.setSelectedForUpload(true);
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(Qt::red);
        model.setThumb(image);
    }
    EXPECT_EQ(top.count(), 1);
    EXPECT_EQ(upload.count(), 1);
    EXPECT_EQ(thumb.count(), 1);
    EXPECT_TRUE(model.isTop());
    EXPECT_TRUE(model.selectedForUpload());
}

} // namespace
} // namespace orv::test::brushmodel

} // namespace brushmodel_params_test
