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

namespace orv::package {

namespace {

constexpr qint64 kCopyChunk = FileHelper::kChunkSize;

enum class Archive { NotAnArchive, Refused, Extracted };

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

// Copies the current entry to target; exactly the declared size must come
// out and the checksum must match.
bool extractCurrent(QuaZip& zip, const QString& target, uint64_t declared, char* buffer)
{
    QuaZipFile in(&zip);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        in.close();
        return false;
    }
    uint64_t total = 0;
    bool ok = true;
    for (;;) {
        const qint64 n = in.read(buffer, kCopyChunk);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        total += uint64_t(n);
        if (total > declared || out.write(buffer, n) != n) {
            ok = false;
            break;
        }
    }
    in.close();
    ok = ok && total == declared && in.getZipError() == UNZ_OK && out.flush();
    out.close();
    return ok;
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

// The archive's file entries as files of folder, in archive order. Entry
// names are checked but not used on disk: each lands as "entry-<n>".
Archive extractArchive(const QString& archivePath, const QString& folder, const ImportLimits& limits,
                       QStringList* files)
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
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return Archive::Refused;
        if (isFolderEntry(info.name))
            continue;
        const QString target = QDir(folder).filePath(QStringLiteral("entry-%1").arg(files->size()));
        if (!extractCurrent(zip, target, info.uncompressedSize, buffer.data())) {
            refuse(archivePath, "entry does not extract to its declared size and checksum", info.name);
            return Archive::Refused;
        }
        *files << target;
    }
    return zip.getZipError() == UNZ_OK ? Archive::Extracted : Archive::Refused;
}

// One entry read and checked whole before anything of it is written.
struct Entry {
    QString error; // empty when the entry may be imported
    ExportDraftInfo info;
};

bool placesAreSound(const ExportDraftInfo& info, int64_t filesEnd)
{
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
    const char* p = header.constData();
    const QString magic = QString::fromUtf8(p, kMagicSize);
    const int32_t version = qFromBigEndian<int32_t>(p + 8);
    const int64_t entryLength = qFromBigEndian<int64_t>(p + 12);
    const int64_t indexOffset = qFromBigEndian<int64_t>(p + 20);
    const int64_t indexLength = qFromBigEndian<int64_t>(p + 28);
    const bool headerSound = magic == QLatin1String(kMagic, kMagicSize) && version <= kFormatVersion
        && file.size() == entryLength && indexOffset >= kHeaderSize && indexLength >= 0
        && indexOffset <= entryLength && entryLength - indexOffset == indexLength
        && indexLength <= limits.maxIndexBytes;
    if (!headerSound) {
        entry.error = badFormatText();
        return entry;
    }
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

QString newDraftIdFor(const QString& stored)
{
    const QString drafts = orv::paths::draftsDir();
    const QFileInfo existing(QDir(drafts).filePath(stored));
    // A name that is no plain folder name gets a new id too, so nothing
    // lands outside the drafts folder.
    if (!orv::paths::isPlainFileName(stored) || existing.exists() || existing.isSymLink())
        return DraftEntity::newDraftId();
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

// Removes a draft folder this import made.
void discardNewDraft(DraftEntity* draft)
{
    const QString folder = draft->getPath();
    if (orv::paths::isInsideFolder(folder, orv::paths::draftsDir()))
        FileHelper::deletePath(folder);
    delete draft;
}

void countFailure(ImportOrvResult& result, const QString& text)
{
    ++result.failCount;
    if (result.error.isEmpty())
        result.error = text;
}

// The draft of one checked entry, its files restored; none, with nothing
// left behind, when a file cannot be written.
DraftEntity* importEntry(const QString& entryPath, Entry& entry, const QString& packagePath,
                         const std::optional<MarketSeller>& seller)
{
    prepareRecord(entry.info, packagePath, seller);
    const QString id = newDraftIdFor(QString::fromStdString(entry.info.foldername()));
    // The folder is made even when the entry restores no file: its info
    // file must be storable, or the draft would be listed without one.
    const QString folder = orv::paths::pathInsideFolder(orv::paths::draftsDir(), id);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return nullptr;
    DraftEntity* draft = DraftEntity::fromFolderInfo(id, entry.info);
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
    const QString folder = orv::paths::genNewTmpFilePath();
    if (!QDir().mkpath(folder)) {
        countFailure(result, unreadableEntryText());
        return result;
    }
    QStringList entries;
    switch (extractArchive(path, folder, limits, &entries)) {
    case Archive::Refused:
        FileHelper::deletePath(folder);
        countFailure(result, badFormatText());
        return result;
    case Archive::NotAnArchive:
        entries = {path};
        break;
    case Archive::Extracted:
        break;
    }

    QList<DraftEntity*> imported;
    for (int i = 0; i < entries.size(); ++i) {
        Entry entry = readEntry(entries[i], limits);
        if (!entry.error.isEmpty()) {
            countFailure(result, entry.error);
        } else if (DraftEntity* draft = importEntry(entries[i], entry, path, seller)) {
            imported << draft;
        } else {
            countFailure(result, notStoredText());
        }
        if (progress)
            progress(i + 1, int(entries.size()));
    }

    if (!imported.isEmpty() && manager && manager->adoptImportedDrafts(imported, target)) {
        result.successCount = int32_t(imported.size());
        for (DraftEntity* draft : imported)
            result.drafts << draft;
    } else if (!imported.isEmpty()) {
        for (DraftEntity* draft : imported) {
            discardNewDraft(draft);
            countFailure(result, notStoredText());
        }
    }
    FileHelper::deletePath(folder);
    return result;
}

} // namespace orv::package

bool DraftManager::adoptImportedDrafts(const QList<DraftEntity*>& drafts, OrvFolder* target)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_drafts << drafts;
    QList<OrvDraft*> moving;
    for (DraftEntity* draft : drafts)
        moving << draft;
    if (move({}, moving, target))
        return true;
    // Drafts that cannot be stored would be lost at the next start.
    for (DraftEntity* draft : drafts)
        m_drafts.removeOne(draft);
    return false;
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
