#pragma once

#include "api/OrvDraftManager.h"

#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class DraftEntity;
class DraftManager;

// The draft package: a ZIP archive with one Deflate entry per draft, named
// by the draft id and stamped 2024-01-01 00:00:00. An entry's content is a
// 200-byte big-endian header, the draft's files back to back (the cover
// thumbnail PNG first in the first entry, when there is one) and an
// ExportDraftInfo index record that lists every file's place.
namespace orv::package {

inline constexpr char kMagic[] = "8E9E23DF"; // 8 bytes, no terminator in the file
inline constexpr int kMagicSize = 8;
inline constexpr int32_t kFormatVersion = 41;
inline constexpr int kHeaderSize = 200;
inline constexpr int kThumbnailMaxSide = 1024;
// A packed file's length must fit the reader's signed 32-bit counts.
inline constexpr int64_t kMaxPackedFileBytes = 2147483647;

// The user-visible texts of a failed import.
QString fileNotFoundText();   // the package file is missing
QString unreadableEntryText(); // an entry that cannot be read or is too short
QString badFormatText();      // wrong header, lying sizes, refused archive
QString notStoredText();      // the imported drafts could not be stored

// What an import accepts of an archive before extracting anything. A
// package beyond these is refused whole, so a crafted archive cannot fill
// the disk or flood the temporary folder.
struct ImportLimits {
    int maxEntries = 4096;
    int64_t maxTotalBytes = int64_t(64) << 30; // uncompressed, over all entries
    int64_t maxIndexBytes = int64_t(64) << 20;
    // A deflated entry may not grow beyond this many times its compressed
    // size once it is larger than ratioFloorBytes. Draft files are mostly
    // compressed already; only a crafted entry expands this far.
    int64_t maxDeflateRatio = 250;
    int64_t ratioFloorBytes = int64_t(1) << 20;
};

struct MarketSeller {
    int sellerId = 0;
    QString sellerNick;
};

// Called after each draft (export) or entry (import): done of total.
using Progress = std::function<void(int done, int total)>;

// The draft's cover: its cover file, "cover.jpg", then any "cover" or
// "cover.*" file of its folder by name; read no larger than 1024 x 1024.
QImage loadCoverImage(DraftEntity* draft);
// The cover scaled to at most 1024 pixels on its longer side, saved as PNG
// in a fresh temporary file; empty when there is no cover or it cannot be
// saved.
QString createOrvThumbnailFile(DraftEntity* draft);

// Writes the package; false when nothing was written.
bool exportDraft(const QList<OrvDraft*>& drafts, const QString& packagePath, bool withLog,
                 const Progress& progress = {});

// Reads a package (or a single bare entry) into new drafts under target
// (null: the root folder). Refused entries are counted and leave nothing
// behind; the others still import. Each draft is restored into a staging
// folder below the temporary folder and adopted into the drafts folder in
// one step, its folder moved in and its row stored; a process killed
// meanwhile leaves nothing the next start does not remove.
ImportOrvResult importDraftPackage(DraftManager* manager, const QString& packagePath, OrvFolder* target,
                                   const std::optional<MarketSeller>& seller, const ImportLimits& limits = {},
                                   const Progress& progress = {});

// A draft folder moved into the drafts folder by an import whose row is not
// stored yet holds this file; so does the folder of a draft being made from
// a picture, a GIF or a PSD file until its import went through.
inline constexpr char kImportingMarker[] = ".orv-importing";
// Puts the mark into folder; false when it could not be written.
bool markAsImporting(const QString& folder);

// At start: folders an interrupted import moved into the drafts folder
// without storing their rows go; those whose rows were stored lose only the
// marker. Every other folder stays as it is.
void removeInterruptedImports(const QSet<QString>& storedDraftIds);

} // namespace orv::package
