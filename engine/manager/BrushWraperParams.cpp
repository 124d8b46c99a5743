// A brush's parameters by text key, and the brush built from a parameter
// object. The widths go through the size model.
#include "BrushWraper.h"

#include "BrushFieldKeys.h"
#include "BrushRules.h"
#include "OrvBrushKeys.h"
#include "PaintEngine.h"
#include "PressureCurve.h"

#include "BrushModel.pb.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

using google::protobuf::FieldDescriptor;

// True when the key is one the accessor of that value type answers.
bool isKeyOfType(const QString& key, BrushKeyType type)
{
    const BrushKey* info = findBrushKey(key);
    return info && info->type == type;
}

// Getters: no record answers zero and leaves ok; a known key sets it true.
template <typename T>
T answer(const std::optional<T>& value, bool* ok)
{
    if (ok)
        *ok = value.has_value();
    return value.value_or(T{});
}

std::atomic<float>& fillOpacity()
{
    return PaintEngine::getInstance()->potFillAlpha;
}

bool isAlphaOfPaintPot(const QString& key)
{
    return key == QLatin1String("alpha") && isPaintPotActive();
}

orv::schema::BrushEdit plainEdit(Brush* brush)
{
    return orv::schema::BrushEdit{brush, nullptr, nullptr};
}

// One key of the parameter object into its field, by the field's type.
void readJsonField(Brush& brush, const FieldDescriptor* field, const QJsonValue& value)
{
    const auto* refl = brush.GetReflection();
    switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_STRING:
        refl->SetString(&brush, field, value.toString().toStdString());
        break;
    case FieldDescriptor::CPPTYPE_INT32:
        refl->SetInt32(&brush, field, value.toInt(0));
        break;
    case FieldDescriptor::CPPTYPE_ENUM:
        refl->SetEnumValue(&brush, field, value.toInt(0));
        break;
    case FieldDescriptor::CPPTYPE_FLOAT:
        refl->SetFloat(&brush, field, float(value.toDouble(0.0)));
        break;
    case FieldDescriptor::CPPTYPE_BOOL:
        // shapeColor was written as a number: any non-zero number sets it.
        if (field->number() == Brush::kShapeColorFieldNumber)
            refl->SetBool(&brush, field, value.toInt(0) != 0);
        else
            refl->SetBool(&brush, field, value.toBool(false));
        break;
    default:
        break;
    }
}

} // namespace

bool BrushWraper::getBool(const QString& key, bool* ok)
{
    if (!brush)
        return false;
    return answer(orv::schema::brushBool(*brush, key), ok);
}

int BrushWraper::getInt(const QString& key, bool* ok)
{
    if (!brush)
        return 0;
    return answer(orv::schema::brushInt(*brush, key), ok);
}

float BrushWraper::getFloat(const QString& key, bool* ok)
{
    if (!brush)
        return 0.0f;
    if (!isKeyOfType(key, BrushKeyType::Float))
        return answer(std::optional<float>(), ok);
    if (ok)
        *ok = true;
    if (isAlphaOfPaintPot(key))
        return fillOpacity().load();
    if (key == QLatin1String("width")) {
        if (ownerWraper && ownerWraper->brush)
            return brushWidth(*ownerWraper->brush, true, brushType);
        return brushWidth(*brush, false, brushType);
    }
    if (key == QLatin1String("maxWidth"))
        return brushMaxWidth(*brush, brushType);
    if (key == QLatin1String("bruWScale"))
        return brushWScale(*brush, brushType);
    if (key == QLatin1String("bruWMaxScale"))
        return brushWMaxScale(*brush, brushType);
    return orv::schema::brushFloat(*brush, key).value_or(0.0f);
}

QString BrushWraper::getString(const QString& key, bool* ok)
{
    if (!brush)
        return {};
    if (!isKeyOfType(key, BrushKeyType::String))
        return answer(std::optional<QString>(), ok);
    if (ok)
        *ok = true;
    if (key == QLatin1String("iconPath"))
        return getBrushIconPath();
    if (key == QLatin1String("texPath"))
        return getBrushTexturePath(brush);
    if (key == QLatin1String("maskTexPath"))
        return getBrushMaskTexturePath(brush);
    return orv::schema::brushString(*brush, key).value_or(QString());
}

bool BrushWraper::setBool(const QString& key, bool value)
{
    if (!brush || !orv::schema::setBrushBool(plainEdit(brush), key, value))
        return false;
    onParamsChanged(key);
    return true;
}

bool BrushWraper::setInt(const QString& key, int value)
{
    if (!brush || !orv::schema::setBrushInt(plainEdit(brush), key, value))
        return false;
    onParamsChanged(key);
    return true;
}

bool BrushWraper::setFloat(const QString& key, float value)
{
    // While the paint pot is active, "alpha" is its fill opacity; no brush
    // changes and nothing is saved.
    if (isAlphaOfPaintPot(key)) {
        fillOpacity().store(value);
        return true;
    }
    if (!brush || isLiquefyBrush(this))
        return false;
    const BrushKey* info = findBrushKey(key);
    if (!info || info->type != BrushKeyType::Float || !info->settable)
        return false;
    const bool hasOwner = ownerWraper && ownerWraper->brush;
    if (key == QLatin1String("width")) {
        if (brush->isassistbrush() && hasOwner)
            setBrushWidth(*ownerWraper->brush, value, brushType, true, false);
        else
            setBrushWidth(*brush, value, brushType, false, false);
    } else if (key == QLatin1String("spacing") || key == QLatin1String("bruWMaxScale")) {
        setBrushDiffParam(*brush, value, brushType, key == QLatin1String("spacing") ? 3 : 6);
        refreshMaxWidth(*brush, brushType);
        setBrushDiffParam(*brush, brushWidth(*brush, ownerWraper != nullptr, brushType), brushType, 1);
    } else if (key == QLatin1String("bruWScale")) {
        if (hasOwner)
            setBrushWScale(*ownerWraper->brush, true, value, brushType);
        else
            setBrushWScale(*brush, false, value, brushType);
    } else if (!orv::schema::setBrushFloat(plainEdit(brush), key, value)) {
        // The tilt keys clamp there; every other key stores the value.
        return false;
    }
    storeTypeValues(brushType);
    onParamsChanged(key);
    return true;
}

bool BrushWraper::setString(const QString& key, const QString& value)
{
    if (!brush)
        return false;
    if (key == QLatin1String("texPath"))
        setTexturePath(value);
    else if (key == QLatin1String("maskTexPath"))
        setMaskTexturePath(value);
    else if (!orv::schema::setBrushString(plainEdit(brush), key, value))
        return false;
    onParamsChanged(key);
    return true;
}

BrushWraper* BrushWraper::fromJson(const QJsonObject& json)
{
    auto* record = new Brush;
    for (const BrushKey& key : brushKeys()) {
        if (!key.inJson)
            continue;
        const FieldDescriptor* field = orv::schema::brushFieldForKey(key.name);
        if (!field)
            continue;
        const QJsonValue value = json.value(key.name);
        switch (field->number()) {
        case Brush::kRgbToAlphaFieldNumber:
            // The wrapper is always present, false when the key is missing.
            record->mutable_rgbtoalpha()->set_value(value.toBool(false));
            break;
        case Brush::kPressureCurvePointsFieldNumber: {
            const QByteArray text = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
            orv::schema::setCurvePoints(*record, orv::schema::curveFromJson(QString::fromUtf8(text)));
            break;
        }
        default:
            readJsonField(*record, field, value);
            break;
        }
    }
    return wrap(record, false);
}
