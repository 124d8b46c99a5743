// Local drafts and folders of the engine's store merged with the cloud
// records the database holds: the plain merge of one folder, and the full
// merge after the server's lists changed (cloud names win, the folder tree
// is repaired and what was repaired is written).
#include "filetask_fixture.h"

#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/dao/CloudDraftFolderDao.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/Draft.h"
#include "cloudDraft/model/DraftFolder.h"
#include "component/DraftFolderModel.h"

#include <QMutex>

namespace {

using orv::app::CloudDraft;
using orv::app::CloudDraftFolder;
using orv::app::CloudDraftImplManager;
using orv::app::CustomPair;
using orv::app::Draft;
using orv::app::DraftFolder;
using orv::app::DraftFolderModel;
using orv::app::DraftModel;
using orv::test::filetask::kFtUserId;

// Counts the database's draft writes while it lives; one at a time.
class SyncListsWriteCounter {
public:
    SyncListsWriteCounter()
    {
        QMutexLocker lock(&mutex());
        lines().clear();
        previous() = qInstallMessageHandler(&SyncListsWriteCounter::handler);
    }
    ~SyncListsWriteCounter() { qInstallMessageHandler(previous()); }
    void reset()
    {
        QMutexLocker lock(&mutex());
        lines().clear();
    }
    int draftWrites() const
    {
        QMutexLocker lock(&mutex());
        int n = 0;
        for (const QString& line : std::as_const(lines()))
            n += line.contains(QStringLiteral("insertOrUpdateCloudDrafts count=")) ? 1 : 0;
        return n;
    }

private:
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler p = nullptr;
        return p;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        {
            QMutexLocker lock(&mutex());
            lines() << message;
        }
        if (previous())
            previous()(type, context, message);
    }
};

class SyncListsMergeTest : public orv::test::filetask::CloudFileTaskTest {
protected:
    void TearDown() override
    {
        sync()->setNeedHandleConflict(false);
        CloudFileTaskTest::TearDown();
    }

    static bool writeDraft(const QString& draftId, const QString& parentId, qint64 remoteId,
                           const QString& title = QString(), bool deleted = false, int userId = kFtUserId)
    {
        CloudDraft draft;
        draft.setDraftId(draftId);
        draft.setParentId(parentId);
        draft.setRemoteDraftId(remoteId);
        draft.setTitle(title.isEmpty() ? draftId : title);
        draft.setIsDelete(deleted);
        draft.setUserId(userId);
        draft.setModifyTime(1000);
        return orv::app::CloudDraftDaoManager::instance()->getCloudDraftDao()->insertOrUpdateCloudDrafts({&draft});
    }
    static bool writeFolder(const QString& id, const QString& parentId, const QString& name, qint64 remoteId = 0)
    {
        CloudDraftFolder folder;
        folder.setId(id);
        folder.setParentId(parentId);
        folder.setName(name);
        folder.setRemoteId(remoteId);
        folder.setUserId(kFtUserId);
        folder.setModifyTime(1000);
        return orv::app::CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->insertOrUpdateDraftFolders(
            {&folder});
    }
    QString folderParentInDb(const QString& id)
    {
        return cli(QStringLiteral("SELECT parentId FROM cloud_draft_folder WHERE id = '%1';").arg(id));
    }
    QString draftParentInDb(const QString& id)
    {
        return cli(QStringLiteral("SELECT parentId FROM cloud_draft WHERE draftId = '%1';").arg(id));
    }

    static QStringList folderIds(CustomPair* pair)
    {
        QStringList ids;
        for (DraftFolder* entry : pair->getDraftFolderList())
            ids << entry->getId();
        return ids;
    }
    static QStringList draftIds(CustomPair* pair)
    {
        QStringList ids;
        for (Draft* entry : pair->getDraftList())
            ids << entry->getId();
        return ids;
    }
    // Sorted and joined, so that a failure prints readable ids.
    static std::string sorted(QStringList list)
    {
        list.sort();
        return list.join(QLatin1Char(' ')).toStdString();
    }
};

TEST_F(SyncListsMergeTest, APlainMergePairsByIdAndListsTheCloudOnlyItemsOfTheFolder)
{
    DraftFolderModel* root = store->getRootFolder();
    DraftFolderModel* shared = store->createFolder(QStringLiteral("shared"), root);
    DraftFolderModel* localOnly = store->createFolder(QStringLiteral("local only"), root);
    ASSERT_TRUE(shared && localOnly);
    DraftModel* topPaired = newDraft(QStringLiteral("top paired"));
    DraftModel* topLocal = newDraft(QStringLiteral("top local"));
    DraftModel* inShared = newDraft(QStringLiteral("in shared"), shared);
    DraftModel* binned = newDraft(QStringLiteral("binned"));
    DraftModel* elsewhere = newDraft(QStringLiteral("elsewhere"), localOnly);
    ASSERT_TRUE(topPaired && topLocal && inShared && binned && elsewhere);
    const QString binnedId = binned->getId();
    const QString elsewhereId = elsewhere->getId();
    ASSERT_TRUE(store->removeDraft(binned));
    std::unique_ptr<DraftModel> binnedNow(store->getDraftById(binnedId));
    ASSERT_TRUE(binnedNow && binnedNow->getRecycleTime() > 0);

    ASSERT_TRUE(writeFolder(shared->getId(), QString(), QStringLiteral("cloud shared"), 11));
    ASSERT_TRUE(writeFolder(QStringLiteral("cloud-top"), QString(), QStringLiteral("cloud top"), 12));
    // The plain merge has no top-level alias for folders.
    ASSERT_TRUE(writeFolder(QStringLiteral("cloud-root-named"), QStringLiteral("__root__"), QStringLiteral("r"), 13));
    ASSERT_TRUE(writeFolder(QStringLiteral("cloud-sub"), shared->getId(), QStringLiteral("sub"), 14));
    ASSERT_TRUE(writeDraft(topPaired->getId(), QStringLiteral("__root__"), 21));
    ASSERT_TRUE(writeDraft(QStringLiteral("cloud-root-draft"), QStringLiteral("__root__"), 22));
    ASSERT_TRUE(writeDraft(QStringLiteral("cloud-empty-draft"), QString(), 23));
    ASSERT_TRUE(writeDraft(QStringLiteral("cloud-in-shared"), shared->getId(), 24));
    ASSERT_TRUE(writeDraft(QStringLiteral("deleted-here"), QString(), 25, QString(), true));
    ASSERT_TRUE(writeDraft(QStringLiteral("someone-else"), QString(), 26, QString(), false, kFtUserId + 1));
    // A cloud-only record whose local draft is in the recycle bin is shown
    // without it; one whose local draft sits in another folder gets it and
    // is then listed where the local draft is.
    ASSERT_TRUE(writeDraft(binnedId, QString(), 27));
    ASSERT_TRUE(writeDraft(elsewhereId, QString(), 28));

    const QList<DraftFolderModel*> topFolders = root->getSubFolders();
    const QList<DraftModel*> topDrafts = root->getSubDrafts();
    const std::string topFolderIds = sorted({shared->getId(), localOnly->getId(), QStringLiteral("cloud-top")});
    const std::string topDraftIds = sorted({topPaired->getId(), topLocal->getId(), QStringLiteral("cloud-root-draft"),
                                            QStringLiteral("cloud-empty-draft"), binnedId});
    struct Case {
        const char* name;
        QString folderId;
    };
    for (const Case& c : {Case{"empty", QStringLiteral("")}, Case{"null", QString()},
                          Case{"root", QStringLiteral("__root__")}}) {
        SCOPED_TRACE(c.name);
        CustomPair* pair = sync()->mergeLocalAndCloud(topFolders, topDrafts, {}, {}, c.folderId);
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->parent(), sync());
        EXPECT_EQ(sorted(folderIds(pair)), topFolderIds);
        EXPECT_EQ(sorted(draftIds(pair)), topDraftIds);
        for (DraftFolder* entry : pair->getDraftFolderList()) {
            SCOPED_TRACE(entry->getId().toStdString());
            const bool local = entry->getId() != QStringLiteral("cloud-top");
            const bool cloud = entry->getId() != localOnly->getId();
            EXPECT_EQ(entry->getDraftFolderModel() != nullptr, local);
            EXPECT_EQ(entry->getCloudDraftFolder() != nullptr, cloud);
        }
        for (Draft* entry : pair->getDraftList()) {
            const QString id = entry->getId();
            SCOPED_TRACE(id.toStdString());
            const bool local = id == topPaired->getId() || id == topLocal->getId();
            const bool cloud = id != topLocal->getId();
            EXPECT_EQ(entry->getLocalDraft() != nullptr, local);
            EXPECT_EQ(entry->getCloudDraft() != nullptr, cloud);
        }
    }

    CustomPair* inside = sync()->mergeLocalAndCloud(shared->getSubFolders(), shared->getSubDrafts(), {}, {},
                                                    shared->getId());
    EXPECT_EQ(folderIds(inside), QStringList{QStringLiteral("cloud-sub")});
    CustomPair* other = sync()->mergeLocalAndCloud(localOnly->getSubFolders(), localOnly->getSubDrafts(), {}, {},
                                                   localOnly->getId());
    // There the record is not of the folder, so the entry is local only.
    ASSERT_EQ(draftIds(other), QStringList{elsewhereId});
    EXPECT_EQ(other->getDraftList().first()->getCloudDraft(), nullptr);
    EXPECT_EQ(sorted(draftIds(inside)), sorted({inShared->getId(), QStringLiteral("cloud-in-shared")}));

    // Signed out the database gives nothing: only the local side is listed.
    UserHelper::instance()->setIsLogin(false);
    CustomPair* signedOut = sync()->mergeLocalAndCloud(topFolders, topDrafts, {}, {}, QString());
    EXPECT_EQ(sorted(draftIds(signedOut)), sorted({topPaired->getId(), topLocal->getId()}));
    for (Draft* entry : signedOut->getDraftList())
        EXPECT_EQ(entry->getCloudDraft(), nullptr);
}

TEST_F(SyncListsMergeTest, AFullMergeTakesCloudNamesAndMovesFoldersOutOfCyclesAndMissingParentsToTheTop)
{
    DraftFolderModel* root = store->getRootFolder();
    DraftFolderModel* named = store->createFolder(QStringLiteral("local name"), root);
    ASSERT_NE(named, nullptr);
    DraftModel* renamed = newDraft(QStringLiteral("local title"));
    DraftModel* neverUploaded = newDraft(QStringLiteral("kept title"));
    ASSERT_TRUE(renamed && neverUploaded);

    ASSERT_TRUE(writeFolder(named->getId(), QString(), QStringLiteral("cloud name"), 31));
    // b and c name each other; d sits below c; e's parent is not known at
    // all; a is at the top and f below it. A draft in b keeps b: the folder
    // still exists, at the top now.
    ASSERT_TRUE(writeFolder(QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("b"), 32));
    ASSERT_TRUE(writeFolder(QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("c"), 33));
    ASSERT_TRUE(writeFolder(QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("d"), 34));
    ASSERT_TRUE(writeFolder(QStringLiteral("e"), QStringLiteral("gone"), QStringLiteral("e"), 35));
    ASSERT_TRUE(writeFolder(QStringLiteral("a"), QString(), QStringLiteral("a"), 36));
    ASSERT_TRUE(writeFolder(QStringLiteral("f"), QStringLiteral("a"), QStringLiteral("f"), 37));
    ASSERT_TRUE(writeDraft(renamed->getId(), QStringLiteral("__root__"), 41, QStringLiteral("cloud title")));
    ASSERT_TRUE(writeDraft(neverUploaded->getId(), QStringLiteral("__root__"), 0, QStringLiteral("cloud text")));
    ASSERT_TRUE(writeDraft(QStringLiteral("in-a"), QStringLiteral("a"), 42));
    ASSERT_TRUE(writeDraft(QStringLiteral("in-b"), QStringLiteral("b"), 43));
    ASSERT_TRUE(writeDraft(QStringLiteral("in-gone"), QStringLiteral("gone"), 44));

    sync()->setNeedHandleConflict(true);
    SyncListsWriteCounter writes;
    CustomPair* pair = sync()->mergeLocalAndCloud(root->getSubFolders(), root->getSubDrafts(), {}, {}, QString());
    ASSERT_NE(pair, nullptr);

    // The cloud side's names win where it was uploaded.
    std::unique_ptr<DraftFolderModel> namedNow(store->getFolderById(named->getId()));
    EXPECT_EQ(namedNow->getName(), QStringLiteral("cloud name"));
    std::unique_ptr<DraftModel> renamedNow(store->getDraftById(renamed->getId()));
    EXPECT_EQ(renamedNow->getName(), QStringLiteral("cloud title"));
    std::unique_ptr<DraftModel> keptNow(store->getDraftById(neverUploaded->getId()));
    EXPECT_EQ(keptNow->getName(), QStringLiteral("kept title"));

    struct FolderCase {
        const char* id;
        const char* parentInDb;
    };
    for (const FolderCase& c : {FolderCase{"b", ""}, FolderCase{"c", ""}, FolderCase{"d", ""}, FolderCase{"e", ""},
                                FolderCase{"a", ""}, FolderCase{"f", "a"}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(folderParentInDb(QString::fromUtf8(c.id)), QString::fromUtf8(c.parentInDb));
    }
    struct DraftCase {
        QString id;
        QString parentInDb;
    };
    for (const DraftCase& c : {DraftCase{renamed->getId(), QString()}, DraftCase{neverUploaded->getId(), QString()},
                               DraftCase{QStringLiteral("in-a"), QStringLiteral("a")},
                               DraftCase{QStringLiteral("in-b"), QStringLiteral("b")},
                               DraftCase{QStringLiteral("in-gone"), QString()}}) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(draftParentInDb(c.id), c.parentInDb);
    }
    // Every draft moved to the top went in one write.
    EXPECT_EQ(writes.draftWrites(), 1);

    // The top level lists the folders moved there and the placed ones.
    EXPECT_EQ(sorted(folderIds(pair)), sorted({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                               QStringLiteral("d"), QStringLiteral("e"), named->getId()}));
    EXPECT_EQ(sorted(draftIds(pair)),
              sorted({renamed->getId(), neverUploaded->getId(), QStringLiteral("in-gone")}));

    // The full merge ran once: the next one is plain and writes nothing.
    writes.reset();
    sync()->mergeLocalAndCloud(root->getSubFolders(), root->getSubDrafts(), {}, {}, QString());
    EXPECT_EQ(writes.draftWrites(), 0);
}

TEST_F(SyncListsMergeTest, TheWrappersPairNothingAndPassOnlyWhatIsThere)
{
    DraftFolderModel* root = store->getRootFolder();
    DraftFolderModel* folder = store->createFolder(QStringLiteral("F"), root);
    DraftModel* draft = newDraft(QStringLiteral("d"));
    ASSERT_TRUE(folder && draft);
    for (const QString& folderId : {QString(), QStringLiteral("anything")}) {
        CustomPair* pair = sync()->switchLocalAndCloud({folder}, {draft}, folderId);
        ASSERT_EQ(pair->getDraftFolderList().size(), 1);
        ASSERT_EQ(pair->getDraftList().size(), 1);
        EXPECT_EQ(pair->getDraftFolderList().first()->getDraftFolderModel(), folder);
        EXPECT_EQ(pair->getDraftFolderList().first()->getCloudDraftFolder(), nullptr);
        EXPECT_EQ(pair->getDraftList().first()->getLocalDraft(), draft);
    }
    EXPECT_EQ(sync()->switchLocalFolder(folder)->getDraftFolderModel(), folder);

    CloudDraft first;
    first.setDraftId(QStringLiteral("1"));
    CloudDraft second;
    second.setDraftId(QStringLiteral("2"));
    const QList<Draft*> entries = sync()->simpleMergeDraft({&first, &second});
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0)->getCloudDraft(), &first);
    EXPECT_EQ(entries.at(1)->getCloudDraft(), &second);
    Draft localOnly(draft, nullptr);
    EXPECT_EQ(sync()->getCloudDraftList({entries.at(0), nullptr, &localOnly, entries.at(1)}),
              (QList<CloudDraft*>{&first, &second}));
    CloudDraftFolder cloudFolder;
    DraftFolder withCloud(nullptr, &cloudFolder);
    DraftFolder withoutCloud(folder, nullptr);
    EXPECT_EQ(sync()->getCloudDraftFolderList({&withoutCloud, nullptr, &withCloud}),
              QList<CloudDraftFolder*>{&cloudFolder});

    // The database lists: the user's records not marked deleted.
    ASSERT_TRUE(writeDraft(QStringLiteral("live"), QString(), 1));
    ASSERT_TRUE(writeDraft(QStringLiteral("dead"), QString(), 2, QString(), true));
    ASSERT_TRUE(writeFolder(QStringLiteral("fl"), QString(), QStringLiteral("fl")));
    QStringList ids;
    for (CloudDraft* record : sync()->getCloudLocalDraftList())
        ids << record->getDraftId();
    EXPECT_EQ(ids, QStringList{QStringLiteral("live")});
    EXPECT_EQ(sync()->getCloudLocalDraftFolderList().size(), 1);
    UserHelper::instance()->setIsLogin(false);
    EXPECT_TRUE(sync()->getCloudLocalDraftList().isEmpty());
    EXPECT_TRUE(sync()->getCloudLocalDraftFolderList().isEmpty());
}

TEST_F(SyncListsMergeTest, StoringRecordsAndVersionsWritesOnlyWhatWasGiven)
{
    QSignalSpy reloaded(sync(), &CloudDraftImplManager::draftListsChanged);
    sync()->saveCloudDraftsToLocal({});
    EXPECT_EQ(reloaded.count(), 0) << "an empty list reloads nothing";
    CloudDraft record;
    record.setDraftId(QStringLiteral("saved"));
    record.setUserId(kFtUserId);
    sync()->saveCloudDraftsToLocal({&record});
    EXPECT_EQ(reloaded.count(), 1);
    QPointer<CloudDraft> cached = sync()->getCachedCloudDraft(QStringLiteral("saved"), false);
    ASSERT_TRUE(cached);
    // The cache follows the save at once; a record held on the GUI thread
    // stays the same live object and shows what was saved.
    record.setTitle(QStringLiteral("saved again"));
    sync()->saveCloudDraftsToLocal({cached.data(), &record});
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->getTitle(), QStringLiteral("saved again"));
    EXPECT_EQ(sync()->getCachedCloudDraft(QStringLiteral("saved"), false), cached.data());
    reloaded.clear();
    // What changes nothing announces nothing.
    sync()->saveCloudDraftsToLocal({&record});
    ASSERT_EQ(reloaded.count(), 0);
    // From a worker the write is made there and the change is posted.
    runOnWorker([] {
        CloudDraft other;
        other.setDraftId(QStringLiteral("saved-on-worker"));
        other.setUserId(kFtUserId);
        CloudDraftImplManager::instance()->saveCloudDraftsToLocal({&other});
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return reloaded.count() >= 1; }, orv::test::filetask::kFtWaitMs));
    EXPECT_TRUE(cached);
    EXPECT_NE(sync()->getCachedCloudDraft(QStringLiteral("saved-on-worker"), false), nullptr);

    orv::app::CommonParams* params = orv::app::CommonParams::instance();
    params->saveDraftCloudStoreInfo(kFtUserId, 5, 6, 0, 0, QString(), 0, 0, 0);
    struct Case {
        int folderVersion;
        int draftListVersion;
        int folderAfter;
        int draftsAfter;
    };
    // A version is taken when it follows the stored one directly; one that
    // skips another device's change (or goes back) is not.
    for (const Case& c : {Case{0, 0, 5, 6}, Case{6, 0, 6, 6}, Case{0, 7, 6, 7}, Case{9, 9, 6, 7},
                          Case{5, 6, 6, 7}, Case{7, 8, 7, 8}}) {
        SCOPED_TRACE(c.folderVersion * 100 + c.draftListVersion);
        sync()->saveNewDraftCloudVersion(c.folderVersion, c.draftListVersion);
        EXPECT_EQ(params->getFolderVersion(), c.folderAfter);
        EXPECT_EQ(params->getDraftListVersion(), c.draftsAfter);
    }
}

TEST_F(SyncListsMergeTest, RefreshesAnnounceTheCachedRecordsOrWhatIsLeftAfterDeletes)
{
    QSignalSpy lists(sync(), &CloudDraftImplManager::draftAndFolderListChanged);
    QSignalSpy refresh(sync(), &CloudDraftImplManager::refreshDraftList);
    // Nothing announced yet: two empty lists and a refresh.
    sync()->refreshLocalCloudDraftAndFolders({1}, {2});
    ASSERT_EQ(lists.count(), 1);
    EXPECT_TRUE(lists.last().at(0).value<QList<CloudDraftFolder*>>().isEmpty());
    EXPECT_TRUE(lists.last().at(1).value<QList<CloudDraft*>>().isEmpty());
    EXPECT_EQ(refresh.count(), 1);

    ASSERT_TRUE(writeDraft(QStringLiteral("keep"), QString(), 101));
    ASSERT_TRUE(writeDraft(QStringLiteral("drop"), QString(), 102));
    ASSERT_TRUE(writeFolder(QStringLiteral("keep-folder"), QString(), QStringLiteral("k"), 201));
    ASSERT_TRUE(writeFolder(QStringLiteral("drop-folder"), QString(), QStringLiteral("d"), 202));
    sync()->initCloudDataCacheLiveData();
    sync()->refreshDraftAndFolderList();
    ASSERT_EQ(lists.count(), 2);
    EXPECT_EQ(lists.last().at(0).value<QList<CloudDraftFolder*>>().size(), 2);
    EXPECT_EQ(lists.last().at(1).value<QList<CloudDraft*>>().size(), 2);

    sync()->refreshLocalCloudDraftAndFolders({102}, {202});
    ASSERT_EQ(lists.count(), 3);
    QStringList drafts;
    for (CloudDraft* draft : lists.last().at(1).value<QList<CloudDraft*>>())
        drafts << draft->getDraftId();
    QStringList folders;
    for (CloudDraftFolder* folder : lists.last().at(0).value<QList<CloudDraftFolder*>>())
        folders << folder->getId();
    EXPECT_EQ(drafts, QStringList{QStringLiteral("keep")});
    EXPECT_EQ(folders, QStringList{QStringLiteral("keep-folder")});
    EXPECT_EQ(refresh.count(), 2);
}

// The folder tree as the home lists it: one line per folder, indented by
// depth, "(cloud)" after a folder that is only in the cloud.
std::string treeText(const QVariantList& rows)
{
    QStringList lines;
    for (const QVariant& each : rows) {
        const QVariantMap row = each.toMap();
        const bool cloudOnly = row.value(QStringLiteral("cloudOnly")).toBool();
        lines << QString(row.value(QStringLiteral("depth")).toInt() * 2, QLatin1Char(' '))
                     + row.value(QStringLiteral("name")).toString() + (cloudOnly ? QStringLiteral(" (cloud)") : QString());
        // A local folder comes with its model, a cloud one without.
        EXPECT_EQ(row.value(QStringLiteral("folder")).value<DraftFolderModel*>() == nullptr, cloudOnly)
            << lines.last().toStdString();
    }
    return lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SyncListsMergeTest, TheFolderTreeListsTheCloudsFoldersThisComputerLacksNestedAndOnce)
{
    DraftFolderModel* root = store->getRootFolder();
    DraftFolderModel* work = store->createFolder(QStringLiteral("Work"), root);
    DraftFolderModel* home = store->createFolder(QStringLiteral("Home"), root);
    ASSERT_TRUE(work && home);
    DraftFolderModel* sub = store->createFolder(QStringLiteral("Sub"), home);
    DraftFolderModel* binned = store->createFolder(QStringLiteral("Binned"), root);
    ASSERT_TRUE(sub && binned);
    const QString binnedId = binned->getId();
    ASSERT_TRUE(store->removeFolder(binned));

    // Work is synced under another name; the others are another
    // computer's, or records that point nowhere.
    ASSERT_TRUE(writeFolder(work->getId(), QString(), QStringLiteral("Studio"), 51));
    ASSERT_TRUE(writeFolder(QStringLiteral("trips"), QString(), QStringLiteral("Trips"), 52));
    ASSERT_TRUE(writeFolder(QStringLiteral("alps"), QStringLiteral("trips"), QStringLiteral("Alps"), 53));
    ASSERT_TRUE(writeFolder(QStringLiteral("cove"), work->getId(), QStringLiteral("Cove"), 54));
    // Here in the recycle bin, and here in another folder: not the cloud's.
    ASSERT_TRUE(writeFolder(binnedId, QString(), QStringLiteral("Binned"), 55));
    ASSERT_TRUE(writeFolder(sub->getId(), QString(), QStringLiteral("Sub"), 56));
    ASSERT_TRUE(writeFolder(QStringLiteral("orphan"), QStringLiteral("gone"), QStringLiteral("Orphan"), 57));
    ASSERT_TRUE(writeFolder(QStringLiteral("loop-a"), QStringLiteral("loop-b"), QStringLiteral("Loop A"), 58));
    ASSERT_TRUE(writeFolder(QStringLiteral("loop-b"), QStringLiteral("loop-a"), QStringLiteral("Loop B"), 59));

    const QVariantList plain = sync()->getFolderTree(16);
    EXPECT_EQ(treeText(plain), "  Home\n"
                               "    Sub\n"
                               "  Trips (cloud)\n"
                               "    Alps (cloud)\n"
                               "  Work\n"
                               "    Cove (cloud)");
    // Read again, a local folder comes with the same model.
    const QVariantList again = sync()->getFolderTree(16);
    ASSERT_EQ(again.size(), plain.size());
    for (int i = 0; i < plain.size(); ++i)
        EXPECT_EQ(again.at(i).toMap().value(QStringLiteral("folder")).value<QObject*>(),
                  plain.at(i).toMap().value(QStringLiteral("folder")).value<QObject*>());
    EXPECT_EQ(plain.at(3).toMap().value(QStringLiteral("parentId")).toString(), QStringLiteral("trips"));
    EXPECT_EQ(plain.at(2).toMap().value(QStringLiteral("parentId")).toString(), root->getId());
    EXPECT_EQ(treeText(sync()->getFolderTree(1)), "  Home\n  Trips (cloud)\n  Work");

    // After the server's lists changed the full merge runs first: the cloud
    // names win, and folders without a place go to the top.
    sync()->setNeedHandleConflict(true);
    EXPECT_EQ(treeText(sync()->getFolderTree(16)), "  Home\n"
                                                   "    Sub\n"
                                                   "  Loop A (cloud)\n"
                                                   "  Loop B (cloud)\n"
                                                   "  Orphan (cloud)\n"
                                                   "  Studio\n"
                                                   "    Cove (cloud)\n"
                                                   "  Trips (cloud)\n"
                                                   "    Alps (cloud)");
    std::unique_ptr<DraftFolderModel> workNow(store->getFolderById(work->getId()));
    EXPECT_EQ(workNow->getName(), QStringLiteral("Studio"));
    EXPECT_EQ(folderParentInDb(QStringLiteral("orphan")), QString());

    // Signed out nothing of the cloud is listed.
    UserHelper::instance()->setIsLogin(false);
    EXPECT_EQ(treeText(sync()->getFolderTree(16)), "  Home\n    Sub\n  Studio");
}

TEST_F(SyncListsMergeTest, ACloudFoldersLocalFolderIsMadeAlongItsPathWithTheCloudsIdsAndNames)
{
    DraftFolderModel* root = store->getRootFolder();
    DraftFolderModel* existing = store->createFolder(QStringLiteral("Existing"), root);
    ASSERT_NE(existing, nullptr);
    ASSERT_TRUE(writeFolder(QStringLiteral("trips"), QString(), QStringLiteral("Trips"), 61));
    ASSERT_TRUE(writeFolder(QStringLiteral("alps"), QStringLiteral("trips"), QStringLiteral("Alps"), 62));
    ASSERT_TRUE(writeFolder(QStringLiteral("inside"), existing->getId(), QStringLiteral("Inside"), 63));
    ASSERT_TRUE(writeFolder(QStringLiteral("loop-a"), QStringLiteral("loop-b"), QStringLiteral("Loop A"), 64));
    ASSERT_TRUE(writeFolder(QStringLiteral("loop-b"), QStringLiteral("loop-a"), QStringLiteral("Loop B"), 65));
    const int foldersBefore = store->getAllDraftFolderModels().size();

    struct Case {
        const char* asked;
        const char* name;
        QString parentId;
        int made;
    };
    // Each line builds on the one before: what was made is not made again.
    for (const Case& c : {Case{"alps", "Alps", QStringLiteral("trips"), 2}, Case{"trips", "Trips", root->getId(), 0},
                          Case{"alps", "Alps", QStringLiteral("trips"), 0},
                          Case{"inside", "Inside", existing->getId(), 1},
                          Case{"loop-a", "Loop A", QStringLiteral("loop-b"), 2}}) {
        SCOPED_TRACE(c.asked);
        const int before = store->getAllDraftFolderModels().size();
        DraftFolderModel* local = sync()->localFolderForCloudFolder(QString::fromUtf8(c.asked));
        ASSERT_NE(local, nullptr);
        EXPECT_EQ(local->getId(), QString::fromUtf8(c.asked));
        EXPECT_EQ(local->getName(), QString::fromUtf8(c.name));
        EXPECT_EQ(local->getParentId(), c.parentId);
        EXPECT_EQ(store->getAllDraftFolderModels().size(), before + c.made);
    }
    std::unique_ptr<DraftFolderModel> trips(store->getFolderById(QStringLiteral("trips")));
    ASSERT_TRUE(trips && trips->getInternalFolder());
    EXPECT_EQ(trips->getParentId(), root->getId());
    // The loop is cut where it was entered: its other folder is at the top.
    std::unique_ptr<DraftFolderModel> loopB(store->getFolderById(QStringLiteral("loop-b")));
    ASSERT_TRUE(loopB && loopB->getInternalFolder());
    EXPECT_EQ(loopB->getParentId(), root->getId());

    // The top level, a folder here and one the cloud does not know.
    for (const QString& id : {QString(), QStringLiteral("__root__"), QStringLiteral("unknown")}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(sync()->localFolderForCloudFolder(id)->getId(), root->getId());
    }
    EXPECT_EQ(sync()->localFolderForCloudFolder(existing->getId())->getId(), existing->getId());
    EXPECT_EQ(store->getAllDraftFolderModels().size(), foldersBefore + 5);

    // Signed out, the cloud's records are not read.
    ASSERT_TRUE(writeFolder(QStringLiteral("later"), QString(), QStringLiteral("Later"), 66));
    UserHelper::instance()->setIsLogin(false);
    EXPECT_EQ(sync()->localFolderForCloudFolder(QStringLiteral("later"))->getId(), root->getId());
    std::unique_ptr<DraftFolderModel> later(store->getFolderById(QStringLiteral("later")));
    EXPECT_FALSE(later && later->getInternalFolder());
}

} // namespace
