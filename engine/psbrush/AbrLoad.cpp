// The entry of the Photoshop brush file import: the version dispatch, the
// record layout of versions 1 and 2 and the section layout of 6 to 10.
#include "AbrLoad.h"

#include "BigEndianBinaryReader.h"
#include "BrushSectionParser.h"
#include "PsBrushLog.h"
#include "RLEHelper.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QUuid>

#include <limits>

namespace {

const QString kBrokenFile = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "ABR文件损坏或不支持：%1"));

QString abrNewTipName()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

// Version 1 and 2 sampled tips: 8-bit samples in chunks of rows, each chunk
// with its own compression byte. False drops the record.
bool abrReadV12Samples(BigEndianBinaryReader& reader, int64_t width, int64_t height, QByteArray& samples)
{
    // Even PackBits needs a byte per 128 samples: a tip larger than that
    // cannot be in the file, and nothing is allocated for it.
    if ((width + 127) / 128 * height > reader.left())
        return false;
    samples = QByteArray(int(width * height), '\0');
    for (int64_t row = 0; row < height; row += AbrLoad::kVersion12Rows) {
        const int64_t rows = std::min<int64_t>(AbrLoad::kVersion12Rows, height - row);
        const int compression = reader.readUInt8();
        if (compression == 1) {
            reader.skip(2 * rows);
            for (int64_t y = 0; y < rows; ++y) {
                if (!RLEHelper::DecodedRow(reader, samples, (row + y) * width, width))
                    return false;
            }
        } else {
            reader.readExact(samples.data(), row * width, width * rows);
        }
    }
    return true;
}

} // namespace

QString abrImageName(const QString& id)
{
    QString name;
    name.reserve(id.size());
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))
            name.append(c);
    }
    return name;
}

std::unique_ptr<AbrLoadResult> AbrLoad::load(QIODevice* file, const QString& folder, QString* error)
{
    BigEndianBinaryReader reader(file);
    if (!reader.open()) {
        if (error) {
            // An empty file is a broken file, not a memory shortage.
            *error = file && file->size() == 0
                         ? kBrokenFile.arg(QStringLiteral("Empty ABR file"))
                         : QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "导入笔刷失败（可用内存不足），请尝试关闭其他程序或重启Orvina后再试！"));
        }
        return nullptr;
    }
    try {
        const int version = reader.readUInt16();
        if (version == 1 || version == 2)
            return DecodeVersion12(reader, version, folder);
        if (version >= 6 && version <= 10)
            return DecodeVersion6(reader, version, folder);
        throw AbrError("Unsupported ABR version");
    } catch (const std::exception& e) {
        qCWarning(lcOrvPsBrush) << "ABR import failed:" << e.what();
        if (error)
            *error = kBrokenFile.arg(QString::fromUtf8(e.what()));
    }
    return nullptr;
}

std::unique_ptr<AbrLoadResult> AbrLoad::DecodeVersion12(BigEndianBinaryReader& reader, int version,
                                                        const QString& folder)
{
    auto result = std::make_unique<AbrLoadResult>();
    const int count = reader.readUInt16();
    AbrBrushGroup group;
    group.declaredCount = 10000;
    for (int i = 0; i < count; ++i) {
        const int type = reader.readUInt16();
        const int32_t size = reader.readInt32();
        // A negative size would walk back over records already read.
        if (size < 0 || size > reader.left())
            throw AbrError("Invalid ABR brush record length");
        const int64_t recordEnd = reader.offset() + size;
        if (type == 1) {
            auto brush = std::make_unique<AbrBrush>();
            reader.skip(4);
            brush->spacing = reader.readUInt16();
            if (version == 2)
                brush->name = reader.readUnicodeString();
            brush->diameter = reader.readUInt16();
            brush->roundness = reader.readUInt16();
            brush->angle = reader.readUInt16();
            brush->hardness = reader.readUInt16();
            // These files have no switch for spacing: the value they give is
            // the brush's.
            brush->spacingEnabled = brush->spacing > 0;
            reader.seek(recordEnd);
            group.brushes.push_back(std::move(brush));
        } else if (type == 2) {
            auto brush = std::make_unique<AbrBrush>();
            reader.skip(4);
            brush->spacing = reader.readUInt16();
            brush->spacingEnabled = brush->spacing > 0;
            brush->diameter = 120;
            brush->angle = 0;
            brush->roundness = 100;
            brush->hardness = 100;
            if (version == 2)
                brush->name = reader.readUnicodeString();
            reader.skip(1);
            reader.skip(8);
            const AbrRect rect = reader.readRect();
            const int64_t w = rect.width();
            const int64_t h = rect.height();
            bool kept = w > 0 && h > 0;
            kept = kept && reader.readUInt16() == 8;
            kept = kept && w * h >= 1 && w * h <= std::numeric_limits<int32_t>::max();
            QByteArray samples;
            kept = kept && abrReadV12Samples(reader, w, h, samples);
            if (!kept) {
                result->failed << (brush->name.isEmpty() ? QStringLiteral("#%1").arg(i + 1) : brush->name);
                reader.seek(recordEnd);
                continue;
            }
            brush->computed = false;
            brush->tipId = abrNewTipName();
            QImage tip(int(w), int(h), QImage::Format_RGBA8888);
            if (tip.isNull()) {
                // No memory for the image: the record is dropped like a bad one.
                result->failed << (brush->name.isEmpty() ? QStringLiteral("#%1").arg(i + 1) : brush->name);
                continue;
            }
            for (int y = 0; y < int(h); ++y) {
                uchar* line = tip.scanLine(y);
                const char* in = samples.constData() + int64_t(y) * w;
                for (int x = 0; x < int(w); ++x) {
                    line[4 * x] = line[4 * x + 1] = line[4 * x + 2] = 0;
                    line[4 * x + 3] = uchar(in[x]);
                }
            }
            saveTexture(tip, folder, brush->tipId, true, result->names);
            group.brushes.push_back(std::move(brush));
        } else {
            reader.seek(recordEnd);
        }
    }
    result->declaredCount = count;
    result->groups.push_back(std::move(group));
    return result;
}

std::unique_ptr<AbrLoadResult> AbrLoad::DecodeVersion6(BigEndianBinaryReader& reader, int, const QString& folder)
{
    const int subversion = reader.readUInt16();
    if (subversion != 1 && subversion != 2)
        throw AbrError("Unsupported ABR version");
    const int tipSkip = subversion == 1 ? 10 : 264;

    BrushSectionParser parser(reader);
    auto result = std::make_unique<AbrLoadResult>();
    std::vector<AbrBrushGroup> groups = std::move(parser.groups);
    if (groups.empty()) {
        groups.push_back(AbrBrushGroup{});
        groups.back().declaredCount = 10000;
    }
    size_t next = 0;
    for (AbrBrushGroup& group : groups) {
        int32_t taken = 0;
        while (taken < group.declaredCount && next < parser.brushes.size()) {
            group.brushes.push_back(std::move(parser.brushes[next++]));
            ++taken;
        }
        group.declaredCount = taken;
    }
    // Presets that no set lists are not imported; they are named so that
    // the user learns of them.
    for (; next < parser.brushes.size(); ++next) {
        const QString& name = parser.brushes[next]->name;
        result->failed << (name.isEmpty() ? QStringLiteral("#%1").arg(next + 1) : name);
    }

    const bool anyBrush = next > 0;
    if (anyBrush) {
        QElapsedTimer timer;
        if (parser.sections.samp >= 0) {
            timer.start();
            readShape(reader, &parser, parser.sections.samp, tipSkip, folder, result->names);
            qCDebug(lcOrvPsBrush) << "readShape took:" << timer.elapsed() << "ms";
        }
        if (parser.sections.patt >= 0) {
            timer.start();
            readTexture(reader, &parser, parser.sections.patt, folder, result->transparentIds, result->names);
            qCDebug(lcOrvPsBrush) << "readTexture took:" << timer.elapsed() << "ms";
        }
    }
    result->groups = std::move(groups);
    result->declaredCount = parser.declaredCount;
    return result;
}
