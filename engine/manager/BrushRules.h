#pragma once

// Size and stroke rules on brush records that the library, the canvas view,
// the replay and the brush files share. The size operations that change a
// record end with the library sync: the library brush with the record's id
// (when one is found) stores its current values into its slot for type t.

#include <QString>

class Brush;
class DrawLine;

// Size model. Scales below 0.00001 count as unset.
float spacingSizeFactor(const Brush& brush);               // min(10, sqrt(spacing / 0.01))
// Stores 1.0 for an unset maximum scale.
float brushWMaxScale(Brush& brush, int t);
// 500 * min(spacingSizeFactor, brushWMaxScale); stores 1.0 for an unset maximum scale.
float brushMaxWidth(Brush& brush, int t);
// Stores width / brushMaxWidth for an unset scale (0 when the largest width is 0).
float brushWScale(Brush& brush, int t);
float scaledWidth(Brush& scaleRecord, Brush& limitRecord, int t);
// The largest width of the dual brush (useAssist, when there is one) times the own scale.
float brushWidth(Brush& brush, bool useAssist, int t);
// which: 1 width, 2 alpha, 3 spacing, 4 brushFlow, 5 bruWScale, 6 bruWMaxScale, 7 maxWidth.
void setBrushDiffParam(Brush& brush, float value, int t, int which);
void refreshMaxWidth(Brush& brush, int t);
void setBrushWScale(Brush& brush, bool useAssist, float width, int t);
void setBrushWidth(Brush& brush, float width, int t, bool useAssist, bool followSmall);
void followSmallWidth(Brush& brush, float newWidth);

// Stroke predicates. brushType is DrawLine's: 0 normal, 1 smear.
bool needSmearRender(int brushType, const Brush* brush, bool isSalixLeaf, bool allowMix);
bool isPlainNormalStroke(int brushType, const Brush* brush, bool isSalixLeaf, bool allowMix);
// brushType when the stroke is a smear stroke that mixes colours, else 0.
int isMixingSmearStroke(int brushType, const Brush* brush, bool isSalixLeaf, bool allowMix);
bool isSalixLeafLine(const DrawLine* line);
bool isSalixLeafLineType(int lineType);
// texPath / maskTexPath names a file of the user's, not a built-in asset.
bool isUserTexture(const Brush& brush);
bool isUserMaskTexture(const Brush& brush);
bool isRibbonShapeBrush(const Brush& brush, bool includeAssist);

// MD5 (32 lower-case hex digits) of the record with its identity fields
// (creator, name, iconPath, pkgId, sortIndex; also of its dual brush) cleared.
QString brushContentHash(const Brush& brush);
