#pragma once

// The flat form of layer trees in the draft record (preorder, structure by
// parentId) and the rules that rebuild the trees from it; the visibility maps
// of legacy frames.

#include "DrawModel.pb.h"

#include <string>
#include <vector>

namespace orv::schema {

// A node of a live layer tree as the flattening sees it; the root has no
// record of its own.
struct LayerNode {
    const LayerInfo* info = nullptr;
    std::vector<LayerNode> children; // lowest (drawn first) to highest
};

// Appends copies of every item below `root` in preorder.
void appendPreorder(const LayerNode& root, MpLayers& out);

// Moves the layer records of drafts of earlier versions (`layers`) to the end
// of the list of the view's canvas key.
void moveLegacyLayers(DrawData& record, int viewKey);

// The root group of a frame content list, rebuilt as a group whatever isGroup.
bool isFrameRootGroupId(const std::string& id);

// One item to create, in order. Parents always precede their children.
struct RebuildStep {
    LayerInfo* record = nullptr; // the stored record, ids and numbers fixed up
    int treeKey = 0;             // canvas key of the tree that takes the item
    int parent = -1;             // index of the parent step; -1: the tree's root
    bool asGroup = false;
};

// Plans the rebuild of every tree from `mpLayers`: canvas keys in ascending
// order, records in stored order. Ids are cut at a NUL character and layers
// numbered 0 take a running number; both are stored back into the records.
std::vector<RebuildStep> planLayerRebuild(DrawData& record);

// Legacy frames: the visibility of the items of the view's canvas key.
using FrameVisibility = google::protobuf::Map<std::string, VisLayerInfo>;
// Enters every item except hidden ones at opacity exactly 1.0.
FrameVisibility captureFrameVisibility(const std::vector<const LayerInfo*>& items);
// Gives every item its entry; items without one are hidden at opacity 1.0.
void applyFrameVisibility(const FrameVisibility& frame, const std::vector<LayerInfo*>& items);

} // namespace orv::schema
