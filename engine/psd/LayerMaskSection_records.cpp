// Reading the layer section's bytes: the record table, additional blocks
// and per-record channel data.
#include "LayerMaskSection.h"

#include "PsdBlendKeys.h"
#include "PsdFileLayout.h"
#include "PsdPackBits.h"

#include "OrvEngine.h"

#include <QDataStream>
#include <QFile>
#include <QStringDecoder>
#include <QUuid>

#include <new>

namespace {

qint64 layerBytesLeft(const QIODevice& device)
{
    return qMax<qint64>(0, device.size() - device.pos());
}

// Layer names are stored in the legacy Chinese code page; "luni" replaces
// them where present.
QString decodeGbkLayerName(const QByteArray& bytes)
{
    QStringDecoder decoder("GB18030");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

// A rectangle whose right or bottom lies before its left or top (fill
// layers are written so, with bottom -1) holds nothing: it reads as empty
// at its left and top edges.
void collapseInvertedRect(qint32& left, qint32& top, qint32& right, qint32& bottom)
{
    if (right < left)
        right = left;
    if (bottom < top)
        bottom = top;
}

} // namespace

bool isLayerRectValid(qint32 left, qint32 top, qint32 right, qint32 bottom)
{
    const qint64 m = psd::kMaxLayerExtent;
    if (left < -m || top < -m || right > m || bottom > m)
        return false;
    if (right < left || bottom < top)
        return false;
    const qint64 w = qint64(right) - left;
    const qint64 h = qint64(bottom) - top;
    return w <= m && h <= m && w * h <= m;
}

LayerRecord::LayerRecord(PaintContext* ctx)
    : context(ctx)
{
    info.set_id(QUuid::createUuid().toString(QUuid::Id128).toStdString());
    info.set_name("背景");
    info.set_opacity(1.0f);
    info.set_visible(true);
}

int LayerRecord::dividerKind()
{
    if (!hasDividerBlock && info.name() == "</Layer group>")
        dividerType = 3;
    if (dividerType != 0)
        return dividerType;
    if (qint64(right) - left - cropLeft - cropRight <= 0)
        return -1;
    if (qint64(bottom) - top - cropTop - cropBottom <= 0)
        return -1;
    return 0;
}

int LayerRecord::channelCountWithIdAtLeastZero() const
{
    int n = 0;
    for (const PsdChannel& c : channels)
        n += c.id >= 0 ? 1 : 0;
    return n;
}

bool LayerRecord::hasChannel(int id) const
{
    for (const PsdChannel& c : channels)
        if (c.id == id)
            return true;
    return false;
}

bool AdditionalInfoBlock::read(QDataStream& in)
{
    QIODevice* device = in.device();
    char sig[4];
    if (in.readRawData(sig, 4) != 4)
        return false;
    const QByteArray signature(sig, 4);
    if (signature != "8BIM" && signature != "8B64")
        return false;
    char k[4];
    if (in.readRawData(k, 4) != 4)
        return false;
    key = QByteArray(k, 4);
    in >> length;
    if (in.status() != QDataStream::Ok || length < 0 || qint64(length) + (length % 2) > layerBytesLeft(*device))
        return false;
    if (length == 0)
        return true;
    if (key == "Txt2" || key == "cinf") {
        length = (length + 3) & ~3;
        if (length > layerBytesLeft(*device))
            return false;
        return in.skipRawData(length) == length;
    }
    length += length % 2;
    data.resize(length);
    return in.readRawData(data.data(), length) == length;
}

bool LayerRecord::read(QIODevice& device, const HeaderSection& header)
{
    QDataStream in(&device);
    in >> top >> left >> bottom >> right;
    if (in.status() != QDataStream::Ok)
        return false;
    collapseInvertedRect(left, top, right, bottom);
    if (!isLayerRectValid(left, top, right, bottom))
        return false;
    cropLeft = left < 0 ? -left : 0;
    cropRight = right > header.width() ? right - header.width() : 0;
    cropTop = top < 0 ? -top : 0;
    cropBottom = bottom > header.height() ? bottom - header.height() : 0;

    quint16 channelCount = 0;
    in >> channelCount;
    if (in.status() != QDataStream::Ok || channelCount > psd::kMaxChannels)
        return false;
    for (int i = 0; i < channelCount; ++i) {
        PsdChannel channel;
        in >> channel.id >> channel.length;
        if (in.status() != QDataStream::Ok || channel.id < -3 || channel.id > 55 || channel.length < 0
            || channel.length > device.size())
            return false;
        channels.append(channel);
    }

    char sig[4], key[4];
    if (in.readRawData(sig, 4) != 4 || QByteArray(sig, 4) != "8BIM")
        return false;
    if (in.readRawData(key, 4) != 4)
        return false;
    blendModeFromKey(QByteArray(key, 4), info);
    quint8 opacity = 255, flags = 0, filler = 0;
    in >> opacity >> clipping >> flags >> filler;
    if (in.status() != QDataStream::Ok || filler != 0)
        return false;
    info.set_opacity(opacity / 255.0f);
    info.set_islockalpha(flags & 1);
    if (flags & 2)
        info.set_visible(false);

    qint32 extraLength = 0;
    in >> extraLength;
    if (in.status() != QDataStream::Ok || extraLength < 0 || extraLength > layerBytesLeft(device))
        return false;
    const qint64 extraEnd = device.pos() + extraLength;

    // Layer mask data, in the order files write it: the user mask's
    // rectangle, default colour and flags; then, with a vector mask, the
    // real user mask's flags, background and rectangle (channel -3), else
    // padding; last the mask parameters (density, feather) when a flag
    // says they were applied, which are skipped.
    qint32 maskLength = 0;
    in >> maskLength;
    if (in.status() != QDataStream::Ok || maskLength < 0 || maskLength > extraEnd - device.pos())
        return false;
    const qint64 maskEnd = device.pos() + maskLength;
    if (maskLength > 0) {
        if (maskLength < 20)
            return false;
        quint8 defaultColor = 0, maskFlags = 0;
        in >> maskTop >> maskLeft >> maskBottom >> maskRight >> defaultColor >> maskFlags;
        maskDefaultColor = defaultColor;
        maskRelative = maskFlags & 1;
        maskDisabled = maskFlags & 2;
        maskInvert = maskFlags & 4;
        bool parametersApplied = maskFlags & 16;
        // The parameters alone take at most 1 + 1 + 8 bytes for the user
        // mask; 18 or more bytes left can only be the real user mask.
        if (maskEnd - device.pos() >= 18) {
            quint8 realFlags = 0, realBackground = 0;
            in >> realFlags >> realBackground;
            if (realBackground != 0 && realBackground != 255)
                return false;
            in >> realMaskTop >> realMaskLeft >> realMaskBottom >> realMaskRight;
            collapseInvertedRect(realMaskLeft, realMaskTop, realMaskRight, realMaskBottom);
            if (!isLayerRectValid(realMaskLeft, realMaskTop, realMaskRight, realMaskBottom))
                return false;
            parametersApplied = parametersApplied || (realFlags & 16);
        }
        if (parametersApplied && maskEnd - device.pos() >= 1) {
            quint8 parameters = 0;
            in >> parameters;
            const int skip = (parameters & 1 ? 1 : 0) + (parameters & 2 ? 8 : 0) + (parameters & 4 ? 1 : 0)
                + (parameters & 8 ? 8 : 0);
            in.skipRawData(skip);
        }
        collapseInvertedRect(maskLeft, maskTop, maskRight, maskBottom);
        if (in.status() != QDataStream::Ok || device.pos() > maskEnd
            || !isLayerRectValid(maskLeft, maskTop, maskRight, maskBottom))
            return false;
        device.seek(maskEnd);
    }

    qint32 rangesLength = 0;
    in >> rangesLength;
    if (in.status() != QDataStream::Ok || rangesLength < 0 || rangesLength > extraEnd - device.pos())
        return false;
    if (in.skipRawData(rangesLength) != rangesLength)
        return false;

    quint8 nameLength = 0;
    in >> nameLength;
    const int fieldBytes = ((nameLength + 1 + 3) & ~3) - 1;
    QByteArray nameBytes(fieldBytes, '\0');
    if (in.readRawData(nameBytes.data(), fieldBytes) != fieldBytes)
        return false;
    const int zero = nameBytes.indexOf('\0');
    info.set_name(decodeGbkLayerName(zero >= 0 ? nameBytes.left(zero) : nameBytes).toStdString());

    while (in.status() == QDataStream::Ok && extraEnd - device.pos() > 0) {
        AdditionalInfoBlock block;
        if (!block.read(in) || device.pos() > extraEnd)
            return false;
        QDataStream data(block.data);
        if (block.key == "lsct" && block.length >= 4) {
            data >> dividerType;
            hasDividerBlock = true;
            if (block.length >= 12) {
                char s[4], k[4];
                if (data.readRawData(s, 4) != 4)
                    return false;
                const QByteArray bs(s, 4);
                if (bs != "8BIM" && bs != "8B64")
                    return false;
                if (data.readRawData(k, 4) != 4)
                    return false;
                blendModeFromKey(QByteArray(k, 4), info);
            }
        } else if (block.key == "luni" && block.length >= 4) {
            qint32 count = 0;
            data >> count;
            if (count >= 0 && qint64(count) * 2 <= qint64(block.length) - 4) {
                QString name(count, Qt::Uninitialized);
                for (int i = 0; i < count; ++i) {
                    quint16 unit = 0;
                    data >> unit;
                    name[i] = QChar(unit);
                }
                // Writers end the name with a zero unit now and then.
                while (name.endsWith(QChar(0)))
                    name.chop(1);
                info.set_name(name.toStdString());
            }
        }
    }
    if (in.status() != QDataStream::Ok || device.pos() > extraEnd)
        return false;
    return device.seek(extraEnd);
}
