#include "BrushFieldKeys.h"

#include "BrushSizeRules.h"
#include "OrvBrushKeys.h"
#include "PressureCurve.h"
#include "SchemaLog.h"

#include <QHash>

#include <algorithm>

namespace orv::schema {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Reflection;

struct KeyField {
    QStringView key;
    int number;
};

// Every brush key and the Brush field it names.
constexpr KeyField kKeyFields[] = {
    {u"id", Brush::kIdFieldNumber},
    {u"pkgId", Brush::kPkgIdFieldNumber},
    {u"name", Brush::kNameFieldNumber},
    {u"iconPath", Brush::kIconPathFieldNumber},
    {u"visible", Brush::kIsVisibleFieldNumber},
    {u"texPath", Brush::kTexPathFieldNumber},
    {u"maskTexPath", Brush::kMaskTexPathFieldNumber},
    {u"width", Brush::kWidthFieldNumber},
    {u"smallWidth", Brush::kSmallWidthFieldNumber},
    {u"dynamicWidth", Brush::kDynamicWidthFieldNumber},
    {u"minWidth", Brush::kMinWidthFieldNumber},
    {u"maxWidth", Brush::kMaxWidthFieldNumber},
    {u"alpha", Brush::kAlphaFieldNumber},
    {u"smallAlpha", Brush::kSmallAlphaFieldNumber},
    {u"dynamicAlpha", Brush::kDynamicAlphaFieldNumber},
    {u"color", Brush::kColorFieldNumber},
    {u"spacing", Brush::kSpacingFieldNumber},
    {u"dynamicSpa", Brush::kDynamicSpaFieldNumber},
    {u"rotFlowFinger", Brush::kRotFlowFingerFieldNumber},
    {u"rotation", Brush::kRotationFieldNumber},
    {u"dynamicRot", Brush::kDynamicRotFieldNumber},
    {u"roundness", Brush::kRoundnessFieldNumber},
    {u"hardness", Brush::kHardnessFieldNumber},
    {u"texScale", Brush::kTexScaleFieldNumber},
    {u"brushFlow", Brush::kBrushFlowFieldNumber},
    {u"smallBrushFlow", Brush::kSmallBrushFlowFieldNumber},
    {u"dynamicBrushFlow", Brush::kDynamicBrushFlowFieldNumber},
    {u"useTex", Brush::kUseTexFieldNumber},
    {u"reverseTex", Brush::kReverseTexFieldNumber},
    {u"useTexOffset", Brush::kUseTexOffsetFieldNumber},
    {u"useShape", Brush::kUseShapeFieldNumber},
    {u"reverseShape", Brush::kReverseShapeFieldNumber},
    {u"contrast", Brush::kContrastFieldNumber},
    {u"eraser", Brush::kEraserFieldNumber},
    {u"depth", Brush::kDepthFieldNumber},
    {u"supportPressure", Brush::kSupportPressureFieldNumber},
    {u"ver", Brush::kVerFieldNumber},
    {u"shapeColor", Brush::kShapeColorFieldNumber},
    {u"pixelPen", Brush::kPixelPenFieldNumber},
    {u"buildin", Brush::kBuildInFieldNumber},
    {u"square", Brush::kSquareFieldNumber},
    {u"rgbToAlpha", Brush::kRgbToAlphaFieldNumber},
    {u"speedPress", Brush::kSpeedPressFieldNumber},
    {u"hollowVal", Brush::kHollowValFieldNumber},
    {u"transmit", Brush::kTransmitFieldNumber},
    {u"pressReverse", Brush::kPressReverseFieldNumber},
    {u"pressUsePercent", Brush::kPressUsePercentFieldNumber},
    {u"smallWidthPercent", Brush::kSmallWidthPercentFieldNumber},
    {u"smallBrushFlowPercent", Brush::kSmallBrushFlowPercentFieldNumber},
    {u"smearStrength", Brush::kSmearStrengthFieldNumber},
    {u"creator", Brush::kCreatorFieldNumber},
    {u"userId", Brush::kUserIdFieldNumber},
    {u"spread", Brush::kSpreadFieldNumber},
    {u"spreadXY", Brush::kSpreadXYFieldNumber},
    {u"spreadVal", Brush::kSpreadValFieldNumber},
    {u"spreadPoints", Brush::kSpreadPointsFieldNumber},
    {u"dynamicSpreadPoints", Brush::kDynamicSpreadPointsFieldNumber},
    {u"openColorRand", Brush::kOpenColorRandFieldNumber},
    {u"colorRandH", Brush::kColorRandHFieldNumber},
    {u"colorRandS", Brush::kColorRandSFieldNumber},
    {u"colorRandV", Brush::kColorRandVFieldNumber},
    {u"allBrushRect", Brush::kAllBrushRectFieldNumber},
    {u"roundnessHori", Brush::kRoundNessHoriFieldNumber},
    {u"brushFlowSmooth", Brush::kBrushFlowSmoothFieldNumber},
    {u"noAA", Brush::kNoAAFieldNumber},
    {u"blendType", Brush::kBlendTypeFieldNumber},
    {u"smearLen", Brush::kSmearLenFieldNumber},
    {u"smearTaper", Brush::kSmearTaperFieldNumber},
    {u"smearBlur", Brush::kSmearBlurFieldNumber},
    {u"openTaper", Brush::kOpenTaperFieldNumber},
    {u"taperHeadLength", Brush::kTaperHeadLengthFieldNumber},
    {u"taperTailLength", Brush::kTaperTailLengthFieldNumber},
    {u"taperSize", Brush::kTaperSizeFieldNumber},
    {u"taperOpacity", Brush::kTaperOpacityFieldNumber},
    {u"taperEffect", Brush::kTaperEffectFieldNumber},
    {u"smoothStrength", Brush::kSmoothStrengthFieldNumber},
    {u"hollowAlp", Brush::kHollowAlphaFieldNumber},
    {u"hollowCol", Brush::kHollowColorFieldNumber},
    {u"holAlpInd", Brush::kHolAlpIndFieldNumber},
    {u"texBlendType", Brush::kTexBlendTypeFieldNumber},
    {u"paintCursorStyle", Brush::kPaintCursorStyleFieldNumber},
    {u"hoverCursorStyle", Brush::kHoverCursorStyleFieldNumber},
    {u"ownerId", Brush::kOwnerIdFieldNumber},
    {u"sellerId", Brush::kMarketSellerIdFieldNumber},
    {u"sellerNick", Brush::kMarketSellerNickFieldNumber},
    {u"newSpaceCalType", Brush::kNewSpaceCalTypeFieldNumber},
    {u"stronglyMix", Brush::kStronglyMixFieldNumber},
    {u"border", Brush::kBorderFieldNumber},
    {u"borderWidth", Brush::kBorderWidthFieldNumber},
    {u"borderStren", Brush::kBorderStrengthFieldNumber},
    {u"borderBlendType", Brush::kBorderBlendModeFieldNumber},
    {u"shapeFilterType", Brush::kShapeFilterTypeFieldNumber},
    {u"renderCount", Brush::kRenderCountFieldNumber},
    {u"bruBlendStren", Brush::kBruBlendStrenFieldNumber},
    {u"texPingpu", Brush::kBruTexPingpuFieldNumber},
    {u"waterBorder", Brush::kWaterEdgeFieldNumber},
    {u"waterBorderStren", Brush::kWaterEdgeStrenFieldNumber},
    {u"waterBorderBleStren", Brush::kWaterEdgeBleStrenFieldNumber},
    {u"mixColOpen", Brush::kMixColOpenFieldNumber},
    {u"mixColStren", Brush::kMixColStrenFieldNumber},
    {u"mixColLen", Brush::kMixColLenFieldNumber},
    {u"mixColWatStren", Brush::kMixColWatStrenFieldNumber},
    {u"mixColLight", Brush::kMixColLightFieldNumber},
    {u"mixColTaper", Brush::kMixColTaperFieldNumber},
    {u"colorRandC", Brush::kColorRandCFieldNumber},
    {u"openColorPres", Brush::kOpenColorPresFieldNumber},
    {u"colorPresH", Brush::kColorPresHFieldNumber},
    {u"colorPresS", Brush::kColorPresSFieldNumber},
    {u"colorPresV", Brush::kColorPresVFieldNumber},
    {u"colorPresC", Brush::kColorPresCFieldNumber},
    {u"shapeRotType", Brush::kShapeRotTypeFieldNumber},
    {u"smearLight", Brush::kSmearLightFieldNumber},
    {u"fingerPress", Brush::kFingerPressFieldNumber},
    {u"colPreMinP", Brush::kColorPresMinPFieldNumber},
    {u"useDualBrush", Brush::kUseDualBrushFieldNumber},
    {u"dualBrushId", Brush::kDualBrushIdFieldNumber},
    {u"dualBlendMode", Brush::kDualBlendModeFieldNumber},
    {u"depth2", Brush::kDepth2FieldNumber},
    {u"opacitySmooth", Brush::kOpacitySmoothFieldNumber},
    {u"dynamicDepth2", Brush::kDynamicDepth2FieldNumber},
    {u"shapeDynFlipX", Brush::kShapeDynamicFlipXFieldNumber},
    {u"shapeDynFlipY", Brush::kShapeDynamicFlipYFieldNumber},
    {u"engineVer", Brush::kEngineVerFieldNumber},
    {u"waterBorderDepth", Brush::kWaterColorDepthFieldNumber},
    {u"roundnessDynamic", Brush::kRoundnessDynamicFieldNumber},
    {u"texOffsetVal", Brush::kTexOffsetV2FieldNumber},
    {u"texRotAngle", Brush::kTexRotAngleFieldNumber},
    {u"texOffsetType", Brush::kTexOffsetTypeFieldNumber},
    {u"fingerPressureFade", Brush::kFingerPressuFadeFieldNumber},
    {u"bruWMaxScale", Brush::kBruWMaxScaleFieldNumber},
    {u"bruWScale", Brush::kBruWScaleFieldNumber},
    {u"roundnessMin", Brush::kRoundnessMinFieldNumber},
    {u"widthPressFun", Brush::kWidthPressFuncFieldNumber},
    {u"flowPressFun", Brush::kFlowPressFuncFieldNumber},
    {u"comeFrom", Brush::kComeFromFieldNumber},
    {u"assistBrush", Brush::kIsAssistBrushFieldNumber},
    {u"useTexColor", Brush::kUseTexColorFieldNumber},
    {u"texSampCenter", Brush::kTexSampCenterFieldNumber},
    {u"texDragOffset", Brush::kTexDragOffsetFieldNumber},
    {u"texOffsetLineRand", Brush::kTexOffsetLineRndFieldNumber},
    {u"noUseStroke", Brush::kNoUseStrokeFieldNumber},
    {u"strokeBrushId", Brush::kStrokeBrushIdFieldNumber},
    {u"strokeWidth", Brush::kStrokeWidthFieldNumber},
    {u"strokeColorInd", Brush::kStrokeColorIndFieldNumber},
    {u"fillAlpha", Brush::kFillAlphaFieldNumber},
    {u"blurStep", Brush::kBlurStepFieldNumber},
    {u"blurSize", Brush::kBlurSizeFieldNumber},
    {u"strokeBru", Brush::kIsStrokeBruFieldNumber},
    {u"rgbAssiColScal", Brush::kRgbAssiColScalFieldNumber},
    {u"ribbon", Brush::kRibbonFieldNumber},
    {u"tiltOpened", Brush::kTiltOpenedFieldNumber},
    {u"tiltActiveAngle", Brush::kTiltActiveAngleFieldNumber},
    {u"tiltFlow", Brush::kTiltFlowFieldNumber},
    {u"tiltGradient", Brush::kTiltGradientFieldNumber},
    {u"tiltSpread", Brush::kTiltSpreadFieldNumber},
    {u"tiltW", Brush::kTiltWidthFieldNumber},
    {u"pressureCurvePoints", Brush::kPressureCurvePointsFieldNumber},
    {u"pressureCurveIndependent", Brush::kPressureCurveIndependentFieldNumber},
};

const QHash<QStringView, const FieldDescriptor*>& fieldsByKey()
{
    static const QHash<QStringView, const FieldDescriptor*> map = [] {
        QHash<QStringView, const FieldDescriptor*> out;
        const auto* descriptor = Brush::descriptor();
        for (const KeyField& kf : kKeyFields)
            out.insert(kf.key, descriptor->FindFieldByNumber(kf.number));
        return out;
    }();
    return map;
}

// The field of a key whose value type is `type`, or null.
const FieldDescriptor* typedField(QStringView key, BrushKeyType type)
{
    const BrushKey* info = findBrushKey(key);
    if (!info || info->type != type)
        return nullptr;
    return brushFieldForKey(key);
}

const FieldDescriptor* settableField(QStringView key, BrushKeyType type)
{
    const FieldDescriptor* field = typedField(key, type);
    if (field && !findBrushKey(key)->settable) {
        qCWarning(lcOrvRecords) << "brush key is read-only:" << key;
        return nullptr;
    }
    return field;
}

// Keys whose float setter clamps.
struct FloatRange {
    QStringView key;
    float low;
    float high;
};
constexpr FloatRange kClampedFloats[] = {
    {u"tiltActiveAngle", 0.0f, 90.0f}, {u"tiltFlow", 0.0f, 1.0f}, {u"tiltGradient", 0.0f, 1.0f},
    {u"tiltSpread", 0.0f, 1.0f},       {u"tiltW", 0.0f, 1.0f},
};

float clampedFloat(QStringView key, float value)
{
    for (const FloatRange& r : kClampedFloats) {
        if (r.key == key)
            return std::clamp(value, r.low, r.high);
    }
    return value;
}

} // namespace

const FieldDescriptor* brushFieldForKey(QStringView key)
{
    return fieldsByKey().value(key, nullptr);
}

std::optional<bool> brushBool(const Brush& brush, QStringView key)
{
    const FieldDescriptor* field = typedField(key, BrushKeyType::Bool);
    if (!field)
        return std::nullopt;
    if (field->number() == Brush::kRgbToAlphaFieldNumber)
        return brush.has_rgbtoalpha() && brush.rgbtoalpha().value();
    return brush.GetReflection()->GetBool(brush, field);
}

std::optional<int> brushInt(const Brush& brush, QStringView key)
{
    const FieldDescriptor* field = typedField(key, BrushKeyType::Int);
    if (!field)
        return std::nullopt;
    const Reflection* refl = brush.GetReflection();
    return field->cpp_type() == FieldDescriptor::CPPTYPE_ENUM ? refl->GetEnumValue(brush, field)
                                                              : refl->GetInt32(brush, field);
}

std::optional<float> brushFloat(const Brush& brush, QStringView key, const Brush* mainBrush)
{
    const FieldDescriptor* field = typedField(key, BrushKeyType::Float);
    if (!field)
        return std::nullopt;
    switch (field->number()) {
    case Brush::kWidthFieldNumber:
        return effectiveSize(brush, mainBrush);
    case Brush::kMaxWidthFieldNumber:
        return effectiveMaxSize(brush);
    case Brush::kBruWScaleFieldNumber:
        return effectiveSizeScale(brush);
    case Brush::kBruWMaxScaleFieldNumber:
        return effectiveMaxScale(brush);
    default:
        return brush.GetReflection()->GetFloat(brush, field);
    }
}

std::optional<QString> brushString(const Brush& brush, QStringView key)
{
    const FieldDescriptor* field = typedField(key, BrushKeyType::String);
    if (!field)
        return std::nullopt;
    if (field->number() == Brush::kPressureCurvePointsFieldNumber)
        return curveToJson(curvePoints(brush));
    return QString::fromStdString(brush.GetReflection()->GetString(brush, field));
}

bool setBrushBool(const BrushEdit& edit, QStringView key, bool value)
{
    const FieldDescriptor* field = settableField(key, BrushKeyType::Bool);
    if (!field)
        return false;
    if (field->number() == Brush::kRgbToAlphaFieldNumber)
        edit.brush->mutable_rgbtoalpha()->set_value(value);
    else
        edit.brush->GetReflection()->SetBool(edit.brush, field, value);
    return true;
}

bool setBrushInt(const BrushEdit& edit, QStringView key, int value)
{
    const FieldDescriptor* field = settableField(key, BrushKeyType::Int);
    if (!field)
        return false;
    const Reflection* refl = edit.brush->GetReflection();
    if (field->cpp_type() == FieldDescriptor::CPPTYPE_ENUM)
        refl->SetEnumValue(edit.brush, field, value);
    else
        refl->SetInt32(edit.brush, field, value);
    return true;
}

bool setBrushFloat(const BrushEdit& edit, QStringView key, float value)
{
    const FieldDescriptor* field = settableField(key, BrushKeyType::Float);
    if (!field)
        return false;
    switch (field->number()) {
    case Brush::kWidthFieldNumber:
        setBrushSize(edit, value);
        break;
    case Brush::kBruWScaleFieldNumber:
        setBrushSizeScale(edit, value);
        break;
    case Brush::kSpacingFieldNumber:
        setBrushSpacing(edit, value);
        break;
    case Brush::kBruWMaxScaleFieldNumber:
        setBrushMaxScale(edit, value);
        break;
    default:
        edit.brush->GetReflection()->SetFloat(edit.brush, field, clampedFloat(key, value));
        break;
    }
    storeCurrentSlot(edit);
    return true;
}

bool setBrushString(const BrushEdit& edit, QStringView key, const QString& value)
{
    const FieldDescriptor* field = settableField(key, BrushKeyType::String);
    if (!field)
        return false;
    if (field->number() == Brush::kPressureCurvePointsFieldNumber)
        setCurvePoints(*edit.brush, curveFromJson(value));
    else
        edit.brush->GetReflection()->SetString(edit.brush, field, value.toStdString());
    return true;
}

} // namespace orv::schema
