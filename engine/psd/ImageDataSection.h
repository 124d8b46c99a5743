#pragma once

#include "PsdSection.h"

#include <QImage>

#include <future>

class HeaderSection;
class LayerMaskSection;

// The composite image at the end of a PSD file. Reading turns its planes
// into an RGBA image that becomes the draft's cover (and its only layer
// when the file has no layer records); writing stores a canvas capture.
class ImageDataSection : public PSDSection {
public:
    // Reading; the layer section has been read already.
    ImageDataSection(PaintContext* context, HeaderSection* header, LayerMaskSection* layers);
    // Writing; the image is not owned.
    ImageDataSection(PaintContext* context, HeaderSection* header, QImage* image);

    ~ImageDataSection() override;

    // Bytes written, 0 for a null image, negative on failure.
    qint64 writeBytes(QFile& file) override;
    bool readBytes(QFile& file) override;
    // After a successful read: waits for the cover file, which is written
    // meanwhile; false, with the message set, when it could not be written.
    bool finishCover();

private:
    bool readPlanes(QFile& file, QList<QByteArray>& planes);
    bool assemble(const QList<QByteArray>& planes, QByteArray& pixels);

    HeaderSection* m_header = nullptr;
    LayerMaskSection* m_layerSection = nullptr;
    QImage* m_image = nullptr;
    std::future<bool> m_cover;
};
