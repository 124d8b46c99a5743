#pragma once

// Rules of layer records: default names, numbering, clipping groups and the
// blend modes of groups.

#include "DrawModel.pb.h"

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace orv::schema {

// "图层N" for a layer, "图层组N" for a group, N being layerNo.
QString defaultLayerName(const LayerInfo& item);
// The name shown: `name`, or the default name when it is empty.
QString shownLayerName(const LayerInfo& item);

// One above the largest layerNo among the layers (or among the groups) of a
// canvas key's items; 1 when there are none.
int nextLayerNumber(const std::vector<const LayerInfo*>& itemsOfKey, bool forGroup);
// One above the largest clipMaskGroupId of a tree's items; at least 1.
int nextClipGroupId(const std::vector<const LayerInfo*>& itemsOfTree);

// Clipping state of one sibling; siblings run from the lowest to the highest.
struct ClipState {
    LayerInfo::ClipMaskType type = LayerInfo::Mask_NONE;
    int groupId = 0;
};
struct ClipChange {
    std::size_t index = 0;
    ClipState before;
    ClipState after;
};
enum class ClipStatus { Changed, Unchanged, NoItemBelow };
struct ClipOutcome {
    ClipStatus status = ClipStatus::Unchanged;
    std::vector<ClipChange> changes; // what the clipping-mask edit records
};

// Clips the sibling at `index` onto the one directly below it.
// `newGroupId` is the id a newly formed group takes (nextClipGroupId).
ClipOutcome clipOntoBelow(std::vector<ClipState>& siblings, std::size_t index, int newGroupId);
// Releases the sibling at `index` (and its group members above it).
ClipOutcome releaseClip(std::vector<ClipState>& siblings, std::size_t index);
// The clipping state of a layer inserted directly above `below`.
ClipState clipStateAbove(const ClipState& below);

// The blend mode an image takes when a group is flattened into it.
LayerInfo::BlendMode flattenedBlendMode(LayerInfo::BlendMode groupMode);

// The PSD blend key ("norm", "mul ", ...) of a mode; empty for modes that
// have none (GLOW, GROUP_NORMAL).
std::string_view psdBlendKey(LayerInfo::BlendMode mode);
std::optional<LayerInfo::BlendMode> blendModeFromPsdKey(std::string_view key);

} // namespace orv::schema
