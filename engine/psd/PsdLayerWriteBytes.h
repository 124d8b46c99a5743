#pragma once

#include "OrvGeometry.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The bytes of the layer records the PSD writer puts in the layer and mask
// section, built in memory before the channel data is streamed.
namespace psd {

void appendBe16(QByteArray& out, int value);
void appendBe32(QByteArray& out, qint32 value);

// What one layer record says about its layer.
struct PsdRecordHeader {
    // The record's rectangle in the document: top, left, top + height,
    // left + width.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int channelCount = 0;
    QByteArray blendKey = "norm";
    int opacity = 255;
    bool clipping = false;
    bool lockAlpha = false;
    bool hidden = false;
    bool hasMask = false;
    OrvRect maskRect;
    bool maskDisabled = false;
    QString name;
    int dividerType = 0; // 1-3 add an "lsct" block
};

// Longest GBK name the one-byte length of the name field can count once
// padded; longer names are cut at a character boundary (the "luni" block
// keeps the whole name).
constexpr int kMaxGbkNameBytes = 251;

// Length byte P - 1, the GBK name, zeros up to P (a multiple of 4).
QByteArray pascalNameField(const QString& name);
// "8BIM" "luni": the name in UTF-16, padded to a multiple of 4.
QByteArray unicodeNameBlock(const QString& name);
// "8BIM" "lsct" with the divider type, then "8BIM" and the blend key: the
// long form, without which readers take a group to have no mode of its own.
QByteArray sectionDividerBlock(int dividerType, const QByteArray& blendKey);
// The whole record; the channel info (6 bytes a channel) is left zero, and
// its offset in the record is stored in channelInfoOffset.
QByteArray psdLayerRecordBytes(const PsdRecordHeader& header, int* channelInfoOffset);

// Straight alpha from premultiplied RGBA, in place, rounded to nearest.
void unpremultiplyRgba(QByteArray& rgba);

} // namespace psd
