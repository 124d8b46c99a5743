// What the reader stores for each record: the layer and mask pixel files,
// their PNG copies, and the recorded actions that rebuild the tree.
#include "LayerMaskSection.h"

#include "PsdFileLayout.h"
#include "PsdLog.h"

#include "DraftEntity.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerGroup.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "common/DraftIOHelpder.h"
#include "common/FileHelper.h"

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
    const QString photos = d->getPhotosDirPath();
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
    const QString id = QString::fromStdString(record->info.id());
    const QString pngName = psdHexUuid();
    if (!image.isNull() && !FileHelper::saveImage(QDir(photos).filePath(pngName), image, "PNG", -1)) {
        m_message = QStringLiteral("保存图层图片失败");
        return false;
    }
    if (m_context->cancelLoad.load())
        return true;

    const LayerInfo& info = record->info;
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
    if (!image.isNull()) {
        DeformationAction place;
        place.set_layerid(id.toStdString());
        place.set_imagepath(pngName.toStdString());
        place.set_type(0);
        place.set_layeropacity(info.opacity());
        place.set_version(1);
        place.set_newlayer(false);
        place.set_ver(1);
        place.set_sampletype(LINEAR);
        fillPsdPlacement(place, width, height, float(record->left + cropLeft), float(record->top + cropTop),
                         float(record->right - cropRight), float(record->bottom - cropBottom), canvasW, canvasH);
        recordAction(place);
    }
    if (info.opacity() != 1.0f) {
        ChangeLayerOpacityAction opacity;
        opacity.set_layerid(id.toStdString());
        opacity.set_opacity(info.opacity());
        recordAction(opacity);
    }

    if (!image.isNull()) {
        // Stored bottom row first and premultiplied, as the GPU reads it back.
        const QImage stored = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied).mirrored(false, true);
        DraftIOHelpder io;
        const QString path = QDir(d->getLayersDirPath()).filePath(id);
        if (!io.openForWrite(path, DraftIOHelpder::kCurrentVersion, canvasW, canvasH, true, false, false))
            return false;
        QByteArray block(qint64(width) * height * 4, '\0');
        for (int y = 0; y < height; ++y)
            memcpy(block.data() + qint64(y) * width * 4, stored.constScanLine(y), size_t(width) * 4);
        const int x = record->left + cropLeft;
        const int yBottom = canvasH - record->bottom + cropBottom;
        const bool ok = io.writeNextSection(block.constData(), block.size(), x, yBottom, width, height) == 0;
        io.setContentRect(std::nullopt);
        io.finishWrite();
        if (!ok)
            return false;
    }
    Q_UNUSED(bytes);
    return true;
}

void LayerMaskSection::importMaskChannel(const LayerRecord& record, const QByteArray& maskBytes,
                                         const QString& targetId)
{
    const qint64 w = qint64(record.maskRight) - record.maskLeft;
    const qint64 h = qint64(record.maskBottom) - record.maskTop;
    if (w <= 0 || h <= 0 || w * h > psd::kMaxLayerExtent || maskBytes.size() < w * h)
        return;
    // The draft's mask covers the canvas: outside the PSD mask's rectangle
    // it takes the mask's default colour, and an inverted mask is flipped.
    const int canvasW = m_header->width();
    const int canvasH = m_header->height();
    QImage image(canvasW, canvasH, QImage::Format_Grayscale8);
    image.fill(record.maskDefaultColor);
    const uchar* src = reinterpret_cast<const uchar*>(maskBytes.constData());
    for (qint64 y = qMax<qint64>(0, record.maskTop); y < qMin<qint64>(canvasH, record.maskBottom); ++y) {
        uchar* line = image.scanLine(int(y));
        const uchar* srcLine = src + (y - record.maskTop) * w;
        for (qint64 x = qMax<qint64>(0, record.maskLeft); x < qMin<qint64>(canvasW, record.maskRight); ++x)
            line[x] = srcLine[x - record.maskLeft];
    }
    if (record.maskInvert)
        image.invertPixels();
    if (!writeMaskToLayer(record, targetId, image, maskBytes, canvasW, canvasH))
        qCWarning(lcOrvPsd) << "PSD mask not imported" << targetId << m_message;
}

bool LayerMaskSection::writeMaskToLayer(const LayerRecord& record, const QString& targetId, const QImage& image,
                                        const QByteArray&, int width, int height)
{
    try {
        if (image.isNull()) {
            m_message = QStringLiteral("保存图层图片失败");
            return false;
        }
        LayerOrGroupItem* target = nullptr;
        for (LayerOrGroupItem* item : m_items) {
            if (item->getId() == targetId) {
                target = item;
                break;
            }
        }
        if (!target) {
            m_message = QStringLiteral("Target layer not found");
            return false;
        }
        DraftEntity* d = m_context->draft;
        const QString pngName = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (!FileHelper::saveImage(QDir(d->getPhotosDirPath()).filePath(pngName),
                                   image.convertToFormat(QImage::Format_ARGB32), "PNG", -1)) {
            m_message = QStringLiteral("保存图层图片失败");
            return false;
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
        m_context->runOnGLThreadAndWait(
            [&] {
                opacity = target->getLayerInfo().opacity();
                for (LayerOrGroupItem* p = target->parent; p && !p->isRoot(); p = p->parent)
                    opacity *= p->getLayerInfo().opacity();
            },
            QStringLiteral("LayerMaskSection::writeMaskToLayer"), true);
        DeformationAction place;
        place.set_layerid(targetId.toStdString());
        place.set_imagepath(pngName.toStdString());
        place.set_type(0);
        place.set_layeropacity(opacity);
        place.set_version(3);
        place.set_ver(1);
        place.set_sampletype(LINEAR);
        fillPsdPlacement(place, width, height, 0, 0, width, height, width, height);
        recordAction(place);

        DraftIOHelpder io;
        const QString path = QDir(d->getLayersDirPath()).filePath(targetId + QStringLiteral("_m"));
        if (!io.openForWrite(path, DraftIOHelpder::kCurrentVersion, width, height, true, false, false)) {
            m_message = QStringLiteral("保存图层图片失败");
            return false;
        }
        const int rowsPerBlock = int(qMax<qint64>(1, qMin<qint64>(kMaskBlockBytes / qMax(1, width), height)));
        bool ok = true;
        QByteArray block;
        for (int done = 0; done < height && ok; done += rowsPerBlock) {
            const int rows = qMin(rowsPerBlock, height - done);
            block.resize(qint64(rows) * width);
            // Bottom row first.
            for (int r = 0; r < rows; ++r)
                memcpy(block.data() + qint64(r) * width, image.constScanLine(height - 1 - (done + r)), size_t(width));
            ok = io.writeNextSection(block.constData(), block.size(), 0, done, width, rows) == 0;
        }
        io.setContentRect(std::nullopt);
        io.finishWrite();
        if (!ok) {
            m_message = QStringLiteral("保存图层图片失败");
            return false;
        }
        const bool disabled = record.maskDisabled;
        m_context->runOnGLThreadAndWait(
            [&] {
                LayerInfo* info = target->group ? &target->group->info : (target->layer ? &target->layer->info : nullptr);
                if (info) {
                    info->set_maskcreated(true);
                    info->set_maskstopped(disabled);
                }
            },
            QStringLiteral("LayerMaskSection::writeMaskToLayer.flags"), true);
        return true;
    } catch (const std::exception&) {
        m_message = QStringLiteral("保存图层图片失败");
        return false;
    }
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
