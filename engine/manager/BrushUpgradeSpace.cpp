#include "BrushUpgradeSpace.h"

#include "BrushWraper.h"

#include "BrushModel.pb.h"

#include <algorithm>

namespace {

float scaledSpacing(float factor, float value)
{
    return std::clamp(factor * value, 0.01f, 10.0f);
}

// Image width / width of the drawn columns of the user brush's shape, when
// both are known.
std::optional<float> shapeWidthFactor(BrushWraper* user, const BrushShapeTextureLookup& textureInfo)
{
    if (!user->brush->useshape() || !textureInfo)
        return std::nullopt;
    const QString path = getBrushMaskTexturePath(user->brush);
    if (path.isEmpty())
        return std::nullopt;
    const std::optional<BrushShapeTextureInfo> info = textureInfo(path);
    if (!info)
        return std::nullopt;
    const int content = info->contentRight - info->contentLeft;
    if (content <= 0)
        return std::nullopt;
    return float(info->width) / float(content);
}

} // namespace

void updateBrushSpaceOf(BrushWraper* preset, BrushWraper* user, const BrushShapeTextureLookup& textureInfo,
                        QList<BrushWraper*>& presets, QList<BrushWraper*>& users)
{
    if (!preset || !preset->brush || preset->brush->newspacecaltype())
        return;
    preset->brush->set_newspacecaltype(true);
    presets.append(preset);
    if (!user || !user->brush || user->brush->newspacecaltype())
        return;
    if (const std::optional<float> factor = shapeWidthFactor(user, textureInfo)) {
        Brush& u = *user->brush;
        u.set_spacing(scaledSpacing(*factor, u.spacing()));
        preset->brush->set_spacing(u.spacing());
        u.set_dynamicspa(scaledSpacing(*factor, u.dynamicspa()));
        preset->brush->set_dynamicspa(u.dynamicspa());
        for (int type : {BRUSH_TYPE_PEN, BRUSH_TYPE_ERASER, BRUSH_TYPE_SMEAR})
            user->storeTypeValues(type);
    }
    user->brush->set_newspacecaltype(true);
    users.append(user);
}
