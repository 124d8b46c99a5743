#include "StrokeMirror.h"

#include "MirrorSymmetry.h"
#include "OrvPath.h"

#include <algorithm>

std::vector<std::vector<OrvPoint>> mirroredPathPoints(const OrvPath& path, const MirrorInfo* mirror, int first)
{
    const int begin = std::max(0, first);
    const int end = path.publishedCount();
    const int copies = mirror ? orv::schema::mirrorCopyCount(*mirror) : 1;
    std::vector<std::vector<OrvPoint>> out(static_cast<std::size_t>(copies));
    for (auto& list : out)
        list.reserve(std::size_t(std::max(0, end - begin)));
    for (int k = begin; k < end; ++k) {
        const OrvPoint& p = path.point(k);
        if (!mirror) {
            out[0].push_back(p);
            continue;
        }
        const std::vector<QPointF> positions = orv::schema::mirrorCopies(*mirror, QPointF(p.x, p.y));
        for (std::size_t c = 0; c < out.size() && c < positions.size(); ++c) {
            OrvPoint copy = p;
            copy.x = float(positions[c].x());
            copy.y = float(positions[c].y());
            out[c].push_back(copy);
        }
    }
    return out;
}
