// The draft list entries over real local drafts (the engine's draft store in
// a work root of their own) and cloud records made in the test.
#include "../../manager/store_fixture.h"

#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "cloudDraft/manager/CloudDraftLists.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/Draft.h"
#include "cloudDraft/model/DraftFolder.h"
#include "cloudDraft/model/ListPairs.h"
#include "cloudDraft/model/OssTaskModel.h"
#include "cloudDraft/common/OssCallback.h"
#include "cloudDraft/common/Params.h"
#include "cloudDraft/common/SimpleDraftEventListener.h"
#include "component/DraftFolderModel.h"
#include "component/DraftModel.h"
#include "helper/SettingsHelper.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using orv::app::CloudDraft;
using orv::app::CloudDraftFolder;
using orv::app::CloudDraftImplManager;
using orv::app::CloudDraftLists;
using orv::app::CloudModelPair;
using orv::app::CustomPair;
using orv::app::Draft;
using orv::app::DraftFolder;
using orv::app::DraftFolderModel;
using orv::app::DraftModel;
using orv::app::IntStringPair;


const QString kUntitled = QStringLiteral("未命名画布");

// Restores the cover link source a test replaces and empties the cloud
// records the manager holds.
class ListEntryTest : public orv::test::DraftStoreTest {
protected:
    void SetUp() override
    {
        DraftStoreTest::SetUp();
        ASSERT_TRUE(m_settingsRoot.isValid());
        m_savedRoot = SettingsHelper::instance()->rootDir();
        SettingsHelper::instance()->setRootDir(m_settingsRoot.path());
        m_savedLinks = CloudDraftLists::coverLinkSource();
        lists()->setCloudRecords({}, {});
    }
    void TearDown() override
    {
        lists()->setCloudRecords({}, {});
        CloudDraftLists::coverLinkSource() = m_savedLinks;
        SettingsHelper::instance()->setRootDir(m_savedRoot);
        DraftStoreTest::TearDown();
    }

    static CloudDraftLists* lists() { return CloudDraftImplManager::instance()->lists(); }

    static CloudDraft* cloudDraft(const QString& id, const QString& title, const QString& parentId = QString(),
                                  QObject* parent = nullptr)
    {
        auto* draft = new CloudDraft(parent);
        draft->setDraftId(id);
        draft->setTitle(title);
        draft->setParentId(parentId);
        return draft;
    }

    QTemporaryDir m_settingsRoot;
    QString m_savedRoot;
    CloudDraftLists::CoverLinkSource m_savedLinks;
};

// What an entry answers, field by field.
struct EntryFields {
    QString id;
    QString parentFolderId;
    QString title;
    QString originTitle;
    int coverWidth = 0;
    int coverHeight = 0;
    qint64 modifyTime = 0;
    qint64 time = 0;
    qint64 recycleTime = 0;
    bool isAnimPro = false;
    int ownerId = -1;
    qint64 lastUpdateTime = 0;
    qint64 remoteDraftId = 0;
    qint64 fileSize = 0;
    QString coverPathNotMakeExists;
    QString folderName;
};

EntryFields fieldsOf(const Draft& entry)
{
    EntryFields f;
    f.id = entry.property("id").toString();
    f.parentFolderId = entry.property("parentFolderId").toString();
    f.title = entry.property("title").toString();
    f.originTitle = entry.property("originTitle").toString();
    f.coverWidth = entry.property("coverWidth").toInt();
    f.coverHeight = entry.property("coverHeight").toInt();
    f.modifyTime = entry.property("modifyTime").toLongLong();
    f.time = entry.property("time").toLongLong();
    f.recycleTime = entry.property("recycleTime").toLongLong();
    f.isAnimPro = entry.property("isAnimPro").toBool();
    f.ownerId = entry.property("ownerId").toInt();
    f.lastUpdateTime = entry.property("lastUpdateTime").toLongLong();
    f.remoteDraftId = entry.property("remoteDraftId").toLongLong();
    f.fileSize = entry.property("fileSize").toLongLong();
    f.coverPathNotMakeExists = entry.property("coverPathNotMakeExists").toString();
    f.folderName = entry.property("folderName").toString();
    // The name follows the title's rule; the update time the last one.
    EXPECT_EQ(entry.property("name").toString(), f.title);
    EXPECT_EQ(entry.property("updateTime").toLongLong(), f.lastUpdateTime);
    EXPECT_FALSE(entry.property("isFolder").toBool());
    return f;
}

void expectFields(const EntryFields& got, const EntryFields& want)
{
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.parentFolderId, want.parentFolderId);
    EXPECT_EQ(got.title, want.title);
    EXPECT_EQ(got.originTitle, want.originTitle);
    EXPECT_EQ(got.coverWidth, want.coverWidth);
    EXPECT_EQ(got.coverHeight, want.coverHeight);
    EXPECT_EQ(got.modifyTime, want.modifyTime);
    EXPECT_EQ(got.time, want.time);
    EXPECT_EQ(got.recycleTime, want.recycleTime);
    EXPECT_EQ(got.isAnimPro, want.isAnimPro);
    EXPECT_EQ(got.ownerId, want.ownerId);
    EXPECT_EQ(got.lastUpdateTime, want.lastUpdateTime);
    EXPECT_EQ(got.remoteDraftId, want.remoteDraftId);
    EXPECT_EQ(got.fileSize, want.fileSize);
    EXPECT_EQ(got.coverPathNotMakeExists, want.coverPathNotMakeExists);
    EXPECT_EQ(got.folderName, want.folderName);
}

TEST_F(ListEntryTest, EntryAnswersFromTheLocalSideFirstThenTheCloudSide)
{
    DraftFolderModel* folder = store->createFolder(QStringLiteral("画夹"), store->getRootFolder());
    ASSERT_TRUE(folder);
    DraftModel* probe = newDraft(QStringLiteral("本地 '%"), folder);
    ASSERT_TRUE(probe && probe->getInternalDraft());
    ASSERT_GT(probe->getModifyTime(), 0);

    // A full cloud record of another draft.
    auto fullCloud = [](QObject* parent) {
        auto* c = new CloudDraft(parent);
        c->setDraftId(QStringLiteral("cloud-1"));
        c->setParentId(QStringLiteral("cloud-folder"));
        c->setTitle(QStringLiteral("云端"));
        c->setWidth(300);
        c->setHeight(-5);
        c->setModifyTime(1500);
        c->setRecycleTime(-3);
        c->setDraftType(1);
        c->setUpdateTime(1700000000000);
        c->setRemoteDraftId(9);
        c->setFileSize(1234);
        return c;
    };
    EntryFields neither;
    neither.title = kUntitled;

    EntryFields cloudOnly;
    cloudOnly.id = QStringLiteral("cloud-1");
    cloudOnly.parentFolderId = QStringLiteral("cloud-folder");
    cloudOnly.title = cloudOnly.originTitle = QStringLiteral("云端");
    cloudOnly.coverWidth = 300;
    cloudOnly.coverHeight = 0; // -5 reads as none
    cloudOnly.modifyTime = 1500;
    cloudOnly.time = 1;
    cloudOnly.recycleTime = 0;
    cloudOnly.isAnimPro = true;
    cloudOnly.lastUpdateTime = 1700000000000;
    cloudOnly.remoteDraftId = 9;
    cloudOnly.fileSize = 1234;

    EntryFields both = cloudOnly;
    both.id = probe->getId();
    both.parentFolderId = probe->getParentFolderId();
    both.title = both.originTitle = probe->getName();
    both.coverWidth = probe->getCoverWidth() > 0 ? probe->getCoverWidth() : 300;
    both.coverHeight = probe->getCoverHeight() > 0 ? probe->getCoverHeight() : 0;
    both.modifyTime = probe->getModifyTime();
    both.time = probe->getModifyTime() / 1000;
    both.isAnimPro = probe->isAnimPro(); // the local side answers, even false
    both.ownerId = probe->getOwnerId();
    both.coverPathNotMakeExists = probe->getCoverPath();
    both.folderName = QStringLiteral("画夹");

    // An unbound local model is present but answers nothing of its own.
    EntryFields emptyLocal = cloudOnly;
    emptyLocal.isAnimPro = false;
    emptyLocal.ownerId = -1;

    EntryFields untitledCloud;
    untitledCloud.id = QStringLiteral("c2");
    untitledCloud.title = kUntitled;

    struct Case {
        const char* name;
        bool local;        // a real local draft
        bool unboundLocal; // a local model without an engine draft
        bool deleteLocal;  // the local model is destroyed before reading
        bool cloud;
        std::function<CloudDraft*(QObject*)> makeCloud;
        EntryFields want;
    };
    const std::vector<Case> cases = {
        {"neither side", false, false, false, false, {}, neither},
        {"cloud only", false, false, false, true, fullCloud, cloudOnly},
        {"cloud only, no title", false, false, false, true,
         [](QObject* p) { return cloudDraft(QStringLiteral("c2"), QString(), QString(), p); }, untitledCloud},
        {"local and cloud", true, false, false, true, fullCloud, both},
        {"local destroyed, cloud left", true, false, true, true, fullCloud, cloudOnly},
        {"local without times, cloud with them", false, true, false, true, fullCloud, emptyLocal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QObject owner;
        DraftModel* local = nullptr;
        if (c.local)
            local = store->getDraftById(probe->getId());
        else if (c.unboundLocal)
            local = new DraftModel(&owner);
        CloudDraft* cloud = c.cloud ? c.makeCloud(&owner) : nullptr;
        Draft entry(local, cloud);
        if (c.deleteLocal)
            delete local;
        expectFields(fieldsOf(entry), c.want);
        EXPECT_EQ(entry.getLocalDraft() != nullptr, (c.local && !c.deleteLocal) || c.unboundLocal);
        if (c.local && !c.deleteLocal)
            delete local;
    }
}

TEST_F(ListEntryTest, EntryWritesReachTheSidesTheyName)
{
    DraftModel* local = newDraft(QStringLiteral("old"));
    ASSERT_TRUE(local && local->getInternalDraft());
    const QString localParent = local->getParentFolderId();
    std::unique_ptr<CloudDraft> cloud(cloudDraft(local->getId(), QStringLiteral("cloud old"), QStringLiteral("p")));
    Draft entry(local, cloud.get());

    QSignalSpy titled(&entry, &Draft::titleChanged);
    entry.setTitle(QStringLiteral("新 名"));
    EXPECT_EQ(local->getName(), QStringLiteral("新 名"));
    EXPECT_EQ(cloud->getTitle(), QStringLiteral("新 名"));
    EXPECT_EQ(titled.count(), 1);

    QSignalSpy named(&entry, &Draft::nameChanged);
    entry.setProperty("name", QStringLiteral("local only"));
    EXPECT_EQ(local->getName(), QStringLiteral("local only"));
    EXPECT_EQ(cloud->getTitle(), QStringLiteral("新 名"));
    EXPECT_EQ(named.count(), 1);

    QSignalSpy moved(&entry, &Draft::parentFolderIdChanged);
    entry.setParentFolderId(QStringLiteral("elsewhere"));
    EXPECT_EQ(cloud->getParentId(), QStringLiteral("elsewhere"));
    EXPECT_EQ(local->getParentFolderId(), localParent);
    EXPECT_EQ(moved.count(), 1);

    // State and selection store and signal only on a change, apart.
    QSignalSpy stated(&entry, &Draft::stateChanged);
    QSignalSpy selected(&entry, &Draft::selectedChanged);
    entry.setProperty("state", 3);
    entry.setProperty("state", 3);
    EXPECT_EQ(entry.property("state").toInt(), 3);
    entry.setProperty("selected", true);
    entry.setProperty("selected", true);
    EXPECT_EQ(entry.property("state").toInt(), 3);
    EXPECT_TRUE(entry.property("selected").toBool());
    EXPECT_EQ(stated.count(), 1);
    EXPECT_EQ(selected.count(), 1);

    QSignalSpy data(&entry, &Draft::dataChangedChanged);
    entry.setProperty("dataChanged", 4);
    entry.setProperty("dataChanged", 4);
    EXPECT_EQ(data.count(), 1);

    // Emit-only writes store nothing.
    QSignalSpy covered(&entry, &Draft::coverPathChanged);
    const QString cover = entry.getCoverPath();
    entry.setCoverPath(QStringLiteral("/somewhere/else.png"));
    EXPECT_EQ(entry.getCoverPath(), cover);
    EXPECT_EQ(covered.count(), 1);
    QSignalSpy idSpy(&entry, &Draft::idChanged);
    entry.setProperty("id", QStringLiteral("other"));
    EXPECT_EQ(entry.getId(), local->getId());
    EXPECT_EQ(idSpy.count(), 1);
    EXPECT_EQ(entry.getLocalFolderPath(&entry), QString());

    // The folder path is the first one found, whatever comes later.
    const QString firstPath = entry.getFolderPathNotMakeExist();
    EXPECT_EQ(firstPath, local->getPath());
    DraftModel* other = newDraft(QStringLiteral("other"));
    ASSERT_TRUE(other);
    entry.setLocalDraft(other);
    EXPECT_EQ(entry.getFolderPathNotMakeExist(), firstPath);

    QSignalSpy localSpy(&entry, &Draft::localDraftChanged);
    entry.clearLocalDraft();
    EXPECT_EQ(entry.getLocalDraft(), nullptr);
    EXPECT_EQ(localSpy.count(), 1);
    EXPECT_EQ(entry.getTitle(), QStringLiteral("新 名")); // the cloud side answers now
    delete local;
    delete other;
}

TEST_F(ListEntryTest, CloudCoverAddressWinsOverTheLocalCoverAndIsAskedOncePerKey)
{
    int asked = 0;
    QString answer;
    CloudDraftLists::coverLinkSource() = [&](const QString& key) {
        ++asked;
        return answer.isEmpty() ? QString() : answer + key;
    };
    DraftModel* local = newDraft(QStringLiteral("with cover"));
    ASSERT_TRUE(local);
    std::unique_ptr<CloudDraft> cloud(cloudDraft(local->getId(), QStringLiteral("t")));
    cloud->setCover(QStringLiteral("draft/2026/key.png"));
    Draft entry(local, cloud.get());

    // No address known: the local cover, and the empty answer is not kept.
    EXPECT_EQ(entry.getCoverPath(), local->getCoverPath());
    EXPECT_EQ(entry.getCoverPath(), local->getCoverPath());
    EXPECT_EQ(asked, 2);
    answer = QStringLiteral("http://127.0.0.1:1/");
    EXPECT_EQ(entry.getCoverPath(), QStringLiteral("http://127.0.0.1:1/draft/2026/key.png"));
    EXPECT_EQ(entry.property("coverPath").toString(), QStringLiteral("http://127.0.0.1:1/draft/2026/key.png"));
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(CloudDraftImplManager::instance()->getCloudDraftCoverUrl(nullptr), QString());

    // A kept address is asked again once it is old, and after a sign-out.
    qint64 nowMs = 1000;
    const auto savedClock = CloudDraftLists::coverClock();
    CloudDraftLists::coverClock() = [&] { return nowMs; };
    CloudDraftImplManager::instance()->lists()->clearCoverUrls();
    EXPECT_FALSE(entry.getCoverPath().isEmpty());
    EXPECT_EQ(asked, 4);
    nowMs += CloudDraftLists::kCoverLinkLifetimeMs - 1;
    EXPECT_FALSE(entry.getCoverPath().isEmpty());
    EXPECT_EQ(asked, 4);
    nowMs += 1;
    EXPECT_FALSE(entry.getCoverPath().isEmpty());
    EXPECT_EQ(asked, 5);
    CloudDraftImplManager::instance()->clear();
    EXPECT_FALSE(entry.getCoverPath().isEmpty());
    EXPECT_EQ(asked, 6);
    CloudDraftLists::coverClock() = savedClock;

    // A cloud record without a cover key asks nothing.
    std::unique_ptr<CloudDraft> bare(cloudDraft(QStringLiteral("bare"), QStringLiteral("t")));
    Draft bareEntry(nullptr, bare.get());
    EXPECT_EQ(bareEntry.getCoverPath(), QString());
    EXPECT_EQ(asked, 6);
    delete local;
}

TEST_F(ListEntryTest, EntryPropertiesAndSignalsKeepTheirOrder)
{
    const QStringList properties = {
        "lastUpdateTime", "remoteDraftId", "id", "parentFolderId", "isAutoSave", "coverHeight", "coverWidth",
        "originTitle", "title", "modifyTime", "recycleTime", "coverPathNotMakeExists", "folderName", "ownerId",
        "state", "isFolder", "isAnimPro", "time", "name", "coverPath", "updateTime", "fileSize", "selected",
        "localDraft", "cloudDraft", "dataChanged"};
    const QStringList signalNames = {
        "localDraftChanged", "cloudDraftChanged", "lastUpdateTimeChanged", "remoteDraftIdChanged", "idChanged",
        "parentFolderIdChanged", "coverHeightChanged", "coverWidthChanged", "isAutoSaveChanged",
        "originTitleChanged", "titleChanged", "modifyTimeChanged", "recycleTimeChanged",
        "coverPathNotMakeExistsChanged", "folderNameChanged", "ownerIdChanged", "coverPathChanged", "nameChanged",
        "updateTimeChanged", "fileSizeChanged", "selectedChanged", "stateChanged", "dataChangedChanged"};
    auto namesOf = [](const QMetaObject& meta, bool wantProperties) {
        QStringList names;
        if (wantProperties) {
            for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
                names << QString::fromLatin1(meta.property(i).name());
        } else {
            for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
                if (meta.method(i).methodType() == QMetaMethod::Signal)
                    names << QString::fromLatin1(meta.method(i).name());
        }
        return names;
    };
    EXPECT_EQ(namesOf(Draft::staticMetaObject, true), properties);
    EXPECT_EQ(namesOf(Draft::staticMetaObject, false), signalNames);
    EXPECT_EQ(namesOf(DraftFolder::staticMetaObject, true),
              QStringList({"parentId", "modifyTime", "name", "recycleTime", "id", "isFolder", "subCount", "modelType",
                           "firstImgPath", "secondImgPath", "thirdImgPath", "dataChanged"}));
    EXPECT_EQ(namesOf(DraftFolder::staticMetaObject, false),
              QStringList({"localDraftFolderChanged", "cloudDraftFolderChanged", "parentIdChanged",
                           "modifyTimeChanged", "nameChanged", "recycleTimeChanged", "idChanged", "subCountChanged",
                           "firstImgPathChanged", "secondImgPathChanged", "thirdImgPathChanged",
                           "dataChangedChanged"}));
}

TEST_F(ListEntryTest, FolderEntryMergesSidesCountsCloudOnlyItemsAndShowsThreeCovers)
{
    DraftFolderModel* local = store->createFolder(QStringLiteral("本地"), store->getRootFolder());
    ASSERT_TRUE(local);
    const QString folderId = local->getId();
    ASSERT_TRUE(store->createFolder(QStringLiteral("sub"), local));
    DraftModel* older = newDraft(QStringLiteral("older"), local);
    ASSERT_TRUE(older);
    const int localCount = local->getSubCount();
    ASSERT_EQ(localCount, 2);

    // In the cloud: the local draft, one draft and one folder only there.
    CloudDraftLists::coverLinkSource() = [](const QString& key) { return QStringLiteral("http://covers/") + key; };
    CloudDraft* paired = cloudDraft(older->getId(), QStringLiteral("older"), folderId);
    CloudDraft* cloudOnly = cloudDraft(QStringLiteral("cloud-only"), QStringLiteral("云"), folderId);
    cloudOnly->setCover(QStringLiteral("k1.png"));
    cloudOnly->setModifyTime(older->getModifyTime() + 60000); // newer: listed first
    auto* cloudSub = new CloudDraftFolder();
    cloudSub->setId(QStringLiteral("cloud-sub"));
    cloudSub->setParentId(folderId);
    auto* cloudFolder = new CloudDraftFolder();
    cloudFolder->setId(folderId);
    cloudFolder->setName(QStringLiteral("云名"));
    cloudFolder->setParentId(QStringLiteral("cloud-parent"));
    cloudFolder->setRecycleTime(99);
    lists()->setCloudRecords({paired, cloudOnly}, {cloudSub, cloudFolder});

    DraftFolder both(local, cloudFolder);
    EXPECT_EQ(both.getName(), QStringLiteral("本地"));
    EXPECT_EQ(both.getId(), folderId);
    EXPECT_EQ(both.property("modelType").toString(), QStringLiteral("DraftFolder"));
    EXPECT_TRUE(both.property("isFolder").toBool());
    // Local sub-folder and draft, plus the cloud-only draft and folder.
    EXPECT_EQ(both.getSubCount(), localCount + 2);
    const QList<Draft*> firsts = both.getSubDrafts2();
    ASSERT_EQ(firsts.size(), 2);
    EXPECT_EQ(firsts.at(0)->getId(), QStringLiteral("cloud-only"));
    EXPECT_EQ(firsts.at(1)->getLocalDraft() ? firsts.at(1)->getLocalDraft()->getId() : QString(), older->getId());
    EXPECT_EQ(firsts.at(1)->getCloudDraft(), paired);
    // An address is shown as it is, a local path as a file address.
    EXPECT_EQ(both.property("firstImgPath").toString(), QStringLiteral("http://covers/k1.png"));
    const QString localCover = older->getCoverPath();
    EXPECT_EQ(both.property("secondImgPath").toString(),
              localCover.isNull() ? QString() : QStringLiteral("file:///") + localCover);
    EXPECT_EQ(both.property("thirdImgPath").toString(), QString());

    DraftFolder cloudSide(nullptr, cloudFolder);
    EXPECT_EQ(cloudSide.getName(), QStringLiteral("云名"));
    EXPECT_EQ(cloudSide.getParentId(), QStringLiteral("cloud-parent"));
    EXPECT_EQ(cloudSide.getRecycleTime(), 0);
    EXPECT_TRUE(cloudSide.getSubFolders().isEmpty());
    EXPECT_TRUE(cloudSide.getSubDrafts().isEmpty());
    EXPECT_EQ(cloudSide.getSubCount(), 2);

    DraftFolder none;
    EXPECT_TRUE(none.getSubDrafts2().isEmpty());
    EXPECT_EQ(none.getSubCount(), 0);
    EXPECT_EQ(none.property("firstImgPath").toString(), QString());
    EXPECT_EQ(none.getName(), QString());

    // Moving sets both sides; renaming only the local folder.
    QSignalSpy moved(&both, &DraftFolder::parentIdChanged);
    both.setParentId(QStringLiteral("p2"));
    EXPECT_EQ(cloudFolder->getParentId(), QStringLiteral("p2"));
    EXPECT_EQ(moved.count(), 1);
    both.setProperty("name", QStringLiteral("改"));
    EXPECT_EQ(local->getName(), QStringLiteral("改"));
    EXPECT_EQ(cloudFolder->getName(), QStringLiteral("云名"));

    // Changing a side announces it, then the three pictures, in order.
    QStringList order;
    using Signal = void (DraftFolder::*)();
    const std::pair<const char*, Signal> watched[] = {
        {"localDraftFolderChanged", &DraftFolder::localDraftFolderChanged},
        {"cloudDraftFolderChanged", &DraftFolder::cloudDraftFolderChanged},
        {"firstImgPathChanged", &DraftFolder::firstImgPathChanged},
        {"secondImgPathChanged", &DraftFolder::secondImgPathChanged},
        {"thirdImgPathChanged", &DraftFolder::thirdImgPathChanged},
    };
    for (const auto& [name, signal] : watched)
        QObject::connect(&none, signal, &none, [&order, name = name] { order << QString::fromLatin1(name); });
    none.setDraftFolderModel(local);
    none.setCloudDraftFolder(cloudFolder);
    EXPECT_EQ(order, QStringList({"localDraftFolderChanged", "firstImgPathChanged", "secondImgPathChanged",
                                  "thirdImgPathChanged", "cloudDraftFolderChanged", "firstImgPathChanged",
                                  "secondImgPathChanged", "thirdImgPathChanged"}));
    delete older;
}

TEST(ListCarriers, PairsTripleTaskModelAndPartNames)
{
    IntStringPair pair(1, QStringLiteral("a"));
    QSignalSpy first(&pair, &IntStringPair::firstChanged);
    QSignalSpy second(&pair, &IntStringPair::secondChanged);
    pair.setProperty("second", QStringLiteral("a"));
    pair.setProperty("first", 1);
    EXPECT_EQ(first.count(), 0);
    EXPECT_EQ(second.count(), 0);
    pair.setProperty("second", QStringLiteral("b"));
    pair.setProperty("first", 2);
    EXPECT_EQ(first.count(), 1);
    EXPECT_EQ(second.count(), 1);
    EXPECT_EQ(pair.property("second").toString(), QStringLiteral("b"));

    CloudDraft d1, d2;
    CloudDraftFolder f1;
    QList<CloudDraft*> drafts{&d1, &d2};
    QList<CloudDraftFolder*> folders{&f1};
    CloudModelPair cloudPair;
    cloudPair.setDraftList(drafts);
    cloudPair.setDraftFolderList(folders);
    EXPECT_TRUE(drafts.isEmpty());
    EXPECT_TRUE(folders.isEmpty());
    EXPECT_EQ(cloudPair.getDraftList(), QList<CloudDraft*>({&d1, &d2}));
    EXPECT_EQ(cloudPair.getDraftFolderList(), QList<CloudDraftFolder*>({&f1}));
    // A record the manager frees after handing it over is not handed out again.
    auto* gone = new CloudDraft;
    QList<CloudDraft*> withGone{gone, &d2};
    cloudPair.setDraftList(withGone);
    delete gone;
    EXPECT_EQ(cloudPair.getDraftList(), QList<CloudDraft*>({&d2}));

    Draft entry;
    CustomPair custom;
    const QList<Draft*> entries{&entry};
    custom.setDraftList(entries);
    EXPECT_EQ(custom.getDraftList(), entries);
    EXPECT_EQ(entries.size(), 1); // kept by the caller too
    EXPECT_TRUE(custom.getDraftFolderList().isEmpty());

    orv::app::Triple triple(3, QStringLiteral("失败"), 40);
    EXPECT_EQ(triple.parent(), nullptr);
    EXPECT_EQ(triple.getState(), 3);
    EXPECT_EQ(triple.getMessage(), QStringLiteral("失败"));
    triple.setProgress(41);
    EXPECT_EQ(triple.getProgress(), 41);

    // A transfer thread sees the cancel the manager sets.
    orv::app::OssTaskModel task(QStringLiteral("draft/k"), QStringLiteral("/tmp/f"));
    EXPECT_FALSE(task.isCanceled());
    std::thread canceller([&task] { task.setCanceled(true); });
    canceller.join();
    EXPECT_TRUE(task.isCanceled());
    EXPECT_EQ(task.getObjectKey(), QStringLiteral("draft/k"));

    orv::app::OssCallback callback;
    QSignalSpy started(&callback, &orv::app::OssCallback::onStart);
    emit callback.onStart(&task);
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.at(0).at(0).value<orv::app::OssTaskModel*>(), &task);

    const orv::app::Params* params = orv::app::Params::instance();
    EXPECT_EQ(params, orv::app::Params::instance());
    EXPECT_EQ(QStringList({params->paintFile, params->brushFile, params->pdataFile, params->paintAsFile,
                           params->brushAsFile, params->infoFile}),
              QStringList({"paint.dat", "brush.dat", "pdata.dat", "paint_as.dat", "brush_as.dat", "info"}));
}

} // namespace
