#include "LayerGroup.h"

#include "GLTexture.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerIds.h"
#include "LayerRules.h"
#include "OrvCanvas.h"
#include "PaintContext.h"

namespace {

OrvCanvas* newMaskCanvas(PaintContext* context)
{
    auto* mask = new OrvCanvas(context);
    mask->isMask = true;
    return mask;
}
} // namespace

LayerGroup::LayerGroup(PaintContext* context, const LayerInfo& record)
{
    info.CopyFrom(record);
    if (info.maskcreated())
        maskCanvas = newMaskCanvas(context);
}

LayerGroup::LayerGroup(PaintContext* context, bool withMask)
{
    info.set_id(orv::layers::newLayerId().toStdString());
    info.set_opacity(1.0f);
    info.set_isgroup(true);
    info.set_visible(true);
    info.set_blendmodel(LayerInfo::GROUP_NORMAL);
    info.set_isexpanded(true);
    if (withMask) {
        maskCanvas = newMaskCanvas(context);
        setMaskState(false);
    }
}

LayerGroup::~LayerGroup()
{
    delete maskCanvas;
}

LayerGroup* LayerGroup::createFromInfo(PaintContext* context, const LayerInfo& record)
{
    return new LayerGroup(context, record);
}

QString LayerGroup::getDisplayName() const
{
    return orv::schema::shownLayerName(info);
}

void LayerGroup::setName(const QString& name) { info.set_name(name.toStdString()); }

void LayerGroup::applyPropertyRecord(const CanNotRedoInfos& record)
{
    info.set_visible(record.visible());
    info.set_islock(record.islock());
    info.set_name(record.name());
}

bool LayerGroup::toggleFlip(bool horizontal)
{
    if (horizontal) {
        info.set_flipx(!info.flipx());
        return info.flipx();
    }
    info.set_flipy(!info.flipy());
    return info.flipy();
}

bool LayerGroup::createMask(PaintContext* context, int width, int height)
{
    if (maskCanvas)
        return false;
    OrvCanvas* mask = newMaskCanvas(context);
    if (!mask->resize(width, height, R8)) {
        delete mask;
        return false;
    }
    mask->fillColor(Layer::kMaskRevealAll);
    maskCanvas = mask;
    setMaskState(false);
    return true;
}

bool LayerGroup::resizeMask(int width, int height)
{
    if (!maskCanvas)
        return false;
    const GLTexture* old = maskCanvas->texture;
    const bool sizeChanged = !old || old->width() != width || old->height() != height;
    const bool resized = maskCanvas->resize(width, height, R8);
    if (resized && sizeChanged)
        maskCanvas->fillColor(Layer::kMaskRevealAll);
    return resized;
}

bool LayerGroup::deleteMask()
{
    if (!maskCanvas)
        return false;
    destroyMask();
    return true;
}

void LayerGroup::destroyMask()
{
    delete maskCanvas;
    maskCanvas = nullptr;
    info.set_maskcreated(false);
    info.set_maskstopped(false);
    maskEditing = false;
}

void LayerGroup::setMaskState(bool stopped)
{
    info.set_maskcreated(true);
    info.set_maskstopped(stopped);
}

void LayerGroup::setMaskEditing(bool editing) { maskEditing = editing; }
bool LayerGroup::isMaskEditing() const { return maskCanvas && maskEditing; }
bool LayerGroup::isMaskEnabled() const { return maskCanvas && !info.maskstopped(); }
bool LayerGroup::hasMask() const { return maskCanvas != nullptr; }
bool LayerGroup::isMaskStopped() const { return info.maskstopped(); }
void LayerGroup::setMaskStopped(bool stopped) { info.set_maskstopped(stopped); }

void LayerGroup::setMaskModified(bool value)
{
    if (maskCanvas)
        maskCanvas->setModified(value);
}
