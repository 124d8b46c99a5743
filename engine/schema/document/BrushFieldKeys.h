#pragma once

// Typed access to a brush's fields by their string keys, as the brush
// interface and the brush JSON form name them. Keys that read derived values
// ("width", "maxWidth", "bruWScale", "bruWMaxScale") and the setters that run
// the size rules go through BrushSizeRules; every keyed float change is
// copied into the brush's current tool slot.

#include "BrushToolSlots.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace google::protobuf {
class FieldDescriptor;
}

namespace orv::schema {

// The field a key names, or null for an unknown key.
const google::protobuf::FieldDescriptor* brushFieldForKey(QStringView key);

// Getters answer nothing for an unknown key or one of another value type.
// `mainBrush` is the owner when `brush` is its dual brush.
std::optional<bool> brushBool(const Brush& brush, QStringView key);
std::optional<int> brushInt(const Brush& brush, QStringView key);
std::optional<float> brushFloat(const Brush& brush, QStringView key,
                                const Brush* mainBrush = nullptr);
std::optional<QString> brushString(const Brush& brush, QStringView key);

// Setters refuse (false) unknown keys, keys of another value type and the
// read-only keys.
bool setBrushBool(const BrushEdit& edit, QStringView key, bool value);
bool setBrushInt(const BrushEdit& edit, QStringView key, int value);
bool setBrushFloat(const BrushEdit& edit, QStringView key, float value);
bool setBrushString(const BrushEdit& edit, QStringView key, const QString& value);

} // namespace orv::schema
