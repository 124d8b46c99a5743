#pragma once

#include "DraftFolderEntity.h"
#include "common/Single.h"
#include "api/OrvDraftManager.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <mutex>

class DraftEntity;
class ExportDraftInfo;

// The engine's catalogue of drafts and draft folders: a tree under the
// built-in root folder and the built-in recycle bin (both with the id
// "__root__"), written through to the engine database and the drafts' info
// files. One lock serialises every operation, so the host's GUI thread, the
// host's import worker and the engine's global IO thread may call it at the
// same time. Entities taken out of the lists are never destroyed: the host
// may still hold them.
class DraftManager final : public OrvDraftManager, public Single<DraftManager> {
public:
    static constexpr int64_t kRecycleKeepMs = 604800000;  // 7 days
    static constexpr int64_t kExpiredAgeMs = 25920000000; // 300 days
    static constexpr int64_t kExpiryDelayMs = 30000;
    static constexpr int kTouchDepth = 10;

    // Parts of the catalogue built elsewhere: draft packages and the rescue
    // copy of a damaged draft. Each is installed by its owner; unset, the
    // operation yields nothing. The engine starts with defaultServices().
    struct Services {
        std::function<ImportOrvResult(const QString& packagePath, OrvFolder* target)> importOrvFile;
        std::function<ImportOrvResult(const QString& packagePath, OrvFolder* target, int sellerId,
                                      const QString& sellerNick)>
            importMarketOrvFile;
        std::function<bool(const QList<OrvDraft*>& drafts, const QString& packagePath, bool withLog)> exportDraft;
        std::function<DraftEntity*(DraftEntity* damaged)> rescue;
    };
    static Services& services();
    // The rescue copy of the draft entity and the draft package operations.
    static Services defaultServices();

    OrvFolder* getRootFolder() override;
    OrvFolder* getRecyclebinRoot() override;
    OrvFolder* getFolderById(QString id) override;
    OrvDraft* getDraftById(QString id) override;
    QString getDraftPath(QString id) override;
    OrvFolder* createFolderWithId(QString name, QString id, OrvFolder* parent) override;
    OrvFolder* createFolder(QString name, OrvFolder* parent) override;
    OrvDraft* createDraft(NewDraftParams* params, OrvFolder* parent) override;
    OrvDraft* createDraftFromLocal(QString folderPath, OrvFolder* parent, QString* error) override;
    OrvDraft* registerDraftFolder(QString folderPath, int originKind, QString originText, OrvFolder* parent,
                                  QString* error) override;
    bool remove(QList<OrvFolder*> folders, QList<OrvDraft*> drafts) override;
    bool deleteFromDisk(QList<OrvFolder*> folders, QList<OrvDraft*> drafts) override;
    bool recover(QList<OrvFolder*> folders, QList<OrvDraft*> drafts) override;
    bool clearRecyclebin() override;
    QList<OrvDraft*> copyDraft(QList<OrvDraft*> drafts, OrvFolder* target) override;
    // Refuses (false, nothing changed) to move a folder into itself or below.
    bool move(QList<OrvFolder*> folders, QList<OrvDraft*> drafts, OrvFolder* target) override;
    ImportOrvResult importOrvFile(QString packagePath, OrvFolder* target) override;
    bool exportDraft(QList<OrvDraft*> drafts, QString packagePath, bool withLog) override;
    OrvDraft* rescueDraft(OrvDraft* draft) override;
    ImportOrvResult importMarketOrvFile(QString packagePath, OrvFolder* target, int sellerId,
                                        QString sellerNick) override;

    QList<OrvFolder*> getSubFolders(DraftFolderEntity* folder);
    QList<OrvDraft*> getSubDrafts(DraftFolderEntity* folder);
    // Sets the draft's recycle time 300 days back and clears its parent, so
    // that the next tree build deletes it. A draft whose import did not go
    // through leaves the lists and its folder goes at once.
    void markDraftExpired(DraftEntity* draft);
    // The import of a draft made from a file went through and its files are
    // whole on disk: its row is stored, then its import mark goes. True
    // when the draft is stored (or was no import); false leaves it unstored,
    // for the next start to remove.
    bool adoptCreatedDraft(DraftEntity* draft);
    // Carries the draft's modify time up to 10 folders towards the root.
    void touchParentFolders(DraftEntity* draft);
    // The view's clone of its draft, added under target; none when it could
    // not be made or stored. The layer files named in layerFilesLeftOut are
    // not copied: the caller writes them.
    DraftEntity* cloneDraft(DraftEntity* draft, OrvFolder* target, const QString& newName,
                            const QSet<QString>& layerFilesLeftOut = {});
    void renameFolder(DraftFolderEntity* folder, const QString& name);
    // Points draft at a stored draft's folder and info record, under the
    // catalogue's lock: the open draft that was saved as a new draft goes
    // on as that one, and its old entity takes the draft it left.
    void assignIdentity(DraftEntity* draft, const QString& folderPath, const ExportDraftInfo& info);

    // Forgets the tree without destroying anything; the next root query
    // builds it again from the database. For a host that switches work
    // roots (tests).
    void forgetTree();

private:
    friend class Single<DraftManager>;
    DraftManager();

    using FolderChange = std::function<void(DraftFolderEntity::Fields&)>;
    using DraftChange = std::function<void(ExportDraftInfo&)>;

    void ensureBuilt();
    void buildRoot();
    void removeExpired(const QList<DraftFolderEntity*>& folders, const QList<DraftEntity*>& drafts);
    bool isBuiltin(const OrvFolder* folder) const;
    QString idOf(OrvFolder* folder);
    bool isRecycled(int64_t recycleTime) const { return recycleTime > 0; }
    template <class Item, class RecycleOf, class ParentOf>
    QList<Item*> children(const QList<Item*>& items, DraftFolderEntity* folder, RecycleOf recycleOf, ParentOf parentOf,
                          const char* slowText);
    DraftFolderEntity* findFolder(const QString& id) const;
    void collectTree(DraftFolderEntity* folder, QList<DraftFolderEntity*>* folders, QList<DraftEntity*>* drafts,
                     QList<DraftFolderEntity*>& visited);
    void collectRecycledWith(DraftFolderEntity* folder, int64_t time, QList<DraftFolderEntity*>* folders,
                             QList<DraftEntity*>* drafts, QList<DraftFolderEntity*>& visited);
    void collectForRecovery(const QList<OrvFolder*>& given, const QList<OrvDraft*>& givenDrafts,
                            QList<DraftFolderEntity*>& folders, QList<DraftEntity*>& drafts);
    bool isInsideTree(DraftFolderEntity* folder, const QString& ancestorId) const;
    // Applies the changes to every item, storing each, as one database
    // transaction; on any failure every item and info file is put back.
    bool applyAll(const QList<DraftFolderEntity*>& folders, const FolderChange& folderChange,
                  const QList<DraftEntity*>& drafts, const DraftChange& draftChange);
    bool storeDraft(DraftEntity* draft);
    bool deleteAll(const QList<DraftFolderEntity*>& folders, const QList<DraftEntity*>& drafts);
    void discardDraftFolder(DraftEntity* draft);

    std::recursive_mutex m_mutex;
    bool m_rootBuilt = false;
    QList<DraftEntity*> m_drafts;
    QList<DraftFolderEntity*> m_folders;
    // Entities handed out but not listed (deleted, forgotten, registered as
    // expired, expired but not yet removable): callers and screens may still
    // hold them, so they stay allocated, owned here, for the process.
    QList<DraftEntity*> m_retiredDrafts;
    QList<DraftFolderEntity*> m_retiredFolders;
    DraftFolderEntity m_root;
    DraftFolderEntity m_recycleBin;

public:
    // Draft packages: the export and the two imports as services.
    static void installPackageServices(Services& services);
    // Takes drafts read from a package into the catalogue under target
    // (null: the root), one at a time: each staged folder moves into the
    // drafts folder and its row is stored. Answers those adopted, in order;
    // the caller owns and discards the others, which are in no list.
    QList<DraftEntity*> adoptImportedDrafts(const QList<DraftEntity*>& drafts, OrvFolder* target);
};
