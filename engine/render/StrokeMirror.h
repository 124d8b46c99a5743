#pragma once

// Symmetry copies of stroke path points under the stroke's mirror settings.
// The copy geometry is the record helpers' (MirrorSymmetry); this keeps each
// point's pressure, tapers, tilt and rotation with its mirrored position.

#include "OrvGeometry.h"

#include <vector>

class MirrorInfo;
class OrvPath;

// Copy c of every point from `first` up to the path's published count, one
// list per copy, copy 0 being the points themselves. Without mirror settings
// there is one copy.
std::vector<std::vector<OrvPoint>> mirroredPathPoints(const OrvPath& path, const MirrorInfo* mirror, int first);
