#include "component/HomeItemsModel.h"

#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "cloudDraft/manager/CloudDraftLists.h"
#include "cloudDraft/model/Draft.h"
#include "component/DraftFolderModel.h"
#include "component/DraftModel.h"
#include "helper/UserHelper.h"
#include "manager/DraftStoreManager.h"

#include <QSet>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace orv::app {
namespace {

const QString kItemsRootId = QStringLiteral("__root__");

HomeItemsModel::Row localRow(DraftModel* draft, bool recycleBin)
{
    HomeItemsModel::Row row;
    row.id = draft->getId();
    row.name = draft->getName();
    row.when = recycleBin ? draft->getRecycleTime() : draft->getCreateTime();
    row.object = draft;
    return row;
}

} // namespace

HomeItemsModel::HomeItemsModel(QObject* parent) : QAbstractListModel(parent)
{
    m_pool.setMaxThreadCount(1);
}

HomeItemsModel::~HomeItemsModel()
{
    *m_alive = false;
    m_pool.waitForDone();
}

int HomeItemsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HomeItemsModel::data(const QModelIndex& index, int role) const
{
    if (role != ItemRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    return QVariant::fromValue(get(index.row()));
}

QHash<int, QByteArray> HomeItemsModel::roleNames() const
{
    return {{ItemRole, QByteArrayLiteral("modelData")}};
}

QObject* HomeItemsModel::get(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    const Row& r = m_rows.at(row);
    if (!r.cloudOnly)
        return r.object.data();
    CloudDraftLists* lists = CloudDraftImplManager::instance()->lists();
    return lists ? lists->cloudOnlyEntry(r.id) : nullptr;
}

QStringList HomeItemsModel::ids() const
{
    QStringList out;
    out.reserve(m_rows.size());
    for (const Row& r : m_rows)
        out.append(r.id);
    return out;
}

bool HomeItemsModel::contains(const QString& id) const
{
    return m_index.contains(id);
}

QVariantList HomeItemsModel::itemsOf(const QStringList& ids) const
{
    QList<int> rows;
    for (const QString& id : ids) {
        const auto found = m_index.constFind(id);
        if (found != m_index.constEnd())
            rows.append(found.value());
    }
    std::sort(rows.begin(), rows.end());
    QVariantList out;
    for (int row : std::as_const(rows))
        if (QObject* object = get(row))
            out.append(QVariant::fromValue(object));
    return out;
}

void HomeItemsModel::sortRows(QList<Row>& rows, int sortMode)
{
    const auto byName = [](const Row& a, const Row& b) { return QString::localeAwareCompare(a.name, b.name); };
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        if (a.folder != b.folder)
            return a.folder;
        if (sortMode == ByName)
            return byName(a, b) < 0;
        if (a.when != b.when)
            return a.when > b.when;
        return byName(a, b) < 0;
    });
}

HomeItemsModel::Changes HomeItemsModel::changesBetween(const QList<Row>& before, const QList<Row>& after,
                                                       const QHash<QString, int>& afterIndex)
{
    // More ranges than this move the whole list about more than a reset
    // costs the few covers on screen.
    constexpr int kMostRanges = 32;
    Changes changes;
    if (before.isEmpty() || after.isEmpty() || afterIndex.size() != after.size())
        return changes;
    // A row stays when it shows the same thing: a local row the same
    // object (a cover keeps the object it was made with), a cloud row the
    // entry of its id, which follows its record.
    QSet<QString> keptIds;
    keptIds.reserve(before.size());
    int lastKept = -1;
    for (int i = 0; i < before.size(); ++i) {
        const Row& old = before.at(i);
        const auto found = afterIndex.constFind(old.id);
        const bool kept = found != afterIndex.constEnd() && after.at(found.value()).cloudOnly == old.cloudOnly
                          && (old.cloudOnly || after.at(found.value()).object.data() == old.object.data());
        if (!kept) {
            if (!changes.removed.isEmpty() && changes.removed.first().second == i - 1)
                changes.removed.first().second = i;
            else
                changes.removed.prepend({i, i});
            continue;
        }
        // A row kept must keep its place among the others kept.
        if (found.value() <= lastKept || keptIds.contains(old.id))
            return Changes{};
        lastKept = found.value();
        keptIds.insert(old.id);
    }
    for (int j = 0; j < after.size(); ++j) {
        if (keptIds.contains(after.at(j).id))
            continue;
        if (!changes.inserted.isEmpty() && changes.inserted.last().second == j - 1)
            changes.inserted.last().second = j;
        else
            changes.inserted.append({j, j});
    }
    if (changes.removed.size() > kMostRanges || changes.inserted.size() > kMostRanges)
        return Changes{};
    changes.reset = false;
    return changes;
}

void HomeItemsModel::load(const QString& folderId, bool recycleBin, int sortMode)
{
    ++m_ticket;
    m_asked = Asked{folderId, recycleBin, sortMode};
    // The loads asked for in one turn of the event loop (a list's end
    // refreshes the folders, the items and the badges) read once.
    if (m_loadQueued)
        return;
    m_loadQueued = true;
    // A timer, not a posted call: the calls posted in a turn run one after
    // the other before the window's events, and a large list's merge posts
    // the load with its own work.
    QTimer::singleShot(0, this, &HomeItemsModel::startLoad);
}

void HomeItemsModel::startLoad()
{
    m_loadQueued = false;
    const quint64 ticket = m_ticket;
    const QString folderId = m_asked.folderId;
    const bool recycleBin = m_asked.recycleBin;
    const int sortMode = m_asked.sortMode;
    DraftManager* store = DraftManager::instance();
    // The local side: few objects, read here where they live.
    QList<Row> rows;
    if (recycleBin) {
        std::unique_ptr<DraftFolderModel> bin(store->getRecyclebinRoot());
        if (bin && bin->getInternalFolder()) {
            for (DraftFolderModel* folder : bin->getSubFolders()) {
                Row row;
                row.id = folder->getId();
                row.name = folder->getName();
                row.when = folder->getRecycleTime();
                row.folder = true;
                row.object = folder;
                rows.append(row);
            }
            for (DraftModel* draft : bin->getSubDrafts())
                rows.append(localRow(draft, true));
        }
    } else {
        const QString key = folderId.isEmpty() ? kItemsRootId : folderId;
        std::unique_ptr<DraftFolderModel> folder(store->getFolderById(key));
        if ((!folder || !folder->getInternalFolder()) && key == kItemsRootId)
            folder.reset(store->getRootFolder());
        if (folder && folder->getInternalFolder())
            for (DraftModel* draft : folder->getSubDrafts())
                rows.append(localRow(draft, false));
    }
    // The cloud side as plain values; the entries are made when shown.
    QList<CloudDraftLists::FolderRow> cloudRows;
    CloudDraftLists* lists = CloudDraftImplManager::instance()->lists();
    const bool cloudShown = !recycleBin && lists && UserHelper::instance()->isLogin();
    if (cloudShown)
        cloudRows = lists->folderRows(folderId);
    // The covers' sync states are read with the rows, so that the covers
    // made at once when they come ask no database.
    const int stateUser = cloudShown ? CommonParams::instance()->getUserId() : -1;

    std::weak_ptr<bool> alive = m_alive;
    QPointer<HomeItemsModel> self(this);
    // The rows shown stay as they are until this load's rows come (an
    // earlier load's are dropped then): compared on the worker, read only.
    m_pool.start([self, alive, ticket, rows = std::move(rows), cloudRows = std::move(cloudRows), sortMode,
                  stateUser, before = m_rows]() mutable {
        QSet<QString> local;
        for (const Row& row : std::as_const(rows))
            local.insert(row.id);
        rows.reserve(rows.size() + cloudRows.size());
        for (const CloudDraftLists::FolderRow& cloud : std::as_const(cloudRows)) {
            if (local.contains(cloud.draftId))
                continue;
            local.insert(cloud.draftId);
            Row row;
            row.id = cloud.draftId;
            row.name = cloud.title;
            row.when = qMax<qint64>(0, cloud.modifyTime);
            row.cloudOnly = true;
            rows.append(row);
        }
        sortRows(rows, sortMode);
        QHash<QString, int> index;
        index.reserve(rows.size());
        for (int i = 0; i < rows.size(); ++i)
            index.insert(rows.at(i).id, i);
        Changes changes = changesBetween(before, rows, index);
        before = {};
        std::shared_ptr<const CloudDraftImplManager::StoredSyncStates> states;
        if (stateUser >= 0)
            states = CloudDraftImplManager::readStoredSyncStates(stateUser);
        const auto live = alive.lock();
        if (!live || !*live)
            return;
        // The model outlives this job: its end waits for the pool.
        QMetaObject::invokeMethod(
            self.data(),
            [self, ticket, rows = std::move(rows), index = std::move(index), changes = std::move(changes),
             states = std::move(states)]() mutable {
                if (!self)
                    return;
                if (states && ticket == self->m_ticket)
                    CloudDraftImplManager::instance()->takeStoredSyncStates(std::move(states));
                self->take(ticket, std::move(rows), std::move(index), std::move(changes));
            },
            Qt::QueuedConnection);
    });
}

void HomeItemsModel::take(quint64 ticket, QList<Row> rows, QHash<QString, int> index, Changes changes)
{
    // A later load is under way: its rows come next.
    if (ticket != m_ticket)
        return;
    const bool countMoved = rows.size() != m_rows.size();
    if (changes.reset) {
        beginResetModel();
        std::swap(m_rows, rows);
        std::swap(m_index, index);
        endResetModel();
    } else {
        for (const auto& [first, last] : std::as_const(changes.removed)) {
            beginRemoveRows(QModelIndex(), first, last);
            m_rows.remove(first, last - first + 1);
            endRemoveRows();
        }
        for (const auto& [first, last] : std::as_const(changes.inserted)) {
            beginInsertRows(QModelIndex(), first, last);
            m_rows.insert(first, last - first + 1, Row{});
            std::copy(rows.cbegin() + first, rows.cbegin() + last + 1, m_rows.begin() + first);
            endInsertRows();
        }
        // The same ids in the same order now: the new names and cloud
        // entries are told to the covers that show them.
        std::swap(m_rows, rows);
        std::swap(m_index, index);
        if (!m_rows.isEmpty())
            emit dataChanged(this->index(0), this->index(int(m_rows.size()) - 1), {ItemRole});
    }
    // The rows shown before are freed on the worker.
    m_pool.start([old = std::move(rows), oldIndex = std::move(index)] {});
    if (countMoved)
        emit countChanged();
    emit loaded();
}

void HomeItemsModel::waitForLoad()
{
    m_pool.waitForDone();
}

} // namespace orv::app
