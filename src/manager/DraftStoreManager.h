#pragma once

#include "component/DraftFolderModel.h"
#include "component/DraftModel.h"
#include "component/NewDraftParamsModel.h"

#include <OrvDraftManager.h>

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <deque>
#include <functional>
#include <optional>

namespace orv::app {

// The draft box's way into the engine's draft store: lists, creates,
// copies, moves, deletes, recovers and imports drafts and folders. Every
// query wraps the engine object in a new model, a child of this object.
// The model-returning queries may also be called from worker threads; the
// engine's store locks itself.
class DraftManager : public QObject {
    Q_OBJECT

public:
    // Called after each entry of a package: done of total.
    using Progress = std::function<void(int done, int total)>;
    // The market's seller of a bought template, recorded as its author.
    struct Seller {
        int id = 0;
        QString nick;
    };
    // Runs one package import on a pool thread; a seller for a template
    // bought in the market.
    using ImportRunner = std::function<ImportOrvResult(const QString& path, OrvFolder* target,
                                                       const std::optional<Seller>& seller, const Progress&)>;

    // The process-wide instance, made on first use, living on the GUI thread.
    static DraftManager* instance();

    explicit DraftManager(QObject* parent = nullptr);
    // Waits for a running package import: its task reports to this object.
    ~DraftManager() override;

    // The message of an import: empty without an error text.
    static QString importMessage(const ImportOrvResult& result);

    // The publishing and draft-export code calls these, the latter also
    // from worker threads; the screens use exportDraftsAsync.
    bool exportDrafts(const QList<DraftModel*>& draftList, const QString& path);
    bool exportEngineDrafts(const QList<OrvDraft*>& drafts, const QString& path);

    // Lets the canvas item open a draft model's engine draft.
    static void installCanvasHook();

    // Replaces the package import the asynchronous import runs.
    void setImportRunner(ImportRunner runner);
    // Imports waiting for the running one.
    int queuedImports() const { return int(m_importQueue.size()); }
    bool importRunning() const { return m_importRunning; }

    // Makes a new model this object's child on its thread. From a worker the
    // model moves over at once and is parented once the GUI thread gets to
    // it; the worker never waits for the GUI thread.
    void adopt(QObject* model);

public slots:
    orv::app::DraftFolderModel* getRootFolder();
    orv::app::DraftFolderModel* getRecyclebinRoot();
    orv::app::DraftFolderModel* getFolderById(const QString& id);
    orv::app::DraftModel* getDraftById(const QString& id);
    orv::app::DraftFolderModel* getFolderById(const QString& name, const QString& id,
                                              orv::app::DraftFolderModel* parentFolder);
    orv::app::DraftFolderModel* createFolder(const QString& name, orv::app::DraftFolderModel* parentFolder);
    orv::app::DraftModel* createDraft(orv::app::NewDraftParamsModel* params, orv::app::DraftFolderModel* targetFolder);
    orv::app::DraftModel* createDraftFromLocal(const QString& folderPath, orv::app::DraftFolderModel* parentFolder);
    bool removeDraft(orv::app::DraftModel* draftModel);
    bool removeFolder(orv::app::DraftFolderModel* folderModel);
    bool remove(const QList<orv::app::DraftModel*>& draftList, const QList<orv::app::DraftFolderModel*>& folderList);
    bool copyDraft(orv::app::DraftModel* draftModel, orv::app::DraftFolderModel* targetFolder);
    bool copyDrafts(const QList<orv::app::DraftModel*>& draftList, orv::app::DraftFolderModel* targetFolder);
    orv::app::DraftModel* copyDraftWithResult(orv::app::DraftModel* draftModel, orv::app::DraftFolderModel* targetFolder);
    bool moveDraft(orv::app::DraftModel* draftModel, orv::app::DraftFolderModel* targetFolder);
    bool move(const QList<orv::app::DraftModel*>& draftList, const QList<orv::app::DraftFolderModel*>& folderList,
              orv::app::DraftFolderModel* targetFolder);
    bool deleteFromDisk(const QList<orv::app::DraftModel*>& draftList,
                        const QList<orv::app::DraftFolderModel*>& folderList);
    bool recover(const QList<orv::app::DraftModel*>& draftList, const QList<orv::app::DraftFolderModel*>& folderList);
    bool clearRecyclebin();
    QList<QVariant> importOrvFile(const QString& path, orv::app::DraftFolderModel* targetFolder);
    QList<QVariant> importMarketOrvFile(const QString& path, orv::app::DraftFolderModel* targetFolder, int sellerId,
                                        const QString& sellerNick);
    // Returns at once; one importOrvFileReady follows each call, in call
    // order. An import asked for while another runs waits for it.
    void importOrvFileAsync(const QString& path, orv::app::DraftFolderModel* targetFolder);
    // The same for a template bought in the market, with its seller.
    void importMarketOrvFileAsync(const QString& path, orv::app::DraftFolderModel* targetFolder, int sellerId,
                                  const QString& sellerNick);
    // Writes the drafts into one package at path on the thread pool and
    // returns at once; exportDraftsReady follows on this object's thread,
    // with exportDraftsProgress before it.
    void exportDraftsAsync(const QList<orv::app::DraftModel*>& draftList, const QString& path);
    orv::app::DraftModel* rescueDraft(orv::app::DraftModel* draft);
    QStringList localDraftFolders(const QUrl& folderUrl);
    QStringList queryTemplateIds(const QStringList& ids);
    QList<orv::app::DraftFolderModel*> getAllDraftFolderModels();

signals:
    void importOrvFileReady(QVariant result);
    // Progress of the running asynchronous import: done of total entries.
    void importOrvFileProgress(QString path, int done, int total);
    // Progress of a package export: done of total drafts. Emitted on the
    // exporting thread; for exportDraftsAsync on this object's thread.
    void exportDraftsProgress(QString path, int done, int total);
    // An exportDraftsAsync ended: whether the package was written.
    void exportDraftsReady(QString path, bool ok);

private:
    struct PendingImport {
        QString path;
        OrvFolder* target = nullptr;
        std::optional<Seller> seller;
    };

    static OrvDraftManager* store();
    DraftModel* wrapDraft(OrvDraft* draft);
    DraftFolderModel* wrapFolder(OrvFolder* folder);
    QList<QVariant> importReport(const ImportOrvResult& result);
    void startNextImport();
    void collectTemplateIds(OrvFolder* folder, const QStringList& ids, QStringList& found, int depth);

    const QString m_tag = QStringLiteral("【DraftManager】");
    ImportRunner m_importRunner;
    std::deque<PendingImport> m_importQueue;
    bool m_importRunning = false;
    // The running import's task; the destructor waits on it.
    QFuture<ImportOrvResult*> m_running;
    // Running package exports; the destructor waits on them.
    QList<QFuture<void>> m_exports;
};

} // namespace orv::app
