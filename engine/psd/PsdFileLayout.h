#pragma once

#include "PsdSection.h"

#include <QByteArray>
#include <QString>

class QFile;

// The PSD sections before the layers: the 26-byte file header, the colour
// mode data and the image resources. Layer and composite sections follow
// in LayerMaskSection.h and ImageDataSection.h.

namespace psd {
constexpr qint16 kColorModeRgb = 3;
constexpr qint16 kColorModeCmyk = 4;
constexpr quint16 kResourceResolution = 1005;
constexpr quint16 kResourceBackgroundColor = 1010;
constexpr quint16 kResourceIccProfile = 1039;
} // namespace psd

class HeaderSection : public PSDSection {
public:
    // Reading: starts from version 1, 4 channels, 0 x 0, depth 8, RGB.
    explicit HeaderSection(PaintContext* context);
    // Writing: 5 channels for CMYK, else 4.
    HeaderSection(PaintContext* context, int width, int height, int colorMode);

    qint64 writeBytes(QFile& file) override;
    bool readBytes(QFile& file) override;
    bool validate() override;

    QString signature() const { return m_signature; }
    int version() const { return m_version; }
    int channelCount() const { return m_channels; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int depth() const { return m_depth; }
    int colorMode() const { return m_colorMode; }
    bool isCmyk() const { return m_colorMode == psd::kColorModeCmyk; }

private:
    QString m_signature = QStringLiteral("8BPS");
    qint16 m_version = 1;
    qint16 m_channels = 4;
    qint32 m_height = 0;
    qint32 m_width = 0;
    qint16 m_depth = 8;
    qint16 m_colorMode = psd::kColorModeRgb;
};

class ColorModeSection : public PSDSection {
public:
    // header: the same file's header when reading, null when writing.
    ColorModeSection(PaintContext* context, HeaderSection* header);

    qint64 writeBytes(QFile& file) override;
    bool readBytes(QFile& file) override;
    HeaderSection* header() const { return m_header; }

private:
    HeaderSection* m_header = nullptr;
};

// One image resource block while it is read.
struct ResourceBlock {
    QString message;
    QString signature;
    quint16 id = 0;
    qint64 nameBytes = 0; // length byte, characters and pad
    qint64 dataSize = 0;  // padded to even
    QByteArray data;      // may be shorter than dataSize at the end of the file

    bool read(QFile& file);
    qint64 fullSize() const { return 4 + 2 + nameBytes + 4 + dataSize; }
};

class ImageResSection : public PSDSection {
public:
    // resolution: pixels per inch until a resolution block is read.
    ImageResSection(PaintContext* context, int resolution);

    qint64 writeBytes(QFile& file) override;
    bool readBytes(QFile& file) override;

    int resolution() const { return m_resolution; }
    void setResolution(int ppi) { m_resolution = ppi; }
    bool hasResolutionBlock() const { return m_hasResolutionBlock; }
    // 0xAARRGGBB; opaque white unless the file gives an RGB background.
    quint32 backgroundColor() const { return m_backgroundColor; }
    QByteArray iccProfile() const { return m_iccProfile; }
    void setIccProfile(const QByteArray& bytes) { m_iccProfile = bytes; }

private:
    qint16 m_resolutionUnit = 1; // pixels per inch, inches
    int m_resolution = 0;
    bool m_hasResolutionBlock = false;
    QByteArray m_iccProfile;
    quint32 m_backgroundColor = 0xFFFFFFFFu;
};
