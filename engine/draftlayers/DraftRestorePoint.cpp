#include "DraftRestorePoint.h"

#include "DraftEntity.h"
#include "EnginePaths.h"
#include "ExportDraftInfoModel.pb.h"
#include "FileHelper.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace {
// Drafts up to this version kept the actions of an auto-saved draft in the
// auto-save record; a restored folder makes those in memory stale.
constexpr int32_t kLastVersionWithAutoSaveLists = 46;

QString draftFolderOf(DraftEntity* draft)
{
    return draft && !draft->folderPath.isEmpty() ? draft->getFilePath(QString()) : QString();
}
} // namespace

DraftRestorePoint::DraftRestorePoint() = default;
DraftRestorePoint::~DraftRestorePoint() = default;

QString DraftRestorePoint::folder()
{
    const QString path = orv::paths::underWorkRoot(QStringLiteral("cache2/restorepoint"));
    QDir().mkpath(path);
    return path;
}

bool DraftRestorePoint::create(DraftEntity* draft)
{
    const QString parent = folder();
    // A swap that broke off earlier may have parked a draft here.
    recoverFolderSwaps(parent);
    reset();
    const QString draftPath = draftFolderOf(draft);
    if (draftPath.isEmpty())
        return false;
    copyPath = parent + QStringLiteral("/restore_point");
    if (FileHelper::pathExists(copyPath)) {
        FileHelper::deletePath(copyPath);
        if (FileHelper::pathExists(copyPath)) {
            FileHelper::deletePath(copyPath);
            reset();
            return false;
        }
    }
    if (!FileHelper::copyFolder(draftPath, copyPath)) {
        FileHelper::deletePath(copyPath);
        reset();
        return false;
    }
    valid = true;
    infoCopy = std::make_unique<ExportDraftInfo>(draft->infoSnapshot());
    infoPaintVer = infoCopy->paintver();
    recordedSize = FileHelper::pathBytes(copyPath);
    return true;
}

bool DraftRestorePoint::isIntact() const
{
    return valid && recordedSize != 0 && !copyPath.isEmpty() && infoCopy
           && FileHelper::pathBytes(copyPath) == recordedSize;
}

bool DraftRestorePoint::restore(DraftEntity* draft, const FolderSwapProbe& probe)
{
    const QString draftPath = draftFolderOf(draft);
    if (draftPath.isEmpty() || !valid)
        return false;
    if (recordedSize == 0 || copyPath.isEmpty() || !infoCopy || FileHelper::pathBytes(copyPath) != recordedSize)
        return false;
    if (!replaceFolder(copyPath, draftPath, probe))
        return false;
    if (infoPaintVer > kLastVersionWithAutoSaveLists || !infoCopy->isautosave())
        return false;
    infoCopy->set_isautosave(false);
    std::lock_guard<std::mutex> lock(draft->infoMutex);
    draft->autoDrawData.clear_redoundoactions();
    draft->autoDrawData.clear_afundoredo4reopen();
    draft->autoDrawData.clear_allactions();
    draft->autoBrushData.mutable_brushinfos()->clear();
    return true;
}

bool DraftRestorePoint::remove(bool forget)
{
    if (copyPath.isEmpty())
        return false;
    bool gone = true;
    if (FileHelper::pathExists(copyPath)) {
        FileHelper::deletePath(copyPath);
        gone = !FileHelper::pathExists(copyPath);
    }
    if (forget)
        reset();
    return gone;
}

void DraftRestorePoint::reset()
{
    valid = false;
    copyPath.clear();
    recordedSize = 0;
    infoCopy.reset();
    infoPaintVer = 0;
}
