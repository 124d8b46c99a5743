#pragma once

// The content key of a brush (MD5 of its drawing parameters) and the brush
// map of a draft that strokes name their brush by.

#include "BrushModel.pb.h"

#include <QString>

namespace orv::schema {

// 32 lower-case hexadecimal digits; brushes that differ only in creator,
// name, iconPath, pkgId or sortIndex (also of their dual brush) share a key.
QString brushContentKey(const Brush& brush);

// Adds the brush of a recorded stroke under its content key (brushCount 1)
// unless an entry exists; returns the key, which becomes the stroke's penId.
QString addStrokeBrush(BrushData& brushes, const Brush& brush);

// Before a brush goes into a brush file: drops texPath without useTex and
// maskTexPath without useShape, in the brush, its dual and outline brushes.
void clearUnusedImagePaths(Brush& brush);

} // namespace orv::schema
