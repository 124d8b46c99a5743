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
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace {

const QString kPsdAllocFailed = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "解析PSD过程出现异常，请稍后再试！"));

bool psdLoadStopped(PaintContext* context)
{
    return context && context->cancelLoad.load();
}

} // namespace

bool psd::allocateReported(const std::function<void()>& allocate)
{
    static std::mutex suspended;
    std::lock_guard<std::mutex> lock(suspended);
    OrvEngine::closeNewHandlerOnce();
    bool ok = true;
    try {
        allocate();
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    OrvEngine::resetNewHandler();
    return ok;
}

namespace {

// A buffer of a size read from the file, left as it comes: every caller
// fills all of it.
bool allocatePsdBuffer(QByteArray& buffer, qint64 size)
{
    return psd::allocateReported([&] { buffer = QByteArray(size, Qt::Uninitialized); }) && buffer.size() == size;
}

// Runs the storing of records on a pool of their own, as many at once as
// the memory they take allows: a record larger than that runs alone.
class PsdStoreQueue {
public:
    static constexpr qint64 kBudget = qint64(1) << 30;

    PsdStoreQueue() { m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount())); }
    ~PsdStoreQueue() { waitAll(); }

    void run(qint64 cost, std::function<void()> job)
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_room.wait(lock, [&] { return m_taken == 0 || m_taken + cost <= kBudget; });
            m_taken += cost;
        }
        m_pool.start([this, cost, job = std::move(job)] {
            job();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_taken -= cost;
            }
            m_room.notify_all();
        });
    }
    void waitAll() { m_pool.waitForDone(); }

private:
    QThreadPool m_pool;
    std::mutex m_mutex;
    std::condition_variable m_room;
    qint64 m_taken = 0;
};

} // namespace

LayerMaskSection::LayerMaskSection(PaintContext* context, HeaderSection* header)
    : PSDSection(context)
    , m_header(header)
{
}

LayerMaskSection::LayerMaskSection(PaintContext* context, [[maybe_unused]] int unusedFlag, int width, int height,
                                   qint64 sectionOffset, OrvCanvas* canvas)
    : PSDSection(context)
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
            m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "图层数据读取错误，1"));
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
            m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "图层数据读取错误，%1")).arg(i + 1);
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
                m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "写入图层数据错误"));
                return false;
            }
            record->item = item;
            m_layers.append(item);
            m_items.append(item);
        } else if (kind == 3) {
            if (openGroups.size() >= orv::layers::kMaxGroupNesting) {
                m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD的图层组嵌套超过%1层，无法导入")).arg(orv::layers::kMaxGroupNesting);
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
                m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "写入图层数据错误"));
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
                m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "图层组结构解析错误"));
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
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "未找到有用图层"));
        return false;
    }
    return true;
}

bool LayerMaskSection::checkLimits(const QList<LayerRecord*>&)
{
    const int w = m_header->width();
    const int h = m_header->height();
    if (m_layers.size() > OrvEngine::calcMaxLayerCount(w, h)) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "超过了设备最大可用图层数"));
        return false;
    }
    const quint64 budget = GpuHelper::maxDedicatedVideoMemory() + GpuHelper::maxSharedSystemMemory();
    if (budget != 0 && quint64(w) * quint64(h) * 4 * quint64(m_layers.size()) > budget) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "psd内容占用存储超过设备显存上限"));
        return false;
    }
    return true;
}

bool LayerMaskSection::readPixels(QFile& file, QList<LayerRecord*>& records)
{
    // The file is read in order on this thread; each record's channels are
    // then decoded and stored on the pool, independent records at once; the
    // history that rebuilds the tree is recorded last, in file order.
    if (m_header->isCmyk())
        switchToCmykColourSpace();
    preparePaths();
    PsdStoreQueue queue;
    int failedAt = -1;
    QString readFailure;
    for (int i = 0; i < records.size() && failedAt < 0; ++i) {
        if (psdLoadStopped(m_context)) {
            queue.waitAll();
            return false;
        }
        if (m_context)
            m_context->showProgress(int(double(i) / records.size() * 25 + 15));
        LayerRecord* record = records[i];
        if (!readChannelData(file, *record)) {
            failedAt = i;
            readFailure = m_message;
            break;
        }
        const int kind = record->dividerKind();
        const bool layer = kind == -1 || kind == 0;
        if (!layer && !((kind == 1 || kind == 2 || kind == 3) && record->hasChannel(-2))) {
            record->channels.clear();
            continue;
        }
        queue.run(pixelsCost(*record), [this, record, kind] { storeRecordPixels(*record, kind); });
    }
    queue.waitAll();
    // The first failure in file order, read or stored.
    for (int i = 0; i < (failedAt < 0 ? int(records.size()) : failedAt); ++i) {
        if (!records[i]->failure.isEmpty()) {
            m_message = records[i]->failure;
            return false;
        }
    }
    if (failedAt >= 0) {
        m_message = readFailure;
        return false;
    }
    if (psdLoadStopped(m_context))
        return false;

    QString belowId;
    QStringList groupIds;
    int clipGroupCounter = 0;
    for (int i = 0; i < records.size(); ++i) {
        LayerRecord* record = records[i];
        const int kind = record->dividerKind();
        const QString id = QString::fromStdString(record->info.id());
        m_losses.append(record->losses);
        if (kind == 3) {
            recordGroupActions(record, belowId);
            groupIds.append(id);
            belowId.clear();
            recordMaskActions(*record, id);
        } else if (kind == 1 || kind == 2) {
            if (!groupIds.isEmpty())
                belowId = groupIds.takeLast();
            recordMaskActions(*record, id);
        } else if (kind != -1 && kind != 0) {
            // A divider type we do not know made no item in the record
            // pass: recording it or storing its pixels would leave the
            // history naming a layer the draft does not have.
            continue;
        } else {
            const qint64 W = qint64(record->right) - record->left;
            const qint64 H = qint64(record->bottom) - record->top;
            const int cw = int(qMax<qint64>(0, W - record->cropLeft - record->cropRight));
            const int ch = int(qMax<qint64>(0, H - record->cropTop - record->cropBottom));
            recordLayerActions(*record, belowId, cw, ch);
            recordMaskActions(*record, id);
            belowId = id;
        }
        clipGroupCounter = assignClipGroup(record, clipGroupCounter, records, i);
    }
    return true;
}

qint64 LayerMaskSection::pixelsCost(const LayerRecord& record)
{
    qint64 cost = 0;
    for (const PsdChannel& channel : record.channels)
        cost += channel.data.size() + channel.width * channel.height;
    const qint64 W = qint64(record.right) - record.left;
    const qint64 H = qint64(record.bottom) - record.top;
    cost += W * H * 4;
    if (record.hasChannel(-2))
        cost += qint64(m_header->width()) * m_header->height();
    return cost;
}

void LayerMaskSection::storeRecordPixels(LayerRecord& record, int kind)
{
    const QString id = QString::fromStdString(record.info.id());
    const int maskSlot = record.channelCountWithIdAtLeastZero() + 1;
    if (kind == -1 || kind == 0) {
        QByteArray block;
        int cw = 0, ch = 0;
        if (!decodePlanes(record) || !buildLayerBlock(record, block, cw, ch))
            return;
        if (!block.isEmpty() && !storeLayerBlock(record, id, block, cw, ch))
            return;
    } else if (!decodePlanes(record, {maskSlot})) {
        return;
    }
    if (record.hasChannel(-2))
        writeMaskToLayer(record, id);
    // The channel buffers are not needed past their record.
    record.planes.clear();
    record.channels.clear();
}

bool LayerMaskSection::readChannelData(QFile& file, LayerRecord& record)
{
    QDataStream in(&file);
    const int colourChannels = record.channelCountWithIdAtLeastZero();
    for (PsdChannel& channel : record.channels) {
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
            m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD图层通道索引异常"));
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
            m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "psd图层内容解析错误, 建议联系Orvina官方解决"));
            return false;
        }
        if (w * h > psd::kMaxLayerExtent) {
            m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD图层尺寸过大"));
            return false;
        }
        const qint64 start = file.pos();
        const qint64 end = start + channel.length;
        quint16 compression = 0;
        in >> compression;
        if (in.status() != QDataStream::Ok) {
            m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD图层数据不完整"));
            return false;
        }
        const qint64 n = w * h;
        // The data must be in the file before anything is allocated for it:
        // a raw plane takes n bytes, a PackBits row at least 2 bytes per
        // 128 pixels.
        const qint64 available = qMin<qint64>(channel.length, file.size() - start) - 2;
        if (compression == 0 && n > available) {
            m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD图层数据不完整"));
            return false;
        }
        if (compression == 1 && n > 0 && 2 * h + h * 2 * ((w + 127) / 128) > available) {
            m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD行压缩数据不完整或越界"));
            return false;
        }
        channel.slot = slot;
        channel.compression = compression;
        channel.width = w;
        channel.height = h;
        const bool zip = compression == 2 || compression == 3;
        // A plane that cannot be decoded, or that claims more pixels than
        // its bytes can hold, costs nothing, however large its rectangle
        // claims to be; the import says what was lost.
        const bool kept = n > 0 && available > 0
            && (compression <= 1 || (zip && n <= available * psd::kMaxDeflateRatio));
        if (kept) {
            if (!allocatePsdBuffer(channel.data, available)) {
                m_message = kPsdAllocFailed;
                return false;
            }
            if (in.readRawData(channel.data.data(), int(available)) != available) {
                m_message = compression == 1 ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD行压缩数据不完整或越界"))
                                             : QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD图层数据不完整"));
                return false;
            }
        }
        file.seek(end);
        in.resetStatus();
    }
    return true;
}

bool LayerMaskSection::decodePlanes(LayerRecord& record, const QList<int>& onlySlots)
{
    for (PsdChannel& channel : record.channels) {
        if (channel.slot < 0 || (!onlySlots.isEmpty() && !onlySlots.contains(channel.slot)))
            continue;
        if (psdLoadStopped(m_context))
            return false;
        while (record.planes.size() <= channel.slot)
            record.planes.append(QByteArray());
        QByteArray& buffer = record.planes[channel.slot];
        const qint64 w = channel.width, h = channel.height, n = w * h;
        const bool zip = channel.compression == 2 || channel.compression == 3;
        if (channel.compression > 3 || (zip && n > 0 && channel.data.isEmpty())) {
            markUndecoded(record, channel.id, channel.slot);
            continue;
        }
        if (!allocatePsdBuffer(buffer, n)) {
            record.failure = kPsdAllocFailed;
            return false;
        }
        const QByteArray packed = std::exchange(channel.data, QByteArray());
        if (n == 0)
            continue;
        if (zip) {
            if (!psd::inflatePlane(packed.constData(), packed.size(), buffer.data(), w, h, channel.compression == 3))
                markUndecoded(record, channel.id, channel.slot);
        } else if (channel.compression == 0) {
            std::memcpy(buffer.data(), packed.constData(), size_t(n));
        } else {
            // Row counts, then the rows.
            const auto* counts = reinterpret_cast<const uchar*>(packed.constData());
            qint64 at = 2 * h;
            for (qint64 r = 0; r < h; ++r) {
                const int count = (counts[2 * r] << 8) | counts[2 * r + 1];
                if (at + count > packed.size() || !decodePackBitsRow(packed, int(at), count, buffer, r * w, int(w))) {
                    record.failure = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD行压缩数据不完整或越界"));
                    return false;
                }
                at += count;
            }
        }
    }
    return true;
}

bool LayerMaskSection::buildLayerBlock(LayerRecord& record, QByteArray& block, int& cw, int& ch)
{
    const bool cmyk = m_header->isCmyk();
    const qint64 W = qint64(record.right) - record.left;
    const qint64 H = qint64(record.bottom) - record.top;
    const qint64 n = W * H;
    cw = int(qMax<qint64>(0, W - record.cropLeft - record.cropRight));
    ch = int(qMax<qint64>(0, H - record.cropTop - record.cropBottom));
    block.clear();
    if (qint64(cw) * ch <= 0 || n <= 0)
        return true;
    const int k = cmyk ? 4 : 3;
    const auto undecoded = [&record](int s) { return record.undecodedSlots.contains(s); };
    for (int s = 0; s < k; ++s) {
        if (undecoded(s))
            continue;
        if (record.planes.size() <= s || record.planes[s].size() < n) {
            record.failure = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD图层颜色通道数据不完整"));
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
    if (!allocatePsdBuffer(block, qint64(cw) * ch * 4)) {
        record.failure = kPsdAllocFailed;
        return false;
    }
    QList<float> inks;
    if (cmyk && !psd::allocateReported([&] { inks.resize(qint64(cw) * 4); })) {
        record.failure = kPsdAllocFailed;
        return false;
    }
    // Premultiplied, as the canvas holds pixels; the image's top row last.
    const auto store = [](uchar* dst, int r, int g, int b, int a) {
        dst[0] = uchar((r * a + 127) / 255);
        dst[1] = uchar((g * a + 127) / 255);
        dst[2] = uchar((b * a + 127) / 255);
        dst[3] = uchar(a);
    };
    uchar* out = reinterpret_cast<uchar*>(block.data());
    for (int y = 0; y < ch; ++y) {
        const qint64 srcRow = qint64(y + record.cropTop) * W + record.cropLeft;
        uchar* dst = out + qint64(ch - 1 - y) * cw * 4;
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
                record.failure = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD色彩转换失败"));
                return false;
            }
            for (int x = 0; x < cw; ++x) {
                store(dst + x * 4, int(qBound(0.0f, rgb[x * 4 + 0], 1.0f) * 255),
                      int(qBound(0.0f, rgb[x * 4 + 1], 1.0f) * 255), int(qBound(0.0f, rgb[x * 4 + 2], 1.0f) * 255),
                      alpha ? at(pa, srcRow + x) : 255);
            }
            continue;
        }
        if (p0 && p1 && p2 && (threeChannels || !alpha || pa)) {
            // Every plane there: no test per pixel but the alpha's.
            const uchar* a = !threeChannels && alpha ? pa + srcRow : nullptr;
            const uchar *r = p0 + srcRow, *g = p1 + srcRow, *b = p2 + srcRow;
            for (int x = 0; x < cw; ++x) {
                const int alphaHere = a ? a[x] : 255;
                if (alphaHere == 255) {
                    dst[x * 4 + 0] = r[x];
                    dst[x * 4 + 1] = g[x];
                    dst[x * 4 + 2] = b[x];
                    dst[x * 4 + 3] = 255;
                } else {
                    store(dst + x * 4, r[x], g[x], b[x], alphaHere);
                }
            }
            continue;
        }
        for (int x = 0; x < cw; ++x) {
            const qint64 p = srcRow + x;
            store(dst + x * 4, at(p0, p), at(p1, p), at(p2, p), (!threeChannels && alpha) ? at(pa, p) : 255);
        }
    }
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
        what = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "透明度"));
    else if (channelId == -2)
        what = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "蒙版"));
    else if (channelId >= 0 && channelId < colours)
        what = m_header->isCmyk() ? QStringList{QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "青色")), QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "洋红")), QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "黄色")),
                                                QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "黑色"))}[channelId]
                                  : QStringList{QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "红色")), QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "绿色")), QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "蓝色"))}[channelId];
    if (what.isEmpty())
        return;
    record.losses.append(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD图层“%1”的%2通道无法读取，已按空白导入"))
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
