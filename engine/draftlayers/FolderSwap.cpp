#include "FolderSwap.h"

#include "CommonLogging.h"
#include "FileHelper.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {
const QString kSwapPrefix = QStringLiteral("swap_");
const QString kNoteSuffix = QStringLiteral(".target");
const QByteArray kMoving = QByteArrayLiteral("moving");
const QByteArray kDone = QByteArrayLiteral("done");

// The note: the target's absolute path, then the state of the swap.
bool writeNote(const QString& notePath, const QString& target, const QByteArray& state)
{
    const QByteArray text = QDir::cleanPath(QFileInfo(target).absoluteFilePath()).toUtf8() + '\n' + state;
    return FileHelper::writeBytes(notePath, text.constData(), text.size()) == text.size();
}

bool readNote(const QString& notePath, QString* target, QByteArray* state)
{
    const QByteArray text = FileHelper::readAll(notePath);
    const int split = text.indexOf('\n');
    if (split <= 0)
        return false;
    *target = QString::fromUtf8(text.left(split));
    *state = text.mid(split + 1);
    return QFileInfo(*target).isAbsolute();
}

class Steps {
public:
    explicit Steps(const FolderSwapProbe& probe) : m_probe(probe) {}
    // False when the probe stops the swap here.
    bool reach(FolderSwapStep step)
    {
        m_fault = m_probe ? m_probe(step) : FolderSwapFault::None;
        return m_fault != FolderSwapFault::Die;
    }
    bool failing() const { return m_fault == FolderSwapFault::Fail; }

private:
    const FolderSwapProbe& m_probe;
    FolderSwapFault m_fault = FolderSwapFault::None;
};
} // namespace

bool replaceFolder(const QString& source, const QString& target, const FolderSwapProbe& probe)
{
    const QFileInfo sourceInfo(source);
    const QFileInfo targetInfo(target);
    if (!sourceInfo.isDir() || !targetInfo.isDir())
        return false;
    const QString parked = sourceInfo.absolutePath() + QLatin1Char('/') + kSwapPrefix
                           + QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString note = parked + kNoteSuffix;
    FileHelper::deletePath(parked);
    if (FileHelper::pathExists(parked))
        return false;

    Steps steps(probe);
    if (!steps.reach(FolderSwapStep::WriteNote))
        return false;
    if (steps.failing() || !writeNote(note, target, kMoving)) {
        FileHelper::deletePath(note);
        return false;
    }
    if (!steps.reach(FolderSwapStep::MoveTargetAside))
        return false;
    if (steps.failing() || !FileHelper::rename(target, parked)) {
        FileHelper::deletePath(note);
        return false;
    }
    if (!steps.reach(FolderSwapStep::MoveSourceIn))
        return false;
    if (!steps.failing() && FileHelper::rename(source, target)) {
        // From here the parked folder is the old target and may go.
        writeNote(note, target, kDone);
        if (!steps.reach(FolderSwapStep::DeleteOld))
            return true;
        if (!steps.failing())
            FileHelper::deletePath(parked);
        if (!FileHelper::pathExists(parked))
            FileHelper::deletePath(note);
        return true;
    }
    if (!steps.reach(FolderSwapStep::MoveTargetBack))
        return false;
    if (!steps.failing() && FileHelper::rename(parked, target)) {
        FileHelper::deletePath(note);
        return false;
    }
    qCWarning(lcOrvCommon) << "replaceFolder target left parked" << parked << "for" << target;
    return false;
}

int recoverFolderSwaps(const QString& folder)
{
    int restored = 0;
    const QStringList notes =
        QDir(folder).entryList({kSwapPrefix + QLatin1Char('*') + kNoteSuffix}, QDir::Files | QDir::NoSymLinks);
    for (const QString& name : notes) {
        const QString notePath = folder + QLatin1Char('/') + name;
        const QString parked = notePath.chopped(kNoteSuffix.size());
        QString target;
        QByteArray state;
        if (!readNote(notePath, &target, &state)) {
            qCWarning(lcOrvCommon) << "recoverFolderSwaps unreadable note kept" << notePath;
            continue;
        }
        if (!QFileInfo(parked).isDir()) {
            // Nothing parked: the swap never moved the target, or finished.
            FileHelper::deletePath(notePath);
            continue;
        }
        if (state == kDone) {
            FileHelper::deletePath(parked);
            if (!FileHelper::pathExists(parked))
                FileHelper::deletePath(notePath);
            continue;
        }
        if (FileHelper::pathExists(target)) {
            qCWarning(lcOrvCommon) << "recoverFolderSwaps parked folder kept, its target exists" << parked << target;
            continue;
        }
        if (FileHelper::rename(parked, target)) {
            qCWarning(lcOrvCommon) << "recoverFolderSwaps put back" << parked << target;
            FileHelper::deletePath(notePath);
            ++restored;
        } else {
            qCWarning(lcOrvCommon) << "recoverFolderSwaps move back failed" << parked << target;
        }
    }
    return restored;
}
