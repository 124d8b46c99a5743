// What the reader stores for each record: the layer and mask pixel files,
// their PNG copies, and the recorded actions that rebuild the tree.
#include "LayerMaskSection.h"

#include "PsdFileLayout.h"
#include "PsdLog.h"

#include "DraftEntity.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerGroup.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "draftlayers/LayerFileWriter.h"

#include <QDir>
#include <QUuid>

#include <google/protobuf/any.pb.h>

namespace {

constexpr qint64 kMaskBlockBytes = 6250000;

// The placement of an image whose visible corners are (x0, y0) and (x1, y1)
// on a canvas of cw x ch.
void fillPsdPlacement(DeformationAction& action, int imageW, int imageH, float x0, float y0, float x1, float y1,
                      int canvasW, int canvasH)
{
    const float pts[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const auto& p : pts) {
        MsgPoint* point = action.add_points();
        point->set_x(p[0]);
        point->set_y(p[1]);
    }
    DeformationParams* params = action.mutable_deforparams();
    const float s = qMin(float(canvasW) / float(qMax(1, imageW)), float(canvasH) / float(qMax(1, imageH)));
    const float left = (canvasW - imageW * s) / 2;
    const float top = (canvasH - imageH * s) / 2;
    params->set_left(left);
    params->set_top(top);
    params->set_right(canvasW - left);
    params->set_bottom(canvasH - top);
    params->set_canvasw(canvasW);
    params->set_canvash(canvasH);
    params->set_bmw(imageW * s);
    params->set_bmh(imageH * s);
    params->set_reversev(true);
    params->set_type(Standard);
}

QString psdHexUuid()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

// size bytes of value; false when the memory cannot be had.
bool allocatePsdMaskBuffer(QByteArray& buffer, qint64 size, int value)
{
    return psd::allocateReported([&] { buffer = QByteArray(size, char(value)); }) && buffer.size() == size;
}

} // namespace

void LayerMaskSection::recordAction(const google::protobuf::Message& action)
{
    DraftEntity* d = m_context ? m_context->draft : nullptr;
    if (!d)
        return;
    PaintMsg envelope;
    envelope.set_userid(PaintEngine::currentUserId());
    envelope.set_key(0);
    envelope.mutable_msg()->PackFrom(action);
    std::lock_guard<std::mutex> lock(d->infoMutex);
    d->autoDrawData.add_allactions()->PackFrom(envelope);
}

bool LayerMaskSection::writeBitmapToLayer(LayerRecord* record, const QString& belowId, const QImage& image,
                                          const QByteArray& bytes, int width, int height, int cropLeft,
                                          int cropRight, int cropTop, int cropBottom)
{
    DraftEntity* d = m_context ? m_context->draft : nullptr;
    if (!d)
        return false;
    std::unique_ptr<LayerRecord> own;
    if (!record) {
        own = std::make_unique<LayerRecord>(m_context);
        record = own.get();
        record->right = width;
        record->bottom = height;
        LayerOrGroupItem* item = nullptr;
        const bool ran = m_context->runOnGLThreadAndWait(
            [&] {
                Layer* layer = Layer::create(m_context, false);
                layer->info.set_name(record->info.name());
                record->info.set_id(layer->info.id());
                item = LayerOrGroupItem::createForLayer(m_context, layer);
            },
            QStringLiteral("LayerMaskSection::writeBitmapToLayer"), true);
        if (!ran || !item)
            return false;
        record->item = item;
        m_layers.append(item);
        m_items.append(item);
    }
    record->cropLeft = cropLeft;
    record->cropRight = cropRight;
    record->cropTop = cropTop;
    record->cropBottom = cropBottom;
    preparePaths();
    if (!image.isNull() && bytes.size() >= qint64(width) * height * 4) {
        // Premultiplied and bottom row first, as the layer's file holds it.
        QByteArray block(qint64(width) * height * 4, Qt::Uninitialized);
        for (int y = 0; y < height; ++y) {
            const auto* src = reinterpret_cast<const uchar*>(bytes.constData()) + qint64(y) * width * 4;
            auto* dst = reinterpret_cast<uchar*>(block.data()) + qint64(height - 1 - y) * width * 4;
            for (int x = 0; x < width; ++x) {
                const int a = src[x * 4 + 3];
                for (int c = 0; c < 3; ++c)
                    dst[x * 4 + c] = uchar((src[x * 4 + c] * a + 127) / 255);
                dst[x * 4 + 3] = uchar(a);
            }
        }
        if (!storeLayerBlock(*record, QString::fromStdString(record->info.id()), block, width, height)) {
            m_message = record->failure;
            return false;
        }
    }
    recordLayerActions(*record, belowId, width, height);
    return true;
}

void LayerMaskSection::preparePaths()
{
    if (!m_layersDir.isEmpty() || !m_context || !m_context->draft)
        return;
    m_layersDir = m_context->draft->getLayersDirPath();
    m_photosDir = m_context->draft->getPhotosDirPath();
    m_buffers = SaveBufferCache::create();
}

bool LayerMaskSection::storeLayerBlock(LayerRecord& record, const QString& id, const QByteArray& block, int cw,
                                       int ch)
{
    const int canvasH = m_header ? m_header->height() : ch;
    LayerFileJob job;
    job.path = QDir(m_layersDir).filePath(id);
    job.width = cw;
    job.height = ch;
    job.textureWidth = m_header ? m_header->width() : cw;
    job.textureHeight = canvasH;
    job.layerId = id;
    // One section at the visible rectangle, rows counted from the canvas bottom.
    // Shared, not copied: the strip only reads it.
    auto held = std::make_shared<QByteArray>(block);
    LayerStrip strip;
    strip.bytes = std::shared_ptr<char>(held, const_cast<char*>(held->constData()));
    strip.size = held->size();
    strip.x = record.left + record.cropLeft;
    strip.y = canvasH - record.bottom + record.cropBottom;
    strip.width = cw;
    strip.height = ch;
    job.strips.push_back(PackedStrip::start(std::move(strip), RGBA8, false, m_buffers));
    if (!writeLayerFile(job).written) {
        record.failure = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "写入图层数据错误"));
        return false;
    }
    // The history's copy of the picture placed: the same file.
    const QString name = psdHexUuid();
    if (!QFile::copy(job.path, QDir(m_photosDir).filePath(name))) {
        record.failure = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "写入图层数据错误"));
        return false;
    }
    record.photoName = name;
    return true;
}

void LayerMaskSection::recordLayerActions(const LayerRecord& record, const QString& belowId, int width, int height)
{
    if (!m_context || m_context->cancelLoad.load() || !m_context->draft)
        return;
    const QString id = QString::fromStdString(record.info.id());
    const LayerInfo& info = record.info;
    AddLayerAction add;
    add.set_layerid(id.toStdString());
    add.set_srclayerid(belowId.toStdString());
    add.set_parentid(info.parentid());
    add.set_ver(1);
    recordAction(add);
    if (!info.name().empty()) {
        ModifyLayerNameAct name;
        name.set_layerid(id.toStdString());
        name.set_name(info.name());
        recordAction(name);
    }
    if (!info.visible()) {
        HideShowAction hide;
        hide.set_layerid(id.toStdString());
        hide.set_ishide(true);
        recordAction(hide);
    }
    if (info.islockalpha()) {
        LockLayerAlphaAction lock;
        lock.set_layerid(id.toStdString());
        lock.set_islock(true);
        recordAction(lock);
    }
    if (info.blendmodel() != LayerInfo::NORMAL) {
        ChangeLayerBlendModelAction blend;
        blend.set_layerid(id.toStdString());
        blend.set_dstblendmode(info.blendmodel());
        recordAction(blend);
    }
    const int canvasW = m_header ? m_header->width() : width;
    const int canvasH = m_header ? m_header->height() : height;
    if (!record.photoName.isEmpty()) {
        DeformationAction place;
        place.set_layerid(id.toStdString());
        place.set_imagepath(record.photoName.toStdString());
        place.set_type(0);
        place.set_layeropacity(info.opacity());
        place.set_version(1);
        place.set_newlayer(false);
        place.set_ver(1);
        place.set_sampletype(LINEAR);
        fillPsdPlacement(place, width, height, float(record.left + record.cropLeft), float(record.top + record.cropTop),
                         float(record.right - record.cropRight), float(record.bottom - record.cropBottom), canvasW,
                         canvasH);
        recordAction(place);
    }
    if (info.opacity() != 1.0f) {
        ChangeLayerOpacityAction opacity;
        opacity.set_layerid(id.toStdString());
        opacity.set_opacity(info.opacity());
        recordAction(opacity);
    }
}

bool LayerMaskSection::writeMaskToLayer(LayerRecord& record, const QString& targetId)
{
    const int maskSlot = record.channelCountWithIdAtLeastZero() + 1;
    const QByteArray maskBytes = record.planes.value(maskSlot);
    const qint64 w = qint64(record.maskRight) - record.maskLeft;
    const qint64 h = qint64(record.maskBottom) - record.maskTop;
    if (w <= 0 || h <= 0 || w * h > psd::kMaxLayerExtent || maskBytes.size() < w * h)
        return true;
    // The draft's mask covers the canvas: outside the PSD mask's rectangle
    // it takes the mask's default colour, and an inverted mask is flipped.
    // Rows bottom first, as the mask's file holds them.
    const int canvasW = m_header->width();
    const int canvasH = m_header->height();
    QByteArray mask;
    if (!allocatePsdMaskBuffer(mask, qint64(canvasW) * canvasH, record.maskDefaultColor)) {
        qCWarning(lcOrvPsd) << "PSD mask not imported: no memory for" << targetId;
        return false;
    }
    const uchar* src = reinterpret_cast<const uchar*>(maskBytes.constData());
    for (qint64 y = qMax<qint64>(0, record.maskTop); y < qMin<qint64>(canvasH, record.maskBottom); ++y) {
        uchar* line = reinterpret_cast<uchar*>(mask.data()) + (canvasH - 1 - y) * canvasW;
        const uchar* srcLine = src + (y - record.maskTop) * w;
        for (qint64 x = qMax<qint64>(0, record.maskLeft); x < qMin<qint64>(canvasW, record.maskRight); ++x)
            line[x] = srcLine[x - record.maskLeft];
    }
    if (record.maskInvert) {
        for (char& v : mask)
            v = char(255 - uchar(v));
    }
    LayerFileJob job;
    job.path = QDir(m_layersDir).filePath(targetId + QStringLiteral("_m"));
    job.width = canvasW;
    job.height = canvasH;
    job.textureWidth = canvasW;
    job.textureHeight = canvasH;
    job.layerId = targetId;
    job.mask = true;
    auto held = std::make_shared<QByteArray>(std::move(mask));
    const int rowsPerBlock = int(qMax<qint64>(1, qMin<qint64>(kMaskBlockBytes / qMax(1, canvasW), canvasH)));
    for (int done = 0; done < canvasH; done += rowsPerBlock) {
        const int rows = qMin(rowsPerBlock, canvasH - done);
        LayerStrip strip;
        strip.bytes = std::shared_ptr<char>(held, const_cast<char*>(held->constData()) + qint64(done) * canvasW);
        strip.size = qint64(rows) * canvasW;
        strip.y = done;
        strip.width = canvasW;
        strip.height = rows;
        strip.bytesPerPixel = 1;
        job.strips.push_back(PackedStrip::start(std::move(strip), R8, false, m_buffers));
    }
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!writeLayerFile(job).written || !QFile::copy(job.path, QDir(m_photosDir).filePath(name))) {
        qCWarning(lcOrvPsd) << "PSD mask not imported" << targetId;
        return false;
    }
    record.maskPhotoName = name;
    return true;
}

void LayerMaskSection::recordMaskActions(const LayerRecord& record, const QString& targetId)
{
    if (record.maskPhotoName.isEmpty() || !m_context || !m_context->draft)
        return;
    LayerOrGroupItem* target = nullptr;
    for (LayerOrGroupItem* item : m_items) {
        if (item->getId() == targetId) {
            target = item;
            break;
        }
    }
    // The mask stays out of the draft; the import goes on without it.
    if (!target) {
        m_message = QStringLiteral("Target layer not found");
        qCWarning(lcOrvPsd) << "PSD mask not imported" << targetId << m_message;
        return;
    }
    AddLayerMaskAction add;
    add.set_srcitemid(targetId.toStdString());
    recordAction(add);
    if (record.maskDisabled) {
        StopLayerMaskAction stop;
        stop.set_srclayerid(targetId.toStdString());
        stop.set_stopped(true);
        recordAction(stop);
    }
    float opacity = 1.0f;
    const bool disabled = record.maskDisabled;
    m_context->runOnGLThreadAndWait(
        [&] {
            opacity = target->getLayerInfo().opacity();
            for (LayerOrGroupItem* p = target->parent; p && !p->isRoot(); p = p->parent)
                opacity *= p->getLayerInfo().opacity();
            LayerInfo* info = target->group ? &target->group->info : (target->layer ? &target->layer->info : nullptr);
            if (info) {
                info->set_maskcreated(true);
                info->set_maskstopped(disabled);
            }
        },
        QStringLiteral("LayerMaskSection::recordMaskActions"), true);
    const int width = m_header->width();
    const int height = m_header->height();
    DeformationAction place;
    place.set_layerid(targetId.toStdString());
    place.set_imagepath(record.maskPhotoName.toStdString());
    place.set_type(0);
    place.set_layeropacity(opacity);
    place.set_version(3);
    place.set_ver(1);
    place.set_sampletype(LINEAR);
    fillPsdPlacement(place, width, height, 0, 0, width, height, width, height);
    recordAction(place);
}

bool LayerMaskSection::recordGroupActions(LayerRecord* record, const QString& belowId)
{
    const LayerInfo& info = record->info;
    AddGroupAction add;
    add.set_groupid(info.id());
    add.set_parentid(info.parentid());
    add.set_srcid(belowId.toStdString());
    add.set_ver(1);
    recordAction(add);
    if (!info.name().empty()) {
        ModifyGroupNameAct name;
        name.set_groupid(info.id());
        name.set_name(info.name());
        recordAction(name);
    }
    if (!info.visible()) {
        GroupHideShowAction hide;
        hide.set_groupid(info.id());
        hide.set_ishide(true);
        recordAction(hide);
    }
    if (info.opacity() != 1.0f) {
        ChangeGroupOpacityAction opacity;
        opacity.set_groupid(info.id());
        opacity.set_opacity(info.opacity());
        recordAction(opacity);
    }
    if (info.blendmodel() != LayerInfo::GROUP_NORMAL) {
        ChangeLayerBlendModelAction blend;
        blend.set_layerid(info.id());
        blend.set_dstblendmode(info.blendmodel());
        recordAction(blend);
    }
    return true;
}

int LayerMaskSection::assignClipGroup(LayerRecord* record, int counter, const QList<LayerRecord*>& records,
                                      int index)
{
    if (record->clipping != 1)
        return counter;
    auto setClip = [this](LayerRecord* r, LayerInfo::ClipMaskType type, int number) {
        r->info.set_clipmasktype(type);
        r->info.set_clipmaskgroupid(number);
        r->clipGroupNumber = number;
        if (LayerOrGroupItem* item = r->item) {
            m_context->runOnGLThreadAndWait(
                [&] {
                    item->setClipMaskType(type);
                    item->setClipMaskGroupId(number);
                },
                QStringLiteral("LayerMaskSection.assignClipGroup"), true);
        }
    };
    for (int j = index - 1; j >= 0; --j) {
        LayerRecord* below = records[j];
        if (below->info.parentid() != record->info.parentid())
            continue;
        if (below->item && below->item == record->item)
            continue;
        if (below->clipping != 0) {
            setClip(below, LayerInfo::MASK_MIDDLE, below->clipGroupNumber);
        } else {
            ++counter;
            setClip(below, LayerInfo::MASK_BOTTOM, counter);
        }
        break;
    }
    setClip(record, LayerInfo::MASK_TOP, counter);
    return counter;
}

void LayerMaskSection::recordClipActions()
{
    for (LayerOrGroupItem* item : m_items) {
        int number = 0;
        int type = 0;
        m_context->runOnGLThreadAndWait(
            [&] {
                number = item->getLayerInfo().clipmaskgroupid();
                type = item->getLayerInfo().clipmasktype();
            },
            QStringLiteral("LayerMaskSection.recordClipActions"), true);
        if (number <= 0)
            continue;
        ClipMaskAction action;
        auto* entry = action.add_clipmasklayerinfos();
        entry->set_layerid(item->getId().toStdString());
        entry->set_newgroupid(number);
        entry->set_newtype(static_cast<LayerInfo::ClipMaskType>(type));
        action.set_ver(1);
        recordAction(action);
    }
}
