// Draft upload through the sync manager, against the loopback draft server
// and object store, with real drafts of the engine's store.

#include "../manager/filetask_fixture.h"

#include "DraftServer.h"
#include "OssStore.h"

#include "cloudDraft/common/CommonCallback.h"
#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/dao/CloudDraftFolderDao.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFile.h"
#include "cloudDraft/model/CloudDraftFileTask.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/CloudFolderMaker.h"
#include "component/DraftFolderModel.h"
#include "component/Network.h"
#include "manager/DraftStoreManager.h"
#include "paint/OrvPaintView.h"

#include "helper/AppInfo.h"
#include "manager/OssManager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <cstdio>

#include <memory>
#include <vector>

namespace {

using namespace orv::test;
using namespace orv::test::filetask;
using orv::app::CloudDraft;
using orv::app::CloudDraftFile;
using orv::app::CloudDraftImplManager;
using orv::app::DraftFolderModel;
using orv::app::DraftModel;

const QString kSyncUpCopySuffix = QStringLiteral("-副本");
// The network client sends a get up to this many times.
constexpr int kSyncUpTries = 3;

class SyncUploadTest : public CloudFileTaskTest {
protected:
    void SetUp() override
    {
        CloudFileTaskTest::SetUp();
        QString error;
        ASSERT_TRUE(api.start(&error)) << error.toStdString();
        ASSERT_TRUE(oss.start(api, &error)) << error.toStdString();
        ASSERT_TRUE(server.reset());
        // As the program's start does: folder models make their cloud records.
        orv::app::installCloudFolderMaker();
        // The tree is read before any draft is made, as at the program's
        // start: a draft made before the first read is listed twice.
        ASSERT_TRUE(store->getRootFolder());
        sync()->setEditDraft(QString());
        saved = std::make_unique<QSignalSpy>(
            sync(), qOverload<const QString&, CloudDraft*, DraftModel*, CloudDraft*>(&CloudDraftImplManager::saveSuccess));
        failed = std::make_unique<QSignalSpy>(sync(), &CloudDraftImplManager::saveError);
    }

    void TearDown() override
    {
        sync()->setEditDraft(QString());
        oss.store().clearFaults();
        saved.reset();
        failed.reset();
        CloudFileTaskTest::TearDown();
    }

    QString keyOf(const QByteArray& bytes) const
    {
        return QStringLiteral("draft/%1/").arg(kFtUserId) + ftMd5Upper(bytes);
    }

    DraftModel* draftWith(const QString& title, const QMap<QString, QByteArray>& files,
                          DraftFolderModel* folder = nullptr)
    {
        DraftModel* draft = newDraft(title, folder);
        if (!draft || draft->getPath().isEmpty())
            return nullptr;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (!ftWrite(draft->getPath() + QLatin1Char('/') + it.key(), it.value()))
                return nullptr;
        }
        return draft;
    }

    DraftModel* syncedDraft(const QString& title, const QMap<QString, QByteArray>& files,
                            DraftFolderModel* folder = nullptr)
    {
        DraftModel* draft = draftWith(title, files, folder);
        if (draft)
            sync()->openSync(draft);
        return draft;
    }

    // The signed-in user's stored record of the draft; null when none.
    std::unique_ptr<CloudDraft> storedRecord(const QString& draftId)
    {
        std::unique_ptr<CloudDraft> row(
            orv::app::CloudDraftDaoManager::instance()->getCloudDraftDao()->getCloudDraft(kFtUserId, draftId));
        if (row)
            row->setParent(nullptr);
        return row;
    }

    std::unique_ptr<orv::app::CloudDraftFolder> storedFolder(const QString& folderId)
    {
        return std::unique_ptr<orv::app::CloudDraftFolder>(
            orv::app::CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->getCloudDraftFolder(kFtUserId,
                                                                                                      folderId));
    }

    // Waits for the n-th saveSuccess or a saveError of the draft; true for
    // the success.
    bool waitForSaved(const QString& draftId, int n = 1)
    {
        bool ok = false;
        (void)QTest::qWaitFor(
            [&] {
                int seen = 0;
                for (const QList<QVariant>& call : std::as_const(*saved))
                    seen += call.at(0).toString() == draftId ? 1 : 0;
                if (seen >= n) {
                    ok = true;
                    return true;
                }
                return errorOf(draftId).first != 0;
            },
            kFtWaitMs);
        return ok;
    }

    // The first saveError of the draft: (code, text); (0, "") when none.
    QPair<int, QString> errorOf(const QString& draftId)
    {
        for (const QList<QVariant>& call : std::as_const(*failed)) {
            if (call.at(0).toString() == draftId)
                return {call.at(1).toInt(), call.at(2).toString()};
        }
        return {0, QString()};
    }

    QPair<int, QString> waitForSaveError(const QString& draftId)
    {
        QPair<int, QString> out;
        (void)QTest::qWaitFor(
            [&] {
                out = errorOf(draftId);
                return out.first != 0;
            },
            kFtWaitMs);
        return out;
    }

    bool waitForState(const QString& draftId, int state)
    {
        return QTest::qWaitFor([&] { return sync()->recordedSyncState(draftId) == state; }, kFtWaitMs);
    }

    // Uploads a draft and waits for its registration.
    bool uploadAndWait(DraftModel* draft, int n = 1)
    {
        sync()->saveLocalDraftToCloud(draft);
        return waitForSaved(draft->getId(), n);
    }

    int putsOf(const QString& key)
    {
        int n = 0;
        for (const OssStoreRequest& r : oss.store().requests())
            n += (r.method == QStringLiteral("PUT") && r.key == key) ? 1 : 0;
        return n;
    }
    int puts()
    {
        int n = 0;
        for (const OssStoreRequest& r : oss.store().requests())
            n += r.method == QStringLiteral("PUT") ? 1 : 0;
        return n;
    }

    static QMap<QString, QString> serverFiles(const QJsonObject& draft)
    {
        QMap<QString, QString> out;
        for (const QJsonValue& f : draft.value(QStringLiteral("files")).toArray())
            out.insert(f[QStringLiteral("localPath")].toString(), f[QStringLiteral("cloudPath")].toString());
        return out;
    }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The engine draft, other than the given ids, whose name is name.
    DraftModel* draftNamed(const QString& name)
    {
        const QList<DraftFolderModel*> folders =
            QList<DraftFolderModel*>{store->getRootFolder()} + store->getAllDraftFolderModels();
        for (DraftFolderModel* folder : folders) {
            for (DraftModel* d : folder->getSubDrafts()) {
                if (d && d->getName() == name)
                    return d;
            }
        }
        return nullptr;
    }

public:
    // The case tables arrange through these.
    ApiServer api{ApiServer::Options{false, {QStringLiteral("sts"), QStringLiteral("draft")}}};
    OssLoopback oss;
    orv::test::DraftServer server{api};
    std::unique_ptr<QSignalSpy> saved;
    std::unique_ptr<QSignalSpy> failed;
};

const QByteArray kPaint = ftBytes(3000, 1);
const QByteArray kBrush = ftBytes(1200, 2);
const QByteArray kLayer = ftBytes(900, 3);

TEST_F(SyncUploadTest, SyncUploadFirstUploadRegistersTheDraftWithItsFilesAndVersions)
{
    DraftModel* draft = syncedDraft(QStringLiteral("first"), {{QStringLiteral("paint.dat"), kPaint},
                                                              {QStringLiteral("brush.dat"), kBrush},
                                                              {QStringLiteral("layers/l1.dat"), kLayer}});
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    orv::app::CommonCallback callback;
    QSignalSpy created(&callback, &orv::app::CommonCallback::taskCreated);
    QSignalSpy success(&callback, &orv::app::CommonCallback::success);
    sync()->saveLocalDraftToCloud(draft, &callback);
    ASSERT_TRUE(waitForSaved(id)) << errorOf(id).second.toStdString();
    EXPECT_EQ(created.size(), 1);
    EXPECT_EQ(success.size(), 1);

    const QJsonObject onServer = server.draftByLocalId(kFtUserId, id);
    ASSERT_FALSE(onServer.isEmpty());
    EXPECT_EQ(onServer.value(QStringLiteral("version")).toInt(), 1);
    const QMap<QString, QString> files = serverFiles(onServer);
    // Paths inside the draft folder, each under its content key.
    EXPECT_EQ(files.value(QStringLiteral("paint.dat")), keyOf(kPaint));
    EXPECT_EQ(files.value(QStringLiteral("brush.dat")), keyOf(kBrush));
    EXPECT_EQ(files.value(QStringLiteral("layers/l1.dat")), keyOf(kLayer));
    for (const QString& key : files) {
        if (!key.isEmpty())
            EXPECT_TRUE(oss.store().object(OssManager::bucketName(3), key).exists) << key.toStdString();
    }

    const std::unique_ptr<CloudDraft> record = storedRecord(id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->getRemoteDraftId(), qint64(onServer.value(QStringLiteral("id")).toDouble()));
    EXPECT_EQ(record->getVersion(), 1);
    EXPECT_EQ(record->getLocalVersion(), 1);
    EXPECT_EQ(record->getUploadVersion(), 0);
    EXPECT_TRUE(waitForState(id, CloudDraftImplManager::kStateSuccess));
    EXPECT_FALSE(sync()->isSaveLocalDraftToCloud(id));

    // The stored file list is relative to the draft folder, as the checks need.
    std::unique_ptr<CloudDraft> fresh = storedRecord(id);
    const QList<CloudDraftFile*> recorded = tasks()->getDraftCloudFiles(id);
    EXPECT_EQ(recorded.size(), files.size());
    EXPECT_TRUE(sync()->checkLocalUnChange(draft, recorded));
    EXPECT_FALSE(sync()->checkLocalDraftLostNonCoreFile(draft, fresh.get()));
    qDeleteAll(recorded);
}

TEST_F(SyncUploadTest, SyncUploadASecondUploadSendsOnlyTheChangedPartAndBumpsTheVersion)
{
    DraftModel* draft = syncedDraft(QStringLiteral("again"), {{QStringLiteral("paint.dat"), kPaint},
                                                              {QStringLiteral("brush.dat"), kBrush}});
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    ASSERT_TRUE(uploadAndWait(draft)) << errorOf(id).second.toStdString();
    oss.store().clearRequests();

    const QByteArray edited = ftBytes(3100, 9);
    ASSERT_TRUE(ftWrite(draft->getPath() + QStringLiteral("/paint.dat"), edited));
    ASSERT_TRUE(uploadAndWait(draft, 2)) << errorOf(id).second.toStdString();

    EXPECT_EQ(putsOf(keyOf(edited)), 1);
    EXPECT_EQ(putsOf(keyOf(kBrush)), 0);
    const QJsonObject onServer = server.draftByLocalId(kFtUserId, id);
    EXPECT_EQ(onServer.value(QStringLiteral("version")).toInt(), 2);
    EXPECT_EQ(serverFiles(onServer).value(QStringLiteral("paint.dat")), keyOf(edited));
    const std::unique_ptr<CloudDraft> record = storedRecord(id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->getVersion(), 2);
    EXPECT_EQ(record->getLocalVersion(), 2);
}

// Another device's change that lands between this device's last look at the
// list and its own upload still reaches this device with the next fetch: the
// list version the upload gets back skips it and is not taken.
TEST_F(SyncUploadTest, SyncUploadDoesNotSkipAnotherDevicesChangeToTheList)
{
    DraftModel* mine = syncedDraft(QStringLiteral("mine"), {{QStringLiteral("paint.dat"), kPaint}});
    DraftModel* theirs = syncedDraft(QStringLiteral("theirs"), {{QStringLiteral("paint.dat"), kBrush}});
    ASSERT_TRUE(mine && theirs);
    const QString theirsId = theirs->getId();
    ASSERT_TRUE(uploadAndWait(mine)) << errorOf(mine->getId()).second.toStdString();
    ASSERT_TRUE(uploadAndWait(theirs)) << errorOf(theirsId).second.toStdString();

    const qint64 theirsRemote = storedRecord(theirsId)->getRemoteDraftId();
    ASSERT_FALSE(
        server.changeDraft(kFtUserId, theirsRemote, {{QStringLiteral("draftName"), QStringLiteral("elsewhere")}})
            .isEmpty());
    ASSERT_TRUE(ftWrite(mine->getPath() + QStringLiteral("/paint.dat"), ftBytes(3100, 9)));
    ASSERT_TRUE(uploadAndWait(mine, 2)) << errorOf(mine->getId()).second.toStdString();

    ::NetworkCallable callable;
    QSignalSpy finished(&callable, &::NetworkCallable::finish);
    sync()->getDraftAndFolders(&callable);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, kFtWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync()->isSyncCloud(); }, kFtWaitMs));
    const std::unique_ptr<CloudDraft> record = storedRecord(theirsId);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->getTitle(), QStringLiteral("elsewhere"));
}

// The list answer is made by the server before the upload registers the
// draft and reaches the program after it: the merge of that answer, which
// does not name the draft, keeps the draft's record as the upload left it,
// and the next fetch, which brings the whole list again, finds it listed.
TEST_F(SyncUploadTest, SyncUploadADraftUploadedWhileTheListsAreAskedForSurvivesTheirMerge)
{
    const QString infoPath = QStringLiteral("/api/draft/info");
    DraftModel* draft = syncedDraft(QStringLiteral("meanwhile"), {{QStringLiteral("paint.dat"), kPaint}});
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    // Another device's draft moves the list's version, so the answer is
    // reconciled in full.
    const QJsonObject elsewhere{{QStringLiteral("id"), 0},
                                {QStringLiteral("localDraftId"), QStringLiteral("ld-elsewhere")},
                                {QStringLiteral("draftName"), QStringLiteral("elsewhere")},
                                {QStringLiteral("width"), 64},
                                {QStringLiteral("height"), 48}};
    ASSERT_TRUE(server.otherDevice(QStringLiteral("syncDraft"), kFtUserId, {{QStringLiteral("draft"), elsewhere}})
                    .value(QStringLiteral("ok"))
                    .toBool());
    const int versionBefore = orv::app::CommonParams::instance()->getDraftListVersion();

    ASSERT_TRUE(server.holdNext(infoPath));
    ::NetworkCallable fetch;
    QSignalSpy finished(&fetch, &::NetworkCallable::finish);
    QSignalSpy succeeded(&fetch, &::NetworkCallable::success);
    sync()->getDraftAndFolders(&fetch);
    ASSERT_TRUE(api.waitForRequests(infoPath, 1, kFtWaitMs));
    ASSERT_TRUE(uploadAndWait(draft)) << errorOf(id).second.toStdString();
    const std::unique_ptr<CloudDraft> uploaded = storedRecord(id);
    ASSERT_TRUE(uploaded);
    ASSERT_GT(uploaded->getRemoteDraftId(), 0);
    ASSERT_TRUE(sync()->isSyncCloud()) << "the list answer came before the upload ended";
    ASSERT_TRUE(server.release());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kFtWaitMs));
    EXPECT_EQ(succeeded.count(), 1);

    const std::unique_ptr<CloudDraft> kept = storedRecord(id);
    ASSERT_TRUE(kept) << "the merge deleted the record of the draft uploaded meanwhile";
    EXPECT_EQ(kept->getRemoteDraftId(), uploaded->getRemoteDraftId());
    EXPECT_EQ(kept->getVersion(), uploaded->getVersion());
    EXPECT_EQ(kept->getLocalVersion(), uploaded->getLocalVersion());
    EXPECT_NE(sync()->getCachedCloudDraft(id, false), nullptr);
    // The other device's draft came; the list's version stayed, so that the
    // next fetch brings the list again.
    EXPECT_TRUE(storedRecord(QStringLiteral("ld-elsewhere")));
    EXPECT_EQ(orv::app::CommonParams::instance()->getDraftListVersion(), versionBefore);

    ::NetworkCallable again;
    QSignalSpy againFinished(&again, &::NetworkCallable::finish);
    sync()->getDraftAndFolders(&again);
    ASSERT_TRUE(QTest::qWaitFor([&] { return againFinished.count() == 1; }, kFtWaitMs));
    const std::unique_ptr<CloudDraft> listed = storedRecord(id);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->getRemoteDraftId(), uploaded->getRemoteDraftId());
    EXPECT_EQ(listed->getLocalVersion(), uploaded->getLocalVersion());
    EXPECT_EQ(orv::app::CommonParams::instance()->getDraftListVersion(), server.draftListVersion(kFtUserId));
}

// How the worker ends when the upload cannot start.
TEST_F(SyncUploadTest, SyncUploadWorkerFailuresGiveTheirCodesAndTexts)
{
    struct Case {
        const char* name;
        bool openSync;
        std::function<void(SyncUploadTest*)> arrange;
        int stateCode;
        QString stateText; // "" when the manager replaces it
        int errorCode;
        QString errorText;
        int callbackCode;
        bool recordKept;
    };
    const std::vector<Case> cases{
        {"no cloud record", false, [](SyncUploadTest*) {}, 43, QStringLiteral("草稿未开启云同步"), -1,
         QStringLiteral("未开启云同步"), -1, false},
        {"free space query fails", true,
         [](SyncUploadTest* t) {
             ASSERT_TRUE(t->api.script({{QStringLiteral("path"), QStringLiteral("/api/draft/freeSize")},
                                        {QStringLiteral("status"), 500},
                                        {QStringLiteral("times"), kSyncUpTries}}));
         },
         0, QStringLiteral("创建上传任务失败"), -1, QStringLiteral("创建上传任务失败"), 3, true},
        {"not enough space", true,
         [](SyncUploadTest* t) { ASSERT_TRUE(t->server.setStorage(kFtUserId, -1, 10)); }, 71,
         QStringLiteral("云盘空间不够"), 71, QStringLiteral("云盘空间不够"), 3, false},
        // A store client that cannot start is a failure, never a success.
        {"no store client", true,
         [](SyncUploadTest* t) {
             ASSERT_TRUE(orv::test::serveStsCredentials(t->api, {}));
             OssManager::clearCredentialsCache();
         },
         -1, QString(), -1, QStringLiteral("创建上传任务失败"), 3, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DraftModel* draft = draftWith(QStringLiteral("fail%1").arg(n++), {{QStringLiteral("paint.dat"), kPaint},
                                                                          {QStringLiteral("brush.dat"), kBrush}});
        ASSERT_TRUE(draft);
        const QString id = draft->getId();
        if (c.openSync)
            sync()->openSync(draft);
        c.arrange(this);
        orv::app::CommonCallback callback;
        QSignalSpy callbackErrors(&callback, &orv::app::CommonCallback::error);
        sync()->saveLocalDraftToCloud(draft, &callback);
        const QPair<int, QString> error = waitForSaveError(id);
        EXPECT_EQ(error.first, c.errorCode);
        EXPECT_EQ(error.second, c.errorText);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !callbackErrors.isEmpty(); }, kFtWaitMs));
        EXPECT_EQ(callbackErrors.first().at(0).toInt(), c.callbackCode);
        EXPECT_EQ(callbackErrors.first().at(1).toString(), c.errorText);
        EXPECT_TRUE(waitForState(id, CloudDraftImplManager::kStateError));
        EXPECT_TRUE(waitForError(id, c.stateCode, c.stateText));
        // A draft never uploaded loses its record with the failed start.
        EXPECT_TRUE(QTest::qWaitFor([&] { return bool(storedRecord(id)) == c.recordKept; }, kFtWaitMs));
        EXPECT_EQ(server.draftByLocalId(kFtUserId, id), QJsonObject());
        ASSERT_TRUE(server.setStorage(kFtUserId, -1, -1));
        orv::test::serveStsCredentials(api, {oss.credentials()});
        OssManager::clearCredentialsCache();
    }
}

TEST_F(SyncUploadTest, SyncUploadThreeLevelsDeepCreatesTheMissingParentsInOneCallTopDown)
{
    DraftFolderModel* top = store->createFolder(QStringLiteral("top"), store->getRootFolder());
    ASSERT_TRUE(top);
    DraftFolderModel* middle = store->createFolder(QStringLiteral("middle"), top);
    ASSERT_TRUE(middle);
    DraftFolderModel* inner = store->createFolder(QStringLiteral("inner"), middle);
    ASSERT_TRUE(inner);
    // The top folder is known to the cloud already.
    const qint64 topRemote = server.addFolder(kFtUserId, QStringLiteral("top"), top->getId());
    ASSERT_GT(topRemote, 0);
    {
        std::unique_ptr<orv::app::CloudDraftFolder> row(top->toCloudDraftFolder());
        ASSERT_TRUE(row);
        row->setRemoteId(topRemote);
        row->setUserId(kFtUserId);
        ASSERT_TRUE(orv::app::CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->insertOrUpdateDraftFolders(
            {row.get()}));
    }
    DraftModel* draft = syncedDraft(QStringLiteral("deep"), {{QStringLiteral("paint.dat"), kPaint},
                                                             {QStringLiteral("brush.dat"), kBrush}},
                                    inner);
    ASSERT_TRUE(draft);
    ASSERT_EQ(draft->getParentFolderId(), inner->getId());
    api.clearRequests();
    ASSERT_TRUE(uploadAndWait(draft)) << errorOf(draft->getId()).second.toStdString();

    ASSERT_EQ(api.requests(QStringLiteral("/api/draft/addFolder")).size(), 1);
    const QJsonObject middleOnServer = server.folderByLocalId(kFtUserId, middle->getId());
    const QJsonObject innerOnServer = server.folderByLocalId(kFtUserId, inner->getId());
    ASSERT_FALSE(middleOnServer.isEmpty());
    ASSERT_FALSE(innerOnServer.isEmpty());
    const qint64 middleRemote = qint64(middleOnServer.value(QStringLiteral("id")).toDouble());
    const qint64 innerRemote = qint64(innerOnServer.value(QStringLiteral("id")).toDouble());
    EXPECT_EQ(qint64(middleOnServer.value(QStringLiteral("parentId")).toDouble()), topRemote);
    EXPECT_EQ(qint64(innerOnServer.value(QStringLiteral("parentId")).toDouble()), middleRemote);
    EXPECT_LT(middleRemote, innerRemote); // made in that order

    const auto middleRow = storedFolder(middle->getId());
    const auto innerRow = storedFolder(inner->getId());
    ASSERT_TRUE(middleRow && innerRow);
    EXPECT_EQ(middleRow->getRemoteId(), middleRemote);
    EXPECT_EQ(middleRow->getRemoteParentId(), topRemote);
    EXPECT_EQ(innerRow->getRemoteId(), innerRemote);
    EXPECT_EQ(innerRow->getRemoteParentId(), middleRemote);
    const QJsonObject onServer = server.draftByLocalId(kFtUserId, draft->getId());
    EXPECT_EQ(qint64(onServer.value(QStringLiteral("parentId")).toDouble()), innerRemote);

    // A draft at the top level creates no folders.
    DraftModel* flat = syncedDraft(QStringLiteral("flat"), {{QStringLiteral("paint.dat"), kBrush},
                                                            {QStringLiteral("brush.dat"), kPaint}});
    ASSERT_TRUE(flat);
    api.clearRequests();
    ASSERT_TRUE(uploadAndWait(flat)) << errorOf(flat->getId()).second.toStdString();
    EXPECT_TRUE(api.requests(QStringLiteral("/api/draft/addFolder")).isEmpty());
}

TEST_F(SyncUploadTest, SyncUploadConflictKeepsTheLocalEditAsAnUploadedCopyAndBothVersionsStay)
{
    DraftModel* draft = syncedDraft(QStringLiteral("shared"), {{QStringLiteral("paint.dat"), kPaint},
                                                               {QStringLiteral("brush.dat"), kBrush}});
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    const QString folderId = draft->getParentFolderId();
    const QString folderOfOriginal = draft->getPath();
    ASSERT_TRUE(uploadAndWait(draft)) << errorOf(id).second.toStdString();
    const qint64 remoteId = storedRecord(id)->getRemoteDraftId();

    // Another device changes the draft; this one edits it too.
    const QByteArray otherPaint = ftBytes(2800, 21);
    ASSERT_TRUE(oss.store().putObject(OssManager::bucketName(3), keyOf(otherPaint), otherPaint));
    ASSERT_FALSE(server
                     .changeDraft(kFtUserId, remoteId,
                                  {{QStringLiteral("files"),
                                    QJsonArray{QJsonObject{{QStringLiteral("localPath"), QStringLiteral("paint.dat")},
                                                           {QStringLiteral("cloudPath"), keyOf(otherPaint)},
                                                           {QStringLiteral("fileSize"), otherPaint.size()}},
                                               QJsonObject{{QStringLiteral("localPath"), QStringLiteral("brush.dat")},
                                                           {QStringLiteral("cloudPath"), keyOf(kBrush)},
                                                           {QStringLiteral("fileSize"), kBrush.size()}}}}})
                     .isEmpty());
    const QByteArray mine = ftBytes(3300, 22);
    ASSERT_TRUE(ftWrite(draft->getPath() + QStringLiteral("/paint.dat"), mine));
    const QString name = draft->getName();

    sync()->saveLocalDraftToCloud(draft);
    // The copy is registered as a new draft of its own.
    DraftModel* copy = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            copy = draftNamed(name + kSyncUpCopySuffix);
            return copy && !server.draftByLocalId(kFtUserId, copy->getId()).isEmpty();
        },
        kFtWaitMs));
    EXPECT_TRUE(waitForState(id, CloudDraftImplManager::kStateSuccess));
    EXPECT_EQ(copy->getParentFolderId(), folderId);
    EXPECT_EQ(readFile(copy->getPath() + QStringLiteral("/paint.dat")), mine);
    const QJsonObject copyOnServer = server.draftByLocalId(kFtUserId, copy->getId());
    EXPECT_EQ(serverFiles(copyOnServer).value(QStringLiteral("paint.dat")), keyOf(mine));
    EXPECT_EQ(oss.store().content(OssManager::bucketName(3), keyOf(mine)), mine);

    // The other device's version is untouched on the server and its bytes
    // are in the store; the conflicting local draft gave way.
    const QJsonObject original = server.draftByLocalId(kFtUserId, id);
    EXPECT_EQ(original.value(QStringLiteral("version")).toInt(), 2);
    EXPECT_EQ(serverFiles(original).value(QStringLiteral("paint.dat")), keyOf(otherPaint));
    EXPECT_EQ(oss.store().content(OssManager::bucketName(3), keyOf(otherPaint)), otherPaint);
    DraftModel* still = orv::app::DraftManager::instance()->getDraftById(id);
    EXPECT_EQ(still, nullptr) << (still ? (still->getId() + " " + still->getPath()).toStdString() : std::string());
    EXPECT_FALSE(QFileInfo::exists(folderOfOriginal));
}

TEST_F(SyncUploadTest, SyncUploadAConflictOfTheDraftInTheEditorChangesNothingAndSays81)
{
    DraftModel* draft = syncedDraft(QStringLiteral("editing"), {{QStringLiteral("paint.dat"), kPaint},
                                                                {QStringLiteral("brush.dat"), kBrush}});
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    ASSERT_TRUE(uploadAndWait(draft)) << errorOf(id).second.toStdString();
    ASSERT_FALSE(server.changeDraft(kFtUserId, storedRecord(id)->getRemoteDraftId(),
                                    {{QStringLiteral("draftName"), QStringLiteral("renamed elsewhere")}})
                     .isEmpty());
    const QByteArray mine = ftBytes(2500, 31);
    ASSERT_TRUE(ftWrite(draft->getPath() + QStringLiteral("/paint.dat"), mine));
    sync()->setEditDraft(id);

    sync()->saveLocalDraftToCloud(draft);
    const QPair<int, QString> error = waitForSaveError(id);
    EXPECT_EQ(error, qMakePair(-1, QStringLiteral("草稿正在编辑，无法处理冲突")));
    EXPECT_TRUE(waitForError(id, CloudDraftImplManager::kErrorConflict));
    EXPECT_EQ(readFile(draft->getPath() + QStringLiteral("/paint.dat")), mine);
    EXPECT_EQ(draftNamed(draft->getName() + kSyncUpCopySuffix), nullptr);
    EXPECT_EQ(server.draftByLocalId(kFtUserId, id).value(QStringLiteral("version")).toInt(), 2);
}

// The editor's open and close reach the manager through the canvas item's
// hook; a conflict held back while the draft was open is handled once the
// editor closes it: the local edit lives on as the uploaded copy.
TEST_F(SyncUploadTest, SyncUploadAConflictHeldBackByTheEditorIsHandledWhenItCloses)
{
    const auto& editor = orv::app::OrvPaintView::laterHooks().editDraftChanged;
    ASSERT_TRUE(editor) << "the manager listens to the canvas item";
    DraftModel* draft = syncedDraft(QStringLiteral("closing"), {{QStringLiteral("paint.dat"), kPaint},
                                                                {QStringLiteral("brush.dat"), kBrush}});
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    const QString name = draft->getName();
    ASSERT_TRUE(uploadAndWait(draft)) << errorOf(id).second.toStdString();
    ASSERT_FALSE(server.changeDraft(kFtUserId, storedRecord(id)->getRemoteDraftId(),
                                    {{QStringLiteral("draftName"), QStringLiteral("renamed elsewhere")}})
                     .isEmpty());
    const QByteArray mine = ftBytes(2500, 41);
    ASSERT_TRUE(ftWrite(draft->getPath() + QStringLiteral("/paint.dat"), mine));

    editor(id, true);
    EXPECT_EQ(sync()->getEditDraft(), id);
    sync()->saveLocalDraftToCloud(draft);
    ASSERT_TRUE(waitForError(id, CloudDraftImplManager::kErrorConflict));
    ASSERT_EQ(draftNamed(name + kSyncUpCopySuffix), nullptr);
    // Closing another draft changes nothing.
    editor(QStringLiteral("some other draft"), false);
    EXPECT_EQ(sync()->getEditDraft(), id);

    editor(id, false);
    EXPECT_TRUE(sync()->getEditDraft().isEmpty());
    DraftModel* copy = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            copy = draftNamed(name + kSyncUpCopySuffix);
            return copy && !server.draftByLocalId(kFtUserId, copy->getId()).isEmpty();
        },
        kFtWaitMs));
    EXPECT_EQ(readFile(copy->getPath() + QStringLiteral("/paint.dat")), mine);
    EXPECT_TRUE(waitForState(id, CloudDraftImplManager::kStateSuccess));
}

// A copy that does not hold all of the local draft never replaces it.
TEST_F(SyncUploadTest, SyncUploadAnIncompleteConflictCopyKeepsTheLocalDraft)
{
    DraftModel* draft = syncedDraft(QStringLiteral("partial"), {{QStringLiteral("paint.dat"), kPaint},
                                                                {QStringLiteral("brush.dat"), kBrush}});
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    ASSERT_TRUE(uploadAndWait(draft)) << errorOf(id).second.toStdString();
    ASSERT_FALSE(server.changeDraft(kFtUserId, storedRecord(id)->getRemoteDraftId(),
                                    {{QStringLiteral("draftName"), QStringLiteral("elsewhere")}})
                     .isEmpty());
    // A file of the draft that the store's copy does not carry.
    ASSERT_TRUE(ftWrite(draft->getPath() + QStringLiteral("/.notes"), QByteArray("keep me")));
    ASSERT_TRUE(ftWrite(draft->getPath() + QStringLiteral("/paint.dat"), ftBytes(2000, 41)));

    sync()->saveLocalDraftToCloud(draft);
    EXPECT_EQ(waitForSaveError(id), qMakePair(-1, QStringLiteral("更新云端草稿信息失败")));
    EXPECT_TRUE(waitForState(id, CloudDraftImplManager::kStateError));
    EXPECT_NE(orv::app::DraftManager::instance()->getDraftById(id), nullptr);
    EXPECT_EQ(readFile(draft->getPath() + QStringLiteral("/.notes")), QByteArray("keep me"));
    EXPECT_EQ(draftNamed(draft->getName() + kSyncUpCopySuffix), nullptr);
}

TEST_F(SyncUploadTest, SyncUploadAParentFolderDeletedOnTheServerReloadsTheListsAndReports)
{
    DraftFolderModel* folder = store->createFolder(QStringLiteral("gone"), store->getRootFolder());
    ASSERT_TRUE(folder);
    DraftModel* draft = syncedDraft(QStringLiteral("orphan"), {{QStringLiteral("paint.dat"), kPaint},
                                                               {QStringLiteral("brush.dat"), kBrush}},
                                    folder);
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    ASSERT_TRUE(uploadAndWait(draft)) << errorOf(id).second.toStdString();
    const qint64 folderRemote = storedFolder(folder->getId())->getRemoteId();
    ASSERT_TRUE(server.otherDevice(QStringLiteral("deleteFolders"), kFtUserId,
                                   {{QStringLiteral("folderIds"), QJsonArray{double(folderRemote)}}})
                    .value(QStringLiteral("ok"))
                    .toBool());
    ASSERT_TRUE(ftWrite(draft->getPath() + QStringLiteral("/paint.dat"), ftBytes(2200, 51)));
    api.clearRequests();

    sync()->saveLocalDraftToCloud(draft);
    EXPECT_EQ(waitForSaveError(id), qMakePair(-1, QStringLiteral("云端文件夹被其他设备删除，请刷新后重试")));
    EXPECT_TRUE(waitForError(id, CloudDraftImplManager::kErrorConflict));
    EXPECT_TRUE(api.waitForRequests(QStringLiteral("/api/draft/info"), 1, kFtWaitMs));
}

TEST_F(SyncUploadTest, SyncUploadARetryAfterAFailedRegistrationSendsNoPartFileAgain)
{
    DraftModel* draft = syncedDraft(QStringLiteral("retry"), {{QStringLiteral("paint.dat"), kPaint},
                                                              {QStringLiteral("brush.dat"), kBrush}});
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    // A post that reached the server is not sent again by the client.
    ASSERT_TRUE(api.script({{QStringLiteral("path"), QStringLiteral("/api/draft/syncDraftV2")},
                            {QStringLiteral("status"), 500},
                            {QStringLiteral("times"), 1}}));
    sync()->saveLocalDraftToCloud(draft);
    const QPair<int, QString> error = waitForSaveError(id);
    EXPECT_EQ(error.first, 500);
    ASSERT_TRUE(waitForState(id, CloudDraftImplManager::kStateError));
    EXPECT_TRUE(server.draftByLocalId(kFtUserId, id).isEmpty());
    ASSERT_GT(puts(), 0);
    oss.store().clearRequests();
    api.clearRequests();
    failed->clear();

    sync()->restartErrorTask(id);
    ASSERT_TRUE(waitForSaved(id)) << errorOf(id).second.toStdString();
    EXPECT_EQ(puts(), 0);
    EXPECT_EQ(api.requests(QStringLiteral("/api/draft/syncDraftV2")).size(), 1);
    EXPECT_EQ(server.draftByLocalId(kFtUserId, id).value(QStringLiteral("version")).toInt(), 1);
    EXPECT_TRUE(waitForState(id, CloudDraftImplManager::kStateSuccess));
}

// A first upload refused for space drops the draft's cloud record: a retry
// then has nothing to send or fetch and ends in an error, never left in
// "syncing".
TEST_F(SyncUploadTest, SyncUploadARetryWithoutACloudRecordEndsInAnError)
{
    DraftModel* draft = syncedDraft(QStringLiteral("norecord"), {{QStringLiteral("paint.dat"), kPaint},
                                                                 {QStringLiteral("brush.dat"), kBrush}});
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    ASSERT_TRUE(server.setStorage(kFtUserId, -1, 10));
    sync()->saveLocalDraftToCloud(draft);
    ASSERT_TRUE(waitForError(id, CloudDraftImplManager::kErrorSpaceNotEnough));
    ASSERT_TRUE(waitForState(id, CloudDraftImplManager::kStateError));
    ASSERT_FALSE(storedRecord(id));
    ASSERT_FALSE(tasks()->hasDraftTasks(id, true));
    QSignalSpy states(sync(), &CloudDraftImplManager::draftSyncState);

    sync()->restartErrorTask(id);
    ASSERT_TRUE(waitForError(id, CloudDraftImplManager::kErrorLoad));
    EXPECT_EQ(sync()->recordedSyncState(id), CloudDraftImplManager::kStateError);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !states.isEmpty() && states.last().at(1).toInt() == CloudDraftImplManager::kStateError; },
        kFtWaitMs));
}

// The server carried out the registration but its answer was lost: the
// retry finds this device's own files there, which is no conflict.
TEST_F(SyncUploadTest, SyncUploadARegistrationWhoseAnswerWasLostIsNoConflictOnRetry)
{
    DraftModel* draft = syncedDraft(QStringLiteral("lostanswer"), {{QStringLiteral("paint.dat"), kPaint},
                                                                   {QStringLiteral("brush.dat"), kBrush}});
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    const QString name = draft->getName();
    ASSERT_TRUE(uploadAndWait(draft)) << errorOf(id).second.toStdString();
    const QByteArray edited = ftBytes(2900, 81);
    ASSERT_TRUE(ftWrite(draft->getPath() + QStringLiteral("/paint.dat"), edited));
    ASSERT_TRUE(server.tamper(QStringLiteral("/api/draft/syncDraftV2"), QStringLiteral("close")));

    sync()->saveLocalDraftToCloud(draft);
    ASSERT_TRUE(waitForState(id, CloudDraftImplManager::kStateError));
    // Each try was carried out; none of the answers came.
    const int carriedOut = server.draftByLocalId(kFtUserId, id).value(QStringLiteral("version")).toInt();
    ASSERT_GE(carriedOut, 2);
    failed->clear();

    sync()->restartErrorTask(id);
    ASSERT_TRUE(waitForSaved(id, 2)) << errorOf(id).second.toStdString();
    EXPECT_EQ(draftNamed(name + kSyncUpCopySuffix), nullptr);
    EXPECT_NE(orv::app::DraftManager::instance()->getDraftById(id), nullptr);
    const QJsonObject onServer = server.draftByLocalId(kFtUserId, id);
    EXPECT_EQ(onServer.value(QStringLiteral("version")).toInt(), carriedOut + 1);
    EXPECT_EQ(serverFiles(onServer).value(QStringLiteral("paint.dat")), keyOf(edited));
    const std::unique_ptr<CloudDraft> record = storedRecord(id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->getVersion(), carriedOut + 1);
    EXPECT_EQ(record->getLocalVersion(), carriedOut + 1);
}

// The first pending start time wins; cancelling an upload of a draft that
// is on the server keeps its record and drops the pending mark and tasks.
TEST_F(SyncUploadTest, SyncUploadCancelOfADraftOnTheServerKeepsItsRecord)
{
    DraftModel* draft = syncedDraft(QStringLiteral("cancel"), {{QStringLiteral("paint.dat"), kPaint},
                                                               {QStringLiteral("brush.dat"), kBrush}});
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    ASSERT_TRUE(uploadAndWait(draft)) << errorOf(id).second.toStdString();
    {
        std::unique_ptr<CloudDraft> record = storedRecord(id);
        ASSERT_TRUE(record);
        record->setUploadVersion(1234);
        ASSERT_TRUE(orv::app::CloudDraftDaoManager::instance()->getCloudDraftDao()->insertOrUpdateCloudDrafts(
            {record.get()}));
    }
    const QByteArray edited = ftBytes(2600, 111);
    ASSERT_TRUE(ftWrite(draft->getPath() + QStringLiteral("/paint.dat"), edited));
    ASSERT_TRUE(oss.store().addFault({{QStringLiteral("method"), QStringLiteral("PUT")},
                                      {QStringLiteral("key"), ftMd5Upper(edited)},
                                      {QStringLiteral("hold"), true}}));
    sync()->saveLocalDraftToCloud(draft);
    ASSERT_TRUE(oss.store().waitHeld(1, kFtWaitMs));
    EXPECT_TRUE(sync()->isSaveLocalDraftToCloud(id));
    EXPECT_EQ(storedRecord(id)->getUploadVersion(), 1234);

    sync()->cancelSaveLocalDraftToCloud(id);
    EXPECT_FALSE(sync()->isSaveLocalDraftToCloud(id));
    const std::unique_ptr<CloudDraft> record = storedRecord(id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->getUploadVersion(), 0);
    EXPECT_NE(record->getRemoteDraftId(), 0);
    oss.store().clearFaults();
    oss.store().release(1);
    EXPECT_EQ(server.draftByLocalId(kFtUserId, id).value(QStringLiteral("version")).toInt(), 1);
}

// Reports the state handler must not act on, and late progress in error.
TEST_F(SyncUploadTest, SyncUploadStateReportsThatChangeNothing)
{
    DraftModel* draft = syncedDraft(QStringLiteral("reports"), {{QStringLiteral("paint.dat"), kPaint}});
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    orv::app::CloudDraftFileTask mine;
    mine.setUserId(kFtUserId);
    mine.setDraftId(id);
    orv::app::CloudDraftFileTask others;
    others.setUserId(kFtUserId + 1);
    others.setDraftId(id);

    // Nobody asked to upload this draft: nothing happens.
    const int before = sync()->recordedSyncState(id);
    sync()->draftUploadStateChange(id, {&mine}, 4, QString());
    QTest::qWait(0);
    EXPECT_EQ(sync()->recordedSyncState(id), before);
    EXPECT_EQ(errorOf(id).first, 0);
    EXPECT_TRUE(api.requests(QStringLiteral("/api/draft/syncDraftV2")).isEmpty());

    // A failed start registers the draft and leaves it in error.
    ASSERT_TRUE(orv::test::serveStsCredentials(api, {}));
    OssManager::clearCredentialsCache();
    sync()->saveLocalDraftToCloud(draft);
    ASSERT_TRUE(waitForState(id, CloudDraftImplManager::kStateError));
    // Another user's tasks, progress and a finish of another user: no change.
    sync()->draftUploadStateChange(id, {&others}, 4, QString());
    sync()->draftUploadStateChange(id, {&mine}, 1, QString());
    QTest::qWait(0);
    EXPECT_EQ(sync()->recordedSyncState(id), CloudDraftImplManager::kStateError);
    EXPECT_TRUE(api.requests(QStringLiteral("/api/draft/syncDraftV2")).isEmpty());
}

TEST_F(SyncUploadTest, SyncUploadLocalVersionWriteAnswersWithTheWrite)
{
    EXPECT_FALSE(sync()->updateCloudDraftLocalVersion(nullptr, true, 3));
    DraftModel* draft = syncedDraft(QStringLiteral("versions"), {{QStringLiteral("paint.dat"), kPaint}});
    ASSERT_TRUE(draft);
    std::unique_ptr<CloudDraft> record = storedRecord(draft->getId());
    ASSERT_TRUE(record);
    record->setUploadVersion(1234);
    EXPECT_TRUE(sync()->updateCloudDraftLocalVersion(record.get(), true, 7));
    const std::unique_ptr<CloudDraft> stored = storedRecord(draft->getId());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->getLocalVersion(), 7);
    EXPECT_EQ(stored->getUploadVersion(), 0);
}

// The checks of a draft's local files against its cloud copy. Keys carry
// the MD5 in upper case, as the store's keys do.
TEST_F(SyncUploadTest, SyncUploadLocalFileChecksAsATable)
{
    struct Case {
        const char* name;
        QMap<QString, QByteArray> local;
        QMap<QString, QByteArray> cloud; // recorded files: path -> bytes of the key
        bool draftError;
        bool unchanged;
    };
    const QByteArray other = ftBytes(700, 61);
    const std::vector<Case> cases{
        {"paint and brush match", {{"paint.dat", kPaint}, {"brush.dat", kBrush}},
         {{"paint.dat", kPaint}, {"brush.dat", kBrush}}, false, true},
        {"only the _as pair", {{"paint_as.dat", kPaint}, {"brush_as.dat", kBrush}},
         {{"paint_as.dat", kPaint}, {"brush_as.dat", kBrush}}, false, true},
        {"only paint.dat", {{"paint.dat", kPaint}}, {{"paint.dat", kPaint}}, true, true},
        {"paint changed", {{"paint.dat", other}, {"brush.dat", kBrush}},
         {{"paint.dat", kPaint}, {"brush.dat", kBrush}}, false, false},
        {"local core file not in the cloud", {{"paint.dat", kPaint}, {"brush.dat", kBrush}, {"pdata.dat", other}},
         {{"paint.dat", kPaint}, {"brush.dat", kBrush}}, false, false},
        {"cloud core file missing here", {{"paint.dat", kPaint}, {"brush.dat", kBrush}},
         {{"paint.dat", kPaint}, {"brush.dat", kBrush}, {"pdata.dat", other}}, false, false},
        {"no core files at all", {{"layer.dat", other}}, {{"layer.dat", other}}, true, true},
        {"other files differ", {{"paint.dat", kPaint}, {"brush.dat", kBrush}, {"cover", other}},
         {{"paint.dat", kPaint}, {"brush.dat", kBrush}, {"cover", kLayer}}, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DraftModel* draft = draftWith(QStringLiteral("check%1").arg(n++), c.local);
        ASSERT_TRUE(draft);
        std::vector<std::unique_ptr<CloudDraftFile>> owner;
        QList<CloudDraftFile*> files;
        for (auto it = c.cloud.cbegin(); it != c.cloud.cend(); ++it) {
            auto file = std::make_unique<CloudDraftFile>();
            file->setLocalPath(it.key());
            file->setCloudPath(keyOf(it.value()));
            files.append(file.get());
            owner.push_back(std::move(file));
        }
        EXPECT_EQ(sync()->checkLocalDraftError(draft), c.draftError);
        EXPECT_EQ(sync()->checkLocalUnChange(draft, files), c.unchanged);
    }
    EXPECT_FALSE(sync()->checkLocalDraftError(nullptr));
    EXPECT_FALSE(sync()->checkLocalUnChange(nullptr, {}));
    EXPECT_FALSE(sync()->checkLocalDraftLostNonCoreFile(nullptr, nullptr));
}

TEST_F(SyncUploadTest, SyncUploadALostNonCoreFileIsFoundOnlyForTheCurrentVersion)
{
    struct Case {
        const char* name;
        QString removed;      // removed locally after the upload
        QByteArray paintNow;  // "" keeps it
        bool newerInCloud;
        bool lost;
    };
    const std::vector<Case> cases{
        {"all there", QString(), {}, false, false},
        {"cover missing", QStringLiteral("cover"), {}, false, true},
        {"cover missing, newer cloud version", QStringLiteral("cover"), {}, true, false},
        {"cover missing but paint changed", QStringLiteral("cover"), ftBytes(1500, 71), false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DraftModel* draft = syncedDraft(QStringLiteral("lost%1").arg(n++), {{QStringLiteral("paint.dat"), kPaint},
                                                                            {QStringLiteral("brush.dat"), kBrush},
                                                                            {QStringLiteral("cover"), kLayer}});
        ASSERT_TRUE(draft);
        ASSERT_TRUE(uploadAndWait(draft)) << errorOf(draft->getId()).second.toStdString();
        if (!c.removed.isEmpty())
            ASSERT_TRUE(QFile::remove(draft->getPath() + QLatin1Char('/') + c.removed));
        if (!c.paintNow.isEmpty())
            ASSERT_TRUE(ftWrite(draft->getPath() + QStringLiteral("/paint.dat"), c.paintNow));
        std::unique_ptr<CloudDraft> record = storedRecord(draft->getId());
        ASSERT_TRUE(record);
        if (c.newerInCloud)
            record->setVersion(record->getLocalVersion() + 1);
        EXPECT_EQ(sync()->checkLocalDraftLostNonCoreFile(draft, record.get()), c.lost);
    }
}

} // namespace

// ---- a program killed during its upload ----

namespace {

constexpr const char* kSyncUpChildWork = "ORV_SYNC_UP_WORK";
constexpr const char* kSyncUpChildSettings = "ORV_SYNC_UP_SETTINGS";
constexpr const char* kSyncUpChildApi = "ORV_SYNC_UP_API";
constexpr const char* kSyncUpChildOss = "ORV_SYNC_UP_OSS";
constexpr const char* kSyncUpChildDraft = "ORV_SYNC_UP_DRAFT";
const QByteArray kSyncUpChildDone = "SYNC-UPLOAD-CHILD-DONE";

// The program as started again on the same work root and settings: it
// uploads the draft named by the parent and says so when the upload is
// registered. Only runs as the parent's child.
TEST(SyncUploadChild, Run)
{
    if (qEnvironmentVariableIsEmpty(kSyncUpChildDraft))
        GTEST_SKIP() << "run by SyncUploadKilledProgramTest only";
    orv::paths::setWorkRootPath(qEnvironmentVariable(kSyncUpChildWork));
    orv::paths::createWorkFolders();
    orv::drafts::setGlobalIoPoster([](int64_t, orv::drafts::Job) {});
    Database::getInstance()->onInit();
    ::DraftManager::getInstance()->forgetTree();
    ::DraftManager::services() = ::DraftManager::defaultServices();
    SettingsHelper::instance()->setRootDir(qEnvironmentVariable(kSyncUpChildSettings));
    CloudDraftImplManager* manager = CloudDraftImplManager::instance();
    ASSERT_TRUE(manager->initDatabase());
    UserHelper* session = UserHelper::instance();
    orv::app::CommonParams::instance()->setUserSession(session);
    session->setUser(QJsonObject{{QStringLiteral("id"), kFtUserId}});
    session->setIsLogin(true);
    AppInfo::instance()->setBaseUrl(qEnvironmentVariable(kSyncUpChildApi));
    OssManager::setEndpoint(qEnvironmentVariable(kSyncUpChildOss));
    OssManager::clearCredentialsCache();
    manager->warmupOss();

    // The program reads its tree at start; lookups by id need it read.
    ASSERT_TRUE(orv::app::DraftManager::instance()->getRootFolder());
    DraftModel* draft = orv::app::DraftManager::instance()->getDraftById(qEnvironmentVariable(kSyncUpChildDraft));
    ASSERT_TRUE(draft);
    QSignalSpy saved(manager,
                     qOverload<const QString&, CloudDraft*, DraftModel*, CloudDraft*>(&CloudDraftImplManager::saveSuccess));
    QSignalSpy failed(manager, &CloudDraftImplManager::saveError);
    manager->saveLocalDraftToCloud(draft);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !saved.isEmpty() || !failed.isEmpty(); }, kFtWaitMs));
    ASSERT_FALSE(saved.isEmpty()) << failed.first().at(2).toString().toStdString();
    std::fputs(kSyncUpChildDone.constData(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

class SyncUploadKilledProgramTest : public SyncUploadTest {
protected:
    struct Run {
        bool finished = false;
        bool killed = false;
        QByteArray output;
    };

    // Starts the program on this test's roots and kills it once it has
    // written killAfterLines lines (never when 0).
    Run runChild(const QString& draftId, int killAfterLines)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kSyncUpChildWork), OrvEngine::getWorkRootPath());
        env.insert(QLatin1String(kSyncUpChildSettings), SettingsHelper::instance()->rootDir());
        env.insert(QLatin1String(kSyncUpChildApi), api.baseUrl());
        env.insert(QLatin1String(kSyncUpChildOss), oss.store().endpoint());
        env.insert(QLatin1String(kSyncUpChildDraft), draftId);
        // The child runs its one test whatever shard its parent is.
        env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--gtest_filter=SyncUploadChild.Run")});
        Run run;
        QObject::connect(&child, &QProcess::readyRead, [&] {
            run.output += child.readAll();
            if (run.output.contains(kSyncUpChildDone)) {
                // Its work is done; how it would end is no concern here.
                child.kill();
                return;
            }
            if (killAfterLines > 0 && !run.killed && run.output.count('\n') >= killAfterLines) {
                run.killed = true;
                child.kill();
            }
        });
        child.start();
        run.finished = QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, kFtWaitMs);
        if (!run.finished) {
            child.kill();
            child.waitForFinished();
        }
        run.output += child.readAll();
        return run;
    }

    // The server never lists a file that is not whole in the store.
    void expectServerFilesStored(const QString& draftId)
    {
        int found = 0;
        for (const QJsonValue& d : server.drafts(kFtUserId)) {
            if (d[QStringLiteral("localDraftId")].toString() != draftId)
                continue;
            ++found;
            for (const QJsonValue& f : d[QStringLiteral("files")].toArray()) {
                const QString key = f[QStringLiteral("cloudPath")].toString();
                const qint64 size = qint64(f[QStringLiteral("fileSize")].toDouble());
                if (size == 0)
                    continue;
                const OssStoredObject object = oss.store().object(OssManager::bucketName(3), key);
                EXPECT_TRUE(object.exists) << key.toStdString();
                EXPECT_EQ(object.size, size) << key.toStdString();
            }
        }
        EXPECT_LE(found, 1) << "one local draft, one server draft";
    }
};

TEST_F(SyncUploadKilledProgramTest, SyncUploadKilledAtRandomMomentsLosesNothingAndCompletesWhenStartedAgain)
{
    auto filesOf = [](quint32 seed) {
        QMap<QString, QByteArray> files{{QStringLiteral("paint.dat"), ftBytes(400000, seed)},
                                        {QStringLiteral("brush.dat"), ftBytes(300000, seed + 1)}};
        for (int i = 0; i < 6; ++i)
            files.insert(QStringLiteral("layers/l%1.dat").arg(i), ftBytes(150000 + i * 1000, seed + 2 + i));
        return files;
    };
    // A whole run of a draft of the same shape: how many lines a run writes.
    DraftModel* twin = syncedDraft(QStringLiteral("twin"), filesOf(200));
    ASSERT_TRUE(twin);
    const Run whole = runChild(twin->getId(), 0);
    ASSERT_TRUE(whole.finished);
    ASSERT_TRUE(whole.output.contains(kSyncUpChildDone)) << whole.output.right(4000).toStdString();
    const int wholeLines = int(whole.output.count('\n'));

    const QMap<QString, QByteArray> files = filesOf(91);
    DraftModel* draft = syncedDraft(QStringLiteral("killed"), files);
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    const QString folder = draft->getPath();
    QMap<QString, QByteArray> before;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        before.insert(it.key(), readFile(folder + QLatin1Char('/') + it.key()));

    // Each run is killed after a random count of its lines, so at a random
    // point of its start, transfers or registration.
    QRandomGenerator random(67121);
    int killed = 0;
    for (int round = 0; round < 8; ++round) {
        const int lines = 1 + int(random.bounded(qMax(1, wholeLines - 1)));
        SCOPED_TRACE(QStringLiteral("round %1, kill after %2 lines").arg(round).arg(lines).toStdString());
        const Run run = runChild(id, lines);
        ASSERT_TRUE(run.finished) << run.output.right(2000).toStdString();
        killed += run.killed ? 1 : 0;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(readFile(folder + QLatin1Char('/') + it.key()), it.value()) << it.key().toStdString();
        expectServerFilesStored(id);
    }
    EXPECT_GT(killed, 0);

    // Started once more and left alone, the program finishes the upload.
    const Run last = runChild(id, 0);
    ASSERT_TRUE(last.finished);
    ASSERT_TRUE(last.output.contains(kSyncUpChildDone)) << last.output.right(4000).toStdString();
    expectServerFilesStored(id);
    const QJsonObject onServer = server.draftByLocalId(kFtUserId, id);
    ASSERT_FALSE(onServer.isEmpty());
    const QMap<QString, QString> onServerFiles = serverFiles(onServer);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        EXPECT_EQ(onServerFiles.value(it.key()), keyOf(it.value())) << it.key().toStdString();
        EXPECT_EQ(oss.store().content(OssManager::bucketName(3), keyOf(it.value())), it.value());
    }
    const std::unique_ptr<CloudDraft> record = storedRecord(id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->getRemoteDraftId(), qint64(onServer.value(QStringLiteral("id")).toDouble()));
    EXPECT_EQ(record->getVersion(), onServer.value(QStringLiteral("version")).toInt());
    EXPECT_EQ(record->getLocalVersion(), record->getVersion());
}

} // namespace
