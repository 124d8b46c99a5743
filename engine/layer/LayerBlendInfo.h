#pragma once

#include <cstdint>

class Layer;
class LayerOrGroupItem;

// What the compositor reads of one node.
struct LayerBlendInfo {
    int32_t blendMode = 0;
    int32_t textureId = 0;
    bool lockAlpha = false;
    bool maskEnabled = false;
    bool maskEditing = false;
    int32_t maskTextureId = -1;
    int32_t width = 0;
    int32_t height = 0;

    static LayerBlendInfo fromLayer(const Layer& layer);
    // For a group node: the group's mode and mask over the given layer's texture.
    static LayerBlendInfo fromItem(LayerOrGroupItem& item, const Layer& layer);
};
