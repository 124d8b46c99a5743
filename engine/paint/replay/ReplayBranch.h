#pragma once

// What a branch of a replayed edit reads, and the table of branches by the
// full name of the record kind. Render thread.

#include "ReplayManager.h"

#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvGLView.h"
#include "PaintContext.h"

#include <google/protobuf/any.pb.h>

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

class ScaleAction;

namespace orv::replay {

inline QString replayQs(const std::string& s) { return QString::fromStdString(s); }

// What every branch reads.
struct ReplayBranch {
    ReplayManager& m;
    google::protobuf::Any& action; // as received: the envelope when there is one
    const google::protobuf::Any& record;
    OrvGLView& v;
    LayerManager& layers;
    int K, U, F;
    bool R;

    LayerOrGroupItem* item(const std::string& id) const { return layers.getItemById(K, replayQs(id), true); }
    Layer* layer(const std::string& id) const { return layers.getLayerById(K, replayQs(id)); }
    bool valid(LayerOrGroupItem* it) const { return it && m.mContext->isLayerOrGroupValid(it); }
    template <typename Ids>
    QList<LayerOrGroupItem*> items(const Ids& ids) const
    {
        QList<LayerOrGroupItem*> out;
        for (const std::string& id : ids) {
            LayerOrGroupItem* it = item(id);
            if (valid(it))
                out.append(it);
        }
        return out;
    }
    template <typename Infos>
    static ClipMaskInfos clipList(const Infos& infos)
    {
        ClipMaskInfos out;
        for (const auto& info : infos)
            out.append(info);
        return out;
    }
    // A branch that continues the replay itself (a later step, an
    // animation) sets this; else the table continues it.
    bool continued = false;

    template <typename T>
    T unpack() const
    {
        T r;
        record.UnpackTo(&r);
        return r;
    }
};

using ReplayHandler = std::function<void(ReplayBranch&)>;

using ReplayHandler = std::function<void(ReplayBranch&)>;
using ReplayHandlers = std::unordered_map<std::string, ReplayHandler>;

template <typename T>
std::pair<std::string, ReplayHandler> plain(std::function<void(ReplayBranch&, const T&)> f)
{
    return {T::descriptor()->full_name(), [f](ReplayBranch& b) { f(b, b.unpack<T>()); }};
}

// The branches of each family of edits, added to the table once.
void addLayerBranches(ReplayHandlers& table);
void addPlacementBranches(ReplayHandlers& table);
void addFillCanvasBranches(ReplayHandlers& table);
void addTimelineViewBranches(ReplayHandlers& table);

// True when the recorded add of this item finds it made already: the first
// frame of an animation draft's timeline is made with the timeline, under
// the ids its recorded group and layer adds carry.
bool madeWithTimeline(const ReplayBranch& b, const std::string& id);

// How long a replayed view change animates: the zoom part, the pan part and
// the longer one in whole milliseconds. from is the view's placement as
// (m11, m12, dx, m21, m22, dy).
struct ScaleAnimDuration {
    float zoomMs = 0;
    float panMs = 0;
    int durationMs = 0;
};
ScaleAnimDuration scaleAnimDuration(const std::array<float, 6>& from, const ScaleAction& to);

} // namespace orv::replay
