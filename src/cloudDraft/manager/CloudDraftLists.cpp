#include "cloudDraft/manager/CloudDraftLists.h"

#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "cloudDraft/manager/DraftCloudFileTaskManager.h"
#include "cloudDraft/model/Draft.h"
#include "manager/OssManager.h"
#include "component/DraftFolderModel.h"
#include "manager/DraftStoreManager.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <mutex>

namespace orv::app {
namespace {

const QString kListsRootId = QStringLiteral("__root__");
// The cloud drafts' credentials.
constexpr int kListsOssScene = 23;

// The top level has two names: the engine's root id and the empty text
// that records made without a folder carry.
QString listsFolderKey(const QString& id)
{
    return id.isEmpty() ? kListsRootId : id;
}

} // namespace

CloudDraftLists::CoverLinkSource& CloudDraftLists::coverLinkSource()
{
    static CoverLinkSource source = [](const QString& key) {
        // The screens ask on the GUI thread: there only a link signed with
        // credentials at hand, since fetching credentials would stall them.
        if (CloudDraftImplManager::isMainThread() && !OssManager::hasFreshCredentials(kListsOssScene))
            return QString();
        return DraftCloudFileTaskManager::instance()->getDownloadUrl(key);
    };
    return source;
}

std::function<qint64()>& CloudDraftLists::coverClock()
{
    static std::function<qint64()> clock = [] {
        static QElapsedTimer timer;
        static std::once_flag started;
        std::call_once(started, [] { timer.start(); });
        return timer.elapsed();
    };
    return clock;
}

void CloudDraftLists::clearCoverUrls()
{
    QMutexLocker locker(&m_mutex);
    m_coverUrls.clear();
}

CloudDraftLists::CloudDraftLists(QObject* parent) : QObject(parent) {}

void CloudDraftLists::addListener(SimpleDraftEventListener* listener)
{
    if (!listener)
        return;
    QMutexLocker locker(&m_mutex);
    m_listeners.removeAll(nullptr);
    for (const auto& known : std::as_const(m_listeners))
        if (known == listener)
            return;
    m_listeners.append(listener);
}

void CloudDraftLists::removeListener(SimpleDraftEventListener* listener)
{
    QMutexLocker locker(&m_mutex);
    m_listeners.removeAll(listener);
    m_listeners.removeAll(nullptr);
}

void CloudDraftLists::clearListeners()
{
    QMutexLocker locker(&m_mutex);
    m_listeners.clear();
}

QList<SimpleDraftEventListener*> CloudDraftLists::listeners() const
{
    QMutexLocker locker(&m_mutex);
    QList<SimpleDraftEventListener*> alive;
    for (const auto& listener : m_listeners)
        if (listener)
            alive.append(listener.data());
    return alive;
}

QString CloudDraftLists::coverUrl(CloudDraft* cloudDraft)
{
    if (!cloudDraft)
        return {};
    const QString key = cloudDraft->getCover();
    if (key.isEmpty())
        return {};
    {
        QMutexLocker locker(&m_mutex);
        const auto known = m_coverUrls.constFind(key);
        if (known != m_coverUrls.constEnd() && coverClock()() - known->madeMs < kCoverLinkLifetimeMs)
            return known->url;
    }
    // Asked without the lock: the answer may take a round trip.
    const QString url = coverLinkSource() ? coverLinkSource()(key) : QString();
    if (!url.isEmpty()) {
        QMutexLocker locker(&m_mutex);
        m_coverUrls.insert(key, CoverLink{url, coverClock()()});
    }
    return url;
}

bool CloudDraftLists::sameFolder(const QString& recordParentId, const QString& folderId)
{
    return listsFolderKey(recordParentId) == listsFolderKey(folderId);
}

Draft* CloudDraftLists::entryFor(const QString& draftId)
{
    QPointer<Draft>& entry = m_entries[draftId];
    if (!entry)
        entry = new Draft(this);
    return entry.data();
}

QList<Draft*> CloudDraftLists::beginDrafts(const QString& folderId, int count)
{
    if (count == 0)
        return {};
    DraftManager* store = DraftManager::instance();
    QList<DraftModel*> locals;
    const QString key = listsFolderKey(folderId);
    DraftFolderModel* folder = store->getFolderById(key);
    if (!folder && key == kListsRootId)
        folder = store->getRootFolder();
    if (folder) {
        locals = folder->getSubDrafts();
        delete folder;
    }

    QMutexLocker locker(&m_mutex);
    QList<CloudDraft*> clouds;
    QHash<QString, CloudDraft*> cloudById;
    for (const auto& draft : std::as_const(m_drafts))
        if (draft && sameFolder(draft->getParentId(), folderId)) {
            clouds.append(draft.data());
            cloudById.insert(draft->getDraftId(), draft.data());
        }

    QList<Draft*> entries;
    QSet<QString> ids;
    for (DraftModel* local : locals) {
        const QString id = local->getId();
        Draft* entry = entryFor(id);
        // Keep the model the entry already shows when it is the same draft;
        // the fresh one is not needed then.
        DraftModel* shown = entry->getLocalDraft();
        if (shown && shown->getInternalDraft() && shown->getInternalDraft() == local->getInternalDraft()) {
            delete local;
        } else {
            entry->setLocalDraft(local);
        }
        CloudDraft* match = cloudById.value(id);
        if (entry->getCloudDraft() != match)
            entry->setCloudDraft(match);
        entries.append(entry);
        ids.insert(id);
    }
    for (CloudDraft* cloud : std::as_const(clouds)) {
        const QString id = cloud->getDraftId();
        if (ids.contains(id))
            continue;
        Draft* entry = entryFor(id);
        if (entry->getLocalDraft())
            entry->setLocalDraft(nullptr);
        if (entry->getCloudDraft() != cloud)
            entry->setCloudDraft(cloud);
        entries.append(entry);
        ids.insert(id);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Draft* a, const Draft* b) { return a->getTime() > b->getTime(); });
    if (count > 0 && count < entries.size())
        entries.resize(count);
    return entries;
}

QList<CloudDraftLists::FolderRow> CloudDraftLists::folderRows(const QString& folderId) const
{
    QMutexLocker locker(&m_mutex);
    QList<FolderRow> rows;
    rows.reserve(m_drafts.size());
    const QString key = listsFolderKey(folderId);
    for (const auto& draft : std::as_const(m_drafts)) {
        const CloudDraft* record = draft.data();
        if (record && listsFolderKey(record->getParentId()) == key)
            rows.append(FolderRow{record->getDraftId(), record->getTitle(), record->getModifyTime()});
    }
    return rows;
}

Draft* CloudDraftLists::cloudOnlyEntry(const QString& draftId)
{
    QMutexLocker locker(&m_mutex);
    CloudDraft* record = m_draftIndex.value(draftId).data();
    if (!record || record->getDraftId() != draftId)
        return nullptr;
    Draft* entry = entryFor(draftId);
    if (entry->getLocalDraft())
        entry->setLocalDraft(nullptr);
    if (entry->getCloudDraft() != record)
        entry->setCloudDraft(record);
    return entry;
}

int CloudDraftLists::pureCloudFolderCount(const QString& folderId)
{
    QMutexLocker locker(&m_mutex);
    DraftManager* store = DraftManager::instance();
    int count = 0;
    for (const auto& folder : std::as_const(m_folders)) {
        if (!folder || !sameFolder(folder->getParentId(), folderId))
            continue;
        DraftFolderModel* local = store->getFolderById(folder->getId());
        if (!local || !local->getInternalFolder())
            ++count;
        delete local;
    }
    return count;
}

int CloudDraftLists::pureCloudDraftCount(const QString& folderId)
{
    QMutexLocker locker(&m_mutex);
    DraftManager* store = DraftManager::instance();
    int count = 0;
    for (const auto& draft : std::as_const(m_drafts)) {
        if (!draft || !sameFolder(draft->getParentId(), folderId))
            continue;
        DraftModel* local = store->getDraftById(draft->getDraftId());
        if (!local || !local->getInternalDraft())
            ++count;
        delete local;
    }
    return count;
}

} // namespace orv::app
