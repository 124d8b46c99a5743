// Small helpers shared by the image-drop tests: an item whose drag and drop
// handlers the tests can call, PNG files and bytes, and a waiter for the
// area's outcome.
#pragma once

#include "component/DrawImageDropArea.h"

#include <QBuffer>
#include <QByteArray>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QString>
#include <QTest>

namespace drop_test {

inline constexpr int kWaitMs = 20000;

using Area = orv::app::DrawImageDropArea;

// Opens the protected handlers to the tests.
class TestArea : public Area {
public:
    using Area::dragEnterEvent;
    using Area::dragMoveEvent;
    using Area::dropEvent;

    // Drops the data at (x, y); answers whether the drop was accepted.
    bool drop(const QMimeData& data, QPointF at = {12, 34})
    {
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        dropEvent(&event);
        return event.isAccepted();
    }

    bool enter(const QMimeData& data)
    {
        QDragEnterEvent event(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        dragEnterEvent(&event);
        return event.isAccepted();
    }
};

// Records what the area reports.
struct Outcome {
    explicit Outcome(Area& area)
        : importing(&area, &Area::imageImporting)
        , failed(&area, &Area::importFailed)
        , colors(&area, &Area::colorDropped)
        , brushes(&area, &Area::brushFilesDropped)
    {
    }

    int failures() const { return int(failed.size()); }
    Area::Error lastError() const { return failed.last().at(0).value<Area::Error>(); }
    // Waits for one more failure than before.
    bool waitForFailure(int before = 0) { return QTest::qWaitFor([&] { return failed.size() > before; }, kWaitMs); }

    QSignalSpy importing;
    QSignalSpy failed;
    QSignalSpy colors;
    QSignalSpy brushes;
};

inline QByteArray pngBytes(QSize size = {3, 2}, QColor color = Qt::red)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void putBigEndian(QByteArray& out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

inline void putChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    putBigEndian(out, quint32(data.size()));
    QByteArray body(type);
    body += data;
    out += body;
    putBigEndian(out, crc32(body));
}

// A 1-bit grey PNG whose header announces the size but whose pixels are
// those of a 1 × 1 picture: its size is read without decoding anything big.
inline QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    putBigEndian(ihdr, width);
    putBigEndian(ihdr, height);
    ihdr.append(char(1)).append(char(0)).append(char(0)).append(char(0)).append(char(0));
    putChunk(out, "IHDR", ihdr);
    putChunk(out, "IDAT", qCompress(QByteArray(2, '\0')).mid(4));
    putChunk(out, "IEND", {});
    return out;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace drop_test
