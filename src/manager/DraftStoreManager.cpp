#include "manager/DraftStoreManager.h"

#include "manager/GuiThreadObject.h"
#include "paint/OrvPaintView.h"

// The engine's own draft store class; the program's is orv::app::DraftManager.
#include <manager/DraftManager.h>
#include <manager/DraftPackage.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace orv::app {

namespace {

// Folder trees deeper than this are taken as damaged, not walked further.
constexpr int kMaxFolderDepth = 256;

QList<OrvDraft*> engineDrafts(const QList<DraftModel*>& models)
{
    QList<OrvDraft*> drafts;
    for (DraftModel* model : models)
        if (model && model->getInternalDraft())
            drafts << model->getInternalDraft();
    return drafts;
}

QList<OrvFolder*> engineFolders(const QList<DraftFolderModel*>& models)
{
    QList<OrvFolder*> folders;
    for (DraftFolderModel* model : models)
        if (model && model->getInternalFolder())
            folders << model->getInternalFolder();
    return folders;
}

OrvFolder* folderOf(DraftFolderModel* model)
{
    return model ? model->getInternalFolder() : nullptr;
}

QStringList draftIds(const QList<DraftModel*>& models)
{
    QStringList ids;
    for (DraftModel* model : models)
        ids << (model ? model->getId() : QStringLiteral("<null>"));
    return ids;
}

QStringList folderIds(const QList<DraftFolderModel*>& models)
{
    QStringList ids;
    for (DraftFolderModel* model : models)
        ids << (model ? model->getId() : QStringLiteral("<null>"));
    return ids;
}

} // namespace

DraftManager* DraftManager::instance()
{
    static DraftManager* const manager = onGuiThread(new DraftManager());
    return manager;
}

DraftManager::DraftManager(QObject* parent) : QObject(parent)
{
    setImportRunner({});
}

DraftManager::~DraftManager()
{
    for (QFuture<void>& running : m_exports)
        running.waitForFinished();
    m_importQueue.clear();
    if (m_running.isValid()) {
        m_running.waitForFinished();
        if (m_running.resultCount() > 0)
            delete m_running.result();
    }
}

void DraftManager::installCanvasHook()
{
    OrvPaintView::laterHooks().draftOfModel = [](DraftModel* model) {
        return model ? model->getInternalDraft() : nullptr;
    };
}

OrvDraftManager* DraftManager::store()
{
    return OrvDraftManager::getDraftManager();
}

void DraftManager::setImportRunner(ImportRunner runner)
{
    if (!runner) {
        runner = [](const QString& path, OrvFolder* target, const std::optional<Seller>& seller,
                    const Progress& progress) {
            std::optional<orv::package::MarketSeller> market;
            if (seller)
                market = orv::package::MarketSeller{seller->id, seller->nick};
            return orv::package::importDraftPackage(::DraftManager::getInstance(), path, target, market, {},
                                                    progress);
        };
    }
    m_importRunner = std::move(runner);
}

void DraftManager::adopt(QObject* model)
{
    if (QThread::currentThread() == thread()) {
        model->setParent(this);
        return;
    }
    // Made on a worker: the worker never waits for the GUI thread (which may
    // itself be waiting for that worker); the model moves over now and is
    // parented there once the GUI thread gets to it.
    model->moveToThread(thread());
    QPointer<QObject> guarded(model);
    QMetaObject::invokeMethod(
        this,
        [this, guarded] {
            if (guarded && !guarded->parent())
                guarded->setParent(this);
        },
        Qt::QueuedConnection);
}

DraftModel* DraftManager::wrapDraft(OrvDraft* draft)
{
    auto* model = new DraftModel();
    model->setIntervalDraft(draft);
    adopt(model);
    return model;
}

DraftFolderModel* DraftManager::wrapFolder(OrvFolder* folder)
{
    auto* model = new DraftFolderModel();
    model->setIntervalFolder(folder);
    adopt(model);
    return model;
}

DraftFolderModel* DraftManager::getRootFolder()
{
    return wrapFolder(store()->getRootFolder());
}

DraftFolderModel* DraftManager::getRecyclebinRoot()
{
    return wrapFolder(store()->getRecyclebinRoot());
}

DraftFolderModel* DraftManager::getFolderById(const QString& id)
{
    OrvFolder* folder = store()->getFolderById(id);
    return folder ? wrapFolder(folder) : nullptr;
}

DraftModel* DraftManager::getDraftById(const QString& id)
{
    OrvDraft* draft = store()->getDraftById(id);
    return draft ? wrapDraft(draft) : nullptr;
}

DraftFolderModel* DraftManager::getFolderById(const QString& name, const QString& id, DraftFolderModel* parentFolder)
{
    OrvFolder* folder = store()->getFolderById(id);
    if (!folder)
        folder = store()->createFolderWithId(name, id, folderOf(parentFolder));
    return wrapFolder(folder);
}

DraftFolderModel* DraftManager::createFolder(const QString& name, DraftFolderModel* parentFolder)
{
    return wrapFolder(store()->createFolder(name, folderOf(parentFolder)));
}

DraftModel* DraftManager::createDraft(NewDraftParamsModel* params, DraftFolderModel* targetFolder)
{
    if (!params)
        return nullptr;
    OrvDraft* draft = store()->createDraft(params->getInternalParams(), folderOf(targetFolder));
    return draft ? wrapDraft(draft) : nullptr;
}

DraftModel* DraftManager::createDraftFromLocal(const QString& folderPath, DraftFolderModel* parentFolder)
{
    if (folderPath.isEmpty())
        return nullptr;
    const QDir dir(folderPath);
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    const QStringList dirs = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    QString error;
    OrvDraft* draft = store()->createDraftFromLocal(folderPath, folderOf(parentFolder), &error);
    qDebug().noquote() << m_tag << "【createDraftFromLocal】文件夹:" << folderPath << "文件:" << files
                       << "子目录:" << dirs << "引擎返回:" << (draft ? "成功" : "失败") << "错误:" << error;
    return draft ? wrapDraft(draft) : nullptr;
}

bool DraftManager::removeDraft(DraftModel* draftModel)
{
    if (!draftModel)
        return false;
    return store()->remove({}, engineDrafts({draftModel}));
}

bool DraftManager::removeFolder(DraftFolderModel* folderModel)
{
    if (!folderModel)
        return false;
    return store()->remove(engineFolders({folderModel}), {});
}

bool DraftManager::remove(const QList<DraftModel*>& draftList, const QList<DraftFolderModel*>& folderList)
{
    if (draftList.isEmpty() && folderList.isEmpty())
        return true;
    qDebug().noquote() << m_tag << "remove drafts:" << draftList.size() << draftIds(draftList)
                       << "folders:" << folderList.size() << folderIds(folderList);
    return store()->remove(engineFolders(folderList), engineDrafts(draftList));
}

bool DraftManager::copyDraft(DraftModel* draftModel, DraftFolderModel* targetFolder)
{
    if (!draftModel || !targetFolder)
        return false;
    return !store()->copyDraft(engineDrafts({draftModel}), folderOf(targetFolder)).isEmpty();
}

bool DraftManager::copyDrafts(const QList<DraftModel*>& draftList, DraftFolderModel* targetFolder)
{
    if (!targetFolder)
        return false;
    return !store()->copyDraft(engineDrafts(draftList), folderOf(targetFolder)).isEmpty();
}

DraftModel* DraftManager::copyDraftWithResult(DraftModel* draftModel, DraftFolderModel* targetFolder)
{
    if (!draftModel || !targetFolder)
        return nullptr;
    const QList<OrvDraft*> copies = store()->copyDraft(engineDrafts({draftModel}), folderOf(targetFolder));
    return copies.isEmpty() ? nullptr : wrapDraft(copies.first());
}

bool DraftManager::moveDraft(DraftModel* draftModel, DraftFolderModel* targetFolder)
{
    if (!draftModel || !targetFolder)
        return false;
    return store()->move({}, engineDrafts({draftModel}), folderOf(targetFolder));
}

bool DraftManager::move(const QList<DraftModel*>& draftList, const QList<DraftFolderModel*>& folderList,
                        DraftFolderModel* targetFolder)
{
    if (!targetFolder || (draftList.isEmpty() && folderList.isEmpty()))
        return true;
    qDebug().noquote() << m_tag << "move drafts:" << draftIds(draftList) << "folders:" << folderIds(folderList)
                       << "target:" << targetFolder->getId();
    return store()->move(engineFolders(folderList), engineDrafts(draftList), folderOf(targetFolder));
}

bool DraftManager::deleteFromDisk(const QList<DraftModel*>& draftList, const QList<DraftFolderModel*>& folderList)
{
    return store()->deleteFromDisk(engineFolders(folderList), engineDrafts(draftList));
}

bool DraftManager::recover(const QList<DraftModel*>& draftList, const QList<DraftFolderModel*>& folderList)
{
    return store()->recover(engineFolders(folderList), engineDrafts(draftList));
}

bool DraftManager::clearRecyclebin()
{
    return store()->clearRecyclebin();
}

QString DraftManager::importMessage(const ImportOrvResult& result)
{
    if (result.error.isEmpty())
        return QString();
    return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "%1个草稿已导入草稿箱。%2个草稿导入失败，错误信息：%3"))
        .arg(QString::number(result.successCount), QString::number(result.failCount), result.error);
}

QList<QVariant> DraftManager::importReport(const ImportOrvResult& result)
{
    QList<DraftModel*> models;
    for (OrvDraft* draft : result.drafts)
        if (draft)
            models << wrapDraft(draft);
    return {QVariant::fromValue(models), importMessage(result)};
}

QList<QVariant> DraftManager::importOrvFile(const QString& path, DraftFolderModel* targetFolder)
{
    return importReport(store()->importOrvFile(path, folderOf(targetFolder)));
}

QList<QVariant> DraftManager::importMarketOrvFile(const QString& path, DraftFolderModel* targetFolder, int sellerId,
                                                  const QString& sellerNick)
{
    return importReport(store()->importMarketOrvFile(path, folderOf(targetFolder), sellerId, sellerNick));
}

void DraftManager::importOrvFileAsync(const QString& path, DraftFolderModel* targetFolder)
{
    m_importQueue.push_back({path, folderOf(targetFolder)});
    qDebug().noquote() << m_tag << "importOrvFileAsync" << path << "waiting:" << (m_importRunning ? 1 : 0)
                       << "+" << m_importQueue.size() - 1;
    startNextImport();
}

void DraftManager::importMarketOrvFileAsync(const QString& path, DraftFolderModel* targetFolder, int sellerId,
                                            const QString& sellerNick)
{
    m_importQueue.push_back({path, folderOf(targetFolder), Seller{sellerId, sellerNick}});
    qDebug().noquote() << m_tag << "importMarketOrvFileAsync" << path << "seller:" << sellerId
                       << "waiting:" << (m_importRunning ? 1 : 0) << "+" << m_importQueue.size() - 1;
    startNextImport();
}

void DraftManager::startNextImport()
{
    if (m_importRunning || m_importQueue.empty())
        return;
    const PendingImport job = m_importQueue.front();
    m_importQueue.pop_front();
    m_importRunning = true;

    auto* record = new ImportOrvResult();
    auto promise = std::make_shared<QPromise<ImportOrvResult*>>();
    auto* watcher = new QFutureWatcher<ImportOrvResult*>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        ImportOrvResult* result = watcher->future().resultCount() > 0 ? watcher->result() : nullptr;
        watcher->deleteLater();
        m_running = QFuture<ImportOrvResult*>();
        m_importRunning = false;
        const QList<QVariant> report = result ? importReport(*result) : importReport(ImportOrvResult());
        delete result;
        emit importOrvFileReady(QVariant(report));
        startNextImport();
    });
    m_running = promise->future();
    watcher->setFuture(m_running);

    QPointer<DraftManager> self(this);
    const Progress progress = [self, path = job.path](int done, int total) {
        // The receiver lives on the GUI thread; the queued call is dropped
        // with it.
        if (DraftManager* receiver = self.data())
            QMetaObject::invokeMethod(
                receiver, [receiver, path, done, total] { emit receiver->importOrvFileProgress(path, done, total); },
                Qt::QueuedConnection);
    };
    promise->start();
    QThreadPool::globalInstance()->start([runner = m_importRunner, job, record, promise, progress] {
        *record = runner(job.path, job.target, job.seller, progress);
        promise->addResult(record);
        promise->finish();
    });
}

DraftModel* DraftManager::rescueDraft(DraftModel* draft)
{
    if (!draft || !draft->getInternalDraft())
        return nullptr;
    OrvDraft* rescued = store()->rescueDraft(draft->getInternalDraft());
    return rescued ? wrapDraft(rescued) : nullptr;
}

QStringList DraftManager::localDraftFolders(const QUrl& folderUrl)
{
    if (!folderUrl.isLocalFile())
        return {};
    const QDir dir(folderUrl.toLocalFile());
    QStringList paths;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
        paths << info.absoluteFilePath();
    return paths;
}

void DraftManager::collectTemplateIds(OrvFolder* folder, const QStringList& ids, QStringList& found, int depth)
{
    if (!folder || depth > kMaxFolderDepth)
        return;
    for (OrvDraft* draft : folder->subDrafts())
        if (draft && ids.contains(draft->getId()))
            found << draft->getId();
    for (OrvFolder* sub : folder->subFolders())
        collectTemplateIds(sub, ids, found, depth + 1);
}

QStringList DraftManager::queryTemplateIds(const QStringList& ids)
{
    QStringList found;
    collectTemplateIds(store()->getRootFolder(), ids, found, 0);
    collectTemplateIds(store()->getRecyclebinRoot(), ids, found, 0);
    return found;
}

QList<DraftFolderModel*> DraftManager::getAllDraftFolderModels()
{
    QList<DraftFolderModel*> all;
    QList<DraftFolderModel*> pending{getRootFolder()};
    for (int i = 0; i < pending.size() && i < 100000; ++i) {
        const QList<DraftFolderModel*> subs = pending.at(i)->getSubFolders();
        all << subs;
        pending << subs;
    }
    return all;
}

bool DraftManager::exportDrafts(const QList<DraftModel*>& draftList, const QString& path)
{
    return exportEngineDrafts(engineDrafts(draftList), path);
}

bool DraftManager::exportEngineDrafts(const QList<OrvDraft*>& drafts, const QString& path)
{
    return orv::package::exportDraft(drafts, path, false, [this, path](int done, int total) {
        emit exportDraftsProgress(path, done, total);
    });
}

void DraftManager::exportDraftsAsync(const QList<DraftModel*>& draftList, const QString& path)
{
    const QList<OrvDraft*> drafts = engineDrafts(draftList);
    qDebug().noquote() << m_tag << "exportDraftsAsync" << path << "drafts:" << draftIds(draftList);
    QPointer<DraftManager> self(this);
    // Both reports reach this object's thread; a report for a destroyed
    // manager is dropped with it.
    const auto onGui = [self](auto&& fn) {
        if (DraftManager* receiver = self.data())
            QMetaObject::invokeMethod(receiver, [receiver, fn] { fn(receiver); }, Qt::QueuedConnection);
    };
    QFuture<void> running = QtConcurrent::run([drafts, path, onGui] {
        const bool ok = !drafts.isEmpty()
                        && orv::package::exportDraft(drafts, path, false, [path, onGui](int done, int total) {
                               onGui([path, done, total](DraftManager* m) {
                                   emit m->exportDraftsProgress(path, done, total);
                               });
                           });
        onGui([path, ok](DraftManager* m) { emit m->exportDraftsReady(path, ok); });
    });
    m_exports.removeIf([](const QFuture<void>& f) { return f.isFinished(); });
    m_exports << running;
}

} // namespace orv::app
