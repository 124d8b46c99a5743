#include "Layer.h"

#include "GLTexture.h"
#include "LayerAction.pb.h"
#include "LayerIds.h"
#include "LayerRules.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "ShaderManager.h"
#include "ViewTransform.h"

Layer::Layer(PaintContext* owner)
    : context(owner)
{
    info.set_id(orv::layers::newLayerId().toStdString());
    info.set_visible(true);
    info.set_opacity(1.0f);
}

Layer::~Layer()
{
    delete canvas;
    delete maskCanvas;
}

Layer* Layer::create(PaintContext* context, bool withMask)
{
    auto* layer = new Layer(context);
    layer->createPixelCanvas();
    if (withMask) {
        layer->maskCanvas = layer->newMaskCanvas();
        layer->setMaskState(false);
    }
    return layer;
}

Layer* Layer::createFromInfo(PaintContext* context, const LayerInfo& record)
{
    auto* layer = new Layer(context);
    layer->info.CopyFrom(record);
    layer->createPixelCanvas();
    layer->canvas->blendMode = record.blendmodel();
    if (record.maskcreated())
        layer->maskCanvas = layer->newMaskCanvas();
    return layer;
}

Layer* Layer::createBare(PaintContext* context)
{
    return new Layer(context);
}

void Layer::createPixelCanvas()
{
    canvas = new OrvCanvas(context);
    canvas->init(nullptr, 0, false);
}

OrvCanvas* Layer::newMaskCanvas() const
{
    auto* mask = new OrvCanvas(context);
    mask->isMask = true;
    return mask;
}

void Layer::setId(const QString& id)
{
    info.set_id(id.toStdString());
}

void Layer::setLayerInfo(const LayerInfo& record)
{
    info.CopyFrom(record);
    setBlendMode(record.blendmodel());
}

void Layer::setBlendMode(int mode)
{
    if (canvas)
        canvas->blendMode = mode;
}

QString Layer::getDisplayName() const
{
    return orv::schema::shownLayerName(info);
}

void Layer::applyPropertyRecord(const CanNotRedoInfos& record)
{
    info.set_visible(record.visible());
    info.set_islockalpha(record.islockalpha());
    info.set_islock(record.islock());
    info.set_name(record.name());
}

bool Layer::toggleFlip(bool horizontal)
{
    if (horizontal) {
        info.set_flipx(!info.flipx());
        return info.flipx();
    }
    info.set_flipy(!info.flipy());
    return info.flipy();
}

bool Layer::createMask()
{
    if (maskCanvas)
        return false;
    OrvCanvas* mask = newMaskCanvas();
    if (!mask->resize(getWidth(), getHeight(), R8)) {
        delete mask;
        return false;
    }
    mask->fillColor(kMaskRevealAll);
    maskCanvas = mask;
    setMaskState(false);
    return true;
}

bool Layer::deleteMask()
{
    if (!maskCanvas)
        return false;
    destroyMask();
    return true;
}

void Layer::destroyMask()
{
    delete maskCanvas;
    maskCanvas = nullptr;
    info.set_maskcreated(false);
    info.set_maskstopped(false);
    maskEditing = false;
}

void Layer::setMaskState(bool stopped)
{
    info.set_maskcreated(true);
    info.set_maskstopped(stopped);
}

void Layer::setMaskStopped(bool stopped) { info.set_maskstopped(stopped); }
bool Layer::isMaskStopped() const { return info.maskstopped(); }
void Layer::setMaskEditing(bool editing) { maskEditing = editing; }
bool Layer::isMaskEditing() const { return maskCanvas && maskEditing; }
bool Layer::isMaskEnabled() const { return maskCanvas && !info.maskstopped(); }
bool Layer::hasMask() const { return maskCanvas != nullptr; }

bool Layer::resize(int width, int height, int format, const void* pixels)
{
    // Without pixels the storage waits for the first use: an empty layer
    // costs no GPU memory.
    const bool pixelsResized =
        canvas && (pixels ? canvas->resize(width, height, format, pixels) : canvas->resizeLater(width, height, format));
    if (!maskCanvas)
        return pixelsResized;
    const GLTexture* old = maskCanvas->texture;
    const bool sizeChanged = !old || old->width() != width || old->height() != height;
    const bool maskResized = pixelsResized && maskCanvas->resize(width, height, R8);
    if (sizeChanged)
        maskCanvas->fillColor(kMaskRevealAll);
    return pixelsResized && maskResized;
}

int Layer::getWidth() const { return canvas && canvas->texture ? canvas->texture->width() : 0; }
int Layer::getHeight() const { return canvas && canvas->texture ? canvas->texture->height() : 0; }
int Layer::getTextureId() const { return canvas && canvas->texture ? int(canvas->texture->name()) : 0; }

int Layer::getMaskTextureId() const
{
    if (!maskCanvas)
        return -1;
    return maskCanvas->texture ? int(maskCanvas->texture->name()) : 0;
}

OrvRect Layer::getCanvasContentRect(bool mask) const
{
    const OrvCanvas* chosen = getCanvas(mask);
    return chosen ? chosen->contentRect : OrvRect();
}

OrvRect Layer::getContentRect() const { return getCanvasContentRect(false); }
OrvRect Layer::getMaskContentRect() const { return getCanvasContentRect(true); }
OrvRect Layer::getEditingContentRect() const { return getCanvasContentRect(maskEditing); }

void Layer::setCanvasContentRect(const OrvRect& rect, bool mask)
{
    if (OrvCanvas* chosen = getCanvas(mask))
        chosen->setContentRect(rect, true);
}

void Layer::setContentRect(const OrvRect& rect) { setCanvasContentRect(rect, false); }

void Layer::setContentBounds(int x, int y, int width, int height)
{
    setContentRect(OrvRect(float(x), float(y), float(x + width), float(y + height)));
}

void Layer::unionContentRect(const OrvRect& rect, bool mask)
{
    if (OrvCanvas* chosen = getCanvas(mask))
        chosen->unionContentRect(rect);
}

void Layer::unionPixelContentRect(const OrvRect& rect) { unionContentRect(rect, false); }

bool Layer::contentIntersects(const OrvRect& rect) const
{
    return canvas && !rect.isEmpty() && canvas->contentRect.intersects(rect);
}

bool Layer::mapRectToGrid(OrvRect& rect) const { return canvas && canvas->mapRectToGrid(rect); }
bool Layer::mapRectFromGrid(OrvRect& rect) const { return canvas && canvas->mapRectFromGrid(rect); }

void Layer::clear()
{
    if (canvas)
        canvas->clear();
}

bool Layer::setRectData(const void* data, int64_t length, const OrvRect* rect, bool mask)
{
    OrvCanvas* chosen = getCanvas(mask);
    return chosen && chosen->setRectData(data, length, rect);
}

bool Layer::isCanvasModified(bool mask) const
{
    const OrvCanvas* chosen = getCanvas(mask);
    return chosen && chosen->isModified();
}

void Layer::setCanvasModified(bool mask, bool value)
{
    if (OrvCanvas* chosen = getCanvas(mask))
        chosen->setModified(value);
}

OrvCanvas* Layer::getCanvas(bool mask) const { return mask ? maskCanvas : canvas; }

uint32_t Layer::pixelAt(int x, int y) const
{
    if (!canvas)
        return 0;
    const uint32_t value = canvas->pixelAt(x, y, false);
    if (!isMaskEnabled())
        return value;
    // The mask's level scales every premultiplied channel: a plain AND with
    // the single-channel value would clear the alpha of every pixel.
    const uint32_t level = (maskCanvas->pixelAt(x, y, false) >> 16) & 0xFFu;
    uint32_t masked = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t channel = (value >> shift) & 0xFFu;
        masked |= ((channel * level + 127u) / 255u) << shift;
    }
    return masked;
}

void Layer::flip(OrvCanvas& scratch, bool vertical)
{
    if (canvas)
        canvas->flip(scratch, vertical, 0);
    if (maskCanvas)
        maskCanvas->flip(scratch, vertical, 0);
}

void Layer::blendOnto(OrvCanvas* target, OrvCanvas* scratch, float destinationOpacity, int mode,
                      int creationVersion, bool forceSecondGeneration, bool useMask) const
{
    const OrvCanvas* source = useMask ? maskCanvas : canvas;
    if (!source || !target)
        return;
    BlendOntoParams p;
    p.source = source;
    p.scratch = scratch;
    p.sourceOpacity = useMask ? 1.0f : info.opacity();
    p.destinationOpacity = destinationOpacity;
    p.lockAlpha = mode <= 0 && info.islockalpha();
    p.blendMode = mode > 0 ? mode : int(info.blendmodel());
    p.creationVersion = creationVersion;
    p.forceSecondGeneration = forceSecondGeneration;
    target->blendOnto(p);
}

void Layer::fillInverseAlphaOf(const Layer& other, bool skip)
{
    if (skip || !canvas || !canvas->hasTexture() || !other.canvas || !other.canvas->hasTexture())
        return;
    canvas->fillColor(0xFF000000u);
    if (!canvas->texture->bindFbo(canvas->width(), canvas->height()))
        return;
    const float w = float(canvas->width()), h = float(canvas->height());
    float vertices[18], texcoords[12];
    ViewTransform::rectToVertices(0, 0, w, h, vertices);
    ViewTransform::rectToTexcoords(OrvRect(0, 0, w, h), w, h, texcoords);
    BlitShader* shader = ShaderManager::getInstance()->getBlitShader({});
    if (shader->bindWithDefaults()) {
        // Colour stays black; alpha becomes one minus the other's alpha.
        shader->glEnable(GL_BLEND);
        shader->glBlendFuncSeparate(GL_ZERO, GL_ONE, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
        shader->setSrcImage(other.canvas->texture->name());
        shader->setSrcImgSize(float(other.canvas->width()), float(other.canvas->height()));
        shader->setUseBotColor(false);
        shader->setOneZero(0);
        shader->setOpacity(1.0f);
        shader->setBlitType(0);
        shader->setInTexcoord(texcoords, 12);
        shader->setUniformMatrix4(shader->mvpLocation(), ViewTransform::pixelOrtho(w, h));
        shader->bindPositions(vertices, 18);
        if (shader->canDraw())
            shader->glDrawArrays(GL_TRIANGLES, 0, 6);
        shader->release();
        shader->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        shader->glDisable(GL_BLEND);
    }
    canvas->setModified(true);
}
