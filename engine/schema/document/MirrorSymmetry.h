#pragma once

// Symmetry copies of a stroke point under the mirror settings of a stroke.

#include "DrawModel.pb.h"

#include <QPointF>

#include <vector>

namespace orv::schema {

// Section counts as the view reports them and as strokes are drawn with:
// type 4 within 2-8, type 5 within 3-8. The stored values stay unchanged.
int effectiveSectionCount(const MirrorInfo& mirror);
int effectiveDaturaCount(const MirrorInfo& mirror);

// Number of copies a stroke is drawn in, the stroke itself included.
int mirrorCopyCount(const MirrorInfo& mirror);

// The copies of canvas point p (x right, y down), copy 0 being p itself, in
// drawing order. Unknown types draw the stroke once.
std::vector<QPointF> mirrorCopies(const MirrorInfo& mirror, QPointF p);

} // namespace orv::schema
