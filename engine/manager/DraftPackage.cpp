#include "DraftPackage.h"

#include "DraftEntity.h"
#include "DraftsLog.h"
#include "EnginePaths.h"
#include "PaintContext.h"
#include "common/FileHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

namespace orv::package {

QString fileNotFoundText()
{
    return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "未找到指定文件，请检查文件路径"));
}

QString unreadableEntryText()
{
    return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "文件无法读取或内容不完整"));
}

QString badFormatText()
{
    return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "文件格式不正确或文件已损坏"));
}

QString notStoredText()
{
    return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "导入的草稿无法保存"));
}

namespace {

const QSize kThumbBox(kThumbnailMaxSide, kThumbnailMaxSide);

QString stripTrailingSeparators(QString path)
{
    while (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path;
}

QImage readImage(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoDetectImageFormat(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kThumbnailMaxSide || size.height() > kThumbnailMaxSide))
        reader.setScaledSize(size.scaled(kThumbBox, Qt::KeepAspectRatio));
    return reader.read();
}

// Writes queued on the IO thread of a view that has one of the drafts open
// must land before its files are read.
bool waitForOpenDraftWrites(const QList<DraftEntity*>& drafts)
{
    const auto& isCurrent = draftLoadServices().isCurrentPaintContext;
    for (DraftEntity* draft : drafts) {
        PaintContext* context = draft->paintContext;
        if (!context || !context->ioThread || (isCurrent && !isCurrent(context)))
            continue;
        if (!context->runOnIOThreadAndWait([] {})) {
            qCWarning(lcOrvDrafts) << "exportDraft cannot wait for the open draft's writes" << draft->getId();
            return false;
        }
        return true;
    }
    return true;
}

void collectInto(const QString& path, QStringList& files)
{
    FileHelper::collectPaths(path, nullptr, &files);
}

QStringList collectDraftFiles(DraftEntity* draft, bool withLog, QString* logFolder)
{
    static const char* const kTopFiles[] = {"brush.dat",     "brushTmp.dat",  "paint.dat",     "paintTmp.dat",
                                            "audio.dat",     "audioTmp.dat",  "brush_as.dat",  "brushTmp_as.dat",
                                            "paint_as.dat",  "paintTmp_as.dat", "helper"};
    static const char* const kMadeFolders[] = {"photos", "layers", "textures"};
    static const char* const kTailFiles[] = {"pdataTmp.dat", "pdata.dat", "personalTmp.dat", "personal.dat",
                                             "anim.dat",     "animTmp.dat", "draft_log.dat"};
    QStringList files;
    for (const char* name : kTopFiles)
        collectInto(draft->getFilePath(QLatin1String(name)), files);
    collectInto(draft->getCoverPath(), files);
    for (const char* name : kMadeFolders) {
        const QString folder = draft->getFilePath(QLatin1String(name));
        if (!QFileInfo(folder).isSymLink())
            QDir().mkpath(folder);
        collectInto(folder, files);
    }
    collectInto(draft->getFilePath(QStringLiteral("audios")), files);
    for (const char* name : kTailFiles)
        collectInto(draft->getFilePath(QLatin1String(name)), files);
    if (withLog) {
        *logFolder = orv::paths::underWorkRoot(QStringLiteral("cache2/draftLog/") + draft->getId());
        collectInto(*logFolder, files);
    }
    return files;
}

// A packed file's place name: its path below the draft folder; the draft
// log's files, which live outside it, under "/draftLog".
QString packedName(const QString& file, const QString& draftFolder, const QString& logFolder)
{
    if (!logFolder.isEmpty() && file.startsWith(logFolder + QLatin1Char('/')))
        return QStringLiteral("/draftLog") + file.mid(logFolder.size());
    if (file.startsWith(draftFolder + QLatin1Char('/')))
        return file.mid(draftFolder.size());
    return QLatin1Char('/') + QFileInfo(file).fileName();
}

QByteArray headerBytes(int64_t indexOffset, int64_t indexLength)
{
    QByteArray header(kHeaderSize, '\0');
    char* p = header.data();
    memcpy(p, kMagic, kMagicSize);
    qToBigEndian<int32_t>(kFormatVersion, p + 8);
    qToBigEndian<int64_t>(indexOffset + indexLength, p + 12);
    qToBigEndian<int64_t>(indexOffset, p + 20);
    qToBigEndian<int64_t>(indexLength, p + 28);
    return header;
}

// The entry file of one draft, or empty when none could be made.
QString writeEntry(DraftEntity* draft, const QStringList& files, const QString& thumbnail, const QString& logFolder)
{
    const QString draftFolder = stripTrailingSeparators(draft->getPath());
    ExportDraftInfo info = draft->infoSnapshot();
    info.clear_draftfileinfo();
    int64_t offset = kHeaderSize;
    QList<int64_t> sizes;
    for (const QString& file : files) {
        const int64_t size = QFileInfo(file).size();
        if (size > kMaxPackedFileBytes) {
            qCWarning(lcOrvDrafts) << "exportDraft file too large to pack" << file << size;
            return {};
        }
        DraftFileInfo* place = info.add_draftfileinfo();
        const QString name = !thumbnail.isEmpty() && file == thumbnail ? QStringLiteral("/thumbnail.png")
                                                                         : packedName(file, draftFolder, logFolder);
        place->set_filepath(name.toStdString());
        place->set_beginbyteindex(offset);
        place->set_bytelength(size);
        sizes << size;
        offset += size;
    }

    const QString recordPath = orv::paths::genNewTmpFilePath();
    if (!FileHelper::writeToFile(recordPath, &info))
        return {};
    const int64_t indexLength = QFileInfo(recordPath).size();

    const QString entryPath = orv::paths::genNewTmpFilePath();
    QFile entry(entryPath);
    bool ok = entry.open(QIODevice::WriteOnly) && entry.write(headerBytes(offset, indexLength)) == kHeaderSize;
    // A file that changed size since it was measured would make the index
    // lie about every later place.
    for (int i = 0; ok && i < files.size(); ++i)
        ok = FileHelper::writeToFile(entry, files[i]) == sizes[i];
    ok = ok && FileHelper::writeToFile(entry, recordPath) == indexLength && entry.flush();
    entry.close();
    QFile::remove(recordPath);
    if (!ok) {
        qCWarning(lcOrvDrafts) << "exportDraft entry not written" << draft->getId() << entry.errorString();
        QFile::remove(entryPath);
        return {};
    }
    return entryPath;
}

} // namespace

QImage loadCoverImage(DraftEntity* draft)
{
    if (!draft)
        return {};
    const QString folder = draft->getPath();
    QStringList candidates{draft->getCoverPath(), QDir(folder).filePath(QStringLiteral("cover.jpg"))};
    QStringList others = QDir(folder).entryList({QStringLiteral("cover"), QStringLiteral("cover.*")},
                                                QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : others) {
        const QString path = QDir(folder).filePath(name);
        if (!candidates.contains(path))
            candidates << path;
    }
    for (const QString& path : candidates) {
        if (!QFileInfo(path).isFile())
            continue;
        const QImage image = readImage(path);
        if (!image.isNull())
            return image;
    }
    return {};
}

QString createOrvThumbnailFile(DraftEntity* draft)
{
    QImage cover = loadCoverImage(draft);
    if (cover.isNull()) {
        qCWarning(lcOrvDrafts) << "exportDraft thumbnail cover not found" << (draft ? draft->getId() : QString());
        return {};
    }
    if (cover.width() > kThumbnailMaxSide || cover.height() > kThumbnailMaxSide)
        cover = cover.scaled(kThumbBox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QDir().mkpath(orv::paths::tmpDir());
    const QString path = orv::paths::genNewTmpFilePath();
    if (!cover.save(path, "PNG")) {
        qCWarning(lcOrvDrafts) << "exportDraft thumbnail save failed" << path;
        QFile::remove(path);
        return {};
    }
    return path;
}

bool exportDraft(const QList<OrvDraft*>& given, const QString& packagePath, bool withLog, const Progress& progress)
{
    QList<DraftEntity*> drafts;
    for (OrvDraft* d : given) {
        if (DraftEntity* draft = asDraftEntity(d))
            drafts << draft;
    }
    if (!waitForOpenDraftWrites(drafts))
        return false;
    const QString path = orv::paths::resolveReferPath(orv::paths::urlToLocalPath(packagePath));
    if (path.isEmpty())
        return false;
    const QString packageFolder = QFileInfo(path).absolutePath();
    QDir().mkpath(packageFolder);
    if (!QFileInfo(packageFolder).isDir())
        return false;
    QDir().mkpath(orv::paths::tmpDir());

    const QString thumbnail = drafts.isEmpty() ? QString() : createOrvThumbnailFile(drafts.first());
    QStringList entries;
    QStringList names;
    for (int i = 0; i < drafts.size(); ++i) {
        DraftEntity* draft = drafts[i];
        QString logFolder;
        QStringList files = collectDraftFiles(draft, withLog, &logFolder);
        if (i == 0 && !thumbnail.isEmpty())
            files.prepend(thumbnail);
        if (!files.isEmpty()) {
            const QString entry = writeEntry(draft, files, thumbnail, logFolder);
            if (!entry.isEmpty()) {
                entries << entry;
                names << draft->getId();
            }
        }
        if (progress)
            progress(i + 1, int(drafts.size()));
    }

    const bool written = !entries.isEmpty() && FileHelper::zip(path, entries, names, false);
    if (!written)
        qCWarning(lcOrvDrafts) << "exportDraft no package written" << path << entries.size();
    for (const QString& entry : entries)
        QFile::remove(entry);
    if (!thumbnail.isEmpty())
        QFile::remove(thumbnail);
    return written;
}

} // namespace orv::package
