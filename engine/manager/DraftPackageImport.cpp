#include "DraftPackage.h"

#include "DraftEntity.h"
#include "DraftManager.h"
#include "DraftRuntime.h"
#include "DraftsLog.h"
#include "EnginePaths.h"
#include "common/FileHelper.h"
#include "common/PooledBuffer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QtEndian>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace orv::package {

namespace {

constexpr qint64 kCopyChunk = FileHelper::kChunkSize;

enum class Archive { NotAnArchive, Refused, Read };

// How one entry came out of the archive.
enum class Extracted { Whole, HeaderRefused, Broken };

QString slashed(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// A name from a package may only lead below the folder it is read into.
bool isSafeRelativeName(const QString& name)
{
    const QString path = slashed(name);
    if (path.isEmpty() || path.contains(QChar(0)) || path.startsWith(QLatin1Char('/'))
        || orv::paths::isDriveAbsolutePath(path) || (path.size() > 1 && path.at(1) == QLatin1Char(':')))
        return false;
    return !path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

bool isFolderEntry(const QString& name)
{
    return name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
}

bool refuse(const QString& archivePath, const char* why, const QString& name = {})
{
    qCWarning(lcOrvDrafts) << "draft package refused:" << why << name << archivePath;
    return false;
}

// Deflate cannot shrink draft files (mostly compressed already) this far:
// beyond the floor, a larger ratio is a crafted entry meant to fill the disk.
bool ratioIsSane(const QuaZipFileInfo64& info, const ImportLimits& limits)
{
    if (info.uncompressedSize <= uint64_t(std::max<int64_t>(limits.ratioFloorBytes, 0)))
        return true;
    const uint64_t ratio = uint64_t(std::max<int64_t>(limits.maxDeflateRatio, 1));
    return info.compressedSize > 0 && info.uncompressedSize / ratio <= info.compressedSize;
}

// Checks every central-directory record before anything is written: names,
// links, duplicates, methods, and the bounds on count and size.
bool archiveIsAcceptable(QuaZip& zip, const QString& archivePath, const ImportLimits& limits, int* fileEntries)
{
    QSet<QString> seen;
    int count = 0;
    int64_t total = 0;
    *fileEntries = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        if (++count > limits.maxEntries)
            return refuse(archivePath, "too many entries");
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return refuse(archivePath, "unreadable entry record");
        if (!isSafeRelativeName(info.name))
            return refuse(archivePath, "entry name leaves the folder", info.name);
        if (info.isSymbolicLink())
            return refuse(archivePath, "symbolic link entry", info.name);
        const QString key = slashed(info.name).toCaseFolded();
        if (seen.contains(key))
            return refuse(archivePath, "duplicate entry name", info.name);
        seen.insert(key);
        if (isFolderEntry(info.name))
            continue;
        if (info.isEncrypted() || (info.method != 0 && info.method != Z_DEFLATED))
            return refuse(archivePath, "encrypted entry or unknown method", info.name);
        if (info.method == 0 && info.uncompressedSize != info.compressedSize)
            return refuse(archivePath, "stored entry whose sizes disagree", info.name);
        if (info.method == Z_DEFLATED && !ratioIsSane(info, limits))
            return refuse(archivePath, "entry expands beyond any draft's ratio", info.name);
        if (info.uncompressedSize > uint64_t(limits.maxTotalBytes)
            || total + int64_t(info.uncompressedSize) > limits.maxTotalBytes)
            return refuse(archivePath, "uncompressed size beyond the bound", info.name);
        total += int64_t(info.uncompressedSize);
        ++*fileEntries;
    }
    if (zip.getZipError() != UNZ_OK)
        return refuse(archivePath, "damaged central directory");
    return true;
}

bool enoughSpace(const QString& folder, const QString& archivePath, QuaZip& zip)
{
    int64_t total = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (zip.getCurrentFileInfo(&info) && !isFolderEntry(info.name))
            total += int64_t(info.uncompressedSize);
    }
    const QStorageInfo volume(folder);
    if (volume.isValid() && volume.isReady() && volume.bytesAvailable() >= 0 && volume.bytesAvailable() < total)
        return refuse(archivePath, "not enough disk space to extract");
    return true;
}

// The 200-byte header agrees with itself, with the entry's size and with
// the bounds.
bool headerIsSound(const char* p, int64_t entrySize, const ImportLimits& limits)
{
    const QString magic = QString::fromUtf8(p, kMagicSize);
    const int32_t version = qFromBigEndian<int32_t>(p + 8);
    const int64_t entryLength = qFromBigEndian<int64_t>(p + 12);
    const int64_t indexOffset = qFromBigEndian<int64_t>(p + 20);
    const int64_t indexLength = qFromBigEndian<int64_t>(p + 28);
    return magic == QLatin1String(kMagic, kMagicSize) && version <= kFormatVersion && entrySize == entryLength
        && indexOffset >= kHeaderSize && indexLength >= 0 && indexOffset <= entryLength
        && entryLength - indexOffset == indexLength && indexLength <= limits.maxIndexBytes;
}

// Copies the current entry to target; exactly the declared size must come
// out and the checksum must match. The header is checked as soon as it is
// out, so an entry that cannot be a draft is extracted no further.
Extracted extractCurrent(QuaZip& zip, const QString& target, uint64_t declared, const ImportLimits& limits,
                         char* buffer)
{
    QuaZipFile in(&zip);
    if (!in.open(QIODevice::ReadOnly))
        return Extracted::Broken;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        in.close();
        return Extracted::Broken;
    }
    // Shorter entries come out whole; the entry reader refuses them.
    bool headerChecked = declared < uint64_t(kHeaderSize);
    QByteArray header;
    uint64_t total = 0;
    Extracted result = Extracted::Whole;
    for (;;) {
        const qint64 want = headerChecked ? kCopyChunk : kHeaderSize - header.size();
        const qint64 n = in.read(buffer, want);
        if (n < 0) {
            result = Extracted::Broken;
            break;
        }
        if (n == 0)
            break;
        total += uint64_t(n);
        if (total > declared || out.write(buffer, n) != n) {
            result = Extracted::Broken;
            break;
        }
        if (!headerChecked) {
            header.append(buffer, n);
            if (header.size() == kHeaderSize) {
                headerChecked = true;
                if (!headerIsSound(header.constData(), int64_t(declared), limits)) {
                    result = Extracted::HeaderRefused;
                    break;
                }
            }
        }
    }
    in.close();
    if (result == Extracted::Whole && (total != declared || in.getZipError() != UNZ_OK || !out.flush()))
        result = Extracted::Broken;
    out.close();
    return result;
}

// One entry read and checked whole before anything of it is written.
struct Entry {
    QString error; // empty when the entry may be imported
    ExportDraftInfo info;
};

bool placesAreSound(const ExportDraftInfo& info, int64_t filesEnd)
{
    std::vector<std::pair<int64_t, int64_t>> ranges; // begin, length
    for (const DraftFileInfo& place : info.draftfileinfo()) {
        const QString path = slashed(QString::fromStdString(place.filepath()));
        if (path.section(QLatin1Char('/'), -1).compare(QStringLiteral("thumbnail.png"), Qt::CaseInsensitive) == 0)
            continue;
        const int64_t begin = place.beginbyteindex();
        const int64_t length = place.bytelength();
        if (begin < kHeaderSize || length < 0 || length > kMaxPackedFileBytes || begin > filesEnd
            || length > filesEnd - begin)
            return false;
        QString relative = path;
        while (relative.startsWith(QLatin1Char('/')))
            relative.remove(0, 1);
        // Lexical check against a stand-in folder: the real one is new and
        // holds no links, so the same name stays inside it too.
        if (!isSafeRelativeName(relative)
            || orv::paths::pathInsideFolder(QStringLiteral("/draft"), relative).isEmpty())
            return false;
        if (length > 0)
            ranges.emplace_back(begin, length);
    }
    // Each byte of the entry is restored at most once: ranges that repeat or
    // overlap would let a small entry write without bound.
    std::sort(ranges.begin(), ranges.end());
    for (size_t i = 1; i < ranges.size(); ++i) {
        if (ranges[i].first - ranges[i - 1].first < ranges[i - 1].second)
            return false;
    }
    return true;
}

Entry readEntry(const QString& path, const ImportLimits& limits)
{
    Entry entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < kHeaderSize) {
        entry.error = unreadableEntryText();
        return entry;
    }
    const QByteArray header = file.read(kHeaderSize);
    if (header.size() != kHeaderSize) {
        entry.error = unreadableEntryText();
        return entry;
    }
    if (!headerIsSound(header.constData(), file.size(), limits)) {
        entry.error = badFormatText();
        return entry;
    }
    const int64_t indexOffset = qFromBigEndian<int64_t>(header.constData() + 20);
    const int64_t indexLength = qFromBigEndian<int64_t>(header.constData() + 28);
    QByteArray record;
    if (file.seek(indexOffset))
        record = file.read(indexLength);
    if (record.size() != indexLength || !entry.info.ParseFromArray(record.constData(), int(record.size()))
        || !placesAreSound(entry.info, indexOffset)) {
        entry.error = badFormatText();
        return entry;
    }
    return entry;
}

// The stored folder name unless a draft or a draft staged by this import
// has it already.
QString newDraftIdFor(const QString& stored, const QString& stagingRoot)
{
    // A name that is no plain folder name gets a new id too, so nothing
    // lands outside the drafts folder.
    if (!orv::paths::isPlainFileName(stored))
        return DraftEntity::newDraftId();
    for (const QString& folder : {orv::paths::draftsDir(), stagingRoot}) {
        const QFileInfo existing(QDir(folder).filePath(stored));
        if (existing.exists() || existing.isSymLink())
            return DraftEntity::newDraftId();
    }
    return stored;
}

void prepareRecord(ExportDraftInfo& info, const QString& packagePath, const std::optional<MarketSeller>& seller)
{
    if (seller && info.marketsellerid() < 1) {
        if (seller->sellerId > 0)
            info.set_marketsellerid(seller->sellerId);
        if (!seller->sellerNick.isEmpty())
            info.set_marketsellernick(seller->sellerNick.toStdString());
    }
    info.set_createtime(std::to_string(orv::drafts::nowMs()));
    if (QString::fromStdString(info.title()).trimmed().isEmpty()) {
        const QString name = QFileInfo(packagePath).fileName();
        const int dot = name.indexOf(QLatin1Char('.'));
        if (dot > 0)
            info.set_title(name.left(dot).toStdString());
    }
}

bool restoreFiles(DraftEntity* draft, const QString& entryPath, const ExportDraftInfo& info)
{
    QFile in(entryPath);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QString folder = draft->getPath();
    for (const DraftFileInfo& place : info.draftfileinfo()) {
        QString relative = slashed(QString::fromStdString(place.filepath()));
        if (relative.section(QLatin1Char('/'), -1).compare(QStringLiteral("thumbnail.png"), Qt::CaseInsensitive) == 0)
            continue;
        while (relative.startsWith(QLatin1Char('/')))
            relative.remove(0, 1);
        const QString target = orv::paths::pathInsideFolder(folder, relative);
        if (target.isEmpty())
            return false;
        if (place.bytelength() == 0)
            continue;
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !in.seek(place.beginbyteindex())
            || !FileHelper::writeToFile(target, in, int(place.bytelength()))) {
            qCWarning(lcOrvDrafts) << "draft package file not restored" << target;
            return false;
        }
    }
    return true;
}

// Removes a draft folder this import made, staged or adopted.
void discardNewDraft(DraftEntity* draft)
{
    const QString folder = draft->getPath();
    if (orv::paths::isInsideFolder(folder, orv::paths::draftsDir())
        || orv::paths::isInsideFolder(folder, orv::paths::tmpDir()))
        FileHelper::deletePath(folder);
    delete draft;
}

void countFailure(ImportOrvResult& result, const QString& text)
{
    ++result.failCount;
    if (result.error.isEmpty())
        result.error = text;
}

// The draft of one checked entry, its files restored in its staging
// folder, marked as an import's; none, with nothing left behind, when a
// file cannot be written.
DraftEntity* importEntry(const QString& entryPath, Entry& entry, const QString& packagePath,
                         const std::optional<MarketSeller>& seller, const QString& stagingRoot)
{
    prepareRecord(entry.info, packagePath, seller);
    const QString id = newDraftIdFor(QString::fromStdString(entry.info.foldername()), stagingRoot);
    // The folder is made even when the entry restores no file: its info
    // file must be storable, or the draft would be listed without one.
    const QString folder = orv::paths::pathInsideFolder(stagingRoot, id);
    if (folder.isEmpty() || !QDir().mkpath(folder) || !markAsImporting(folder)) {
        if (!folder.isEmpty())
            FileHelper::deletePath(folder);
        return nullptr;
    }
    DraftEntity* draft = DraftEntity::fromFolderInfo(id, entry.info, folder);
    if (!draft) {
        FileHelper::deletePath(folder);
        return nullptr;
    }
    if (!restoreFiles(draft, entryPath, entry.info)) {
        discardNewDraft(draft);
        return nullptr;
    }
    return draft;
}

// Takes the entries one at a time: each is checked whole and its files
// restored before the next one is extracted.
class EntryTaker {
public:
    EntryTaker(const QString& packagePath, const std::optional<MarketSeller>& seller, const ImportLimits& limits,
               const QString& stagingRoot)
        : m_packagePath(packagePath), m_seller(seller), m_limits(limits), m_stagingRoot(stagingRoot)
    {
    }

    void take(const QString& entryPath)
    {
        Entry entry = readEntry(entryPath, m_limits);
        if (!entry.error.isEmpty())
            countFailure(result, entry.error);
        else if (DraftEntity* draft = importEntry(entryPath, entry, m_packagePath, m_seller, m_stagingRoot))
            imported << draft;
        else
            countFailure(result, notStoredText());
    }

    void refuse(const QString& text) { countFailure(result, text); }

    // The archive turned out broken after some entries: none of them stays.
    void discardAll()
    {
        for (DraftEntity* draft : std::as_const(imported))
            discardNewDraft(draft);
        imported.clear();
    }

    ImportOrvResult result;
    QList<DraftEntity*> imported;

private:
    const QString m_packagePath;
    const std::optional<MarketSeller>& m_seller;
    const ImportLimits& m_limits;
    const QString m_stagingRoot;
};

// The archive's file entries in archive order, each extracted into folder
// (as "entry-<n>": entry names are checked but not used on disk), handed
// over and deleted before the next one comes out.
Archive readArchive(const QString& archivePath, const QString& folder, const ImportLimits& limits,
                    EntryTaker& taker, const Progress& progress)
{
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdUnzip))
        return Archive::NotAnArchive;
    int fileEntries = 0;
    if (!archiveIsAcceptable(zip, archivePath, limits, &fileEntries))
        return Archive::Refused;
    if (fileEntries == 0)
        return Archive::NotAnArchive;
    if (!enoughSpace(folder, archivePath, zip))
        return Archive::Refused;
    PooledBuffer buffer(kCopyChunk);
    if (!buffer)
        return Archive::Refused;
    int done = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return Archive::Refused;
        if (isFolderEntry(info.name))
            continue;
        const QString target = QDir(folder).filePath(QStringLiteral("entry-%1").arg(done));
        const Extracted extracted = extractCurrent(zip, target, info.uncompressedSize, limits, buffer.data());
        if (extracted == Extracted::Broken) {
            QFile::remove(target);
            refuse(archivePath, "entry does not extract to its declared size and checksum", info.name);
            return Archive::Refused;
        }
        if (extracted == Extracted::HeaderRefused)
            taker.refuse(badFormatText());
        else
            taker.take(target);
        QFile::remove(target);
        ++done;
        if (progress)
            progress(done, fileEntries);
    }
    return zip.getZipError() == UNZ_OK ? Archive::Read : Archive::Refused;
}

} // namespace

ImportOrvResult importDraftPackage(DraftManager* manager, const QString& packagePath, OrvFolder* target,
                                   const std::optional<MarketSeller>& seller, const ImportLimits& limits,
                                   const Progress& progress)
{
    ImportOrvResult result;
    const QString path = orv::paths::resolveReferPath(orv::paths::urlToLocalPath(packagePath));
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        result.error = fileNotFoundText();
        return result;
    }
    // Entries come out and drafts are restored below the temporary folder,
    // which the next start empties whatever happens to this process.
    const QString folder = orv::paths::genNewTmpFilePath();
    const QString stagingRoot = QDir(folder).filePath(QStringLiteral("drafts"));
    if (!QDir().mkpath(stagingRoot)) {
        countFailure(result, unreadableEntryText());
        return result;
    }
    EntryTaker taker(path, seller, limits, stagingRoot);
    switch (readArchive(path, folder, limits, taker, progress)) {
    case Archive::Refused:
        taker.discardAll();
        FileHelper::deletePath(folder);
        countFailure(result, badFormatText());
        return result;
    case Archive::NotAnArchive:
        taker.take(path);
        if (progress)
            progress(1, 1);
        break;
    case Archive::Read:
        break;
    }

    result = taker.result;
    const QList<DraftEntity*> adopted =
        manager && !taker.imported.isEmpty() ? manager->adoptImportedDrafts(taker.imported, target) : QList<DraftEntity*>();
    for (DraftEntity* draft : std::as_const(taker.imported)) {
        if (adopted.contains(draft)) {
            ++result.successCount;
            result.drafts << draft;
        } else {
            discardNewDraft(draft);
            countFailure(result, notStoredText());
        }
    }
    FileHelper::deletePath(folder);
    return result;
}

bool markAsImporting(const QString& folder)
{
    QFile marker(QDir(folder).filePath(QLatin1String(kImportingMarker)));
    return marker.open(QIODevice::WriteOnly) && marker.flush();
}

void removeInterruptedImports(const QSet<QString>& storedDraftIds)
{
    const QDir drafts(orv::paths::draftsDir());
    const QStringList names = drafts.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString folder = drafts.filePath(name);
        const QFileInfo marker(QDir(folder).filePath(QLatin1String(kImportingMarker)));
        if (!marker.isFile() || marker.isSymLink())
            continue;
        if (storedDraftIds.contains(name)) {
            QFile::remove(marker.filePath());
            continue;
        }
        qCWarning(lcOrvDrafts) << "folder of an interrupted import removed" << folder;
        FileHelper::deletePath(folder);
    }
}

} // namespace orv::package

QList<DraftEntity*> DraftManager::adoptImportedDrafts(const QList<DraftEntity*>& drafts, OrvFolder* target)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    QList<DraftEntity*> adopted;
    for (DraftEntity* draft : drafts) {
        // The staged folder moves in whole, still marked; the row follows,
        // and only then the mark goes.
        const QString staged = draft->getPath();
        const QString home = orv::paths::pathInsideFolder(orv::paths::draftsDir(), draft->getId());
        if (home.isEmpty() || QFileInfo::exists(home) || !FileHelper::rename(staged, home)) {
            qCWarning(lcOrvDrafts) << "imported draft not moved into the drafts folder" << staged << home;
            continue;
        }
        draft->folderPath = home;
        m_drafts << draft;
        if (!move({}, {draft}, target)) {
            // Not stored, it would be lost at the next start: back to its
            // staging folder, which the import removes.
            m_drafts.removeOne(draft);
            if (!FileHelper::rename(home, staged))
                FileHelper::deletePath(home);
            draft->folderPath = staged;
            continue;
        }
        if (!QFile::remove(QDir(home).filePath(QLatin1String(orv::package::kImportingMarker))))
            qCWarning(lcOrvDrafts) << "import mark of a stored draft left for the next start" << home;
        adopted << draft;
    }
    return adopted;
}

void DraftManager::installPackageServices(Services& services)
{
    services.importOrvFile = [](const QString& packagePath, OrvFolder* target) {
        return orv::package::importDraftPackage(getInstance(), packagePath, target, std::nullopt);
    };
    services.importMarketOrvFile = [](const QString& packagePath, OrvFolder* target, int sellerId,
                                      const QString& sellerNick) {
        return orv::package::importDraftPackage(getInstance(), packagePath, target,
                                                orv::package::MarketSeller{sellerId, sellerNick});
    };
    services.exportDraft = [](const QList<OrvDraft*>& drafts, const QString& packagePath, bool withLog) {
        return orv::package::exportDraft(drafts, packagePath, withLog);
    };
}
