#include "LayerBlendInfo.h"

#include "GLTexture.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"

LayerBlendInfo LayerBlendInfo::fromLayer(const Layer& layer)
{
    LayerBlendInfo info;
    info.blendMode = layer.info.blendmodel();
    info.textureId = layer.getTextureId();
    info.lockAlpha = layer.info.islockalpha();
    info.maskEnabled = layer.isMaskEnabled();
    info.maskEditing = layer.isMaskEditing();
    info.maskTextureId = layer.getMaskTextureId();
    info.width = layer.getWidth();
    info.height = layer.getHeight();
    return info;
}

LayerBlendInfo LayerBlendInfo::fromItem(LayerOrGroupItem& item, const Layer& layer)
{
    LayerBlendInfo info;
    info.blendMode = item.getBlendType();
    info.textureId = layer.getTextureId();
    info.width = layer.getWidth();
    info.height = layer.getHeight();
    info.maskEditing = true;
    const OrvCanvas* mask = item.getGroupMaskCanvas();
    info.maskEnabled = item.group && item.group->isMaskEnabled();
    info.maskTextureId = mask && mask->texture ? int32_t(mask->texture->name()) : -1;
    return info;
}
