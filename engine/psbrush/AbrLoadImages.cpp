// The images of a brush file: sampled tips ("samp") and patterns ("patt"),
// and writing them into the import's image folder.
#include "AbrLoad.h"

#include "BigEndianBinaryReader.h"
#include "FileHelper.h"
#include "PatternChannel.h"
#include "PsBrushLog.h"
#include "RLEHelper.h"

#include <QDir>
#include <QHash>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <limits>
#include <mutex>

namespace {

constexpr int64_t kMaxImageBytes = std::numeric_limits<int32_t>::max();

// Never backwards: a record length that points back is read past instead.
void abrSeekForward(BigEndianBinaryReader& reader, int64_t target)
{
    if (reader.offset() < target)
        reader.seek(target);
}

int64_t abrNeededBytes(const QImage& image, const PatternChannel& channel)
{
    return int64_t(image.width()) * image.height() * (channel.depth / 8);
}

} // namespace

void AbrLoad::readShape(BigEndianBinaryReader& reader, BrushSectionParser*, int64_t offset, int skip,
                        const QString& folder, QMap<QString, QString>& names)
{
    reader.seek(offset);
    const int32_t length = reader.readInt32();
    if (length < 0 || length > reader.left())
        throw AbrError("Invalid ABR section length");
    const int64_t sectionEnd = reader.offset() + length;
    QList<BrushTexture> tips;
    while (reader.offset() < sectionEnd) {
        const int32_t recordLength = reader.readInt32();
        const int64_t next = (reader.offset() + recordLength + 3) / 4 * 4;
        const QString id = abrImageName(reader.readPascalString());
        reader.skip(skip);
        const AbrRect rect = reader.readRect();
        const int64_t w = rect.width();
        const int64_t h = rect.height();
        if (w <= 0 || h <= 0) {
            abrSeekForward(reader, next);
            continue;
        }
        const int depth = reader.readUInt16();
        if (depth != 8 && depth != 16) {
            abrSeekForward(reader, next);
            continue;
        }
        const int compression = reader.readUInt8();
        const int64_t bytes = depth / 8;
        const int64_t size = w * h * bytes;
        if (size < 1 || size > kMaxImageBytes || w > std::numeric_limits<int>::max()
            || h > std::numeric_limits<int>::max()) {
            qCWarning(lcOrvPsBrush) << "Invalid ABR shape dimensions" << w << h << depth;
            abrSeekForward(reader, next);
            continue;
        }
        QByteArray samples;
        bool ok = true;
        if (compression == 1) {
            // Fewer bytes left than the shortest PackBits rows could take:
            // the rows are broken, and nothing is allocated for them.
            const int64_t row = w * bytes;
            if (2 * h + (row + 127) / 128 * h > reader.left()) {
                ok = false;
            } else {
                samples = QByteArray(int(size), '\0');
                reader.skip(2 * h);
                for (int64_t y = 0; ok && y < h; ++y)
                    ok = RLEHelper::DecodedRow(reader, samples, y * row, row);
            }
        } else {
            if (size > reader.left())
                throw AbrError("Truncated ABR data");
            samples = QByteArray(int(size), '\0');
            reader.readExact(samples.data(), 0, size);
        }
        if (!ok) {
            abrSeekForward(reader, next);
            continue;
        }
        QImage tip(int(w), int(h), QImage::Format_RGBA8888);
        if (tip.isNull()) {
            qCWarning(lcOrvPsBrush) << "Invalid ABR shape dimensions" << w << h << depth;
            abrSeekForward(reader, next);
            continue;
        }
        const auto* in = reinterpret_cast<const uchar*>(samples.constData());
        for (int y = 0; y < int(h); ++y) {
            uchar* line = tip.scanLine(y);
            for (int x = 0; x < int(w); ++x) {
                const int64_t i = int64_t(y) * w + x;
                const int a = depth == 8 ? in[i] : abrSample16To8((in[2 * i] << 8) | in[2 * i + 1]);
                line[4 * x] = line[4 * x + 1] = line[4 * x + 2] = 0;
                line[4 * x + 3] = uchar(a);
            }
        }
        tips.append({tip, id});
        abrSeekForward(reader, next);
    }
    if (!tips.isEmpty())
        saveTexturesBatch(tips, folder, names);
}

void AbrLoad::readTexture(BigEndianBinaryReader& reader, BrushSectionParser*, int64_t offset, const QString& folder,
                          QStringList& transparentIds, QMap<QString, QString>& names)
{
    reader.seek(offset);
    const int32_t length = reader.readInt32();
    if (length < 0 || length > reader.left())
        throw AbrError("Invalid ABR pattern section length");
    const int64_t sectionEnd = reader.offset() + length;
    while (reader.offset() < sectionEnd) {
        const int64_t padding = (4 - reader.offset() % 4) % 4;
        if (sectionEnd - reader.offset() < padding)
            throw AbrError("Truncated ABR pattern padding");
        for (int64_t i = 0; i < padding; ++i) {
            if (reader.readUInt8() != 0)
                throw AbrError("Invalid ABR pattern padding");
        }
        if (reader.offset() == sectionEnd)
            break;
        if (sectionEnd - reader.offset() < 4)
            throw AbrError("Truncated ABR pattern record");
        const int32_t recordLength = reader.readInt32();
        if (recordLength < 12 || recordLength > sectionEnd - reader.offset())
            throw AbrError("Invalid ABR pattern record length");
        const int64_t recordEnd = reader.offset() + recordLength;

        reader.skip(4);
        int mode = reader.readInt32();
        if (mode < 0 || mode > 7)
            mode = -1;
        reader.readUInt16();
        reader.readUInt16();
        reader.readUnicodeString();
        const QString id = abrImageName(reader.readPascalString());
        QByteArray colours;
        if (mode == 2) {
            colours = reader.readBytes(768);
            reader.skip(4);
        }
        reader.readInt32();
        const int32_t dataLength = reader.readInt32();
        if (dataLength < 0 || reader.offset() + dataLength > recordEnd)
            throw AbrError("Invalid ABR pattern data length");
        const int64_t dataEnd = reader.offset() + dataLength;

        if (dataLength != 0 && (mode == 1 || mode == 2 || mode == 3 || mode == 7)) {
            const AbrRect rect = reader.readRect();
            reader.readInt32();
            const int64_t w = rect.width();
            const int64_t h = rect.height();
            if (w <= 0 || h <= 0) {
                reader.seek(dataEnd);
            } else if (w < kMaxPatternSide && h < kMaxPatternSide) {
                // The channels are read before the image is made, so a
                // pattern whose samples are not in the file costs no memory.
                std::vector<std::unique_ptr<PatternChannel>> channels;
                const int count = mode == 3 ? 3 : 1;
                for (int c = 0; c < count; ++c)
                    channels.push_back(std::make_unique<PatternChannel>(reader));
                QImage image;
                if (channels.front()->written)
                    image = QImage(int(w), int(h), QImage::Format_RGBA8888);
                if (!image.isNull())
                    image.fill(Qt::transparent);
                bool filled = false;
                if (mode == 3) {
                    QList<PatternChannel*> list;
                    for (auto& c : channels)
                        list << c.get();
                    filled = SetRgbImagePlane(image, list);
                } else if (mode == 1 || mode == 7) {
                    filled = isChannelUsable(image, *channels.front()) && SetGrayImagePlane(image, *channels.front());
                } else if (colours.size() == 768 && isChannelUsable(image, *channels.front())) {
                    const PatternChannel& ch = *channels.front();
                    const auto* table = reinterpret_cast<const uchar*>(colours.constData());
                    for (int y = 0; y < image.height(); ++y) {
                        uchar* line = image.scanLine(y);
                        for (int x = 0; x < image.width(); ++x) {
                            const int index = ch.sample(int64_t(y) * image.width() + x);
                            line[4 * x] = table[3 * index];
                            line[4 * x + 1] = table[3 * index + 1];
                            line[4 * x + 2] = table[3 * index + 2];
                            line[4 * x + 3] = 255;
                        }
                    }
                    filled = true;
                }
                if (filled) {
                    if (mode == 2 || mode == 7) {
                        saveTexture(image, folder, id, false, names);
                    } else {
                        const int64_t distance = mode == 1 ? 96 : 88;
                        bool transparent = false;
                        if (reader.offset() + distance + 31 < dataEnd) {
                            const int64_t back = reader.offset();
                            reader.skip(distance);
                            PatternChannel alpha(reader);
                            if (!alpha.written || alpha.length < 1) {
                                reader.seek(back);
                            } else {
                                transparent = true;
                                if (SetAlphaPlane(image, alpha))
                                    transparentIds.append(id);
                            }
                        }
                        saveTexture(image, folder, id, transparent, names);
                    }
                }
            }
        }
        if (reader.offset() < dataEnd)
            reader.seek(dataEnd);
        if (reader.offset() > recordEnd)
            throw AbrError("ABR pattern exceeds record");
        reader.seek(recordEnd);
    }
}

bool AbrLoad::isChannelUsable(const QImage& image, const PatternChannel& channel)
{
    if (image.isNull() || !channel.written || (channel.depth != 8 && channel.depth != 16))
        return false;
    const int64_t needed = abrNeededBytes(image, channel);
    return needed >= 1 && needed <= kMaxImageBytes && channel.data.size() >= needed;
}

bool AbrLoad::SetRgbImagePlane(QImage& image, const QList<PatternChannel*>& channels)
{
    if (image.isNull() || channels.size() < 3 || !channels[0] || !channels[1] || !channels[2]) {
        qCWarning(lcOrvPsBrush) << "Invalid ABR RGB texture channels" << image.size() << channels.size();
        return false;
    }
    for (int c = 0; c < 3; ++c) {
        if (!isChannelUsable(image, *channels[c]))
            return false;
    }
    const int d0 = channels[0]->depth;
    if (channels[1]->depth != d0 || channels[2]->depth != d0 || (d0 != 8 && d0 != 16)) {
        qCWarning(lcOrvPsBrush) << "Invalid ABR RGB texture channel depths" << d0 << channels[1]->depth
                                << channels[2]->depth;
        return false;
    }
    const int64_t needed = abrNeededBytes(image, *channels[0]);
    if (needed < 1 || channels[0]->data.size() < needed || channels[1]->data.size() < needed
        || channels[2]->data.size() < needed) {
        qCWarning(lcOrvPsBrush) << "Invalid ABR RGB texture channel sizes" << image.size() << d0 << needed
                                << channels[0]->data.size() << channels[1]->data.size() << channels[2]->data.size();
        return false;
    }
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const int64_t i = int64_t(y) * image.width() + x;
            line[4 * x] = uchar(channels[0]->sample(i));
            line[4 * x + 1] = uchar(channels[1]->sample(i));
            line[4 * x + 2] = uchar(channels[2]->sample(i));
            line[4 * x + 3] = 255;
        }
    }
    return true;
}

bool AbrLoad::SetGrayImagePlane(QImage& image, const PatternChannel& channel)
{
    if (!isChannelUsable(image, channel))
        return false;
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const uchar v = uchar(channel.sample(int64_t(y) * image.width() + x));
            line[4 * x] = line[4 * x + 1] = line[4 * x + 2] = v;
            line[4 * x + 3] = 255;
        }
    }
    return true;
}

bool AbrLoad::SetAlphaPlane(QImage& image, const PatternChannel& channel)
{
    if (!isChannelUsable(image, channel))
        return false;
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            line[4 * x] = uchar(255 - line[4 * x]);
            line[4 * x + 1] = uchar(255 - line[4 * x + 1]);
            line[4 * x + 2] = uchar(255 - line[4 * x + 2]);
            line[4 * x + 3] = uchar(channel.sample(int64_t(y) * image.width() + x));
        }
    }
    return true;
}

void AbrLoad::saveTexture(const QImage& source, const QString& folder, const QString& name, bool transparent,
                          QMap<QString, QString>& names)
{
    QImage image = source;
    if (image.width() > kMaxSavedSide || image.height() > kMaxSavedSide) {
        const double s = std::min(double(kMaxSavedSide) / image.height(), double(kMaxSavedSide) / image.width());
        const int w = std::max(1, int(std::lround(s * image.width())));
        const int h = std::max(1, int(std::lround(s * image.height())));
        image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    if (name.isEmpty())
        return;
    const QString path = QDir(folder).filePath(name);
    if (transparent)
        image.save(path, "PNG", 100);
    else
        image.save(path, "JPEG", 95);
    names.insert(name, FileHelper::fileMd5(path));
}

void AbrLoad::saveTexturesBatch(const QList<BrushTexture>& textures, const QString& folder,
                                QMap<QString, QString>& names)
{
    // Tips that share a name would be written to one path at once: the last
    // of them is the one kept.
    QList<BrushTexture> jobs;
    QHash<QString, qsizetype> at;
    for (const BrushTexture& t : textures) {
        const auto found = at.constFind(t.name);
        if (found != at.cend()) {
            jobs[*found] = t;
        } else {
            at.insert(t.name, jobs.size());
            jobs.append(t);
        }
    }
    if (!QDir(folder).exists())
        QDir().mkpath(folder);

    std::mutex mutex;
    std::atomic<qsizetype> nextJob{0};
    auto work = [&] {
        for (qsizetype i = nextJob++; i < jobs.size(); i = nextJob++) {
            QMap<QString, QString> own;
            saveTexture(jobs.at(i).image, folder, jobs.at(i).name, true, own);
            std::lock_guard<std::mutex> lock(mutex);
            for (auto it = own.cbegin(); it != own.cend(); ++it)
                names.insert(it.key(), it.value());
        }
    };
    // The calling thread works too, so the batch finishes even when the
    // pool has no thread free (the import itself runs on a pool thread).
    QSemaphore done;
    int helpers = 0;
    const int wanted = int(std::min<qsizetype>(jobs.size() - 1, QThreadPool::globalInstance()->maxThreadCount()));
    for (int i = 0; i < wanted; ++i) {
        if (!QThreadPool::globalInstance()->tryStart([&] {
                work();
                done.release();
            }))
            break;
        ++helpers;
    }
    work();
    done.acquire(helpers);
}
