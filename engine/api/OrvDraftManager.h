#pragma once

#include "OrvDraft.h"
#include "OrvEngineGlobal.h"
#include "OrvFolder.h"

#include <QList>
#include <QString>

// The outcome of importing a draft package.
struct ImportOrvResult {
    QList<OrvDraft*> drafts; // in entry order
    int32_t successCount = 0;
    int32_t failCount = 0;
    QString error; // the first failure, empty when none
};

// The engine's catalogue of drafts and draft folders with its recycle bin.
// Slot order is fixed. Every operation may be called from any thread.
class ORV_ENGINE_EXPORT OrvDraftManager {
public:
    // Never null; the same object for the whole process.
    static OrvDraftManager* getDraftManager();

    virtual OrvFolder* getRootFolder() = 0;                                        // 0
    virtual OrvFolder* getRecyclebinRoot() = 0;                                    // 1
    virtual OrvFolder* getFolderById(QString id) = 0;                              // 2
    virtual OrvDraft* getDraftById(QString id) = 0;                                // 3
    virtual QString getDraftPath(QString id) = 0;                                  // 4
    virtual OrvFolder* createFolderWithId(QString name, QString id, OrvFolder* parent) = 0; // 5
    virtual OrvFolder* createFolder(QString name, OrvFolder* parent) = 0;          // 6
    virtual OrvDraft* createDraft(NewDraftParams* params, OrvFolder* parent) = 0;  // 7
    virtual OrvDraft* createDraftFromLocal(QString folderPath, OrvFolder* parent, QString* error) = 0; // 8
    virtual OrvDraft* registerDraftFolder(QString folderPath, int originKind, QString originText,
                                          OrvFolder* parent, QString* error) = 0;  // 9
    // 10-13 and 15: false when a disk or database step failed; nothing
    // changed then.
    virtual bool remove(QList<OrvFolder*> folders, QList<OrvDraft*> drafts) = 0;        // 10
    virtual bool deleteFromDisk(QList<OrvFolder*> folders, QList<OrvDraft*> drafts) = 0; // 11
    virtual bool recover(QList<OrvFolder*> folders, QList<OrvDraft*> drafts) = 0;       // 12
    virtual bool clearRecyclebin() = 0;                                                 // 13
    virtual QList<OrvDraft*> copyDraft(QList<OrvDraft*> drafts, OrvFolder* target) = 0; // 14
    virtual bool move(QList<OrvFolder*> folders, QList<OrvDraft*> drafts, OrvFolder* target) = 0; // 15
    virtual ImportOrvResult importOrvFile(QString packagePath, OrvFolder* target) = 0;  // 16
    virtual bool exportDraft(QList<OrvDraft*> drafts, QString packagePath, bool withLog) = 0; // 17
    virtual OrvDraft* rescueDraft(OrvDraft* draft) = 0;                                 // 18
    virtual ImportOrvResult importMarketOrvFile(QString packagePath, OrvFolder* target, int sellerId,
                                                QString sellerNick) = 0;                // 19

protected:
    ~OrvDraftManager() = default;
};
