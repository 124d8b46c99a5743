#pragma once

#include "DrawModel.pb.h"
#include "PsdPlanePack.h"
#include "PsdSection.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class HeaderSection;
class Layer;
class LayerOrGroupItem;
class OrvCanvas;
class PSDLayer;
class QDataStream;
class QIODevice;
class SaveBufferCache;
struct OrvRect;

namespace google::protobuf {
class Message;
}

namespace psd {
// Largest side, extent product and offset a layer or mask rectangle may have.
constexpr qint64 kMaxLayerExtent = 536870911; // 2^29 - 1
constexpr int kMaxChannels = 56;
// Runs allocate with the host's out-of-memory handler suspended, so that a
// failure is reported instead of ending the program; one such allocation at
// a time, since the suspension is the whole process's. False when it failed.
bool allocateReported(const std::function<void()>& allocate);
} // namespace psd

// A record's rectangle, or its mask's, is plausible: within +-(2^29 - 1),
// not inverted, and no larger than 2^29 - 1 pixels.
bool isLayerRectValid(qint32 left, qint32 top, qint32 right, qint32 bottom);

// One channel of a layer record as listed in its channel info, and once
// read, its bytes as the file holds them (after the compression field).
struct PsdChannel {
    qint16 id = 0;
    qint32 length = 0;
    int slot = -1;
    quint16 compression = 0;
    qint64 width = 0;
    qint64 height = 0;
    QByteArray data;
};

// One layer record as read from a PSD file.
class LayerRecord {
public:
    explicit LayerRecord(PaintContext* context);

    // Reads one record at the device's position; false when any rule
    // refuses it. The header gives the canvas size for the crop values.
    bool read(QIODevice& device, const HeaderSection& header);
    // 1, 2 or 3 for group markers, -1 when nothing lies inside the canvas,
    // 0 for a layer; other divider types pass through.
    int dividerKind();
    int channelCountWithIdAtLeastZero() const;
    bool hasChannel(int id) const;

    PaintContext* context = nullptr;
    qint32 top = 0, left = 0, bottom = 0, right = 0;
    qint32 cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;
    LayerOrGroupItem* item = nullptr;
    LayerInfo info;
    // The user mask (channel -2) and, with a vector mask too, the real user
    // mask (channel -3), each with its own rectangle.
    qint32 maskTop = 0, maskLeft = 0, maskBottom = 0, maskRight = 0;
    qint32 realMaskTop = 0, realMaskLeft = 0, realMaskBottom = 0, realMaskRight = 0;
    int maskDefaultColor = 0;
    bool maskRelative = false;
    bool maskDisabled = false;
    bool maskInvert = false;
    quint8 clipping = 0;
    qint32 dividerType = 0;
    bool hasDividerBlock = false;
    int clipGroupNumber = 0;
    QList<PsdChannel> channels;
    // Channel data by slot once decoded: colour ids first, then
    // transparency, user mask and real user mask.
    QList<QByteArray> planes;
    // Slots whose compression is unknown or whose data is damaged: nothing
    // is kept for them and their colour and transparency read as zero.
    QList<int> undecodedSlots;
    // What storing the record's pixels gave, read once every record is
    // stored: the failure's text, the channels lost, and the names of the
    // copies of the layer and its mask in the photos folder (empty when
    // nothing was stored).
    QString failure;
    QStringList losses;
    QString photoName;
    QString maskPhotoName;
};

// One tagged block of additional layer information.
struct AdditionalInfoBlock {
    QByteArray key;
    qint32 length = 0;
    QByteArray data;

    bool read(QDataStream& in);
};

// The layer and mask information section. Reading turns the records into
// layer-tree items, pixel files and recorded actions of the new draft;
// writing stores the open draft's layer tree.
class LayerMaskSection : public PSDSection {
public:
    // Reading.
    LayerMaskSection(PaintContext* context, HeaderSection* header);
    // Writing: the section starts at sectionOffset; layer pixels are read
    // back through the scratch canvas. unusedFlag is taken, never read.
    LayerMaskSection(PaintContext* context, int unusedFlag, int width, int height, qint64 sectionOffset,
                     OrvCanvas* canvas);
    ~LayerMaskSection() override;

    // The section's byte count, -1 on failure, 1 when the export was stopped.
    qint64 writeBytes(QFile& file) override;
    bool readBytes(QFile& file) override;

    // --- Reading side ---
    // Layer items created, and every item (layers and groups), in file order.
    const QList<LayerOrGroupItem*>& layers() const { return m_layers; }
    const QList<LayerOrGroupItem*>& items() const { return m_items; }
    // What could not be read of an otherwise readable file: one line for
    // each channel of a layer that was imported empty.
    const QStringList& losses() const { return m_losses; }

    // Stores an image (straight RGBA bytes, rows top first) as a layer's
    // pixel file with its copy in the photos folder, and records its
    // actions. A null record makes a new layer "背景" for the image.
    bool writeBitmapToLayer(LayerRecord* record, const QString& belowId, const QImage& image,
                            const QByteArray& bytes, int width, int height, int cropLeft, int cropRight,
                            int cropTop, int cropBottom);
    // Stores a record's user mask as its target's mask pixel file with its
    // copy in the photos folder; records nothing. False, with the record's
    // failure set, when the mask cannot be stored; true and no copy when
    // the record's mask holds nothing to store.
    bool writeMaskToLayer(LayerRecord& record, const QString& targetId);
    bool recordGroupActions(LayerRecord* record, const QString& belowId);
    int assignClipGroup(LayerRecord* record, int counter, const QList<LayerRecord*>& records, int index);
    // Appends one action to the draft's history in a PaintMsg envelope.
    void recordAction(const google::protobuf::Message& action);

    // --- Writing side ---
    // The records for an item and everything below it; the caller owns them.
    QList<PSDLayer*> collectPsdLayers(LayerOrGroupItem* item, const OrvRect& exportRect);
    PSDLayer* psdLayerForLayer(Layer* layer, const OrvRect& exportRect);
    // Writes one RLE channel (its compression field, row table and rows)
    // and appends its id and length to channelInfo; the bytes written, or
    // -1 when the file refused them.
    qint64 writeChannel(QFile& file, int id, const psd::PackedPlane& plane, QByteArray& channelInfo);

private:
    bool readRecords(QFile& file, qint16 count, QList<LayerRecord*>& records);
    bool checkLimits(const QList<LayerRecord*>& records);
    bool readPixels(QFile& file, QList<LayerRecord*>& records);
    // Reads a record's channels as the file holds them; decoding them is
    // left to decodePlanes, which may run on another thread.
    bool readChannelData(QFile& file, LayerRecord& record);
    // Decodes the channels into the record's planes; the slots given only,
    // or all of them.
    bool decodePlanes(LayerRecord& record, const QList<int>& onlySlots = {});
    // The visible part of a layer record as a block of premultiplied RGBA,
    // rows bottom first, as its pixel file stores it.
    bool buildLayerBlock(LayerRecord& record, QByteArray& block, int& cw, int& ch);
    // Thread of the pool: a record's pixels and mask into their files.
    void storeRecordPixels(LayerRecord& record, int kind);
    // The layer pixel file of a block at the record's place, and its copy
    // in the photos folder; false with the record's failure set.
    bool storeLayerBlock(LayerRecord& record, const QString& id, const QByteArray& block, int cw, int ch);
    // The actions that rebuild the record's layer (with its placed picture
    // when it was stored) and its mask.
    void recordLayerActions(const LayerRecord& record, const QString& belowId, int width, int height);
    void recordMaskActions(const LayerRecord& record, const QString& targetId);
    void recordClipActions();
    void switchToCmykColourSpace();
    // The draft's folders and the buffers of the files written, once.
    void preparePaths();
    // Bytes a record's pixels take while they are decoded and stored.
    qint64 pixelsCost(const LayerRecord& record);
    // A plane whose compression or data cannot be read: it reads as zero.
    void markUndecoded(LayerRecord& record, int channelId, int slot);

    // Reading.
    HeaderSection* m_header = nullptr;
    QList<LayerOrGroupItem*> m_layers;
    QList<LayerOrGroupItem*> m_items;
    QStringList m_losses;
    QString m_layersDir;
    QString m_photosDir;
    std::shared_ptr<SaveBufferCache> m_buffers;
    // Writing.
    int m_docWidth = 0;
    int m_docHeight = 0;
    qint64 m_sectionOffset = 0;
    OrvCanvas* m_canvas = nullptr;
};
