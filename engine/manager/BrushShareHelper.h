#pragma once

// The brush file container (".bru", ".lbru"): one or more brushes with the
// bytes of their own image files, behind a 100-byte big-endian header that
// starts with "orvbru". Stateless; every function runs on the caller's thread.

#include <QList>
#include <QString>

#include <cstdint>
#include <utility>

class Brush;
class BrushManager;
class BrushWraper;

class BrushShareHelper {
public:
    static constexpr int kHeaderSize = 100;
    static constexpr int kRecordHeaderSize = 50;
    static constexpr int kWrittenVersion = 8;
    // Files above this are refused on both sides.
    static constexpr int64_t kMaxFileSize = 536870912;
    // So are files of more brushes than this: a reader's file is refused
    // whole before anything of it is written.
    static constexpr int kMaxBrushRecords = 10000;
    // Failures of one file beyond this many are counted in the log but not
    // listed.
    static constexpr int kMaxReportsPerFile = 100;

    BrushShareHelper() = delete;

    // Writes the brushes in list order to path (created or truncated).
    // lineType goes into the header; 4 and 5 carry the stroke brush as the
    // second brush, any other the dual brush. The brushes' own records are
    // left as they are. More than kMaxBrushRecords brushes write nothing.
    static bool exportBrushes(QList<BrushWraper*>& brushes, const QString& path, int lineType);
    // Appends a new record (the caller owns it) per brush read, writes their
    // images into the work root's "brushIcons" and "textures" and appends
    // (name, message) per failure, at most kMaxReportsPerFile of them.
    // -1: the file is rejected as a whole (also for more than
    // kMaxBrushRecords records);
    // 0: a single-brush file failed; else the header's line type.
    static int importBrushes(const QString& path, QList<Brush*>& brushes,
                             QList<std::pair<QString, QString>>& errors);
    // The header's line type; 0 when the file cannot be opened or read, or
    // does not begin with the magic.
    static int readFileLineType(const QString& path);

    // A Photoshop brush file: one new package per brush set of the file.
    // Appends the new user brush objects to brushes and (name, reason) per
    // brush that could not be made; message gets the summary on success
    // and the reason on failure. True when at least one brush was made.
    static bool importPsBrushes(BrushManager& manager, const QString& path, QList<BrushWraper*>& brushes,
                                QString& message, QList<std::pair<QString, QString>>& failures);

    static QString getBrushIconsPath();
    static QString getTexturesPath();
};
