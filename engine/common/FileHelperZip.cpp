#include "FileHelper.h"

#include "CommonLogging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <quazip/JlCompress.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

namespace {
const QDateTime& fixedEntryTime()
{
    static const QDateTime time =
        QDateTime::fromString(QStringLiteral("2024-01-01 00:00:00"), QStringLiteral("yyyy-MM-dd hh:mm:00"));
    return time;
}

bool addEntry(QuaZip& archive, const QString& srcFile, const QString& name, bool preserveFileTimestamp)
{
    QFile in(srcFile);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QuaZipNewInfo info(name, srcFile);
    if (!preserveFileTimestamp)
        info.dateTime = fixedEntryTime();
    QuaZipFile entry(&archive);
    if (!entry.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION, false,
                    -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY))
        return false;
    const bool copied = FileHelper::copyData(in, entry);
    entry.close();
    return copied && entry.getZipError() == UNZ_OK;
}

// An entry may only name a place inside the folder it is extracted into.
bool isSafeEntry(const QuaZipFileInfo64& info)
{
    const QString& name = info.name;
    if (name.isEmpty() || info.isSymbolicLink())
        return false;
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return false;
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

bool archiveEntriesAreSafe(const QString& archivePath)
{
    QuaZip archive(archivePath);
    if (!archive.open(QuaZip::mdUnzip))
        return false;
    for (bool more = archive.goToFirstFile(); more; more = archive.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!archive.getCurrentFileInfo(&info) || !isSafeEntry(info)) {
            qCWarning(lcOrvCommon) << "Refused ZIP entry:" << info.name << "in" << archivePath;
            return false;
        }
    }
    return archive.getZipError() == UNZ_OK;
}
} // namespace

bool FileHelper::zip(const QString& targetZipPath, const QStringList& srcFiles, const QStringList& namesInZip,
                     bool preserveFileTimestamp)
{
    if (srcFiles.isEmpty() || (!namesInZip.isEmpty() && namesInZip.size() != srcFiles.size()))
        return false;
    // Written beside the target and swapped in whole, so a failure leaves no
    // partial archive and keeps an older one.
    QSaveFile out(targetZipPath);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QuaZip archive(&out);
    archive.setAutoClose(false);
    if (!archive.open(QuaZip::mdCreate))
        return false;
    for (int i = 0; i < srcFiles.size(); ++i) {
        const QString name = namesInZip.isEmpty() ? QFileInfo(srcFiles[i]).fileName() : namesInZip[i];
        if (!addEntry(archive, srcFiles[i], name, preserveFileTimestamp)) {
            qCInfo(lcOrvCommon) << "FileHelper::zip entry fail" << srcFiles[i];
            archive.close();
            out.cancelWriting();
            return false;
        }
    }
    archive.close();
    if (archive.getZipError() != UNZ_OK) {
        out.cancelWriting();
        return false;
    }
    return commitWhole(out);
}

bool FileHelper::unzipFile(const QString& archivePath, const QString& targetFolder)
{
    if (!archiveEntriesAreSafe(archivePath)) {
        qCWarning(lcOrvCommon) << "Failed to extract ZIP file:" << archivePath;
        return false;
    }
    QDir().mkpath(targetFolder);
    const QStringList extracted = JlCompress::extractDir(archivePath, targetFolder);
    if (extracted.isEmpty()) {
        qCWarning(lcOrvCommon) << "Failed to extract ZIP file:" << archivePath;
        return false;
    }
    qCDebug(lcOrvCommon) << "Extracted files:" << extracted;
    return true;
}
