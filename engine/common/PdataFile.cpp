#include "PdataFile.h"

#include "CommonLogging.h"
#include "FileHelper.h"
#include "PooledBuffer.h"

#include <QFileInfo>

#include <cstring>
#include <limits>
#include <string>

PdataFile::PdataFile(const QString& path)
    : m_path(path)
{
}

void PdataFile::openForRead()
{
    close();
    m_done = false;
    m_error = false;
    if (!QFileInfo::exists(m_path)) {
        m_done = true;
        return;
    }
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        // A history that is there but cannot be read is not an empty one:
        // callers that delete what no record references must hold back.
        qCWarning(lcOrvCommon) << "PdataFile::openForRead open fail" << m_path << m_file.errorString();
        m_done = true;
        m_error = true;
        return;
    }
    m_stream.setDevice(&m_file);
    m_stream.setByteOrder(QDataStream::BigEndian);
    m_stream.resetStatus();
    m_opened = true;
}

bool PdataFile::openForAppend()
{
    close();
    m_done = false;
    m_error = false;
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qCInfo(lcOrvCommon) << "PdataFile::openForAppend open fail" << m_path << m_file.errorString();
        return false;
    }
    m_stream.setDevice(&m_file);
    m_stream.setByteOrder(QDataStream::BigEndian);
    m_stream.resetStatus();
    m_opened = true;
    return true;
}

bool PdataFile::copyFrom(const QString& sourcePath)
{
    QFile in(sourcePath);
    QFile out(m_path);
    if (!FileHelper::copyData(in, out) || !out.flush()) {
        qCInfo(lcOrvCommon) << "PdataFile::copyFrom fail" << sourcePath << m_path;
        return false;
    }
    return true;
}

bool PdataFile::appendRecord(const google::protobuf::Any* packed, int actionCount, int strokeCount)
{
    if (!packed || !m_opened || !m_file.isWritable() || actionCount < 0 || strokeCount < 0)
        return false;
    const size_t longSize = packed->ByteSizeLong();
    if (longSize == 0 || longSize > size_t(std::numeric_limits<int32_t>::max()))
        return false;
    const int size = static_cast<int>(longSize);
    PooledBuffer payload(size);
    if (!payload || !packed->SerializeToArray(payload.data(), size))
        return false;

    if (m_stream.writeRawData(kMarker, kMarkerSize) != kMarkerSize)
        return false;
    m_stream << qint32(kRecordVersion) << qint32(actionCount) << qint32(strokeCount) << qint32(size);
    if (m_stream.status() != QDataStream::Ok)
        return false;
    if (m_stream.writeRawData(payload.data(), size) != size || m_stream.status() != QDataStream::Ok)
        return false;
    return m_file.flush() && m_file.error() == QFileDevice::NoError;
}

bool PdataFile::markerMatches()
{
    char marker[kMarkerSize];
    return m_stream.readRawData(marker, kMarkerSize) == kMarkerSize
           && std::memcmp(marker, kMarker, kMarkerSize) == 0;
}

void PdataFile::markDamaged(const char* why)
{
    qCWarning(lcOrvCommon) << "PdataFile damaged record:" << why << m_path << "at" << m_file.pos();
    m_error = true;
    m_done = true;
    close();
}

bool PdataFile::readNext(PdataRecord& record)
{
    if (m_done)
        return false;
    if (!m_opened) {
        m_done = true;
        return false;
    }
    if (m_file.atEnd()) {
        m_done = true;
        close();
        return false;
    }
    const bool marked = markerMatches();
    qint32 version = 0;
    qint32 actions = 0;
    qint32 strokes = 0;
    qint32 length = 0;
    m_stream >> version >> actions >> strokes >> length;
    if (!marked || m_stream.status() != QDataStream::Ok || version <= 0 || actions < 0 || strokes < 0
        || length <= 0 || length > m_file.size() - m_file.pos()) {
        markDamaged("header");
        return false;
    }
    // The length is bounded by the bytes left in the file.
    std::string payload(static_cast<size_t>(length), '\0');
    if (m_stream.readRawData(payload.data(), length) != length) {
        markDamaged("payload cut short");
        return false;
    }
    google::protobuf::Any any;
    if (!any.ParseFromString(payload) || !any.Is<PaintPDATA>()) {
        markDamaged("payload is not a packed PaintPDATA");
        return false;
    }
    record.actionCount = actions;
    record.strokeCount = strokes;
    if (!any.UnpackTo(&record.data)) {
        markDamaged("PaintPDATA does not parse");
        return false;
    }
    return true;
}

int PdataFile::sumCounts(bool actions)
{
    int64_t sum = 0;
    while (m_opened && !m_file.atEnd()) {
        const bool marked = markerMatches();
        qint32 version = 0;
        qint32 actionCount = 0;
        qint32 strokeCount = 0;
        m_stream >> version >> actionCount >> strokeCount;
        if (!marked || m_stream.status() != QDataStream::Ok || version <= 0 || actionCount < 0 || strokeCount < 0)
            break;
        sum += actions ? actionCount : strokeCount;
        qint32 length = 0;
        m_stream >> length;
        if (m_stream.status() != QDataStream::Ok)
            break;
        if (length > 0 && m_stream.skipRawData(length) != length)
            break;
    }
    m_done = true;
    close();
    return static_cast<int>(std::min<int64_t>(sum, std::numeric_limits<int>::max()));
}

void PdataFile::close()
{
    if (m_file.isOpen())
        m_file.close();
    m_stream.setDevice(nullptr);
    m_opened = false;
}

void PdataFile::flushAndClose()
{
    if (m_file.isOpen())
        m_file.flush();
    close();
}
