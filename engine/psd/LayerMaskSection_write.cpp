// Writing side of the layer and mask section: the open canvas's layer tree
// becomes layer records, then each record's channel image data is read back
// from the GPU and streamed to the file one record at a time. The lengths
// before the records are only known at the end, so the records are kept in
// memory and written last, in front of the channel data.
#include "LayerMaskSection.h"

#include "ColorSpaceManager.h"
#include "DraftEntity.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvMemBlocks.h"
#include "PSDLayer.h"
#include "PaintContext.h"
#include "PsdBlendKeys.h"
#include "PsdLayerWriteBytes.h"
#include "PsdLog.h"
#include "PsdPackBits.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

const QString kPsdExportLayerReadFailed = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "读取PSD图层数据失败"));
const QString kPsdExportMaskReadFailed = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "读取PSD蒙版数据失败"));
const QString kPsdExportColourFailed = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD色彩转换失败"));
const QString kPsdExportDividerName = QStringLiteral("</Layer group>");
const QString kPsdExportWriteFailed = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "写入目标文件失败！"));

bool psdExportIsClipped(int clipMaskType)
{
    return clipMaskType == LayerInfo::MASK_TOP || clipMaskType == LayerInfo::MASK_MIDDLE;
}

// Owns the records collected for one export.
struct PsdExportRecordList {
    QList<PSDLayer*> records;
    ~PsdExportRecordList() { qDeleteAll(records); }
};

// What the export reads of the draft's records, under their lock.
struct PsdExportDraftFacts {
    bool backgroundShown = false;
    quint32 backgroundArgb = 0xFFFFFFFFu;
    QString colorSpace;
};

PsdExportDraftFacts psdExportDraftFacts(DraftEntity* draft)
{
    PsdExportDraftFacts facts;
    std::lock_guard<std::mutex> lock(draft->infoMutex);
    const DrawData& record = draft->currentDrawData();
    facts.backgroundShown = !record.bgishide();
    facts.backgroundArgb = quint32(record.bgcolor());
    facts.colorSpace = QString::fromStdString(record.colorspace());
    return facts;
}

// Writes all bytes or fails.
bool psdExportWriteAll(QFile& file, const QByteArray& bytes)
{
    return file.write(bytes) == bytes.size();
}

} // namespace

PSDLayer* LayerMaskSection::psdLayerForLayer(Layer* layer, const OrvRect& exportRect)
{
    PSDLayer* record = PSDLayer::fromLayer(m_context, layer, exportRect).release();
    if (layer) {
        record->name = layer->getDisplayName();
        // Pixels outside what the layer holds are transparent: a record of
        // its content alone reads the same and costs a fraction of a whole
        // canvas's read-back and coding on a large canvas of small layers.
        record->fitToContent();
    }
    return record;
}

QList<PSDLayer*> LayerMaskSection::collectPsdLayers(LayerOrGroupItem* item, const OrvRect& exportRect)
{
    QList<PSDLayer*> out;
    if (!item)
        return out;
    if (!item->isGroup()) {
        if (item->layer)
            out.append(psdLayerForLayer(item->layer, exportRect));
        return out;
    }
    LayerGroup* group = item->group;
    if (!group)
        return out;
    const bool clipped = psdExportIsClipped(group->info.clipmasktype());
    PSDLayer* divider = PSDLayer::createGroupRecord(m_context, PSDLayer::kDividerBounding, nullptr,
                                                    kPsdExportDividerName, clipped).release();
    divider->setRect(exportRect);
    out.append(divider);
    for (LayerOrGroupItem* child : item->children)
        out.append(collectPsdLayers(child, exportRect));
    const int folderType = group->info.isexpanded() ? PSDLayer::kDividerOpenFolder : PSDLayer::kDividerClosedFolder;
    PSDLayer* folder = PSDLayer::createGroupRecord(m_context, folderType, group,
                                                   QString::fromStdString(group->info.name()), clipped).release();
    folder->setRect(exportRect);
    out.append(folder);
    return out;
}

qint64 LayerMaskSection::writeChannel(QFile& file, int id, const psd::PackedPlane& plane, QByteArray& channelInfo)
{
    QByteArray compression;
    psd::appendBe16(compression, 1);
    if (!psdExportWriteAll(file, compression) || !psdExportWriteAll(file, plane.table))
        return -1;
    for (const QByteArray& strip : plane.strips) {
        if (!psdExportWriteAll(file, strip))
            return -1;
    }
    const qint64 length = compression.size() + plane.table.size() + plane.rowBytes;
    psd::appendBe16(channelInfo, id);
    psd::appendBe32(channelInfo, qint32(length));
    return length;
}

qint64 LayerMaskSection::writeBytes(QFile& file)
{
    // Without the draft or its layers there is nothing to describe the
    // canvas with; a file without a layer section would be taken for a
    // finished export.
    if (!m_context || !m_context->draft || !m_context->layerManager) {
        m_message = kPsdExportLayerReadFailed;
        return -1;
    }
    PaintContext* context = m_context;
    const PsdExportDraftFacts facts = psdExportDraftFacts(context->draft);

    // The tree is the render thread's; the records are built there.
    PsdExportRecordList list;
    bool collected = false;
    OrvRect exportArea;
    const bool ran = context->runOnGLThreadAndWait([&] {
        LayerManager* manager = context->layerManager;
        const LayerCanvasState state = manager->canvasState ? manager->canvasState() : LayerCanvasState{};
        const int draftWidth = state.width > 0 ? state.width : m_docWidth;
        const int draftHeight = state.height > 0 ? state.height : m_docHeight;
        const int left = (draftWidth - m_docWidth) / 2;
        const int top = (draftHeight - m_docHeight) / 2;
        const OrvRect exportRect(float(left), float(top), float(left + m_docWidth), float(top + m_docHeight));
        exportArea = exportRect;
        if (facts.backgroundShown)
            list.records.append(PSDLayer::createBackground(context, exportRect, facts.backgroundArgb).release());
        if (LayerOrGroupItem* root = manager->getRootItem(state.canvasKey)) {
            for (LayerOrGroupItem* child : root->children)
                list.records.append(collectPsdLayers(child, exportRect));
        }
        collected = true;
    }, QStringLiteral("LayerMaskSection::collectPsdLayers"), true);
    if (!ran || !collected) {
        m_message = kPsdExportLayerReadFailed;
        return -1;
    }
    const QList<PSDLayer*>& records = list.records;
    const int n = int(records.size());

    ColorSpaceManager* colours = ColorSpaceManager::getInstance();
    const bool cmyk = colours->isCmykColorSpace(facts.colorSpace);
    const int colourChannels = cmyk ? 4 : 3;
    const int channelsPerRecord = colourChannels + 1;

    // Record pass: every record with a channel info of zeros, filled in once
    // its channels are written.
    QByteArray countBlock;
    psd::appendBe16(countBlock, -n);
    QList<QByteArray> recordBlocks;
    QList<int> channelInfoOffsets;
    qint64 recordsSize = countBlock.size();
    for (int i = 0; i < n; ++i) {
        if (context->cancelExport)
            return 1;
        context->showProgress(i * 10 / n + 30);
        const PSDLayer& record = *records[i];
        psd::PsdRecordHeader header;
        header.left = int(record.rect.left - exportArea.left);
        header.top = int(record.rect.top - exportArea.top);
        header.width = record.width;
        header.height = record.height;
        header.channelCount = channelsPerRecord + (record.hasMask() ? 1 : 0);
        const bool folder = record.dividerType == PSDLayer::kDividerOpenFolder
            || record.dividerType == PSDLayer::kDividerClosedFolder;
        header.blendKey = psd::blendKeyForMode(record.blendMode(), folder);
        header.opacity = record.opacity;
        header.clipping = record.clipping;
        header.lockAlpha = record.transparencyProtected != 0;
        header.hidden = record.visible == 0;
        header.hasMask = record.hasMask();
        header.maskRect = record.maskRect();
        header.maskDisabled = record.isMaskDisabled();
        header.name = record.name;
        header.dividerType = record.dividerType;
        int infoOffset = 0;
        recordBlocks.append(psd::psdLayerRecordBytes(header, &infoOffset));
        channelInfoOffsets.append(infoOffset);
        recordsSize += recordBlocks.last().size();
    }

    if (!file.seek(m_sectionOffset + 8 + recordsSize)) {
        m_message = kPsdExportWriteFailed + file.errorString();
        return -1;
    }
    qint64 layerInfoLength = recordsSize;
    if (cmyk)
        colours->setColorSpace(facts.colorSpace);

    // Channel pass: one record's pixels at a time.
    for (int i = 0; i < n; ++i) {
        if (context->cancelExport)
            return 1;
        context->showProgress(i * 50 / n + 40);
        PSDLayer& record = *records[i];
        QByteArray pixels = record.getTextureData(m_canvas);
        const qint64 area = qint64(record.width) * record.height;
        if (pixels.size() != area * 4) {
            qCWarning(lcOrvPsd) << "PSD export: layer read-back of" << pixels.size() << "bytes for" << record.width
                                << "x" << record.height;
            m_message = kPsdExportLayerReadFailed;
            return -1;
        }
        // The canvas holds premultiplied colour; PSD channels are straight.
        psd::unpremultiplyRgba(pixels);
        QByteArray inks;
        if (cmyk) {
            inks = colours->rgbaPixelsToCmyk(pixels);
            if (inks.size() != pixels.size()) {
                m_message = kPsdExportColourFailed;
                return -1;
            }
        }
        QByteArray channelInfo;
        std::vector<psd::PlaneSource> sources;
        for (int j = 0; j < colourChannels; ++j)
            sources.push_back({cmyk ? psd::PlaneSource::InvertedByte : psd::PlaneSource::Byte, j});
        sources.push_back({psd::PlaneSource::Byte, 3});
        // The alpha comes from the straight pixels, the colour from the inks
        // in CMYK: two passes over the two buffers then.
        std::vector<psd::PackedPlane> planes;
        if (cmyk) {
            planes = psd::packPlanes(reinterpret_cast<const uchar*>(inks.constData()), record.width, record.height,
                                     4, true, {sources.begin(), sources.end() - 1});
            planes.push_back(std::move(psd::packPlanes(reinterpret_cast<const uchar*>(pixels.constData()),
                                                       record.width, record.height, 4, true, {sources.back()})
                                           .front()));
        } else {
            planes = psd::packPlanes(reinterpret_cast<const uchar*>(pixels.constData()), record.width, record.height,
                                     4, true, sources);
        }
        for (int j = 0; j < channelsPerRecord; ++j) {
            const bool alpha = j == channelsPerRecord - 1;
            const qint64 written = writeChannel(file, alpha ? -1 : j, planes[size_t(j)], channelInfo);
            if (written < 0) {
                m_message = kPsdExportWriteFailed + file.errorString();
                return -1;
            }
            layerInfoLength += written;
        }
        if (record.hasMask()) {
            qint64 maskSize = 0;
            char* maskBlock = record.getLayerMaskTextureData_PC_MemBuffer(maskSize);
            std::unique_ptr<char, void (*)(char*)> maskHold(maskBlock, [](char* p) { OrvMemBlocks::putBack(p); });
            const OrvRect rect = record.maskRect();
            const int maskWidth = int(rect.right - rect.left);
            const int maskHeight = int(std::fabs(rect.bottom - rect.top));
            const qint64 maskArea = qint64(maskHeight) * maskWidth;
            if (maskArea < 0 || (maskArea > 0 && (!maskBlock || maskSize < maskArea))) {
                m_message = kPsdExportMaskReadFailed;
                return -1;
            }
            const std::vector<psd::PackedPlane> mask = psd::packPlanes(
                reinterpret_cast<const uchar*>(maskBlock), maskWidth, maskHeight, 1, true, {{psd::PlaneSource::Byte, 0}});
            const qint64 written = writeChannel(file, -2, mask.front(), channelInfo);
            if (written < 0) {
                m_message = kPsdExportWriteFailed + file.errorString();
                return -1;
            }
            layerInfoLength += written;
        }
        QByteArray& block = recordBlocks[i];
        std::memcpy(block.data() + channelInfoOffsets[i], channelInfo.constData(), size_t(channelInfo.size()));
    }

    // Readers expect the layer info padded to an even length.
    if (layerInfoLength % 2) {
        if (!psdExportWriteAll(file, QByteArray(1, '\0'))) {
            m_message = kPsdExportWriteFailed + file.errorString();
            return -1;
        }
        ++layerInfoLength;
    }

    QByteArray lengths;
    psd::appendBe32(lengths, qint32(layerInfoLength + 8));
    psd::appendBe32(lengths, qint32(layerInfoLength));
    bool written = file.seek(m_sectionOffset) && psdExportWriteAll(file, lengths) && psdExportWriteAll(file, countBlock);
    for (const QByteArray& block : recordBlocks)
        written = written && psdExportWriteAll(file, block);
    QByteArray globalMask;
    psd::appendBe32(globalMask, 0);
    written = written && file.seek(m_sectionOffset + 8 + layerInfoLength) && psdExportWriteAll(file, globalMask);
    if (!written) {
        m_message = kPsdExportWriteFailed + file.errorString();
        return -1;
    }
    return layerInfoLength + 12;
}
