#pragma once

// The one-time spacing conversion of shape brushes to the newer spacing
// model, one preset and its user brush at a time. The brush manager walks its
// packages' presets in order and calls this for each.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class BrushWraper;

// What the texture manager knows of a shape image: its width and the
// columns of its non-transparent pixels (right bound exclusive).
struct BrushShapeTextureInfo {
    int width = 0;
    int contentLeft = 0;
    int contentRight = 1;
};
using BrushShapeTextureLookup = std::function<std::optional<BrushShapeTextureInfo>(const QString& path)>;

// Marks the preset and, when it has one, the user brush as converted,
// scaling the spacing of a user shape brush by image width / content width.
// Changed objects are appended to presets / users, each once.
void updateBrushSpaceOf(BrushWraper* preset, BrushWraper* user, const BrushShapeTextureLookup& textureInfo,
                        QList<BrushWraper*>& presets, QList<BrushWraper*>& users);
