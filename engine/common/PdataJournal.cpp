#include "PdataJournal.h"

#include "CommonLogging.h"
#include "FileHelper.h"
#include "PooledBuffer.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
const QString kJournalSuffix = QStringLiteral(".pdata-transaction");
const QString kBackupSuffix = QStringLiteral(".pdata-backup");
constexpr char kExisted = '1';
constexpr char kAbsent = '0';

bool removeIfPresent(const QString& path)
{
    if (!FileHelper::pathExists(path))
        return true;
    if (QFile::remove(path))
        return true;
    qCInfo(lcOrvCommon) << "PDATA journal: cannot remove" << path;
    return false;
}

bool proceed(const PdataJournalProbe& probe)
{
    return !probe || probe();
}

bool writeJournal(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qCInfo(lcOrvCommon) << "PDATA journal: cannot write" << path << file.errorString();
        file.cancelWriting();
        return false;
    }
    return FileHelper::commitWhole(file);
}

// The backup to restore a target from. A journal of an older build names it
// "<target>.pdata-backup"; that name is trusted only where the journal itself
// says the target existed, since it may be left over from another journal.
QString backupToRestore(const QStringList& targets, const QString& target, bool journalSaysExisted)
{
    const QString own = pdataBackupPath(targets, target);
    if (FileHelper::isFileExists(own))
        return own;
    const QString plain = target + kBackupSuffix;
    if (journalSaysExisted && FileHelper::isFileExists(plain))
        return plain;
    return {};
}
} // namespace

QString pdataJournalPath(const QStringList& targets)
{
    return targets.isEmpty() ? QString() : targets.first() + kJournalSuffix;
}

QString pdataBackupPath(const QStringList& targets, const QString& target)
{
    if (targets.isEmpty())
        return {};
    return target + QLatin1Char('.') + QFileInfo(targets.first()).fileName() + kBackupSuffix;
}

bool copyFileSafely(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        qCInfo(lcOrvCommon) << "copyFileSafely cannot open" << from << in.errorString();
        return false;
    }
    QSaveFile out(to);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        qCInfo(lcOrvCommon) << "copyFileSafely cannot open" << to << out.errorString();
        return false;
    }
    PooledBuffer buffer(FileHelper::kChunkSize);
    if (!buffer) {
        out.cancelWriting();
        return false;
    }
    while (!in.atEnd()) {
        const qint64 n = in.read(buffer.data(), FileHelper::kChunkSize);
        if (n <= 0 || out.write(buffer.data(), n) != n) {
            qCInfo(lcOrvCommon) << "copyFileSafely copy fail" << from << to;
            out.cancelWriting();
            return false;
        }
    }
    return FileHelper::commitWhole(out);
}

bool commitPdataJournal(const QStringList& sources, const QStringList& targets, const PdataJournalProbe& probe)
{
    if (targets.isEmpty() || sources.size() != targets.size())
        return false;
    if (!recoverPdataJournal(targets))
        return false;

    // While the journal exists, a target has a backup exactly when it
    // existed, so even a damaged journal can be rolled back.
    QByteArray journal;
    for (const QString& target : targets) {
        const QString backup = pdataBackupPath(targets, target);
        if (FileHelper::pathExists(target)) {
            journal.append(kExisted);
            if (!copyFileSafely(target, backup))
                return false;
        } else {
            journal.append(kAbsent);
            if (!removeIfPresent(backup))
                return false;
        }
        if (!proceed(probe))
            return false;
    }
    const QString journalPath = pdataJournalPath(targets);
    if (!writeJournal(journalPath, journal) || !proceed(probe))
        return false;

    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (!copyFileSafely(sources[i], targets[i])) {
            qCWarning(lcOrvCommon) << "commitPdataJournal cannot replace" << targets[i] << "by" << sources[i];
            return false;
        }
        if (!proceed(probe))
            return false;
    }

    if (!QFile::remove(journalPath)) {
        qCWarning(lcOrvCommon) << "commitPdataJournal cannot remove the journal" << journalPath;
        return false;
    }
    if (!proceed(probe))
        return false;
    for (const QString& target : targets) {
        QFile::remove(pdataBackupPath(targets, target));
        if (!proceed(probe))
            return false;
    }
    return true;
}

bool recoverPdataJournal(const QStringList& targets, const PdataJournalProbe& probe)
{
    const QString journalPath = pdataJournalPath(targets);
    if (journalPath.isEmpty() || !FileHelper::pathExists(journalPath))
        return true;
    QFile file(journalPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcOrvCommon) << "recoverPdataJournal cannot open" << journalPath << file.errorString();
        return false;
    }
    const QByteArray journal = file.readAll();
    const bool readFailed = file.error() != QFileDevice::NoError;
    file.close();
    if (readFailed) {
        qCWarning(lcOrvCommon) << "recoverPdataJournal cannot read" << journalPath;
        return false;
    }

    bool damaged = journal.size() != targets.size();
    for (qsizetype i = 0; !damaged && i < journal.size(); ++i)
        damaged = journal[i] != kExisted && journal[i] != kAbsent;
    const bool trusted = !damaged;

    QStringList leftAsTheyAre;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const QString& target = targets[i];
        if (trusted && journal[i] == kAbsent) {
            if (!removeIfPresent(target))
                return false;
        } else {
            const QString backup = backupToRestore(targets, target, trusted);
            if (backup.isEmpty()) {
                // Without its backup this target cannot go back; it stays
                // as it is rather than keep the draft from opening.
                damaged = true;
                leftAsTheyAre << target;
            } else if (!copyFileSafely(backup, target)) {
                qCWarning(lcOrvCommon) << "recoverPdataJournal cannot restore" << target << "from" << backup;
                return false;
            }
        }
        if (!proceed(probe))
            return false;
    }
    if (!QFile::remove(journalPath)) {
        qCWarning(lcOrvCommon) << "recoverPdataJournal cannot remove the journal" << journalPath;
        return false;
    }
    if (damaged) {
        qCWarning(lcOrvCommon).noquote()
            << "recoverPdataJournal: damaged journal" << journalPath << "bytes" << journal.toHex()
            << "; restored the targets with a backup, left as they were:" << leftAsTheyAre.join(QLatin1String(", "));
    }
    return proceed(probe);
}
