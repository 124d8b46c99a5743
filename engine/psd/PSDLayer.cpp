#include "PSDLayer.h"

#include "Layer.h"
#include "LayerGroup.h"
#include "OrvCanvas.h"
#include "OrvMemBlocks.h"
#include "PaintContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

PSDLayer::PSDLayer(PaintContext* owner)
    : context(owner)
{
}

void PSDLayer::setRect(const OrvRect& value)
{
    rect = value;
    width = int(rect.right - rect.left);
    height = int(std::fabs(rect.bottom - rect.top));
}

std::unique_ptr<PSDLayer> PSDLayer::fromLayer(PaintContext* context, Layer* layer, const OrvRect& rect)
{
    auto record = std::make_unique<PSDLayer>(context);
    record->setRect(rect);
    record->layer = layer;
    if (!layer)
        return record;
    const LayerInfo& info = layer->info;
    record->clipping = info.clipmasktype() == LayerInfo::MASK_TOP || info.clipmasktype() == LayerInfo::MASK_MIDDLE;
    record->opacity = int(info.opacity() * 255.0f);
    record->visible = info.visible() ? 1 : 0;
    record->transparencyProtected = info.islockalpha() ? 1 : 0;
    return record;
}

std::unique_ptr<PSDLayer> PSDLayer::createBackground(PaintContext* context, const OrvRect& rect, quint32 fillArgb)
{
    auto record = std::make_unique<PSDLayer>(context);
    record->setRect(rect);
    record->name = QStringLiteral("背景");
    record->fillColor = fillArgb;
    return record;
}

std::unique_ptr<PSDLayer> PSDLayer::createGroupRecord(PaintContext* context, int dividerType, LayerGroup* group,
                                                      const QString& name, bool clipping)
{
    auto record = std::make_unique<PSDLayer>(context);
    record->name = name;
    record->dividerType = dividerType;
    record->clipping = clipping;
    if ((dividerType == kDividerOpenFolder || dividerType == kDividerClosedFolder) && group) {
        record->opacity = int(group->info.opacity() * 255.0f);
        record->visible = group->info.visible() ? 1 : 0;
        record->group = group;
    }
    return record;
}

void PSDLayer::fitToContent()
{
    const OrvCanvas* canvas = layer ? layer->getCanvas(false) : nullptr;
    if (!canvas)
        return;
    // An empty rectangle says nothing sure of the pixels (a canvas may not
    // have worked its content out yet): the whole area is written then.
    const OrvRect& content = canvas->contentRect;
    if (content.isEmpty())
        return;
    const float left = std::max(rect.left, std::floor(content.left));
    const float top = std::max(rect.top, std::floor(content.top));
    const float right = std::min(rect.right, std::ceil(content.right));
    const float bottom = std::min(rect.bottom, std::ceil(content.bottom));
    if (right <= left || bottom <= top)
        return;
    setRect(OrvRect(left, top, right, bottom));
}

int PSDLayer::blendMode() const
{
    if (layer)
        return layer->info.blendmodel();
    if (group)
        return group->info.blendmodel();
    return LayerInfo::NORMAL;
}

OrvCanvas* PSDLayer::maskCanvas() const
{
    if (layer && layer->hasMask())
        return layer->maskCanvas;
    if (group && group->hasMask())
        return group->maskCanvas;
    return nullptr;
}

bool PSDLayer::hasMask() const
{
    return maskCanvas() != nullptr;
}

bool PSDLayer::isMaskDisabled() const
{
    if (layer && layer->hasMask())
        return layer->isMaskStopped();
    if (group && group->hasMask())
        return group->isMaskStopped();
    return true;
}

OrvRect PSDLayer::maskRect() const
{
    OrvCanvas* mask = maskCanvas();
    if (!mask)
        return OrvRect();
    const OrvRect content = layer && layer->hasMask() ? layer->getMaskContentRect() : mask->contentRect;
    // Whole pixels inside the mask canvas: the rectangle written, the bytes
    // read back and their count must agree once truncated to integers.
    const float left = std::max(0.0f, std::floor(content.left));
    const float top = std::max(0.0f, std::floor(content.top));
    const float right = std::min(float(mask->width()), std::ceil(content.right));
    const float bottom = std::min(float(mask->height()), std::ceil(content.bottom));
    if (right <= left || bottom <= top)
        return OrvRect();
    return OrvRect(left, top, right, bottom);
}

QByteArray PSDLayer::getTextureData(OrvCanvas* scratch) const
{
    if (width <= 0 || height <= 0)
        return {};
    const qsizetype stride = qsizetype(width) * 4;
    if (!layer) {
        QByteArray bytes(stride * height, Qt::Uninitialized);
        const char pixel[4] = {char((fillColor >> 16) & 0xff), char((fillColor >> 8) & 0xff), char(fillColor & 0xff),
                               char((fillColor >> 24) & 0xff)};
        char* out = bytes.data();
        for (qsizetype i = 0; i < qsizetype(width) * height; ++i)
            std::memcpy(out + i * 4, pixel, 4);
        return bytes;
    }
    if (!context || !scratch)
        return {};
    QByteArray bytes;
    Layer* source = layer;
    const OrvRect area = rect;
    const int rows = height;
    context->runOnGLThreadAndWait([&bytes, source, scratch, area, rows, stride] {
        OrvCanvas* canvas = source->getCanvas(false);
        if (!OrvCanvas::usable(canvas) || !OrvCanvas::usable(scratch))
            return;
        // A canvas of the draft's size in the usual format is read as it
        // is, in the row order wanted, without a draw through the scratch.
        if (canvas->format() == RGBA8 && canvas->width() == scratch->width() && canvas->height() == scratch->height()) {
            bytes.resize(stride * rows);
            if (!canvas->getRectData(bytes.data(), bytes.size(), &area))
                bytes.clear();
            return;
        }
        const QByteArray topDown = canvas->readRectAsRgba8(area, *scratch);
        if (topDown.size() != stride * rows)
            return;
        // The render target's row order: bottom row first.
        bytes.resize(topDown.size());
        for (int row = 0; row < rows; ++row)
            std::memcpy(bytes.data() + qsizetype(row) * stride, topDown.constData() + qsizetype(rows - 1 - row) * stride,
                        size_t(stride));
    }, QStringLiteral("PSDLayer::getTextureData"), true);
    return bytes;
}

char* PSDLayer::getLayerMaskTextureData_PC_MemBuffer(qint64& size) const
{
    if (!context)
        return nullptr;
    char* result = nullptr;
    const PSDLayer* self = this;
    context->runOnGLThreadAndWait([self, &size, &result] {
        OrvCanvas* mask = self->maskCanvas();
        if (!mask)
            return;
        const OrvRect area = self->maskRect();
        size = mask->getDataSize(&area);
        if (size <= 0)
            return;
        char* block = static_cast<char*>(OrvMemBlocks::getOne(size));
        if (!block)
            return;
        if (!mask->getRectData(block, size, &area)) {
            OrvMemBlocks::putBack(block);
            return;
        }
        result = block;
    }, QStringLiteral("PSDLayer::getLayerMaskTextureData_PC_MemBuffer"), true);
    return result;
}
