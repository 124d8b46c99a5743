// Size model, stroke predicates and content hash of brush records.
#include "BrushRules.h"

#include "BrushContentKey.h"
#include "BrushSizeRules.h"
#include "BrushWraper.h"
#include "EnginePaths.h"

#include "BrushModel.pb.h"
#include "DrawModel.pb.h"

#include <algorithm>
#include <cmath>

namespace {

using orv::schema::kAbsentBrushScale;

// A record without spacing has a largest width of 0; a ratio to it is 0
// rather than inf or NaN, which would be stored and saved.
float ratio(float value, float maximum)
{
    if (!(maximum > 0.0f) || !std::isfinite(maximum) || !std::isfinite(value))
        return 0.0f;
    return value / maximum;
}

float clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// The library brush that owns this record stores its values for type t. A
// record that is only a copy, or the assist copy that carries another
// brush's id, must not make that brush overwrite a slot with values of
// another type, so only the owning object is synced.
void librarySync(Brush& record, int t)
{
    BrushWraper* owner = findLibraryBrushById(QString::fromStdString(record.id()));
    if (owner && owner->brush == &record)
        owner->storeTypeValues(t);
}

Brush& limitRecord(Brush& record, bool useAssist)
{
    return useAssist && record.has_dualbrush() ? *record.mutable_dualbrush() : record;
}

bool mixingCondition(const Brush* brush, bool isSalixLeaf, bool allowMix)
{
    return brush && !brush->eraser() && !isSalixLeaf && brush->mixcolopen() && allowMix && !brush->usedualbrush();
}

bool isUserImageName(const std::string& stored)
{
    if (stored.empty())
        return false;
    const QString local = orv::paths::urlToLocalPath(QString::fromStdString(stored));
    return !orv::paths::isResourcePathOrBrushKey(local);
}

bool passesRibbonTest(const Brush& brush)
{
    return brush.ribbon() && brush.useshape() && !brush.masktexpath().empty();
}

} // namespace

float spacingSizeFactor(const Brush& brush)
{
    return std::min(10.0f, std::sqrt(std::max(0.0f, brush.spacing()) / 0.01f));
}

float brushWMaxScale(Brush& brush, int t)
{
    if (brush.bruwmaxscale() >= kAbsentBrushScale)
        return brush.bruwmaxscale();
    brush.set_bruwmaxscale(1.0f);
    librarySync(brush, t);
    return 1.0f;
}

float brushMaxWidth(Brush& brush, int t)
{
    brushWMaxScale(brush, t);
    return orv::schema::effectiveMaxSize(brush);
}

float brushWScale(Brush& brush, int t)
{
    if (brush.bruwscale() >= kAbsentBrushScale)
        return brush.bruwscale();
    const float scale = ratio(brush.width(), brushMaxWidth(brush, t));
    brush.set_bruwscale(scale);
    librarySync(brush, t);
    return scale;
}

float scaledWidth(Brush& scaleRecord, Brush& limit, int t)
{
    return brushWScale(scaleRecord, t) * brushMaxWidth(limit, t);
}

float brushWidth(Brush& brush, bool useAssist, int t)
{
    return brushMaxWidth(limitRecord(brush, useAssist), t) * brushWScale(brush, t);
}

void setBrushDiffParam(Brush& brush, float value, int t, int which)
{
    switch (which) {
    case 1: brush.set_width(value); break;
    case 2: brush.set_alpha(value); break;
    case 3: brush.set_spacing(value); break;
    case 4: brush.set_brushflow(value); break;
    case 5: brush.set_bruwscale(value); break;
    case 6: brush.set_bruwmaxscale(value); break;
    case 7: brush.set_maxwidth(value); break;
    default: break;
    }
    librarySync(brush, t);
}

void refreshMaxWidth(Brush& brush, int t)
{
    brush.set_maxwidth(brushMaxWidth(brush, t));
    librarySync(brush, t);
}

void setBrushWScale(Brush& brush, bool useAssist, float width, int t)
{
    const float maximum = brushMaxWidth(limitRecord(brush, useAssist), t);
    brush.set_bruwscale(clamp01(ratio(width, maximum)));
    librarySync(brush, t);
}

void setBrushWidth(Brush& brush, float width, int t, bool useAssist, bool followSmall)
{
    if (followSmall)
        followSmallWidth(brush, width);
    setBrushWScale(brush, useAssist, width, t);
    setBrushDiffParam(brush, brushWScale(brush, t) * brushMaxWidth(brush, t), t, 1);
    if (!brush.has_dualbrush())
        return;
    Brush& dual = *brush.mutable_dualbrush();
    const float w = brushMaxWidth(dual, t) * brushWScale(brush, t);
    if (followSmall)
        followSmallWidth(dual, w);
    setBrushDiffParam(dual, w, t, 1);
}

void followSmallWidth(Brush& brush, float newWidth)
{
    const float a = brush.width();
    const float b = brush.minwidth();
    const float c = brush.smallwidth();
    const float span = a - b + 1.0f;
    if (!(span > 0.0f))
        return;
    brush.set_smallwidth(std::min(brush.maxwidth(), (newWidth - a) / span * (c - b + 1.0f) + c));
}

bool needSmearRender(int brushType, const Brush* brush, bool isSalixLeaf, bool allowMix)
{
    if (brushType == DrawLine::BRU_SMEAR)
        return true;
    return brushType == DrawLine::BRU_NORMAL && mixingCondition(brush, isSalixLeaf, allowMix);
}

bool isPlainNormalStroke(int brushType, const Brush* brush, bool isSalixLeaf, bool allowMix)
{
    return brushType == DrawLine::BRU_NORMAL && !mixingCondition(brush, isSalixLeaf, allowMix);
}

int isMixingSmearStroke(int brushType, const Brush* brush, bool isSalixLeaf, bool allowMix)
{
    return brushType == DrawLine::BRU_SMEAR && mixingCondition(brush, isSalixLeaf, allowMix) ? brushType : 0;
}

bool isSalixLeafLineType(int lineType)
{
    return lineType == DrawLine::SALIXLEAF || lineType == DrawLine::SALIXLEAF_SOLID;
}

bool isSalixLeafLine(const DrawLine* line)
{
    return line && isSalixLeafLineType(line->linetype());
}

bool isUserTexture(const Brush& brush)
{
    return isUserImageName(brush.texpath());
}

bool isUserMaskTexture(const Brush& brush)
{
    return isUserImageName(brush.masktexpath());
}

bool isRibbonShapeBrush(const Brush& brush, bool includeAssist)
{
    if (passesRibbonTest(brush))
        return true;
    return includeAssist && brush.usedualbrush() && brush.has_dualbrush() && passesRibbonTest(brush.dualbrush());
}

QString brushContentHash(const Brush& brush)
{
    return orv::schema::brushContentKey(brush);
}
