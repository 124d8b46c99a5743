// The cloud records the lists hold: taken over from a read made on a
// worker, kept up with single writes, replaced outright.
#include "cloudDraft/manager/CloudDraftLists.h"

#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/dao/CloudDraftFolderDao.h"
#include "cloudDraft/dao/CloudRecordJournal.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QSet>
#include <QThread>

#include <utility>

namespace orv::app {
namespace {

QString listsRowKey(const CloudDraftFields& row)
{
    return row.draftId;
}

QString listsRowKey(const CloudDraftFolderFields& row)
{
    return row.id;
}

QString listsRecordKey(const CloudDraft* record)
{
    return record->getDraftId();
}

QString listsRecordKey(const CloudDraftFolder* record)
{
    return record->getId();
}

// The rows of one side read, and what the lists held for them then: the
// cached record of each row's key, the records made for the keys the lists
// lacked, and the cached records of keys no row has.
template <class R, class F>
void listsMatch(CloudRecordsSide<R, F>& side, const QHash<QString, QPointer<R>>& index)
{
    const qsizetype n = side.rows.size();
    side.cached.resize(n);
    side.made.resize(n, nullptr);
    QSet<QString> keys;
    keys.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QString key = listsRowKey(side.rows.at(i));
        keys.insert(key);
        side.cached[i] = index.value(key);
    }
    for (auto it = index.cbegin(); it != index.cend(); ++it)
        if (it.value() && !keys.contains(it.key()))
            side.unlisted.append(it.value());
}

// Makes the records of the rows that had none, here, for the GUI thread.
template <class R, class F>
void listsMake(CloudRecordsSide<R, F>& side, QThread* target)
{
    for (qsizetype i = 0; i < side.rows.size(); ++i) {
        if (side.cached.at(i))
            continue;
        auto* record = new R();
        record->takeFields(side.rows.at(i));
        if (target && record->thread() != target)
            record->moveToThread(target);
        side.made[i] = record;
    }
}

// One side of a take-over of rows whose keys were matched when they were
// read, while the lists' keys have not changed since: no lookups by key
// but for what comes and goes. Rows whose key is in keep leave the lists'
// record of that key as it is (or leave it out), as cached records of such
// a key no row has stay: those were written after the rows were read.
template <class R, class F>
bool listsTakeMatched(QList<QPointer<R>>& list, QHash<QString, QPointer<R>>& index, CloudRecordsSide<R, F>& side,
                      const QSet<QString>& keep, QList<R*>* dropped, bool* keysChanged)
{
    bool changed = false;
    const bool keeping = !keep.isEmpty();
    for (qsizetype i = 0; i < side.rows.size(); ++i) {
        const F& row = side.rows.at(i);
        R* made = std::exchange(side.made[i], nullptr);
        const bool kept = keeping && keep.contains(listsRowKey(row));
        if (R* cached = side.cached.at(i).data()) {
            delete made;
            if (!kept)
                changed = cached->takeFields(row) || changed;
            continue;
        }
        if (kept) {
            delete made;
            continue;
        }
        R* record = made;
        if (!record) {
            record = new R();
            record->takeFields(row);
        }
        index.insert(listsRowKey(row), record);
        list.append(record);
        changed = true;
        *keysChanged = true;
    }
    QSet<R*> going;
    for (const QPointer<R>& record : std::as_const(side.unlisted)) {
        if (!record)
            continue;
        const QString key = listsRecordKey(record.data());
        if (keeping && keep.contains(key))
            continue;
        index.remove(key);
        going.insert(record.data());
        dropped->append(record.data());
    }
    if (!going.isEmpty()) {
        list.removeIf([&going](const QPointer<R>& record) { return !record || going.contains(record.data()); });
        changed = true;
        *keysChanged = true;
    }
    return changed;
}

// The same for rows matched against keys the lists no longer have, or
// given by a caller: every key is looked up. Keys given twice count once.
template <class R, class F>
bool listsTakeRows(QList<QPointer<R>>& list, QHash<QString, QPointer<R>>& index, CloudRecordsSide<R, F>& side,
                   const QSet<QString>& keep, QList<R*>* dropped)
{
    bool changed = false;
    QList<QPointer<R>> out;
    out.reserve(side.rows.size());
    QHash<QString, QPointer<R>> taken;
    taken.reserve(side.rows.size());
    for (qsizetype i = 0; i < side.rows.size(); ++i) {
        const F& row = side.rows.at(i);
        const QString key = listsRowKey(row);
        R* fresh = i < side.made.size() ? std::exchange(side.made[i], nullptr) : nullptr;
        if (const auto known = taken.constFind(key); known != taken.constEnd()) {
            if (fresh != known->data())
                delete fresh;
            continue;
        }
        R* target = index.value(key).data();
        if (target && listsRecordKey(target) != key)
            target = nullptr;
        if (target) {
            if (fresh != target)
                delete fresh;
            if (!keep.contains(key) && target->takeFields(row))
                changed = true;
        } else if (keep.contains(key)) {
            delete fresh;
            continue;
        } else {
            target = fresh ? fresh : new R();
            target->takeFields(row);
            changed = true;
        }
        taken.insert(key, target);
        out.append(target);
    }
    for (const QPointer<R>& record : std::as_const(list)) {
        if (!record)
            continue;
        const QString key = listsRecordKey(record.data());
        const auto known = taken.constFind(key);
        if (known != taken.constEnd() && *known == record)
            continue;
        if (known == taken.constEnd() && keep.contains(key)) {
            taken.insert(key, record);
            out.append(record);
            continue;
        }
        dropped->append(record.data());
        changed = true;
    }
    list = std::move(out);
    index = std::move(taken);
    return changed;
}

// One side of takeWritten.
template <class R, class F>
bool listsFollow(QList<QPointer<R>>& list, QHash<QString, QPointer<R>>& index, int userId, const QList<F>& rows,
                 const QStringList& deletedIds, QList<R*>* dropped, bool* keysChanged)
{
    bool changed = false;
    QSet<R*> going;
    auto drop = [&](const QString& key) {
        R* record = index.value(key).data();
        if (!record || listsRecordKey(record) != key)
            return;
        index.remove(key);
        going.insert(record);
        dropped->append(record);
        changed = true;
    };
    for (const F& row : rows) {
        if (row.userId != userId)
            continue;
        const QString key = listsRowKey(row);
        if (row.isDelete) {
            drop(key);
            continue;
        }
        R* record = index.value(key).data();
        if (record && listsRecordKey(record) == key) {
            changed = record->takeFields(row) || changed;
            continue;
        }
        record = new R();
        record->takeFields(row);
        index.insert(key, record);
        list.append(record);
        changed = true;
        *keysChanged = true;
    }
    for (const QString& key : deletedIds)
        drop(key);
    if (!going.isEmpty()) {
        list.removeIf([&going](const QPointer<R>& record) { return !record || going.contains(record.data()); });
        *keysChanged = true;
    }
    return changed;
}

template <class R>
QList<R*> listsLive(const QList<QPointer<R>>& list)
{
    QList<R*> out;
    out.reserve(list.size());
    for (const QPointer<R>& record : list)
        if (record)
            out.append(record.data());
    return out;
}

} // namespace

CloudDraftLists::~CloudDraftLists()
{
    for (const auto& draft : std::as_const(m_drafts))
        delete draft.data();
    for (const auto& folder : std::as_const(m_folders))
        delete folder.data();
}

void CloudDraftLists::setCloudRecords(const QList<CloudDraft*>& drafts, const QList<CloudDraftFolder*>& folders)
{
    CloudRecordsRead given;
    for (CloudDraft* draft : drafts) {
        if (!draft)
            continue;
        if (draft->parent())
            draft->setParent(nullptr);
        given.drafts.rows.append(draft->fields());
        given.drafts.made.append(draft);
    }
    for (CloudDraftFolder* folder : folders) {
        if (!folder)
            continue;
        if (folder->parent())
            folder->setParent(nullptr);
        given.folders.rows.append(folder->fields());
        given.folders.made.append(folder);
    }
    QList<CloudDraft*> dropped;
    QList<CloudDraftFolder*> droppedFolders;
    {
        QMutexLocker locker(&m_mutex);
        ++m_epoch;
        ++m_keys;
        // A record still there keeps its object and takes the new values:
        // whoever holds it (a screen, code on the GUI thread that saved)
        // holds a live record.
        listsTakeRows(m_drafts, m_draftIndex, given.drafts, {}, &dropped);
        listsTakeRows(m_folders, m_folderIndex, given.folders, {}, &droppedFolders);
    }
    // Entries watch their sides through guarded pointers, so the records
    // that went can go at once.
    qDeleteAll(dropped);
    qDeleteAll(droppedFolders);
}

quint64 CloudDraftLists::epoch() const
{
    QMutexLocker locker(&m_mutex);
    return m_epoch;
}

std::unique_ptr<CloudRecordsRead> CloudDraftLists::readRecords(int userId, quint64 epoch) const
{
    auto read = std::make_unique<CloudRecordsRead>();
    read->userId = userId;
    read->epoch = epoch;
    // Taken before the rows are read: whatever is written afterwards may be
    // missing from them.
    read->mark = CloudRecordJournal::mark();
    if (userId > 0) {
        CloudDraftDaoManager* daos = CloudDraftDaoManager::instance();
        read->drafts.rows = daos->getCloudDraftDao()->getCloudDraftFields(userId);
        read->folders.rows = daos->getCloudDraftFolderDao()->getCloudDraftFolderFields(userId);
    }
    {
        QMutexLocker locker(&m_mutex);
        read->keys = m_keys;
        listsMatch(read->drafts, m_draftIndex);
        listsMatch(read->folders, m_folderIndex);
    }
    // The records the lists lack are made here, not on the GUI thread.
    QCoreApplication* app = QCoreApplication::instance();
    QThread* target = app ? app->thread() : nullptr;
    listsMake(read->drafts, target);
    listsMake(read->folders, target);
    return read;
}

bool CloudDraftLists::takeRead(CloudRecordsRead& read, bool* changed)
{
    if (changed)
        *changed = false;
    const QSet<QString> newerDrafts = CloudRecordJournal::changedSince(CloudRecordJournal::Drafts, read.mark);
    const QSet<QString> newerFolders = CloudRecordJournal::changedSince(CloudRecordJournal::Folders, read.mark);
    QList<CloudDraft*> dropped;
    QList<CloudDraftFolder*> droppedFolders;
    bool any = false;
    {
        QMutexLocker locker(&m_mutex);
        if (read.epoch != m_epoch)
            return false;
        bool keysChanged = true;
        if (read.keys == m_keys) {
            keysChanged = false;
            any = listsTakeMatched(m_drafts, m_draftIndex, read.drafts, newerDrafts, &dropped, &keysChanged);
            any = listsTakeMatched(m_folders, m_folderIndex, read.folders, newerFolders, &droppedFolders,
                                   &keysChanged)
                  || any;
        } else {
            any = listsTakeRows(m_drafts, m_draftIndex, read.drafts, newerDrafts, &dropped);
            any = listsTakeRows(m_folders, m_folderIndex, read.folders, newerFolders, &droppedFolders) || any;
        }
        if (keysChanged)
            ++m_keys;
    }
    qDeleteAll(dropped);
    qDeleteAll(droppedFolders);
    if (changed)
        *changed = any;
    return true;
}

bool CloudDraftLists::takeWritten(int userId, const QList<CloudDraftFields>& drafts, const QStringList& deletedDraftIds,
                                  const QList<CloudDraftFolderFields>& folders, const QStringList& deletedFolderIds)
{
    if (userId <= 0)
        return false;
    QList<CloudDraft*> dropped;
    QList<CloudDraftFolder*> droppedFolders;
    bool changed = false;
    {
        QMutexLocker locker(&m_mutex);
        bool keysChanged = false;
        changed = listsFollow(m_drafts, m_draftIndex, userId, drafts, deletedDraftIds, &dropped, &keysChanged);
        changed = listsFollow(m_folders, m_folderIndex, userId, folders, deletedFolderIds, &droppedFolders,
                              &keysChanged)
                  || changed;
        if (keysChanged)
            ++m_keys;
    }
    // A write made on the GUI thread gets here before it returns, and its
    // writer may still read the records it wrote (a deletion queues them
    // next): they go once the writer is done.
    for (CloudDraft* draft : std::as_const(dropped))
        draft->deleteLater();
    for (CloudDraftFolder* folder : std::as_const(droppedFolders))
        folder->deleteLater();
    return changed;
}

QList<CloudDraft*> CloudDraftLists::cloudDrafts() const
{
    QMutexLocker locker(&m_mutex);
    return listsLive(m_drafts);
}

QList<CloudDraftFolder*> CloudDraftLists::cloudFolders() const
{
    QMutexLocker locker(&m_mutex);
    return listsLive(m_folders);
}

CloudDraft* CloudDraftLists::cloudDraft(const QString& draftId) const
{
    QMutexLocker locker(&m_mutex);
    CloudDraft* draft = m_draftIndex.value(draftId).data();
    return draft && draft->getDraftId() == draftId && !draft->getIsDelete() ? draft : nullptr;
}

} // namespace orv::app
