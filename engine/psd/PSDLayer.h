#pragma once

#include "OrvGeometry.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

class Layer;
class LayerGroup;
class OrvCanvas;
class PaintContext;

// One layer record of a PSD file being written: a layer, a group marker or
// the background. The writer builds every record first, then fetches each
// record's pixels from the GPU in turn. The fields are read on the render
// thread while the records are built; the pixel reads post their own jobs.
class PSDLayer {
public:
    // Section divider types of the "lsct" block.
    static constexpr int kDividerNone = 0;
    static constexpr int kDividerOpenFolder = 1;
    static constexpr int kDividerClosedFolder = 2;
    static constexpr int kDividerBounding = 3;

    explicit PSDLayer(PaintContext* context);

    // Render thread: reads the layer's record.
    static std::unique_ptr<PSDLayer> fromLayer(PaintContext* context, Layer* layer, const OrvRect& rect);
    static std::unique_ptr<PSDLayer> createBackground(PaintContext* context, const OrvRect& rect, quint32 fillArgb);
    // Folder records (types 1 and 2) take opacity and visibility from the
    // group; a bounding divider (3) keeps only name, type and clipping.
    static std::unique_ptr<PSDLayer> createGroupRecord(PaintContext* context, int dividerType, LayerGroup* group,
                                                       const QString& name, bool clipping);

    // The layer's blend mode, else the group's, else NORMAL.
    int blendMode() const;
    bool hasMask() const;
    bool isMaskDisabled() const;
    // The mask canvas's content rectangle widened to whole pixels and cut
    // to the canvas; empty without a mask.
    OrvRect maskRect() const;

    // width x height RGBA pixels, premultiplied as the canvas holds them,
    // rows bottom-up (the last row is the rectangle's top row). A record
    // without a layer gives its fill colour. Empty when the render thread
    // did not run the read.
    QByteArray getTextureData(OrvCanvas* scratch) const;
    // The mask over maskRect(), one byte a pixel, rows bottom-up, in a block
    // of the engine's memory pool that the caller puts back; null (size
    // untouched) without a mask, size set and null when the read failed.
    char* getLayerMaskTextureData_PC_MemBuffer(qint64& size) const;

    void setRect(const OrvRect& value);
    // Render thread: the rectangle narrowed to the layer's content, in
    // whole pixels; unchanged when the content is unknown or outside it.
    void fitToContent();

    PaintContext* context = nullptr;
    int height = 0;
    int width = 0;
    OrvRect rect;
    quint32 fillColor = 0; // 0xAARRGGBB
    int opacity = 255;
    quint8 transparencyProtected = 0;
    quint8 visible = 1;
    QString name;
    bool clipping = false;
    int dividerType = kDividerNone;
    QByteArray channelData;
    Layer* layer = nullptr;
    LayerGroup* group = nullptr;

private:
    OrvCanvas* maskCanvas() const;
};
