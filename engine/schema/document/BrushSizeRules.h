#pragma once

// Size rules of a brush: the effective maximum size that spacing and the
// maximum scale allow, the size as a fraction of it, and the minimums and
// pressure response the renderer derives.

#include "BrushToolSlots.h"

#include <optional>

namespace orv::schema {

// Scale fields below this count as absent.
inline constexpr float kAbsentBrushScale = 0.00001f;

// bruWMaxScale, or 1.0 when absent.
float effectiveMaxScale(const Brush& brush);
// min(10, sqrt(spacing / 0.01), effectiveMaxScale) * 500.
float effectiveMaxSize(const Brush& brush);
// bruWScale, or width / effective maximum size when absent.
float effectiveSizeScale(const Brush& brush);
// The size the key "width" reads. A dual brush (`mainBrush` given) takes its
// own maximum times the main brush's scale.
float effectiveSize(const Brush& brush, const Brush* mainBrush = nullptr);

// Stores the values that absent scales stand for; true when anything changed.
bool resetAbsentScales(const BrushEdit& edit);

// The key "width": sets the size v, clamped to the effective maximum.
void setBrushSize(const BrushEdit& edit, float size);
// The key "bruWScale": the value given is a size, stored as a fraction.
void setBrushSizeScale(const BrushEdit& edit, float size);
// The keys "spacing" and "bruWMaxScale": store the value, then let maxWidth
// and width follow the new maximum while the scale stays.
void setBrushSpacing(const BrushEdit& edit, float spacing);
void setBrushMaxScale(const BrushEdit& edit, float maxScale);

// One-time conversion of spacing measured the old way (newSpaceCalType
// false): a brush stamping a shape image passes the image's width divided by
// the width of its drawn area, which scales spacing and its jitter (clamped
// to 0.01-10) into all three tool slots; the flag is set either way.
void convertOldSpacing(const BrushEdit& edit, std::optional<float> shapeWidthRatio);

// Minimums under pressure for a stroke of the given line version.
struct PressureMinimums {
    float size = 0;
    float flow = 0;
    float opacity = 0;
};
PressureMinimums pressureMinimums(const Brush& brush, int lineVersion);

// How pressure maps into size or flow: widthPressFunc or flowPressFunc.
struct PressureResponse {
    float lower = 0;
    float upper = 1;
};
PressureResponse pressureResponse(float pressFunc);

} // namespace orv::schema
