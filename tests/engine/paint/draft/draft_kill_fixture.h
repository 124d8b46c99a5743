#pragma once

// One save round of a fixture draft, written exactly as the full save writes
// it (the records through DrawInfo::save, a layer pixel file through the
// layer file writer), and the check that reads a round back. Shared by the
// child process that is killed in the middle of saves and the test that
// kills it.
#include "DraftIOHelpder.h"
#include "DrawInfo.h"
#include "LayerFileWriter.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstring>
#include <optional>

namespace orv::test::kill {

constexpr int kSide = 256;
constexpr int kRGBA8 = 0; // TextureFormat::RGBA8 of the GL layer
// DrawInfo::save of a folder that is no stored draft has no database row.
constexpr int kRecordsWritten = DrawInfo::kDatabaseFailed;

inline QString layerPath(const QString& folder) { return folder + QStringLiteral("/layers/L1"); }

// Pixel (i) of round r: differs from round to round in every byte.
inline uint8_t pixelByte(int round, int i) { return uint8_t((round * 31 + i * 7 + (i >> 9)) & 0xff); }

// Writes round `round`; true when every file of it was written.
inline bool saveRound(const QString& folder, int round, const std::shared_ptr<SaveBufferCache>& cache)
{
    DrawInfo info;
    info.folderPath = folder;
    SaveStorageData ssd;
    ssd.exportInfo.set_title(QStringLiteral("round %1").arg(round).toStdString());
    ssd.exportInfo.set_paintver(DrawInfo::kPaintVer);
    ssd.exportInfo.set_canvaswidth(kSide);
    ssd.exportInfo.set_canvasheight(kSide);
    ssd.exportInfo.set_painttime(round);
    ssd.drawData.set_drawlinecount(round);
    ssd.drawData.set_canvaswidth(kSide);
    ssd.drawData.set_canvasheight(kSide);
    if (info.save(&ssd) != kRecordsWritten)
        return false;

    QDir().mkpath(folder + QStringLiteral("/layers"));
    LayerFileJob job;
    job.path = layerPath(folder);
    job.width = job.textureWidth = kSide;
    job.height = job.textureHeight = kSide;
    const int strips = 4;
    for (int s = 0; s < strips; ++s) {
        LayerStrip strip;
        strip.width = kSide;
        strip.height = kSide / strips;
        strip.x = 0;
        strip.y = s * strip.height;
        strip.size = int64_t(strip.width) * strip.height * 4;
        strip.bytes = cache->take(strip.size);
        for (int64_t i = 0; i < strip.size; ++i)
            strip.bytes.get()[i] = char(pixelByte(round, int(i + s * strip.size)));
        job.strips.push_back(PackedStrip::start(strip, kRGBA8, false, cache));
    }
    return writeLayerFile(job).written;
}

// The round the layer file holds whole, or none when it is damaged, torn
// or mixes rounds.
inline std::optional<int> layerRound(const QString& folder, int low, int high)
{
    DraftIOHelpder io;
    if (io.openForRead(layerPath(folder)) != QStringLiteral("orv"))
        return std::nullopt;
    QByteArray pixels(int64_t(kSide) * kSide * 4, '\0');
    int64_t filled = 0;
    for (;;) {
        DraftSection section = io.readNextSection(io.version());
        if (section.error)
            return std::nullopt;
        if (section.end)
            break;
        const int64_t offset = int64_t(section.y) * kSide * 4;
        if (section.x != 0 || section.w != kSide || offset + section.rawSize > pixels.size()) {
            io.releaseSection(section);
            return std::nullopt;
        }
        std::memcpy(pixels.data() + offset, section.data, size_t(section.rawSize));
        filled += section.rawSize;
        io.releaseSection(section);
    }
    io.close();
    if (filled != pixels.size())
        return std::nullopt;
    for (int round = low; round <= high; ++round) {
        bool all = true;
        for (int i = 0; i < pixels.size() && all; ++i)
            all = uint8_t(pixels[i]) == pixelByte(round, i);
        if (all)
            return round;
    }
    return std::nullopt;
}

} // namespace orv::test::kill
