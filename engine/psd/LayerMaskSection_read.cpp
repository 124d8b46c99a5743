// Reading the layer section into the new draft: the section frame, the
// record pass that builds the layer tree, the limits, and the pixel pass.
#include "LayerMaskSection.h"

#include "PsdFileLayout.h"
#include "PsdLog.h"
#include "PsdPackBits.h"
#include "PsdZip.h"

#include "ColorSpaceManager.h"
#include "DraftEntity.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "LayerIds.h"
#include "LayerOrGroupItem.h"
#include "OrvEngine.h"
#include "PaintContext.h"
#include "common/GpuHelper.h"

#include <QDataStream>
#include <QFile>

#include <memory>
#include <new>

namespace {

const QString kPsdAllocFailed = QStringLiteral("解析PSD过程出现异常，请稍后再试！");

bool psdLoadStopped(PaintContext* context)
{
    return context && context->cancelLoad.load();
}

// Zero-filled buffer of a size read from the file, with the host's
// out-of-memory handler suspended so that a failure is reported instead.
bool allocatePsdBuffer(QByteArray& buffer, qint64 size)
{
    OrvEngine::closeNewHandlerOnce();
    bool ok = true;
    try {
        buffer = QByteArray(size, '\0');
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    OrvEngine::resetNewHandler();
    return ok && buffer.size() == size;
}

} // namespace

LayerMaskSection::LayerMaskSection(PaintContext* context, HeaderSection* header)
    : PSDSection(context)
    , m_header(header)
{
}

LayerMaskSection::LayerMaskSection(PaintContext* context, int unusedFlag, int width, int height,
                                   qint64 sectionOffset, OrvCanvas* canvas)
    : PSDSection(context)
    , m_unusedFlag(unusedFlag)
    , m_docWidth(width)
    , m_docHeight(height)
    , m_sectionOffset(sectionOffset)
    , m_canvas(canvas)
{
}

LayerMaskSection::~LayerMaskSection() = default;

bool LayerMaskSection::readBytes(QFile& file)
{
    QDataStream in(&file);
    qint32 sectionLength = 0;
    in >> sectionLength;
    if (in.status() != QDataStream::Ok || sectionLength <= 0)
        return true;
    const qint64 sectionStart = file.pos();
    const qint64 sectionEnd = sectionStart + sectionLength;

    qint32 infoLength = 0;
    in >> infoLength;
    if (infoLength > 0) {
        const qint64 infoStart = file.pos();
        qint16 count = 0;
        in >> count;
        if (in.status() != QDataStream::Ok) {
            m_message = QStringLiteral("图层数据读取错误，1");
            return false;
        }
        QList<LayerRecord*> records;
        struct RecordsFree {
            QList<LayerRecord*>& list;
            ~RecordsFree() { qDeleteAll(list); }
        } freeRecords{records};
        if (!readRecords(file, count, records))
            return false;
        if (!checkLimits(records))
            return false;
        if (!readPixels(file, records))
            return false;
        recordClipActions();
        if (file.pos() < infoStart + infoLength)
            file.seek(infoStart + infoLength);
    }
    // The global mask info and the trailing blocks are not used; the
    // section's length says where the composite starts.
    file.seek(sectionEnd);
    return true;
}

bool LayerMaskSection::readRecords(QFile& file, qint16 storedCount, QList<LayerRecord*>& records)
{
    const int count = storedCount < 0 ? -int(storedCount) : int(storedCount);
    QList<LayerOrGroupItem*> openGroups;
    QList<LayerRecord*> openDividers;
    for (int i = 0; i < count; ++i) {
        auto* record = new LayerRecord(m_context);
        if (!record->read(file, *m_header)) {
            delete record;
            m_message = QStringLiteral("图层数据读取错误，%1").arg(i + 1);
            return false;
        }
        records.append(record);
        const int kind = record->dividerKind();
        LayerOrGroupItem* parent = openGroups.isEmpty() ? nullptr : openGroups.last();
        if (kind == -1 || kind == 0) {
            if (parent)
                record->info.set_parentid(parent->getId().toStdString());
            LayerOrGroupItem* item = nullptr;
            const bool ran = m_context->runOnGLThreadAndWait(
                [&] {
                    Layer* layer = Layer::createFromInfo(m_context, record->info);
                    item = LayerOrGroupItem::createForLayer(m_context, layer);
                    if (parent) {
                        item->setParent(parent);
                        parent->children.append(item);
                    }
                },
                QStringLiteral("LayerMaskSection.readBytes.createLayer"), true);
            if (!ran || !item) {
                m_message = QStringLiteral("写入图层数据错误");
                return false;
            }
            record->item = item;
            m_layers.append(item);
            m_items.append(item);
        } else if (kind == 3) {
            if (openGroups.size() >= orv::layers::kMaxGroupNesting) {
                m_message = QStringLiteral("PSD的图层组嵌套超过%1层，无法导入").arg(orv::layers::kMaxGroupNesting);
                return false;
            }
            LayerOrGroupItem* item = nullptr;
            LayerInfo groupInfo;
            groupInfo.set_id(record->info.id());
            groupInfo.set_name(record->info.name());
            groupInfo.set_opacity(1.0f);
            groupInfo.set_visible(true);
            groupInfo.set_isgroup(true);
            groupInfo.set_blendmodel(LayerInfo::GROUP_NORMAL);
            if (parent)
                groupInfo.set_parentid(parent->getId().toStdString());
            const bool ran = m_context->runOnGLThreadAndWait(
                [&] {
                    auto* group = new LayerGroup(m_context, groupInfo);
                    item = LayerOrGroupItem::createForGroup(m_context, group);
                    if (parent) {
                        item->setParent(parent);
                        parent->children.append(item);
                    }
                },
                QStringLiteral("LayerMaskSection.readBytes.createGroup"), true);
            if (!ran || !item) {
                m_message = QStringLiteral("写入图层数据错误");
                return false;
            }
            record->info.set_parentid(groupInfo.parentid());
            record->info.set_blendmodel(LayerInfo::GROUP_NORMAL);
            record->item = item;
            openGroups.append(item);
            openDividers.append(record);
            m_items.append(item);
        } else if (kind == 1 || kind == 2) {
            if (openGroups.isEmpty()) {
                m_message = QStringLiteral("图层组结构解析错误");
                return false;
            }
            LayerOrGroupItem* group = openGroups.takeLast();
            LayerRecord* divider = openDividers.takeLast();
            const LayerInfo::BlendMode mode =
                record->info.blendmodel() == LayerInfo::NORMAL ? LayerInfo::GROUP_NORMAL : record->info.blendmodel();
            divider->info.set_name(record->info.name());
            divider->info.set_opacity(record->info.opacity());
            divider->info.set_visible(record->info.visible());
            divider->info.set_blendmodel(mode);
            divider->info.set_isexpanded(kind == 1);
            m_context->runOnGLThreadAndWait(
                [&] {
                    group->setName(QString::fromStdString(record->info.name()));
                    group->setOpacity(record->info.opacity());
                    group->setVisible(record->info.visible());
                    group->setBlendMode(mode);
                    group->setIsExpanded(kind == 1);
                },
                QStringLiteral("LayerMaskSection.readBytes.closeGroup"), true);
            record->info.set_id(divider->info.id());
            record->info.set_parentid(divider->info.parentid());
            record->info.set_blendmodel(mode);
            record->item = group;
        }
    }
    if (records.isEmpty()) {
        m_message = QStringLiteral("未找到有用图层");
        return false;
    }
    return true;
}

bool LayerMaskSection::checkLimits(const QList<LayerRecord*>&)
{
    const int w = m_header->width();
    const int h = m_header->height();
    if (m_layers.size() > OrvEngine::calcMaxLayerCount(w, h)) {
        m_message = QStringLiteral("超过了设备最大可用图层数");
        return false;
    }
    const quint64 budget = GpuHelper::maxDedicatedVideoMemory() + GpuHelper::maxSharedSystemMemory();
    if (budget != 0 && quint64(w) * quint64(h) * 4 * quint64(m_layers.size()) > budget) {
        m_message = QStringLiteral("psd内容占用存储超过设备显存上限");
        return false;
    }
    return true;
}

bool LayerMaskSection::readPixels(QFile& file, QList<LayerRecord*>& records)
{
    QString belowId;
    QStringList groupIds;
    int clipGroupCounter = 0;
    for (int i = 0; i < records.size(); ++i) {
        if (psdLoadStopped(m_context))
            return false;
        if (m_context)
            m_context->showProgress(int(double(i) / records.size() * 25 + 15));
        LayerRecord* record = records[i];
        if (!readChannelData(file, *record))
            return false;
        const int kind = record->dividerKind();
        const QString id = QString::fromStdString(record->info.id());
        if (kind == 3) {
            recordGroupActions(record, belowId);
            groupIds.append(id);
            belowId.clear();
            if (record->hasChannel(-2))
                importMaskChannel(*record, record->planes.value(record->channelCountWithIdAtLeastZero() + 1), id);
        } else if (kind == 1 || kind == 2) {
            if (!groupIds.isEmpty())
                belowId = groupIds.takeLast();
            if (record->hasChannel(-2))
                importMaskChannel(*record, record->planes.value(record->channelCountWithIdAtLeastZero() + 1), id);
        } else if (kind != -1 && kind != 0) {
            // A divider type we do not know made no item in the record
            // pass: recording it or storing its pixels would leave the
            // history naming a layer the draft does not have.
            record->planes.clear();
            continue;
        } else {
            QImage image;
            QByteArray bytes;
            int cw = 0, ch = 0;
            if (!buildLayerImage(*record, image, bytes, cw, ch))
                return false;
            if (!writeBitmapToLayer(record, belowId, image, bytes, cw, ch, record->cropLeft, record->cropRight,
                                    record->cropTop, record->cropBottom)) {
                m_message = QStringLiteral("写入图层数据错误");
                return false;
            }
            if (record->hasChannel(-2))
                importMaskChannel(*record, record->planes.value(record->channelCountWithIdAtLeastZero() + 1), id);
            belowId = id;
        }
        clipGroupCounter = assignClipGroup(record, clipGroupCounter, records, i);
        // The channel buffers are not needed past their record.
        record->planes.clear();
    }
    return true;
}

bool LayerMaskSection::readChannelData(QFile& file, LayerRecord& record)
{
    QDataStream in(&file);
    const int colourChannels = record.channelCountWithIdAtLeastZero();
    for (const PsdChannel& channel : record.channels) {
        if (psdLoadStopped(m_context))
            return false;
        int slot = channel.id;
        if (channel.id == -1)
            slot = colourChannels;
        else if (channel.id == -2)
            slot = colourChannels + 1;
        else if (channel.id == -3)
            slot = colourChannels + 2;
        if (slot < 0) {
            m_message = QStringLiteral("PSD图层通道索引异常");
            return false;
        }
        qint64 w = 0, h = 0;
        if (channel.id == -2) {
            w = qint64(record.maskRight) - record.maskLeft;
            h = qint64(record.maskBottom) - record.maskTop;
        } else if (channel.id == -3) {
            w = qint64(record.realMaskRight) - record.realMaskLeft;
            h = qint64(record.realMaskBottom) - record.realMaskTop;
        } else {
            w = qint64(record.right) - record.left;
            h = qint64(record.bottom) - record.top;
        }
        if (w < 0 || h < 0) {
            m_message = QStringLiteral("psd图层内容解析错误, 建议联系Orvina官方解决");
            return false;
        }
        if (w * h > psd::kMaxLayerExtent) {
            m_message = QStringLiteral("PSD图层尺寸过大");
            return false;
        }
        const qint64 start = file.pos();
        const qint64 end = start + channel.length;
        quint16 compression = 0;
        in >> compression;
        if (in.status() != QDataStream::Ok) {
            m_message = QStringLiteral("PSD图层数据不完整");
            return false;
        }
        while (record.planes.size() <= slot)
            record.planes.append(QByteArray());
        QByteArray& buffer = record.planes[slot];
        const qint64 n = w * h;
        // The data must be in the file before anything is allocated for it:
        // a raw plane takes n bytes, a PackBits row at least 2 bytes per
        // 128 pixels.
        const qint64 available = qMin<qint64>(channel.length, file.size() - start) - 2;
        if (compression == 0 && n > available) {
            m_message = QStringLiteral("PSD图层数据不完整");
            return false;
        }
        if (compression == 1 && n > 0 && 2 * h + h * 2 * ((w + 127) / 128) > available) {
            m_message = QStringLiteral("PSD行压缩数据不完整或越界");
            return false;
        }
        const bool zip = compression == 2 || compression == 3;
        const qint64 packedSize = available;
        // A plane that cannot be decoded, or that claims more pixels than
        // its bytes can hold, costs nothing, however large its rectangle
        // claims to be; the import says what was lost.
        if ((compression > 3) || (zip && n > 0 && (packedSize <= 0 || n > packedSize * psd::kMaxDeflateRatio))) {
            markUndecoded(record, channel.id, slot);
            file.seek(end);
            in.resetStatus();
            continue;
        }
        if (!allocatePsdBuffer(buffer, n)) {
            m_message = kPsdAllocFailed;
            return false;
        }
        if (zip) {
            QByteArray packed;
            if (n > 0 && !allocatePsdBuffer(packed, packedSize)) {
                m_message = kPsdAllocFailed;
                return false;
            }
            if (n > 0
                && (in.readRawData(packed.data(), int(packedSize)) != packedSize
                    || !psd::inflatePlane(packed.constData(), packedSize, buffer.data(), w, h, compression == 3))) {
                markUndecoded(record, channel.id, slot);
            }
        } else if (compression == 0) {
            if (n > 0 && in.readRawData(buffer.data(), int(n)) != n) {
                m_message = QStringLiteral("PSD图层数据不完整");
                return false;
            }
        } else if (compression == 1) {
            QList<quint16> counts(h);
            for (qint64 r = 0; r < h; ++r)
                in >> counts[r];
            QByteArray row;
            for (qint64 r = 0; r < h; ++r) {
                row.resize(counts[r]);
                if (in.status() != QDataStream::Ok || in.readRawData(row.data(), counts[r]) != counts[r]
                    || !decodePackBitsRow(row, 0, row.size(), buffer, r * w, w)) {
                    m_message = QStringLiteral("PSD行压缩数据不完整或越界");
                    return false;
                }
            }
        }
        file.seek(end);
        in.resetStatus();
    }
    return true;
}

bool LayerMaskSection::buildLayerImage(LayerRecord& record, QImage& image, QByteArray& bytes, int& cw, int& ch)
{
    const bool cmyk = m_header->isCmyk();
    if (cmyk)
        switchToCmykColourSpace();
    const qint64 W = qint64(record.right) - record.left;
    const qint64 H = qint64(record.bottom) - record.top;
    const qint64 n = W * H;
    cw = int(qMax<qint64>(0, W - record.cropLeft - record.cropRight));
    ch = int(qMax<qint64>(0, H - record.cropTop - record.cropBottom));
    bytes = QByteArray(qint64(cw) * ch * 4, '\0');
    image = QImage();
    if (qint64(cw) * ch <= 0 || n <= 0)
        return true;
    const int k = cmyk ? 4 : 3;
    const auto undecoded = [&record](int s) { return record.undecodedSlots.contains(s); };
    for (int s = 0; s < k; ++s) {
        if (undecoded(s))
            continue;
        if (record.planes.size() <= s || record.planes[s].size() < n) {
            m_message = QStringLiteral("PSD图层颜色通道数据不完整");
            return false;
        }
    }
    const bool alphaUndecoded = undecoded(k);
    const bool alpha = alphaUndecoded || (record.planes.size() > k && record.planes[k].size() >= n);
    const bool threeChannels = record.channels.size() == 3;
    // An undecoded plane has no bytes: it reads as zero.
    const auto planeData = [&](int s) -> const uchar* {
        return undecoded(s) ? nullptr : reinterpret_cast<const uchar*>(record.planes[s].constData());
    };
    const auto at = [](const uchar* plane, qint64 p) -> uchar { return plane ? plane[p] : uchar(0); };
    const uchar* p0 = planeData(0);
    const uchar* p1 = planeData(1);
    const uchar* p2 = planeData(2);
    const uchar* p3 = k == 4 ? planeData(3) : nullptr;
    const uchar* pa = alpha ? planeData(k) : nullptr;
    uchar* out = reinterpret_cast<uchar*>(bytes.data());
    QList<float> inks;
    if (cmyk) {
        OrvEngine::closeNewHandlerOnce();
        try {
            inks.resize(qint64(cw) * 4);
        } catch (const std::bad_alloc&) {
            OrvEngine::resetNewHandler();
            m_message = kPsdAllocFailed;
            return false;
        }
        OrvEngine::resetNewHandler();
    }
    for (int y = 0; y < ch; ++y) {
        const qint64 srcRow = qint64(y + record.cropTop) * W + record.cropLeft;
        uchar* dst = out + qint64(y) * cw * 4;
        if (cmyk) {
            for (int x = 0; x < cw; ++x) {
                const qint64 p = srcRow + x;
                inks[x * 4 + 0] = (255 - at(p0, p)) * 100.0f / 255.0f;
                inks[x * 4 + 1] = (255 - at(p1, p)) * 100.0f / 255.0f;
                inks[x * 4 + 2] = (255 - at(p2, p)) * 100.0f / 255.0f;
                inks[x * 4 + 3] = (255 - at(p3, p)) * 100.0f / 255.0f;
            }
            const QList<float> rgb = ColorSpaceManager::getInstance()->cmykToRgba(inks);
            if (rgb.size() != qint64(cw) * 4) {
                m_message = QStringLiteral("PSD色彩转换失败");
                return false;
            }
            for (int x = 0; x < cw; ++x) {
                const qint64 p = srcRow + x;
                dst[x * 4 + 0] = uchar(qBound(0.0f, rgb[x * 4 + 0], 1.0f) * 255);
                dst[x * 4 + 1] = uchar(qBound(0.0f, rgb[x * 4 + 1], 1.0f) * 255);
                dst[x * 4 + 2] = uchar(qBound(0.0f, rgb[x * 4 + 2], 1.0f) * 255);
                dst[x * 4 + 3] = alpha ? at(pa, p) : 255;
            }
            continue;
        }
        for (int x = 0; x < cw; ++x) {
            const qint64 p = srcRow + x;
            dst[x * 4 + 0] = at(p0, p);
            dst[x * 4 + 1] = at(p1, p);
            dst[x * 4 + 2] = at(p2, p);
            dst[x * 4 + 3] = (!threeChannels && alpha) ? at(pa, p) : 255;
        }
    }
    image = QImage(reinterpret_cast<const uchar*>(bytes.constData()), cw, ch, cw * 4, QImage::Format_RGBA8888);
    return true;
}

void LayerMaskSection::markUndecoded(LayerRecord& record, int channelId, int slot)
{
    record.planes[slot] = QByteArray();
    if (record.undecodedSlots.contains(slot))
        return;
    record.undecodedSlots.append(slot);
    // Only the channels the draft takes from a record are a loss.
    const int colours = m_header->isCmyk() ? 4 : 3;
    QString what;
    if (channelId == -1)
        what = QStringLiteral("透明度");
    else if (channelId == -2)
        what = QStringLiteral("蒙版");
    else if (channelId >= 0 && channelId < colours)
        what = m_header->isCmyk() ? QStringList{QStringLiteral("青色"), QStringLiteral("洋红"), QStringLiteral("黄色"),
                                                QStringLiteral("黑色")}[channelId]
                                  : QStringList{QStringLiteral("红色"), QStringLiteral("绿色"), QStringLiteral("蓝色")}[channelId];
    if (what.isEmpty())
        return;
    m_losses.append(QStringLiteral("PSD图层“%1”的%2通道无法读取，已按空白导入")
                        .arg(QString::fromStdString(record.info.name()), what));
}

void LayerMaskSection::switchToCmykColourSpace()
{
    const QString name = QString::fromLatin1(ColorSpaceManager::kCmykName);
    if (m_context && m_context->draft) {
        DraftEntity* d = m_context->draft;
        std::lock_guard<std::mutex> lock(d->infoMutex);
        d->autoDrawData.set_colorspace(name.toStdString());
    }
    if (!ColorSpaceManager::getInstance()->isCurrentCmyk())
        ColorSpaceManager::getInstance()->setColorSpace(name);
}
