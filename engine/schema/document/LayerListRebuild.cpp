#include "LayerListRebuild.h"

#include <algorithm>
#include <map>

namespace orv::schema {
namespace {

const std::string kFrameRootPrefix = "__anim_layers-frame-content-list_root__";

void cutAtNul(LayerInfo& info)
{
    const std::size_t nul = info.id().find('\0');
    if (nul != std::string::npos)
        info.mutable_id()->resize(nul);
}

std::vector<int> sortedKeys(const google::protobuf::Map<int32_t, MpLayers>& map)
{
    std::vector<int> keys;
    keys.reserve(map.size());
    for (const auto& entry : map)
        keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

void appendPreorder(const LayerNode& root, MpLayers& out)
{
    for (const LayerNode& child : root.children) {
        *out.add_layers() = *child.info;
        appendPreorder(child, out);
    }
}

void moveLegacyLayers(DrawData& record, int viewKey)
{
    if (record.layers().empty())
        return;
    MpLayers& target = (*record.mutable_mplayers())[viewKey];
    for (LayerInfo& info : *record.mutable_layers())
        *target.add_layers() = std::move(info);
    record.clear_layers();
}

bool isFrameRootGroupId(const std::string& id)
{
    return id.compare(0, kFrameRootPrefix.size(), kFrameRootPrefix) == 0;
}

std::vector<RebuildStep> planLayerRebuild(DrawData& record)
{
    std::vector<RebuildStep> steps;
    int runningNumber = 1;
    auto& map = *record.mutable_mplayers();
    // Map order is unspecified; sorted keys keep numbering stable across runs.
    for (int key : sortedKeys(map)) {
        std::map<std::string, int> stepById; // items of this entry so far
        for (LayerInfo& info : *map[key].mutable_layers()) {
            cutAtNul(info);
            RebuildStep step;
            step.record = &info;
            step.asGroup = info.isgroup() || isFrameRootGroupId(info.id());
            step.treeKey = step.asGroup ? key : info.mpkey();
            if (!step.asGroup && info.layerno() == 0)
                info.set_layerno(runningNumber++);
            const auto parent = info.parentid().empty() ? stepById.end()
                                                        : stepById.find(info.parentid());
            // Only a group of the same tree can hold the item; else the root does.
            if (parent != stepById.end()) {
                const RebuildStep& holder = steps[std::size_t(parent->second)];
                if (holder.asGroup && holder.treeKey == step.treeKey)
                    step.parent = parent->second;
            }
            stepById.emplace(info.id(), int(steps.size()));
            steps.push_back(step);
        }
    }
    return steps;
}

FrameVisibility captureFrameVisibility(const std::vector<const LayerInfo*>& items)
{
    FrameVisibility frame;
    for (const LayerInfo* item : items) {
        if (!item->visible() && item->opacity() == 1.0f)
            continue;
        VisLayerInfo& entry = frame[item->id()];
        entry.set_opacity(item->opacity());
        entry.set_visible(item->visible());
    }
    return frame;
}

void applyFrameVisibility(const FrameVisibility& frame, const std::vector<LayerInfo*>& items)
{
    for (LayerInfo* item : items) {
        const auto it = frame.find(item->id());
        item->set_visible(it != frame.end() && it->second.visible());
        item->set_opacity(it != frame.end() ? it->second.opacity() : 1.0f);
    }
}

} // namespace orv::schema
