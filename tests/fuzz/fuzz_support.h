#pragma once

// Shared by the fuzz targets: seeds written where scripts/fuzz.sh asks for
// them (ORV_FUZZ_SEED_DIR, the corpus folder), and a scratch file for the
// readers that take a path.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

#include <unistd.h>

namespace orv::fuzz {

inline void writeSeeds(const std::vector<QByteArray>& seeds)
{
    const QString dir = qEnvironmentVariable("ORV_FUZZ_SEED_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    for (size_t i = 0; i < seeds.size(); ++i) {
        QFile file(QDir(dir).filePath(QStringLiteral("seed-%1").arg(i)));
        if (file.open(QIODevice::WriteOnly))
            file.write(seeds[i]);
    }
}

// A file of this process's own that holds the input.
inline QString inputFile(const uint8_t* data, size_t size)
{
    static const QString path = QDir::tempPath() + QStringLiteral("/orv-fuzz-%1.input").arg(::getpid());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace orv::fuzz
