#pragma once

// Photoshop brush files (".abr", versions 1, 2 and 6 to 10): the brush sets
// with their brushes, and the tip and pattern images written into a folder
// under names that the brushes refer to.

#include "AbrRecords.h"

#include <QImage>
#include <QList>

#include <memory>

class BigEndianBinaryReader;
class BrushSectionParser;
class PatternChannel;
class Brush;
class QIODevice;

struct BrushTexture {
    QImage image;
    QString name;
};

class AbrLoad {
public:
    static constexpr int kMaxSavedSide = 1024;
    static constexpr int kMaxPatternSide = 6000;
    static constexpr int kVersion12Rows = 16384;

    AbrLoad() = delete;

    // Reads the open file; its images go into folder. Null on failure with
    // error (when given) set to the message for the user.
    static std::unique_ptr<AbrLoadResult> load(QIODevice* file, const QString& folder, QString* error);

    static std::unique_ptr<AbrLoadResult> DecodeVersion12(BigEndianBinaryReader& reader, int version,
                                                          const QString& folder);
    static std::unique_ptr<AbrLoadResult> DecodeVersion6(BigEndianBinaryReader& reader, int version,
                                                         const QString& folder);
    static void readShape(BigEndianBinaryReader& reader, BrushSectionParser* parser, int64_t offset, int skip,
                          const QString& folder, QMap<QString, QString>& names);
    static void readTexture(BigEndianBinaryReader& reader, BrushSectionParser* parser, int64_t offset,
                            const QString& folder, QStringList& transparentIds, QMap<QString, QString>& names);

    static bool SetRgbImagePlane(QImage& image, const QList<PatternChannel*>& channels);
    static bool SetGrayImagePlane(QImage& image, const PatternChannel& channel);
    static bool SetAlphaPlane(QImage& image, const PatternChannel& channel);
    static bool isChannelUsable(const QImage& image, const PatternChannel& channel);

    static void saveTexture(const QImage& image, const QString& folder, const QString& name, bool transparent,
                            QMap<QString, QString>& names);
    static void saveTexturesBatch(const QList<BrushTexture>& textures, const QString& folder,
                                  QMap<QString, QString>& names);

    // One brush record per brush, in order (the caller owns them); a dual
    // brush hangs in its main record.
    static QList<Brush*> toBrushes(const AbrBrushList& brushes, const QStringList& transparentIds);
};
