#include "PaintParams.h"

#include "AssertsManager.h"
#include "DrawModel.pb.h"
#include "GLTexture.h"
#include "Layer.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "RenderAssist.h"

#include <algorithm>

namespace {
constexpr uint32_t kNoTexture = 0xffffffffu;

float nonNegative(float value) { return value < 0.0f ? 0.0f : value; }
} // namespace

CorePaintParams::~CorePaintParams() = default;

RegionTiles::RegionTiles(PaintContext* owner)
    : context(owner)
{
}

RegionTiles::~RegionTiles()
{
    for (const std::unique_ptr<Layer>& group : slotGroups)
        group->canvas = nullptr;
    qDeleteAll(tempFramebuffers);
    qDeleteAll(tempLayers);
}

bool RegionTiles::prepare(int tileSide, int targetFormat, int workFormat)
{
    if (!target) {
        target.reset(Layer::create(context, false));
        work1 = std::make_unique<OrvCanvas>(context);
        work2 = std::make_unique<OrvCanvas>(context);
    }
    if (tileSide != side) {
        // The pools follow the side when they next lend a canvas.
        qDeleteAll(tempFramebuffers);
        tempFramebuffers.clear();
        copies.clear();
        copiesUsed = 0;
    }
    side = tileSide;
    return target->resize(side, side, targetFormat) && target->canvas && work1->resize(side, side, workFormat)
        && work2->resize(side, side, workFormat);
}

OrvCanvas* RegionTiles::copyOut(const OrvCanvas& source, const OrvIntRect& glRect)
{
    if (copiesUsed == copies.size())
        copies.push_back(std::make_unique<OrvCanvas>(context));
    OrvCanvas* copy = copies[copiesUsed].get();
    if (!copy->resize(side, side, source.format()))
        return nullptr;
    const int w = glRect.right - glRect.left, h = glRect.bottom - glRect.top;
    if (source.texture && source.texture->isLater()) {
        // Blitting would grow a canvas that holds only a part of itself, or
        // nothing: an empty one is an empty tile, a part takes the canvas path.
        if (source.texture->hasPart())
            return nullptr;
        copy->clear();
    } else {
        copy->blitFrom(source, glRect, OrvIntRect(0, 0, w, h), GL_NEAREST);
    }
    ++copiesUsed;
    return copy;
}

OrvCanvas* RegionTiles::chainSlots(int count, int format)
{
    if (!slotCanvas)
        slotCanvas = std::make_unique<OrvCanvas>(context);
    // Grown, never shrunk: a region with fewer chains uses the first slots.
    OrvCanvas& canvas = *slotCanvas;
    const int width = std::max(canvas.hasTexture() && canvas.height() == side ? canvas.width() : 0, count * side);
    return canvas.resize(width, side, format) ? &canvas : nullptr;
}

Layer* RegionTiles::slotGroup(size_t index)
{
    while (slotGroups.size() <= index)
        slotGroups.emplace_back(Layer::createBare(context));
    Layer* group = slotGroups[index].get();
    group->canvas = slotCanvas.get();
    return group;
}

PaintParams::PaintParams(PaintContext* owner)
    : context(owner)
{
    initializeOpenGLFunctions();
}

PaintParams::~PaintParams()
{
    delete frameData;
    dropPaperTextures();
    qDeleteAll(tempFramebuffers);
    qDeleteAll(tempLayers);
}

RenderAssist* PaintParams::getAssist(int id)
{
    return assists[id];
}

OrvCanvas* PaintParams::acquireTempFramebuffer()
{
    OrvCanvas* canvas = tempFramebufferIndex < tempFramebuffers.size() ? tempFramebuffers[tempFramebufferIndex]
                                                                       : nullptr;
    if (!canvas) {
        canvas = new OrvCanvas(context);
        tempFramebuffers.append(canvas);
    }
    ++tempFramebufferIndex;
    // Clean when lent: what the last user drew is cleared now, in the pass
    // of the one who draws into it next.
    OrvCanvas::clearIfUsable(canvas);
    return canvas;
}

void PaintParams::releaseTempFramebuffer()
{
    tempFramebufferIndex = std::max(0, tempFramebufferIndex - 1);
}

void PaintParams::trimTempFramebuffers(int count)
{
    while (tempFramebuffers.size() > std::max(0, count))
        delete tempFramebuffers.takeLast();
    tempFramebufferIndex = 0;
}

Layer* PaintParams::acquireTempLayer()
{
    Layer* layer = nullptr;
    if (tempLayerIndex < tempLayers.size()) {
        layer = tempLayers[tempLayerIndex];
    } else {
        layer = Layer::create(context, false);
        layer->info.set_mpkey(canvasKey);
        tempLayers.append(layer);
    }
    ++tempLayerIndex;
    if (canvasWidth > 0 && canvasHeight > 0)
        layer->resize(canvasWidth, canvasHeight, 0);
    OrvCanvas::clearIfUsable(layer->canvas);
    return layer;
}

Layer* PaintParams::peekTempLayer() const
{
    const int index = tempLayerIndex - 2;
    return index >= 0 && index < tempLayers.size() ? tempLayers[index] : nullptr;
}

void PaintParams::releaseTempLayer()
{
    tempLayerIndex = std::max(0, tempLayerIndex - 1);
}

void PaintParams::trimTempLayers(int count)
{
    while (tempLayers.size() > std::max(0, count))
        delete tempLayers.takeLast();
    tempLayerIndex = 0;
}

void PaintParams::addClearTarget(OrvCanvas* canvas)
{
    if (canvas && !canvasesToClear.contains(canvas))
        canvasesToClear.append(canvas);
}

void PaintParams::clearTargets()
{
    for (OrvCanvas* canvas : std::as_const(canvasesToClear))
        canvas->clear();
    canvasesToClear.clear();
    // Pool canvases a pass drew whole are cleared by that pass: the next
    // may be a small region that must not pay for a whole clear.
    const auto clearIfDrawnWhole = [](OrvCanvas* canvas) {
        if (OrvCanvas::usable(canvas) && canvas->texture->drawnIsWhole())
            canvas->clear();
    };
    for (int i = std::max(0, tempFramebufferIndex); i < tempFramebuffers.size(); ++i)
        clearIfDrawnWhole(tempFramebuffers[i]);
    for (int i = std::max(0, tempLayerIndex); i < tempLayers.size(); ++i)
        clearIfDrawnWhole(tempLayers[i]->canvas);
}

void PaintParams::setPaperTextures(const QString& path1, const QString& path2)
{
    if (path1 == paperPath1)
        return;
    paperPath1 = path1;
    paperPath2 = path2;
    dropPaperTextures();
}

uint32_t PaintParams::paperTexture1()
{
    return paperTexture(paperPath1, paperTexture1Object, paperTexture1Failed);
}

uint32_t PaintParams::paperTexture2()
{
    return paperTexture(paperPath2, paperTexture2Object, paperTexture2Failed);
}

uint32_t PaintParams::paperTexture(const QString& path, GLTexture*& texture, bool& failed)
{
    if (path.isEmpty())
        return kNoTexture;
    if (texture)
        return texture->name();
    // A missing image is not read again every frame.
    if (failed)
        return kNoTexture;
    const QImage image = AssertsManager::getInstance()->readImage(path, 0, 0);
    auto* made = new GLTexture(context);
    if (image.isNull() || !made->loadImage(image, false)) {
        delete made;
        failed = true;
        return kNoTexture;
    }
    glBindTexture(GL_TEXTURE_2D, made->name());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    texture = made;
    return texture->name();
}

void PaintParams::dropPaperTextures()
{
    delete paperTexture1Object;
    delete paperTexture2Object;
    paperTexture1Object = nullptr;
    paperTexture2Object = nullptr;
    paperTexture1Failed = false;
    paperTexture2Failed = false;
}

void PaintParams::setPaperValues(float alpha, float light, float shadow, float deposition)
{
    paperAlpha = nonNegative(alpha);
    paperLight = nonNegative(light);
    paperShadow = nonNegative(shadow);
    paperDeposition = nonNegative(deposition);
}

void PaintParams::setPaperSettings(float scale, bool depositionOn, int type, int kind)
{
    paperScale = nonNegative(scale);
    paperDepositionOn = depositionOn;
    paperType = type;
    paperKind = kind;
}

void PaintParams::setFrameData(const GifFrameData* data)
{
    delete frameData;
    frameData = data ? new GifFrameData(*data) : nullptr;
}
