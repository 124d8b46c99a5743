#include "brush_file_test_support.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMutex>

namespace orv::test {

namespace {
QMutex g_logMutex;
QStringList g_logLines;
QtMessageHandler g_previous = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker lock(&g_logMutex);
        g_logLines << message;
    }
    if (g_previous)
        g_previous(type, context, message);
}

qint32 lengthOf(const QByteArray& bytes, qint32 none)
{
    return bytes.isEmpty() ? none : qint32(bytes.size());
}
} // namespace

void BrushFileTest::writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray BrushFileTest::readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList BrushFileTest::imageFiles() const
{
    QStringList files;
    for (const QString& folder : {iconsDir(), texturesDir()}) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
            files << dir.filePath(name);
    }
    return files;
}

int BrushFileTest::imageFileCount() const
{
    return int(imageFiles().size());
}

void BrushFileTest::removeImageFiles() const
{
    for (const QString& f : imageFiles())
        QFile::remove(f);
}

Brush brushRecord(const char* id, const char* name)
{
    Brush b;
    b.set_id(id);
    b.set_name(name);
    b.set_width(12.0f);
    b.set_spacing(0.1f);
    return b;
}

QByteArray serialize(const Brush& record)
{
    QByteArray bytes(int(record.ByteSizeLong()), '\0');
    record.SerializeToArray(bytes.data(), bytes.size());
    return bytes;
}

QByteArray brushBytes(const char* id, const char* name)
{
    return serialize(brushRecord(id, name));
}

QByteArray FileBuilder::build() const
{
    QByteArray out(100, '\0');
    out.replace(0, 6, "orvbru");
    for (const RecordSpec& s : m_records) {
        const qint32 start = qint32(out.size());
        QByteArray body = s.brush + s.icon + s.shape + s.texture;
        if (m_version >= 6)
            body += s.secondShape + s.secondTexture;
        const qint32 next = s.nextOverride ? start + s.nextOverride->delta : start + 50 + qint32(body.size());
        QByteArray header;
        QDataStream ds(&header, QIODevice::WriteOnly);
        ds << s.shapeBuiltIn << s.textureBuiltIn << s.brushLength.value_or(qint32(s.brush.size()))
           << s.iconLength.value_or(lengthOf(s.icon, -1)) << lengthOf(s.shape, -1) << lengthOf(s.texture, -1)
           << next;
        if (m_version >= 6)
            ds << quint8(s.hasSecond ? 1 : 0) << qint32(0) << qint32(0) << lengthOf(s.secondShape, 0)
               << lengthOf(s.secondTexture, 0);
        header.resize(50, '\0');
        out += header + body;
    }
    QDataStream ds(&out, QIODevice::ReadWrite);
    ds.device()->seek(6);
    ds << qint32(m_version) << qint32(out.size()) << qint32(m_records.size()) << qint32(m_lineType);
    return out;
}

QByteArray singleBrushFile(const QByteArray& brush, const QByteArray& icon, const QByteArray& shape,
                           const QByteArray& texture, qint32 brushLengthOverride, qint32 textureLengthOverride)
{
    QByteArray out(100, '\0');
    out.replace(0, 6, "orvbru");
    out += brush + icon + shape + texture;
    QDataStream ds(&out, QIODevice::ReadWrite);
    ds.device()->seek(6);
    ds << qint32(1) << qint32(out.size()) << qint32(1) << qint32(1) << qint32(0) << qint32(0)
       << (brushLengthOverride ? brushLengthOverride : qint32(brush.size())) << lengthOf(icon, 0)
       << lengthOf(shape, 0) << (textureLengthOverride ? textureLengthOverride : lengthOf(texture, 0));
    return out;
}

LogCapture::LogCapture()
{
    QMutexLocker lock(&g_logMutex);
    g_logLines.clear();
    g_previous = qInstallMessageHandler(&captureMessage);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(g_previous);
}

bool LogCapture::contains(const QString& text) const
{
    QMutexLocker lock(&g_logMutex);
    for (const QString& line : g_logLines) {
        if (line.contains(text))
            return true;
    }
    return false;
}

QString LogCapture::text() const
{
    QMutexLocker lock(&g_logMutex);
    return g_logLines.join(QLatin1Char('\n'));
}

} // namespace orv::test
