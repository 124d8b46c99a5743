#include "cloudDraft/manager/CloudDraftImplManager.h"

#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/dao/CloudDraftFolderDao.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/DraftFolder.h"
#include "cloudDraft/model/ListPairs.h"
#include "component/DraftFolderModel.h"
#include "component/DraftModel.h"
#include "manager/DraftStoreManager.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <memory>
#include <vector>

namespace orv::app {

namespace {

const QString kTreeRootId = QStringLiteral("__root__");
// Deeper than any tree a person builds; a longer chain of cloud records
// is a loop the records fell into.
constexpr int kTreeMaxPath = 64;

QString treeNormalise(const QString& id)
{
    return (id.isEmpty() || id == kTreeRootId) ? QString() : id;
}

// One folder of a level of the tree.
struct TreeFolder {
    DraftFolderModel* local = nullptr;
    QString id;
    QString name;
};

} // namespace

QVariantList CloudDraftImplManager::getFolderTree(int maxDepth)
{
    QVariantList rows;
    DraftManager* store = DraftManager::instance();
    const int userId = CommonParams::instance()->getUserId();
    const bool signedIn = userId != -1;
    // After the server's lists changed the full merge runs first, unless
    // the list worker ran it already.
    if (signedIn && m_needHandleConflict)
        mergeCloudIntoLocal();
    std::unique_ptr<DraftFolderModel> root(store->getRootFolder());
    if (!root || !root->getInternalFolder())
        return rows;
    // The entries, records and draft models made here go with it.
    QObject scratch;
    QList<CloudDraftFolder*> records;
    if (signedIn) {
        records = CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->getCloudDraftFolderList(userId);
        for (CloudDraftFolder* record : std::as_const(records))
            record->setParent(&scratch);
    }
    QSet<QString> listed{root->getId(), QString()};

    // The folders of one folder, by name; the local models not listed are freed.
    auto levelOf = [&](DraftFolderModel* local, const QString& folderId) {
        const QList<DraftFolderModel*> subs = local ? local->getSubFolders() : QList<DraftFolderModel*>();
        QList<CloudDraftFolder*> ofFolder;
        for (CloudDraftFolder* record : std::as_const(records))
            if (record->getParentId() == folderId)
                ofFolder.append(record);
        const QList<DraftFolder*> entries = pairFolders(subs, ofFolder, &scratch);
        QList<TreeFolder> level;
        for (DraftFolder* entry : std::as_const(entries)) {
            const QString id = entry->getId();
            if (!folderEntryPasses(entry, folderId) || listed.contains(id))
                continue;
            DraftFolderModel* model = nullptr;
            for (DraftFolderModel* sub : subs)
                if (sub->getId() == id) {
                    model = sub;
                    break;
                }
            if (!model) {
                // Only what this computer lacks shows as the cloud's.
                std::unique_ptr<DraftFolderModel> here(store->getFolderById(id));
                if (entry->getDraftFolderModel() || (here && here->getInternalFolder()))
                    continue;
            }
            listed.insert(id);
            level.append(TreeFolder{model, id, entry->getName()});
        }
        for (DraftFolderModel* sub : subs) {
            auto shown = std::find_if(level.begin(), level.end(), [sub](const TreeFolder& f) { return f.local == sub; });
            if (shown == level.end()) {
                delete sub;
                continue;
            }
            QPointer<DraftFolderModel>& kept = m_treeFolders[shown->id];
            if (kept && kept->getInternalFolder() == sub->getInternalFolder()) {
                shown->local = kept.data();
                delete sub;
            } else {
                kept = sub;
            }
        }
        std::stable_sort(level.begin(), level.end(), [](const TreeFolder& a, const TreeFolder& b) {
            return QString::localeAwareCompare(a.name, b.name) < 0;
        });
        return level;
    };

    std::function<void(DraftFolderModel*, const QString&, const QString&, int)> visit =
        [&](DraftFolderModel* local, const QString& folderId, const QString& parentId, int depth) {
            for (const TreeFolder& folder : levelOf(local, folderId)) {
                QVariantMap row{{QStringLiteral("id"), folder.id},
                                {QStringLiteral("name"), folder.name},
                                {QStringLiteral("parentId"), parentId},
                                {QStringLiteral("depth"), depth},
                                {QStringLiteral("cloudOnly"), folder.local == nullptr}};
                if (folder.local)
                    row.insert(QStringLiteral("folder"), QVariant::fromValue(folder.local));
                rows.append(row);
                if (depth < maxDepth)
                    visit(folder.local, folder.id, folder.id, depth + 1);
            }
        };
    visit(root.get(), QString(), root->getId(), 1);
    return rows;
}

DraftFolderModel* CloudDraftImplManager::localFolderForCloudFolder(const QString& folderId)
{
    DraftManager* store = DraftManager::instance();
    const int userId = CommonParams::instance()->getUserId();
    CloudDraftFolderDao* dao = CloudDraftDaoManager::instance()->getCloudDraftFolderDao();
    // Up from the folder to the first one this computer has.
    std::vector<std::unique_ptr<CloudDraftFolder>> missing;
    DraftFolderModel* base = nullptr;
    QSet<QString> seen;
    for (QString id = treeNormalise(folderId); !id.isEmpty() && !seen.contains(id) && seen.size() < kTreeMaxPath;) {
        seen.insert(id);
        DraftFolderModel* here = store->getFolderById(id);
        if (here && here->getInternalFolder()) {
            base = here;
            break;
        }
        delete here;
        std::unique_ptr<CloudDraftFolder> record(userId == -1 ? nullptr : dao->getCloudDraftFolder(userId, id));
        if (!record)
            break;
        id = treeNormalise(record->getParentId());
        missing.push_back(std::move(record));
    }
    // The top level, a parent the cloud does not know, or a loop of records.
    if (!base)
        base = store->getRootFolder();
    for (auto it = missing.rbegin(); it != missing.rend() && base; ++it) {
        const CloudDraftFolder* record = it->get();
        const QString name = record->getName().isEmpty() ? record->getId() : record->getName();
        DraftFolderModel* made = store->getFolderById(name, record->getId(), base);
        qDebug().noquote() << m_logTag << "[CloudDraftFolderSync] local folder made for the cloud's"
                           << "id=" + record->getId() << "parentId=" + base->getId()
                           << "made=" << bool(made && made->getInternalFolder());
        delete base;
        base = made;
        if (base && !base->getInternalFolder()) {
            delete base;
            base = nullptr;
        }
    }
    return base ? base : store->getRootFolder();
}

} // namespace orv::app
