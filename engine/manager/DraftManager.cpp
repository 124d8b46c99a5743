#include "DraftManager.h"

#include "Database.h"
#include "DraftEntity.h"
#include "DraftPackage.h"
#include "DraftRuntime.h"
#include "DraftsLog.h"
#include "EnginePaths.h"
#include "UndoDataFiles.h"
#include "common/FileHelper.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <utility>

namespace {

const QString kRootId = QStringLiteral("__root__");
constexpr qint64 kSlowQueryMs = 500;

using Lock = std::lock_guard<std::recursive_mutex>;

template <class T>
void appendOnce(QList<T*>& list, T* item)
{
    if (item && !list.contains(item))
        list << item;
}

QString draftIdOf(DraftEntity* draft)
{
    return draft->getId();
}

bool hasSourceFile(const DraftEntity& draft)
{
    return !draft.createFromPsdPath.isEmpty() || !draft.createFromGifPath.isEmpty()
        || !draft.createFromImagePath.isEmpty();
}

// The draft's folder, when it is one the catalogue may remove: directly
// inside the drafts folder.
bool isRemovableDraftFolder(const QString& folder)
{
    const QString drafts = orv::paths::draftsDir();
    return orv::paths::isInsideFolder(folder, drafts)
        && QFileInfo(QDir::cleanPath(folder)).absolutePath() == QDir::cleanPath(drafts);
}

// Deletes what the draft leaves outside its folder: undo data, reference
// images and the action log.
void deleteSideFolders(const QString& id)
{
    if (!orv::paths::isPlainFileName(id))
        return;
    qCInfo(lcOrvDrafts) << "deleteFromDisk deleteCache" << orv::undo::getDraftUndoRedoDirPath(id);
    orv::undo::deleteDraftUndoRedoDir(id);
    qCInfo(lcOrvDrafts) << "DrawInfo::deleteFolder" << id;
    FileHelper::deletePath(orv::paths::pathInsideFolder(orv::paths::referencesDir(), id));
    FileHelper::deletePath(orv::paths::pathInsideFolder(orv::paths::underWorkRoot(QStringLiteral("cache2/draftLog")), id));
}

} // namespace

DraftManager::Services& DraftManager::services()
{
    static Services s = defaultServices();
    return s;
}

DraftManager::Services DraftManager::defaultServices()
{
    Services s;
    s.rescue = [](DraftEntity* damaged) { return damaged ? damaged->rescue() : nullptr; };
    installPackageServices(s);
    return s;
}

OrvDraftManager* OrvDraftManager::getDraftManager()
{
    return DraftManager::getInstance();
}

DraftManager::DraftManager() = default;

bool DraftManager::isBuiltin(const OrvFolder* folder) const
{
    return folder == &m_root || folder == &m_recycleBin;
}

QString DraftManager::idOf(OrvFolder* folder)
{
    return folder ? folder->id() : kRootId;
}

void DraftManager::ensureBuilt()
{
    if (m_rootBuilt)
        return;
    m_rootBuilt = true;
    buildRoot();
}

OrvFolder* DraftManager::getRootFolder()
{
    Lock lock(m_mutex);
    ensureBuilt();
    return &m_root;
}

OrvFolder* DraftManager::getRecyclebinRoot()
{
    Lock lock(m_mutex);
    ensureBuilt();
    return &m_recycleBin;
}

void DraftManager::forgetTree()
{
    Lock lock(m_mutex);
    m_rootBuilt = false;
    m_retiredDrafts += std::exchange(m_drafts, {});
    m_retiredFolders += std::exchange(m_folders, {});
}

void DraftManager::buildRoot()
{
    FileHelper::emptyFolder(orv::paths::tmpDir());
    orv::drafts::postGlobalIo(0, [] {
        FileHelper::deletePath(orv::paths::underWorkRoot(QStringLiteral("brushThumbs")));
        FileHelper::deletePath(orv::paths::underWorkRoot(QStringLiteral("brushThumbs2")));
    });

    DraftFolderEntity::Fields root;
    root.id = kRootId;
    root.name = QStringLiteral("根目录");
    root.isBuiltin = true;
    m_root.setFields(root);
    DraftFolderEntity::Fields bin = root;
    bin.name = QStringLiteral("回收站");
    m_recycleBin.setFields(bin);

    Database* db = Database::getInstance();
    const QList<DraftFolderEntity*> storedFolders = db->getDraftFolders();
    const QList<DraftEntity*> storedDrafts = db->getDrafts();
    QSet<QString> storedIds;
    for (DraftEntity* draft : storedDrafts)
        storedIds.insert(draft->getId());
    orv::package::removeInterruptedImports(storedIds);
    const int64_t now = orv::drafts::nowMs();
    auto expiredByTime = [now](int64_t recycleTime) {
        return recycleTime > 0 && now - recycleTime > kRecycleKeepMs;
    };

    // Drafts whose folders are all missing mean the storage is not there
    // (yet): nothing is expired then, so nothing is lost.
    bool anyFolderPresent = storedDrafts.isEmpty();
    for (DraftEntity* draft : storedDrafts)
        anyFolderPresent = anyFolderPresent || QFileInfo(draft->getFilePath(QString())).isDir();
    const bool storagePresent = QFileInfo(orv::paths::draftsDir()).isDir() && anyFolderPresent;
    if (!storagePresent)
        qCWarning(lcOrvDrafts) << "drafts storage not found; nothing is expired" << orv::paths::draftsDir();

    QList<DraftFolderEntity*> expiredFolders;
    for (DraftFolderEntity* folder : storedFolders) {
        if (storagePresent && expiredByTime(folder->recycleTime()))
            expiredFolders << folder;
        else
            m_folders << folder;
    }

    QList<DraftEntity*> expiredDrafts;
    for (DraftEntity* draft : storedDrafts) {
        if (!QFileInfo(draft->getFilePath(QString())).isDir()) {
            // Kept in the database for when its storage comes back.
            qCInfo(lcOrvDrafts) << "draft folder missing, draft not listed" << draft->getId();
            delete draft;
            continue;
        }
        const bool noRecords = draft->hasNoPaintData();
        if (storagePresent && (expiredByTime(draft->getRecycleTime()) || (noRecords && !draft->hasLayerFiles()))) {
            expiredDrafts << draft;
            continue;
        }
        if (noRecords)
            qCInfo(lcOrvDrafts) << "draft without records kept for rescue" << draft->getId();
        m_drafts << draft;
    }

    for (DraftFolderEntity* folder : std::as_const(m_folders)) {
        const QString parent = folder->parentId();
        if (!parent.isEmpty() && parent != kRootId && !findFolder(parent))
            folder->setParentId(kRootId);
    }
    for (DraftEntity* draft : std::as_const(m_drafts)) {
        const QString parent = draft->getParentFolderId();
        if (!parent.isEmpty() && parent != kRootId && !findFolder(parent))
            draft->editInfo([](ExportDraftInfo& info) { info.set_parentfolderid(kRootId.toStdString()); });
    }

    if (!expiredFolders.isEmpty() || !expiredDrafts.isEmpty()) {
        // Held until the removal below frees them.
        m_retiredFolders += expiredFolders;
        m_retiredDrafts += expiredDrafts;
        orv::drafts::postGlobalIo(kExpiryDelayMs,
                                  [this, expiredFolders, expiredDrafts] { removeExpired(expiredFolders, expiredDrafts); });
    }
}

void DraftManager::removeExpired(const QList<DraftFolderEntity*>& folders, const QList<DraftEntity*>& drafts)
{
    Lock lock(m_mutex);
    // Only what is really gone from disk and database is forgotten; the rest
    // is tried again at the next start.
    QList<DraftFolderEntity*> collectedFolders;
    QList<DraftEntity*> collectedDrafts;
    for (DraftFolderEntity* folder : folders) {
        appendOnce(collectedFolders, folder);
        QList<DraftFolderEntity*> visited;
        collectRecycledWith(folder, folder->recycleTime(), &collectedFolders, &collectedDrafts, visited);
    }
    for (DraftEntity* draft : drafts)
        appendOnce(collectedDrafts, draft);
    if (!deleteAll(collectedFolders, collectedDrafts)) {
        qCWarning(lcOrvDrafts) << "expired drafts not deleted; kept for the next start";
        return;
    }
    for (DraftFolderEntity* folder : folders)
        m_retiredFolders.removeOne(folder);
    for (DraftEntity* draft : drafts)
        m_retiredDrafts.removeOne(draft);
    qDeleteAll(folders);
    qDeleteAll(drafts);
}

DraftFolderEntity* DraftManager::findFolder(const QString& id) const
{
    for (DraftFolderEntity* folder : m_folders)
        if (folder->id() == id)
            return folder;
    return nullptr;
}

OrvFolder* DraftManager::getFolderById(QString id)
{
    Lock lock(m_mutex);
    return findFolder(id);
}

OrvDraft* DraftManager::getDraftById(QString id)
{
    Lock lock(m_mutex);
    for (DraftEntity* draft : std::as_const(m_drafts))
        if (draft->getId() == id)
            return draft;
    return nullptr;
}

QString DraftManager::getDraftPath(QString id)
{
    if (id.isEmpty())
        return {};
    if (!orv::paths::isPlainFileName(id)) {
        qCWarning(lcOrvDrafts) << "draft path refused for id" << id;
        return {};
    }
    return orv::paths::pathInsideFolder(orv::paths::draftsDir(), id);
}

template <class Item, class RecycleOf, class ParentOf>
QList<Item*> DraftManager::children(const QList<Item*>& items, DraftFolderEntity* folder, RecycleOf recycleOf,
                                    ParentOf parentOf, const char* slowText)
{
    QElapsedTimer timer;
    timer.start();
    const DraftFolderEntity::Fields self = folder->fields();
    const bool builtin = isBuiltin(folder);
    const bool recycleMode = folder == &m_recycleBin || isRecycled(self.recycleTime);
    QList<Item*> result;
    for (Item* item : items) {
        if (isRecycled(recycleOf(item)) != recycleMode)
            continue;
        const QString parent = parentOf(item);
        bool take = false;
        if (!builtin) {
            take = parent == self.id;
        } else if (parent.isEmpty() || parent == kRootId) {
            take = true;
        } else if (DraftFolderEntity* parentFolder = findFolder(parent)) {
            // A recycled item in a live folder shows at the top of the bin;
            // a live item in a recycled folder shows at the root.
            take = isRecycled(parentFolder->recycleTime()) != recycleMode;
        } else {
            take = true;
        }
        if (take)
            result << item;
    }
    if (timer.elapsed() > kSlowQueryMs)
        qCInfo(lcOrvDrafts) << slowText << self.name << timer.elapsed();
    return result;
}

QList<OrvFolder*> DraftManager::getSubFolders(DraftFolderEntity* folder)
{
    Lock lock(m_mutex);
    QList<OrvFolder*> result;
    if (!folder)
        return result;
    const QList<DraftFolderEntity*> found = children(
        m_folders, folder, [](DraftFolderEntity* f) { return f->recycleTime(); },
        [](DraftFolderEntity* f) { return f->parentId(); }, "getSubFolders slow");
    for (DraftFolderEntity* f : found)
        result << f;
    return result;
}

QList<OrvDraft*> DraftManager::getSubDrafts(DraftFolderEntity* folder)
{
    Lock lock(m_mutex);
    QList<OrvDraft*> result;
    if (!folder)
        return result;
    const QList<DraftEntity*> found = children(
        m_drafts, folder, [](DraftEntity* d) { return d->getRecycleTime(); },
        [](DraftEntity* d) { return d->getParentFolderId(); },
        "getSubDrafts slow");
    for (DraftEntity* d : found)
        result << d;
    return result;
}

void DraftManager::collectTree(DraftFolderEntity* folder, QList<DraftFolderEntity*>* folders,
                               QList<DraftEntity*>* drafts, QList<DraftFolderEntity*>& visited)
{
    // A cycle left in stored data must not make this run forever.
    if (visited.contains(folder))
        return;
    visited << folder;
    if (drafts)
        for (OrvDraft* d : getSubDrafts(folder))
            appendOnce(*drafts, static_cast<DraftEntity*>(d));
    for (OrvFolder* f : getSubFolders(folder)) {
        auto* sub = static_cast<DraftFolderEntity*>(f);
        if (folders)
            appendOnce(*folders, sub);
        collectTree(sub, folders, drafts, visited);
    }
}

void DraftManager::collectRecycledWith(DraftFolderEntity* folder, int64_t time, QList<DraftFolderEntity*>* folders,
                                       QList<DraftEntity*>* drafts, QList<DraftFolderEntity*>& visited)
{
    if (visited.contains(folder))
        return;
    visited << folder;
    if (drafts)
        for (OrvDraft* d : getSubDrafts(folder))
            if (d->getRecycleTime() == time)
                appendOnce(*drafts, static_cast<DraftEntity*>(d));
    for (OrvFolder* f : getSubFolders(folder)) {
        auto* sub = static_cast<DraftFolderEntity*>(f);
        if (sub->recycleTime() != time)
            continue;
        if (folders)
            appendOnce(*folders, sub);
        collectRecycledWith(sub, time, folders, drafts, visited);
    }
}

void DraftManager::collectForRecovery(const QList<OrvFolder*>& given, const QList<OrvDraft*>& givenDrafts,
                                      QList<DraftFolderEntity*>& folders, QList<DraftEntity*>& drafts)
{
    for (OrvFolder* f : given) {
        if (!f || isBuiltin(f))
            continue;
        auto* folder = static_cast<DraftFolderEntity*>(f);
        appendOnce(folders, folder);
        QList<DraftFolderEntity*> visited;
        collectRecycledWith(folder, folder->recycleTime(), &folders, &drafts, visited);
    }
    for (OrvDraft* d : givenDrafts)
        appendOnce(drafts, asDraftEntity(d));
}

bool DraftManager::storeDraft(DraftEntity* draft)
{
    return draft->saveInfo() && Database::getInstance()->addOrUpdateDraft(draft, nullptr);
}

bool DraftManager::applyAll(const QList<DraftFolderEntity*>& folders, const FolderChange& folderChange,
                            const QList<DraftEntity*>& drafts, const DraftChange& draftChange)
{
    Database* db = Database::getInstance();
    Database::Transaction transaction;
    if (!transaction.isActive())
        return false;
    QList<DraftFolderEntity::Fields> foldersBefore;
    QList<ExportDraftInfo> draftsBefore;
    QList<DraftEntity*> infoWritten;
    bool ok = true;
    for (DraftFolderEntity* folder : folders) {
        DraftFolderEntity::Fields fields = folder->fields();
        foldersBefore << fields;
        folderChange(fields);
        folder->setFields(fields);
        ok = db->addOrUpdateDraftFolder(folder);
        if (!ok)
            break;
    }
    for (int i = 0; ok && i < drafts.size(); ++i) {
        DraftEntity* draft = drafts.at(i);
        draftsBefore << draft->infoSnapshot();
        draft->editInfo(draftChange);
        ok = draft->saveInfo();
        if (ok)
            infoWritten << draft;
        ok = ok && db->addOrUpdateDraft(draft, nullptr);
    }
    if (ok && transaction.commit())
        return true;

    transaction.rollback();
    for (int i = int(draftsBefore.size()) - 1; i >= 0; --i) {
        const ExportDraftInfo before = draftsBefore.at(i);
        drafts.at(i)->editInfo([&before](ExportDraftInfo& info) { info = before; });
    }
    for (DraftEntity* draft : infoWritten)
        if (!draft->saveInfo())
            qCWarning(lcOrvDrafts) << "info of a draft could not be put back" << draft->getId();
    for (int i = int(foldersBefore.size()) - 1; i >= 0; --i)
        folders.at(i)->setFields(foldersBefore.at(i));
    qCWarning(lcOrvDrafts) << "catalogue change not stored; nothing changed";
    return false;
}

bool DraftManager::deleteAll(const QList<DraftFolderEntity*>& folders, const QList<DraftEntity*>& drafts)
{
    Database* db = Database::getInstance();
    Database::Transaction transaction;
    if (!transaction.isActive())
        return false;
    struct Moved {
        QString from;
        QString to;
    };
    QList<Moved> moved;
    bool ok = true;
    for (DraftFolderEntity* folder : folders) {
        qCInfo(lcOrvDrafts) << "deleteFromDisk deleteDraftFolder" << folder->id();
        ok = db->deleteDraftFolder(folder->id());
        if (!ok)
            break;
    }
    for (int i = 0; ok && i < drafts.size(); ++i) {
        DraftEntity* draft = drafts.at(i);
        const QString folder = draft->getFilePath(QString());
        if (QFileInfo::exists(folder)) {
            if (!isRemovableDraftFolder(folder)) {
                qCWarning(lcOrvDrafts) << "draft folder outside the drafts folder is not deleted" << folder;
            } else {
                // Moved aside first, so that a failed step can put it back.
                const QString aside = orv::paths::genNewTmpFilePath();
                if (!QDir().rename(folder, aside)) {
                    qCWarning(lcOrvDrafts) << "draft folder cannot be removed" << folder;
                    ok = false;
                    break;
                }
                moved << Moved{folder, aside};
            }
        }
        ok = db->deleteDraft(draftIdOf(draft));
    }
    if (!ok || !transaction.commit()) {
        transaction.rollback();
        for (int i = int(moved.size()) - 1; i >= 0; --i)
            if (!QDir().rename(moved.at(i).to, moved.at(i).from))
                qCWarning(lcOrvDrafts) << "draft folder could not be put back" << moved.at(i).from << moved.at(i).to;
        qCWarning(lcOrvDrafts) << "deleteFromDisk failed; nothing deleted";
        return false;
    }

    for (DraftFolderEntity* folder : folders) {
        if (m_folders.removeOne(folder))
            m_retiredFolders << folder;
    }
    for (DraftEntity* draft : drafts) {
        if (m_drafts.removeOne(draft))
            m_retiredDrafts << draft;
        deleteSideFolders(draftIdOf(draft));
    }
    for (const Moved& m : moved)
        if (!QDir(m.to).removeRecursively())
            qCInfo(lcOrvDrafts) << "deleted draft folder left in tmp" << m.to;
    return true;
}

bool DraftManager::remove(QList<OrvFolder*> folders, QList<OrvDraft*> drafts)
{
    Lock lock(m_mutex);
    QList<DraftFolderEntity*> collectedFolders;
    QList<DraftEntity*> collectedDrafts;
    for (OrvFolder* f : folders) {
        if (!f || isBuiltin(f))
            continue;
        auto* folder = static_cast<DraftFolderEntity*>(f);
        appendOnce(collectedFolders, folder);
        QList<DraftFolderEntity*> visited;
        collectTree(folder, &collectedFolders, &collectedDrafts, visited);
    }
    for (OrvDraft* d : drafts)
        appendOnce(collectedDrafts, asDraftEntity(d));
    const int64_t now = orv::drafts::nowMs();
    return applyAll(
        collectedFolders, [now](DraftFolderEntity::Fields& f) { f.recycleTime = now; }, collectedDrafts,
        [now](ExportDraftInfo& info) { info.set_recycletime(now); });
}

bool DraftManager::recover(QList<OrvFolder*> folders, QList<OrvDraft*> drafts)
{
    Lock lock(m_mutex);
    QList<DraftFolderEntity*> collectedFolders;
    QList<DraftEntity*> collectedDrafts;
    collectForRecovery(folders, drafts, collectedFolders, collectedDrafts);
    return applyAll(
        collectedFolders, [](DraftFolderEntity::Fields& f) { f.recycleTime = 0; }, collectedDrafts,
        [](ExportDraftInfo& info) { info.set_recycletime(0); });
}

bool DraftManager::deleteFromDisk(QList<OrvFolder*> folders, QList<OrvDraft*> drafts)
{
    Lock lock(m_mutex);
    QList<DraftFolderEntity*> collectedFolders;
    QList<DraftEntity*> collectedDrafts;
    collectForRecovery(folders, drafts, collectedFolders, collectedDrafts);
    return deleteAll(collectedFolders, collectedDrafts);
}

bool DraftManager::clearRecyclebin()
{
    Lock lock(m_mutex);
    QList<DraftFolderEntity*> collectedFolders;
    QList<DraftEntity*> collectedDrafts;
    QList<DraftFolderEntity*> visited;
    collectTree(&m_recycleBin, &collectedFolders, &collectedDrafts, visited);
    qCInfo(lcOrvDrafts) << "clearRecyclebin" << collectedFolders.size() << collectedDrafts.size();
    QList<OrvFolder*> folders;
    QList<OrvDraft*> drafts;
    for (DraftFolderEntity* f : collectedFolders)
        folders << f;
    for (DraftEntity* d : collectedDrafts)
        drafts << d;
    return deleteFromDisk(folders, drafts);
}

bool DraftManager::isInsideTree(DraftFolderEntity* folder, const QString& ancestorId) const
{
    // Walks up from folder; a cycle in stored data ends the walk.
    QList<const DraftFolderEntity*> seen;
    for (const DraftFolderEntity* f = folder; f && !seen.contains(f); f = findFolder(f->fields().parentId)) {
        if (f->fields().id == ancestorId)
            return true;
        seen << f;
    }
    return false;
}

bool DraftManager::move(QList<OrvFolder*> folders, QList<OrvDraft*> drafts, OrvFolder* target)
{
    Lock lock(m_mutex);
    const QString targetId = idOf(target ? target : &m_root);
    auto* targetFolder = target && !isBuiltin(target) ? static_cast<DraftFolderEntity*>(target) : nullptr;
    QList<DraftFolderEntity*> moving;
    for (OrvFolder* f : folders) {
        if (!f || isBuiltin(f))
            continue;
        auto* folder = static_cast<DraftFolderEntity*>(f);
        if (f == target || (targetFolder && isInsideTree(targetFolder, folder->id()))) {
            qCWarning(lcOrvDrafts) << "move refused: folder into its own sub-folder" << folder->id() << targetId;
            return false;
        }
        appendOnce(moving, folder);
    }
    QList<DraftEntity*> movingDrafts;
    for (OrvDraft* d : drafts)
        appendOnce(movingDrafts, asDraftEntity(d));
    const std::string parent = targetId.toStdString();
    return applyAll(
        moving, [&targetId](DraftFolderEntity::Fields& f) { f.parentId = targetId; }, movingDrafts,
        [&parent](ExportDraftInfo& info) { info.set_parentfolderid(parent); });
}

OrvFolder* DraftManager::createFolderWithId(QString name, QString id, OrvFolder* parent)
{
    Lock lock(m_mutex);
    auto* folder = new DraftFolderEntity();
    DraftFolderEntity::Fields f;
    f.id = id;
    f.name = name;
    f.parentId = idOf(parent ? parent : &m_root);
    f.createTime = f.modifyTime = orv::drafts::nowMs();
    f.userId = orv::drafts::currentUserId();
    folder->setFields(f);
    if (!Database::getInstance()->addOrUpdateDraftFolder(folder)) {
        delete folder;
        return nullptr;
    }
    m_folders << folder;
    return folder;
}

OrvFolder* DraftManager::createFolder(QString name, OrvFolder* parent)
{
    return createFolderWithId(name, QUuid::createUuid().toString(QUuid::Id128), parent);
}

OrvDraft* DraftManager::createDraft(NewDraftParams* params, OrvFolder* parent)
{
    if (!params)
        return nullptr;
    Lock lock(m_mutex);
    DraftEntity* draft = DraftEntity::createNew(*params);
    if (!draft)
        return nullptr;
    const std::string parentId = idOf(parent ? parent : &m_root).toStdString();
    draft->editInfo([&parentId](ExportDraftInfo& info) { info.set_parentfolderid(parentId); });
    // A draft made from a file is staged where it stands: marked as an
    // import's and without a row until its import went through, so that the
    // next start removes what a killed import left.
    if (hasSourceFile(*draft)) {
        if (!orv::package::markAsImporting(draft->getPath())) {
            qCWarning(lcOrvDrafts) << "createDraft cannot mark the draft folder" << draft->getPath();
            FileHelper::deletePath(draft->getPath());
            delete draft;
            return nullptr;
        }
        draft->importing = true;
    }
    if (!Database::getInstance()->addOrUpdateDraft(draft, nullptr)) {
        markDraftExpired(draft);
        delete draft;
        return nullptr;
    }
    draft->saveInfo();
    m_drafts << draft;
    return draft;
}

bool DraftManager::adoptCreatedDraft(DraftEntity* draft)
{
    Lock lock(m_mutex);
    if (!draft || !draft->importing)
        return true;
    draft->importing = false;
    if (!storeDraft(draft)) {
        draft->importing = true;
        qCWarning(lcOrvDrafts) << "imported draft not stored; the next start removes it" << draft->getId();
        return false;
    }
    if (!QFile::remove(QDir(draft->getPath()).filePath(QLatin1String(orv::package::kImportingMarker))))
        qCWarning(lcOrvDrafts) << "import mark of a stored draft left for the next start" << draft->getPath();
    return true;
}

void DraftManager::markDraftExpired(DraftEntity* draft)
{
    if (draft->importing) {
        // Never stored: nothing of it is kept.
        Lock lock(m_mutex);
        qCInfo(lcOrvDrafts) << "draft of an import that did not go through removed" << draft->getId();
        if (m_drafts.removeOne(draft))
            m_retiredDrafts << draft;
        FileHelper::deletePath(draft->getPath());
        return;
    }
    const int64_t past = orv::drafts::nowMs() - kExpiredAgeMs;
    draft->editInfo([past](ExportDraftInfo& info) {
        info.set_recycletime(past);
        info.clear_parentfolderid();
    });
    storeDraft(draft);
}

OrvDraft* DraftManager::createDraftFromLocal(QString folderPath, OrvFolder* parent, QString* error)
{
    const QFileInfo folderInfo(folderPath);
    if (!folderInfo.isDir()) {
        if (error)
            *error = QStringLiteral("folder指定的路径不是目录");
        return nullptr;
    }
    const QString infoPath = QDir(folderPath).filePath(QStringLiteral("info"));
    if (!QFileInfo::exists(infoPath)) {
        if (error)
            *error = QStringLiteral("info文件不存在") + QFileInfo(infoPath).absoluteFilePath();
        return nullptr;
    }
    QFile file(infoPath);
    ExportDraftInfo record;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (!record.ParseFromArray(bytes.constData(), int(bytes.size())))
            qCInfo(lcOrvDrafts) << "createDraftFromLocal info does not parse" << infoPath;
    }

    Lock lock(m_mutex);
    const QString id = QDir(folderInfo.absoluteFilePath()).dirName();
    auto* draft = static_cast<DraftEntity*>(getDraftById(id));
    if (draft) {
        // The folder's name stays the draft's id whatever the file says.
        draft->editInfo([&record, &id](ExportDraftInfo& info) {
            info = record;
            info.set_foldername(id.toStdString());
        });
    }
    else
        draft = DraftEntity::fromFolderInfo(id, record);
    if (!draft)
        return nullptr;
    const std::string parentId = idOf(parent ? parent : &m_root).toStdString();
    draft->editInfo([&parentId](ExportDraftInfo& info) { info.set_parentfolderid(parentId); });
    draft->saveInfo();
    Database::getInstance()->addOrUpdateDraft(draft, nullptr);
    m_drafts.removeOne(draft);
    m_drafts << draft;
    return draft;
}

OrvDraft* DraftManager::registerDraftFolder(QString folderPath, int originKind, QString originText,
                                            OrvFolder* parent, QString* error)
{
    const QFileInfo folderInfo(folderPath);
    if (!folderInfo.isDir()) {
        if (error)
            *error = QStringLiteral("folder指定的路径不是目录");
        return nullptr;
    }
    // Its name becomes the draft id, so only a folder directly inside the
    // drafts folder can be the draft's folder.
    if (!isRemovableDraftFolder(folderInfo.absoluteFilePath())) {
        if (error)
            *error = QStringLiteral("folder指定的路径不在引擎的草稿目录内");
        return nullptr;
    }
    ExportDraftInfo fresh;
    const QString name = QDir(folderInfo.absoluteFilePath()).dirName();
    fresh.set_foldername(name.toStdString());
    DraftEntity* draft = DraftEntity::fromFolderInfo(name, fresh);
    if (!draft)
        return nullptr;
    Lock lock(m_mutex);
    const std::string parentId = idOf(parent ? parent : &m_root).toStdString();
    draft->editInfo([&parentId](ExportDraftInfo& info) { info.set_parentfolderid(parentId); });
    draft->originKind = originKind;
    draft->originText = originText;
    draft->saveInfo();
    markDraftExpired(draft);
    m_retiredDrafts << draft;
    return draft;
}

void DraftManager::discardDraftFolder(DraftEntity* draft)
{
    const QString folder = draft->getFilePath(QString());
    if (isRemovableDraftFolder(folder))
        FileHelper::deletePath(folder);
}

QList<OrvDraft*> DraftManager::copyDraft(QList<OrvDraft*> drafts, OrvFolder* target)
{
    Lock lock(m_mutex);
    QList<DraftEntity*> clones;
    for (OrvDraft* d : drafts) {
        DraftEntity* source = asDraftEntity(d);
        if (DraftEntity* clone = source ? DraftEntity::cloneDraft(source, QString()) : nullptr)
            clones << clone;
    }
    m_drafts << clones;
    QList<OrvDraft*> result;
    for (DraftEntity* clone : clones)
        result << clone;
    if (!clones.isEmpty() && !move({}, result, target)) {
        // Copies that cannot be stored would be lost at the next start.
        for (DraftEntity* clone : clones) {
            m_drafts.removeOne(clone);
            discardDraftFolder(clone);
            delete clone;
        }
        return {};
    }
    return result;
}

DraftEntity* DraftManager::cloneDraft(DraftEntity* draft, OrvFolder* target, const QString& newName,
                                      const QSet<QString>& layerFilesLeftOut)
{
    Lock lock(m_mutex);
    DraftEntity* clone = draft ? DraftEntity::cloneDraft(draft, newName, layerFilesLeftOut) : nullptr;
    if (!clone)
        return nullptr;
    m_drafts << clone;
    if (move({}, {clone}, target))
        return clone;
    m_drafts.removeOne(clone);
    discardDraftFolder(clone);
    delete clone;
    return nullptr;
}

void DraftManager::assignIdentity(DraftEntity* draft, const QString& folderPath, const ExportDraftInfo& info)
{
    if (!draft)
        return;
    Lock lock(m_mutex);
    draft->folderPath = folderPath;
    draft->forgetCachedPaths();
    draft->editInfo([&info](ExportDraftInfo& own) { own = info; });
}

OrvDraft* DraftManager::rescueDraft(OrvDraft* draft)
{
    const auto& rescue = services().rescue;
    DraftEntity* source = asDraftEntity(draft);
    DraftEntity* repaired = rescue && source ? rescue(source) : nullptr;
    if (!repaired)
        return nullptr;
    Lock lock(m_mutex);
    if (!storeDraft(repaired)) {
        discardDraftFolder(repaired);
        delete repaired;
        return nullptr;
    }
    m_drafts << repaired;
    return repaired;
}

ImportOrvResult DraftManager::importOrvFile(QString packagePath, OrvFolder* target)
{
    const auto& import = services().importOrvFile;
    if (!import) {
        qCWarning(lcOrvDrafts) << "draft package import is not available" << packagePath;
        return {};
    }
    return import(packagePath, target);
}

ImportOrvResult DraftManager::importMarketOrvFile(QString packagePath, OrvFolder* target, int sellerId,
                                                  QString sellerNick)
{
    const auto& import = services().importMarketOrvFile;
    if (!import) {
        qCWarning(lcOrvDrafts) << "draft package import is not available" << packagePath;
        return {};
    }
    return import(packagePath, target, sellerId, sellerNick);
}

bool DraftManager::exportDraft(QList<OrvDraft*> drafts, QString packagePath, bool withLog)
{
    const auto& exportPackage = services().exportDraft;
    if (!exportPackage) {
        qCWarning(lcOrvDrafts) << "draft package export is not available" << packagePath;
        return false;
    }
    return exportPackage(drafts, packagePath, withLog);
}

void DraftManager::touchParentFolders(DraftEntity* draft)
{
    if (!draft)
        return;
    Lock lock(m_mutex);
    const int64_t modified = draft->getModifyTime();
    QString id = draft->getParentFolderId();
    for (int i = 0; i < kTouchDepth; ++i) {
        if (id == kRootId)
            return;
        DraftFolderEntity* folder = findFolder(id);
        if (!folder)
            return;
        folder->setModifyTime(modified);
        Database::getInstance()->addOrUpdateDraftFolder(folder);
        id = folder->parentId();
        if (id.isEmpty())
            return;
    }
}

void DraftManager::renameFolder(DraftFolderEntity* folder, const QString& name)
{
    if (!folder || name.isEmpty() || isBuiltin(folder))
        return;
    Lock lock(m_mutex);
    DraftFolderEntity::Fields fields = folder->fields();
    const DraftFolderEntity::Fields before = fields;
    fields.name = name;
    folder->setFields(fields);
    if (!Database::getInstance()->addOrUpdateDraftFolder(folder)) {
        qCWarning(lcOrvDrafts) << "folder rename not stored; name kept" << before.name;
        folder->setFields(before);
    }
}
