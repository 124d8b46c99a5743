// The sync manager's draft download: the put-in-place of a downloaded folder
// and its recovery after a kill, the conflict check and the conflict copy,
// and the load worker against the loopback draft server and object store.

#include "manager/filetask_store_fixture.h"

#include "DraftServer.h"

#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/dao/CloudDraftFolderDao.h"
#include "cloudDraft/manager/DraftAndFolderCloudServiceTaskManager.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/ListPairs.h"
#include "cloudDraft/manager/DraftCloudFileTaskManager.h"
#include "component/Network.h"
#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"
#include "cloudDraft/manager/DraftDownloadSwap.h"
#include "cloudDraft/model/CloudDraftFileTask.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFile.h"
#include "manager/DraftStoreManager.h"

#include <OrvEngine.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <random>

namespace orv::test::filetask {
namespace {

using orv::app::CloudDraft;
using orv::app::DraftDownloadSwap;
using orv::app::DraftManager;

constexpr int kSyncDownloadWaitMs = 120000;

// Relative path -> bytes of every file under folder.
QMap<QString, QByteArray> syncDownloadFilesOf(const QString& folder)
{
    QMap<QString, QByteArray> out;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            out.insert(root.relativeFilePath(path), file.readAll());
    }
    return out;
}

// Files other than the engine's own "info" record.
QMap<QString, QByteArray> syncDownloadPaintFiles(const QString& folder)
{
    QMap<QString, QByteArray> out = syncDownloadFilesOf(folder);
    out.remove(QStringLiteral("info"));
    return out;
}

class SyncDownloadTest : public CloudFileTaskStoreTest {
protected:
    void SetUp() override
    {
        CloudFileTaskStoreTest::SetUp();
        ASSERT_TRUE(drafts.reset());
        // As at the program's start: the store has listed its drafts (and
        // swept its temporary folder) before any download.
        ASSERT_NE(DraftManager::instance()->getRootFolder(), nullptr);
    }
    void TearDown() override
    {
        DraftDownloadSwap::setStepHook({});
        sync()->setEditDraft(QString());
        CloudFileTaskStoreTest::TearDown();
    }

    static QString targetOf(const QString& draftId) { return OrvEngine::getDraftsDirPath() + QLatin1Char('/') + draftId; }

    // Staging folder of a download holding the files, with the draft's own
    // info so that the engine can list it.
    bool stage(const QString& draftId, const QMap<QString, QByteArray>& files, const QByteArray& info)
    {
        QDir(stagingOf(draftId)).removeRecursively();
        if (!ftWrite(stagingOf(draftId) + QStringLiteral("/info"), info))
            return false;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (!ftWrite(stagingOf(draftId) + QLatin1Char('/') + it.key(), it.value()))
                return false;
        }
        return true;
    }

    static QByteArray infoOf(DraftModel* draft)
    {
        QFile file(draft->getPath() + QStringLiteral("/info"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A cloud record for a local draft, owned by the test.
    CloudDraft* recordFor(const QString& draftId, qint64 version, qint64 remoteId = 0)
    {
        auto record = std::make_unique<CloudDraft>();
        record->setDraftId(draftId);
        record->setUserId(kFtUserId);
        record->setVersion(version);
        record->setRemoteDraftId(remoteId);
        records.push_back(std::move(record));
        return records.back().get();
    }

    static QJsonArray serverFiles(const QMap<QString, QByteArray>& files)
    {
        QJsonArray out;
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            out.append(QJsonObject{{QStringLiteral("localPath"), it.key()},
                                   {QStringLiteral("cloudPath"), keyOf(it.value())},
                                   {QStringLiteral("fileSize"), double(it.value().size())}});
        return out;
    }

    // The draft as another device leaves it: its files in the store, the
    // draft registered with the server. The server id; 0 on failure.
    qint64 registerOnServer(const QString& localId, const QMap<QString, QByteArray>& files)
    {
        if (!putAll(files))
            return 0;
        const QJsonObject body{{QStringLiteral("id"), 0},
                               {QStringLiteral("localDraftId"), localId},
                               {QStringLiteral("draftName"), QStringLiteral("cloud ") + localId},
                               {QStringLiteral("files"), serverFiles(files)}};
        const QJsonObject reply =
            drafts.otherDevice(QStringLiteral("syncDraft"), kFtUserId, {{QStringLiteral("draft"), body}});
        return qint64(reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toVariant().toLongLong());
    }
    // Another device saved new files into the draft: the new version.
    qint64 changeOnServer(qint64 remoteId, const QMap<QString, QByteArray>& files)
    {
        if (!putAll(files))
            return 0;
        const QJsonObject data = drafts.changeDraft(kFtUserId, remoteId, {{QStringLiteral("files"), serverFiles(files)}});
        return qint64(data.value(QStringLiteral("version")).toDouble());
    }

    // The manager's cached record of a cloud draft, stored as the list merge
    // would leave it.
    CloudDraft* cachedRecord(const QString& draftId, qint64 remoteId, qint64 version, qint64 localVersion)
    {
        auto record = std::make_unique<CloudDraft>();
        record->setDraftId(draftId);
        record->setUserId(kFtUserId);
        record->setRemoteDraftId(remoteId);
        record->setVersion(version);
        record->setLocalVersion(localVersion);
        record->setTitle(QStringLiteral("cloud ") + draftId);
        sync()->saveCloudDraftsToLocal({record.get()});
        CloudDraft* cached = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (CloudDraft* r : sync()->lists()->cloudDrafts())
                    if (r->getDraftId() == draftId && r->getVersion() == version)
                        cached = r;
                return cached != nullptr;
            },
            kSyncDownloadWaitMs);
        return cached;
    }

    qint64 storedLocalVersion(const QString& draftId)
    {
        std::unique_ptr<CloudDraft> row(
            orv::app::CloudDraftDaoManager::instance()->getCloudDraftDao()->getCloudDraft(kFtUserId, draftId));
        return row ? row->getLocalVersion() : -1;
    }

    // Waits for the load of the draft to end: true on success.
    bool waitForLoad(const QString& draftId, QSignalSpy& loaded, QSignalSpy& errors, QString* error = nullptr)
    {
        bool ok = false;
        const bool ended = QTest::qWaitFor(
            [&] {
                for (const QList<QVariant>& call : std::as_const(loaded))
                    if (call.at(0).toString() == draftId)
                        return ok = true;
                for (const QList<QVariant>& call : std::as_const(errors))
                    if (call.at(0).toString() == draftId) {
                        if (error)
                            *error = call.at(2).toString();
                        return true;
                    }
                return false;
            },
            kSyncDownloadWaitMs);
        return ended && ok;
    }

    static int getsOf(OssStore& s)
    {
        int n = 0;
        for (const OssStoreRequest& r : s.requests())
            n += r.method == QLatin1String("GET") ? 1 : 0;
        return n;
    }

    DraftServer drafts{api};
    std::vector<std::unique_ptr<CloudDraft>> records;
    std::vector<std::unique_ptr<CloudDraftFile>> fileOwner;
};

// ---- put-in-place and recovery ----------------------------------------------

TEST_F(SyncDownloadTest, SyncDownloadSwapPlacesAndCommits)
{
    DraftModel* local = draftWith(QStringLiteral("swap"), {{QStringLiteral("layer0"), ftBytes(4000, 1)}});
    ASSERT_NE(local, nullptr);
    const QString id = local->getId();
    const QMap<QString, QByteArray> fresh{{QStringLiteral("layer0"), ftBytes(5000, 2)},
                                          {QStringLiteral("layers/l1"), ftBytes(100, 3)}};
    const QString parentId = local->getParentFolderId();
    ASSERT_TRUE(stage(id, fresh, infoOf(local)));

    DraftDownloadSwap swap(id, targetOf(id), stagingOf(id), parentId);
    ASSERT_TRUE(swap.place());
    EXPECT_TRUE(swap.oldExisted());
    EXPECT_FALSE(QFileInfo::exists(stagingOf(id)));
    EXPECT_TRUE(QFileInfo::exists(DraftDownloadSwap::backupPathOf(id)));
    // The backup is nowhere the engine lists drafts from.
    EXPECT_FALSE(DraftDownloadSwap::backupPathOf(id).startsWith(OrvEngine::getDraftsDirPath() + QLatin1Char('/')));
    EXPECT_EQ(syncDownloadPaintFiles(targetOf(id)), fresh);
    ASSERT_TRUE(swap.commit());
    EXPECT_FALSE(QFileInfo::exists(DraftDownloadSwap::backupPathOf(id)));
    EXPECT_FALSE(QFileInfo::exists(DraftDownloadSwap::markerPathOf(id)));
    EXPECT_EQ(DraftDownloadSwap::recoverAll(), 0);
}

TEST_F(SyncDownloadTest, SyncDownloadSwapRollbackPutsBothFoldersBack)
{
    DraftModel* local = draftWith(QStringLiteral("swap"), {{QStringLiteral("layer0"), ftBytes(4000, 1)}});
    ASSERT_NE(local, nullptr);
    const QString id = local->getId();
    const QMap<QString, QByteArray> before = syncDownloadFilesOf(local->getPath());
    const QMap<QString, QByteArray> fresh{{QStringLiteral("layer0"), ftBytes(5000, 2)}};
    const QString parentId = local->getParentFolderId();
    ASSERT_TRUE(stage(id, fresh, infoOf(local)));
    const QMap<QString, QByteArray> staged = syncDownloadFilesOf(stagingOf(id));

    DraftDownloadSwap swap(id, targetOf(id), stagingOf(id), parentId);
    ASSERT_TRUE(swap.place());
    swap.rollback();
    EXPECT_EQ(syncDownloadFilesOf(targetOf(id)), before);
    EXPECT_EQ(syncDownloadFilesOf(stagingOf(id)), staged);
    EXPECT_FALSE(QFileInfo::exists(DraftDownloadSwap::backupPathOf(id)));
    EXPECT_FALSE(QFileInfo::exists(DraftDownloadSwap::markerPathOf(id)));
}

// A kill after each step, with and without a local draft: the recovery at
// the next start leaves the old draft whole (or none) unless the swap was
// committed, then the new one whole; never a mix, never a backup left.
TEST_F(SyncDownloadTest, SyncDownloadSwapKilledAtEachStepIsSettledByRecovery)
{
    struct Case {
        DraftDownloadSwap::Step step;
        bool withLocal;
    };
    const Case cases[] = {
        {DraftDownloadSwap::Step::Begun, true},     {DraftDownloadSwap::Step::BackedUp, true},
        {DraftDownloadSwap::Step::Placed, true},    {DraftDownloadSwap::Step::Committed, true},
        {DraftDownloadSwap::Step::Begun, false},    {DraftDownloadSwap::Step::BackedUp, false},
        {DraftDownloadSwap::Step::Placed, false},   {DraftDownloadSwap::Step::Committed, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << int(c.step) << " local " << c.withLocal);
        ++n;
        DraftModel* template_ = draftWith(QStringLiteral("t%1").arg(n), {{QStringLiteral("x"), ftBytes(10, n)}});
        ASSERT_NE(template_, nullptr);
        QString id;
        QMap<QString, QByteArray> before;
        if (c.withLocal) {
            DraftModel* local =
                draftWith(QStringLiteral("kill%1").arg(n), {{QStringLiteral("layer0"), ftBytes(3000, 100 + n)}});
            ASSERT_NE(local, nullptr);
            id = local->getId();
            before = syncDownloadFilesOf(local->getPath());
        } else {
            id = QStringLiteral("cloudonly%1").arg(n);
        }
        const QMap<QString, QByteArray> fresh{{QStringLiteral("layer0"), ftBytes(6000, 200 + n)},
                                              {QStringLiteral("sub/l1"), ftBytes(50, 300 + n)}};
        ASSERT_TRUE(stage(id, fresh, infoOf(template_)));
        const QMap<QString, QByteArray> staged = syncDownloadFilesOf(stagingOf(id));

        DraftDownloadSwap::setStepHook(
            [&](const QString& draftId, DraftDownloadSwap::Step step) { return !(draftId == id && step == c.step); });
        DraftDownloadSwap swap(id, targetOf(id), stagingOf(id), QString());
        if (c.step != DraftDownloadSwap::Step::Committed) {
            EXPECT_FALSE(swap.place());
        } else {
            ASSERT_TRUE(swap.place());
            EXPECT_FALSE(swap.commit());
        }
        EXPECT_TRUE(swap.stopped());
        EXPECT_TRUE(QFileInfo::exists(DraftDownloadSwap::markerPathOf(id)));
        DraftDownloadSwap::setStepHook({});

        EXPECT_GE(DraftDownloadSwap::recoverAll(), 1);
        EXPECT_FALSE(QFileInfo::exists(DraftDownloadSwap::markerPathOf(id)));
        EXPECT_FALSE(QFileInfo::exists(DraftDownloadSwap::backupPathOf(id)));
        if (c.step == DraftDownloadSwap::Step::Committed) {
            EXPECT_EQ(syncDownloadFilesOf(targetOf(id)), staged);
        } else if (c.withLocal) {
            EXPECT_EQ(syncDownloadFilesOf(targetOf(id)), before);
            EXPECT_NE(DraftManager::instance()->getDraftById(id), nullptr);
        } else {
            EXPECT_FALSE(QFileInfo::exists(targetOf(id)));
        }
    }
}

// Files as a kill during the copy fallback leaves them: the old draft in
// the backup, half the new files in the draft folder.
TEST_F(SyncDownloadTest, SyncDownloadSwapRecoveryDropsHalfCopiedFolder)
{
    DraftModel* local = draftWith(QStringLiteral("half"), {{QStringLiteral("layer0"), ftBytes(4000, 7)}});
    ASSERT_NE(local, nullptr);
    const QString id = local->getId();
    const QMap<QString, QByteArray> before = syncDownloadFilesOf(local->getPath());
    ASSERT_TRUE(stage(id, {{QStringLiteral("layer0"), ftBytes(10, 8)}}, infoOf(local)));
    DraftDownloadSwap::setStepHook(
        [&](const QString&, DraftDownloadSwap::Step step) { return step != DraftDownloadSwap::Step::BackedUp; });
    DraftDownloadSwap swap(id, targetOf(id), stagingOf(id), QString());
    EXPECT_FALSE(swap.place());
    DraftDownloadSwap::setStepHook({});
    ASSERT_FALSE(QFileInfo::exists(targetOf(id)));
    ASSERT_TRUE(ftWrite(targetOf(id) + QStringLiteral("/layer0"), ftBytes(5, 9)));

    EXPECT_EQ(DraftDownloadSwap::recoverAll(), 1);
    EXPECT_EQ(syncDownloadFilesOf(targetOf(id)), before);
    EXPECT_FALSE(QFileInfo::exists(DraftDownloadSwap::backupPathOf(id)));
}

// ---- conflict check ----------------------------------------------------------

TEST_F(SyncDownloadTest, SyncDownloadConflictCheckComparesContentInAnyCase)
{
    const QByteArray layer = ftBytes(2000, 11);
    const QByteArray info = QByteArrayLiteral("cloud info");
    DraftModel* local = draftWith(QStringLiteral("check"), {{QStringLiteral("layer0"), layer},
                                                            {QStringLiteral("layer1"), ftBytes(30, 12)}});
    ASSERT_NE(local, nullptr);
    const QString id = local->getId();
    // Keys end with the upper-case MD5, as the upload makes them.
    QList<CloudDraftFile*> recorded = cloudFiles(
        id, {{QStringLiteral("layer0"), layer}, {QStringLiteral("layer1"), ftBytes(30, 12)},
             {QStringLiteral("info"), info}},
        fileOwner);
    tasks()->saveDraftCloudFiles(id, recorded);
    CloudDraft* record = recordFor(id, 3);

    EXPECT_FALSE(sync()->checkConflictBeforeLoad(local, record)) << "unchanged files (the info differs)";
    EXPECT_FALSE(sync()->checkConflictBeforeLoad(nullptr, record));
    CloudDraft* unversioned = recordFor(id, 0);
    ASSERT_TRUE(ftWrite(local->getPath() + QStringLiteral("/layer0"), ftBytes(2000, 13)));
    EXPECT_FALSE(sync()->checkConflictBeforeLoad(local, unversioned)) << "version 0 never conflicts";
    EXPECT_TRUE(sync()->checkConflictBeforeLoad(local, record)) << "changed layer";
    ASSERT_TRUE(ftWrite(local->getPath() + QStringLiteral("/layer0"), layer));
    ASSERT_TRUE(QFile::remove(local->getPath() + QStringLiteral("/layer1")));
    EXPECT_TRUE(sync()->checkConflictBeforeLoad(local, record)) << "missing layer";
}

// ---- conflict copy -----------------------------------------------------------

TEST_F(SyncDownloadTest, SyncDownloadConflictKeepsLocalAsCopy)
{
    struct Case {
        QString name;
        bool inFolder;
        bool folderGone;
        QString copyName;
    };
    const Case cases[] = {
        {QStringLiteral("A"), false, false, QStringLiteral("A-副本")},
        {QStringLiteral("B"), true, false, QStringLiteral("B-副本")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copyName.toStdString() + (c.inFolder ? " in folder" : "") + (c.folderGone ? " gone" : ""));
        orv::app::DraftFolderModel* folder =
            c.inFolder ? DraftStoreTest::store->createFolder(QStringLiteral("f-") + c.name, DraftStoreTest::store->getRootFolder()) : nullptr;
        DraftModel* local = draftWith(QStringLiteral("x"), {{QStringLiteral("layer0"), ftBytes(3000, 21)},
                                                            {QStringLiteral("sub/layer1"), ftBytes(70, 22)}});
        ASSERT_NE(local, nullptr);
        local->setName(c.name);
        if (folder) {
            ASSERT_TRUE(DraftStoreTest::store->moveDraft(local, folder));
        }
        const QString id = local->getId();
        const QMap<QString, QByteArray> pixels = syncDownloadPaintFiles(local->getPath());
        QSignalSpy removed(sync(), &orv::app::CloudDraftImplManager::removeLocalDraft);
        QSignalSpy conflict(sync(), &orv::app::CloudDraftImplManager::cloudDraftConflict);

        CloudDraft* record = recordFor(id, 5);
        record->setLocalVersion(4);
        ASSERT_TRUE(sync()->handleCloudDraftConflict(record));
        EXPECT_EQ(DraftManager::instance()->getDraftById(id), nullptr);
        EXPECT_FALSE(QFileInfo::exists(targetOf(id)));
        EXPECT_EQ(record->getLocalVersion(), 0);
        EXPECT_EQ(record->getDownloadVersion(), 0);
        EXPECT_EQ(removed.size(), 1);
        EXPECT_EQ(conflict.size(), 1);

        // The copy: a new draft with the pixels, named after the local one.
        DraftModel* copy = nullptr;
        const QStringList folders = QDir(OrvEngine::getDraftsDirPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& folderName : folders) {
            DraftModel* candidate = DraftManager::instance()->getDraftById(folderName);
            if (candidate && candidate->getName() == c.copyName
                && syncDownloadPaintFiles(candidate->getPath()) == pixels)
                copy = candidate;
        }
        ASSERT_NE(copy, nullptr);
        const QString expectedParent =
            (c.inFolder && !c.folderGone) ? folder->getId() : DraftStoreTest::store->getRootFolder()->getId();
        EXPECT_EQ(copy->getParentFolderId().isEmpty() ? DraftStoreTest::store->getRootFolder()->getId() : copy->getParentFolderId(),
                  expectedParent);
        DraftStoreTest::store->deleteFromDisk({copy}, {});
    }
}

TEST_F(SyncDownloadTest, SyncDownloadConflictKeepsLocalWhenNotHandled)
{
    DraftModel* local = draftWith(QStringLiteral("edited"), {{QStringLiteral("layer0"), ftBytes(1000, 31)}});
    ASSERT_NE(local, nullptr);
    const QString id = local->getId();
    const QMap<QString, QByteArray> before = syncDownloadFilesOf(local->getPath());
    CloudDraft* record = recordFor(id, 2);

    // The draft open in the editor.
    sync()->setEditDraft(id);
    EXPECT_FALSE(sync()->handleCloudDraftConflict(record));
    sync()->setEditDraft(QString());
    EXPECT_EQ(syncDownloadFilesOf(local->getPath()), before);

    // A copy that misses a file the local draft has (the engine's copy
    // leaves hidden files out): the local draft is the only whole version.
    const int draftsBefore = QDir(OrvEngine::getDraftsDirPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    ASSERT_TRUE(ftWrite(local->getPath() + QStringLiteral("/.strokes"), ftBytes(500, 32)));
    const QMap<QString, QByteArray> withHidden = syncDownloadFilesOf(local->getPath());
    EXPECT_FALSE(sync()->handleCloudDraftConflict(record));
    EXPECT_NE(DraftManager::instance()->getDraftById(id), nullptr);
    EXPECT_EQ(syncDownloadFilesOf(targetOf(id)), withHidden);
    EXPECT_EQ(QDir(OrvEngine::getDraftsDirPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), draftsBefore)
        << "the incomplete copy is removed";

    // No local draft: nothing to keep.
    EXPECT_TRUE(sync()->handleCloudDraftConflict(recordFor(QStringLiteral("nolocal"), 2)));
}

// ---- load worker against the draft server ---------------------------------------

TEST_F(SyncDownloadTest, SyncDownloadLoadReportsServerFailures)
{
    QSignalSpy errors(sync(), &orv::app::CloudDraftImplManager::onLoadError);
    QSignalSpy loaded(sync(), &orv::app::CloudDraftImplManager::loadSuccess);

    // A draft the server does not have: the worker still ends with an error.
    CloudDraft* missing = recordFor(QStringLiteral("gone"), 1, 999999);
    sync()->loadCloudDraftToLocal(nullptr, missing, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.size() == 1; }, kSyncDownloadWaitMs));
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("gone"));
    EXPECT_EQ(errors.at(0).at(1).toInt(), -1);
    EXPECT_EQ(errors.at(0).at(2).toString(), QStringLiteral("云端草稿不存在"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sync()->recordedSyncState(QStringLiteral("gone")) == 3; },
                                kSyncDownloadWaitMs));

    // A server that answers 500.
    // Enough failures to outlast the network client's own retries.
    ASSERT_TRUE(drafts.tamper(QStringLiteral("/api/draft/getDraftFiles"), QStringLiteral("500"), 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync()->isLoadWorkerRunning(); }, kSyncDownloadWaitMs));
    sync()->loadCloudDraftToLocal(nullptr, missing, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.size() == 2; }, kSyncDownloadWaitMs));
    EXPECT_EQ(errors.at(1).at(1).toInt(), -1);
    EXPECT_NE(errors.at(1).at(2).toString(), QStringLiteral("云端草稿不存在")) << "the failure, not an empty list";
    EXPECT_TRUE(QTest::qWaitFor([&] { return sync()->recordedSyncState(QStringLiteral("gone")) == 3; },
                                kSyncDownloadWaitMs));
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_EQ(requestsOf(QStringLiteral("GET")), 0) << "nothing fetched from the store";
}

// ---- whole downloads against the draft server and the object store ------------

TEST_F(SyncDownloadTest, SyncDownloadCloudOnlyDraftArrivesWhole)
{
    DraftModel* other = newDraft(QStringLiteral("template"));
    ASSERT_NE(other, nullptr);
    const QString id = QStringLiteral("OrvinaPRO_cloudonly0001");
    const QMap<QString, QByteArray> files{{QStringLiteral("info"), infoOf(other)},
                                          {QStringLiteral("layer0"), ftBytes(70000, 41)},
                                          {QStringLiteral("layers/l1"), ftBytes(1200, 42)}};
    const qint64 remoteId = registerOnServer(id, files);
    ASSERT_GT(remoteId, 0);
    CloudDraft* record = cachedRecord(id, remoteId, 1, 0);
    ASSERT_NE(record, nullptr);
    QSignalSpy loaded(sync(), &orv::app::CloudDraftImplManager::loadSuccess);
    QSignalSpy errors(sync(), &orv::app::CloudDraftImplManager::onLoadError);

    sync()->loadCloudDraftToLocal(nullptr, record, false);
    QString error;
    ASSERT_TRUE(waitForLoad(id, loaded, errors, &error)) << error.toStdString();

    DraftModel* local = DraftManager::instance()->getDraftById(id);
    ASSERT_NE(local, nullptr);
    QMap<QString, QByteArray> expected = files;
    expected.remove(QStringLiteral("info"));
    EXPECT_EQ(syncDownloadPaintFiles(local->getPath()), expected);
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedLocalVersion(id) == 1; }, kSyncDownloadWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sync()->recordedSyncState(id) == 2; }, kSyncDownloadWaitMs));
    const QList<CloudDraftFile*> recorded = tasks()->getDraftCloudFiles(id);
    EXPECT_EQ(recorded.size(), files.size());
    qDeleteAll(recorded);
    EXPECT_FALSE(QFileInfo::exists(DraftDownloadSwap::markerPathOf(id)));
    EXPECT_FALSE(QFileInfo::exists(DraftDownloadSwap::backupPathOf(id)));
    EXPECT_FALSE(QFileInfo::exists(stagingOf(id)));
    EXPECT_FALSE(sync()->isLoadingDraftFromCloud(recordFor(id, 1, remoteId)));
}

// The store refuses the draft's objects (403): an answer that will not
// change, so each is asked for once and the download ends with the failure.
TEST_F(SyncDownloadTest, SyncDownloadARefusedObjectIsNotAskedForAgain)
{
    DraftModel* other = newDraft(QStringLiteral("template"));
    ASSERT_NE(other, nullptr);
    const QString id = QStringLiteral("OrvinaPRO_refused0001");
    const QMap<QString, QByteArray> files{{QStringLiteral("info"), infoOf(other)},
                                          {QStringLiteral("layer0"), ftBytes(7000, 51)}};
    const qint64 remoteId = registerOnServer(id, files);
    ASSERT_GT(remoteId, 0);
    CloudDraft* record = cachedRecord(id, remoteId, 1, 0);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("GET")},
                                  {QStringLiteral("status"), 403},
                                  {QStringLiteral("code"), QStringLiteral("AccessDenied")},
                                  {QStringLiteral("message"), QStringLiteral("Access denied.")},
                                  {QStringLiteral("times"), 0}}));
    QSignalSpy errors(sync(), &orv::app::CloudDraftImplManager::onLoadError);
    sync()->loadCloudDraftToLocal(nullptr, record, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, kSyncDownloadWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync()->isLoadWorkerRunning(); }, kSyncDownloadWaitMs));
    EXPECT_EQ(requestsOf(QStringLiteral("GET")), int(files.size())) << "each object once";
    EXPECT_EQ(DraftManager::instance()->getDraftById(id), nullptr);
    ASSERT_TRUE(store().clearFaults());
}

// A download whose objects the store holds back holds no other draft's
// work: meanwhile another draft's upload runs to its end on the sync pool.
TEST_F(SyncDownloadTest, SyncDownloadASlowDownloadHoldsNoOtherDraftsUpload)
{
    DraftModel* other = newDraft(QStringLiteral("template"));
    ASSERT_NE(other, nullptr);
    const QString id = QStringLiteral("OrvinaPRO_slowdown0001");
    const QMap<QString, QByteArray> files{{QStringLiteral("info"), infoOf(other)},
                                          {QStringLiteral("layer0"), ftBytes(20000, 61)}};
    const qint64 remoteId = registerOnServer(id, files);
    ASSERT_GT(remoteId, 0);
    CloudDraft* record = cachedRecord(id, remoteId, 1, 0);
    ASSERT_NE(record, nullptr);
    QSignalSpy loaded(sync(), &orv::app::CloudDraftImplManager::loadSuccess);
    QSignalSpy errors(sync(), &orv::app::CloudDraftImplManager::onLoadError);
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("GET")},
                                  {QStringLiteral("key"), QStringLiteral("draft/")},
                                  {QStringLiteral("hold"), true},
                                  {QStringLiteral("times"), 0}}));
    sync()->loadCloudDraftToLocal(nullptr, record, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store().heldCount() >= 1; }, kSyncDownloadWaitMs));

    DraftModel* up = draftWith(QStringLiteral("goes up meanwhile"), {{QStringLiteral("layer0"), ftBytes(3000, 62)}});
    ASSERT_NE(up, nullptr);
    sync()->openSync(up);
    sync()->saveLocalDraftToCloud(up);
    QString message;
    EXPECT_EQ(waitForState(up->getId(), true, {3, 4}, &message), 4) << message.toStdString();
    EXPECT_TRUE(sync()->isLoadWorkerRunning()) << "the download still waits for the store";

    ASSERT_TRUE(store().clearFaults());
    ASSERT_TRUE(store().release(100));
    QString error;
    ASSERT_TRUE(waitForLoad(id, loaded, errors, &error)) << error.toStdString();
}

// Tight bounds for the downloads that stall: a try is cut after a second
// without bytes, the tries after the first cut share the deadline given.
// Put back after.
struct SyncDownloadTightLimits {
    SyncDownloadTightLimits(int workers, int deadlineMs) : kept(SettingsHelper::instance()->getTransferLimits())
    {
        SettingsHelper::TransferLimits tight = kept;
        tight.minBytesPerSecond = 256;
        tight.speedWindowMs = 1000;
        tight.transferWorkers = workers;
        tight.noAnswerDeadlineMs = deadlineMs;
        SettingsHelper::instance()->saveTransferLimits(tight);
    }
    ~SyncDownloadTightLimits() { SettingsHelper::instance()->saveTransferLimits(kept); }
    const SettingsHelper::TransferLimits kept;
};

// The store sends a file up to a point and then holds the connection,
// sending nothing (also to a resumed range). The download ends at its
// deadline instead of after the client's attempts times the manager's
// tries, says while it waits that the store is not answering, ends with
// words of its own, and the download queued behind it (one transfer
// worker) goes once it ends.
TEST_F(SyncDownloadTest, SyncDownloadAStalledObjectEndsAtItsDeadlineAndLetsTheQueuedOneGo)
{
    SyncDownloadTightLimits limits(1, 3000);
    DraftModel* other = newDraft(QStringLiteral("template"));
    ASSERT_NE(other, nullptr);
    const QString stalledId = QStringLiteral("OrvinaPRO_stalled0001");
    const QString nextId = QStringLiteral("OrvinaPRO_afterstall01");
    const QByteArray stalledLayer = ftBytes(20000, 71);
    const qint64 stalledRemote = registerOnServer(stalledId, {{QStringLiteral("info"), infoOf(other)},
                                                              {QStringLiteral("layer0"), stalledLayer}});
    const qint64 nextRemote = registerOnServer(nextId, {{QStringLiteral("info"), infoOf(other)},
                                                        {QStringLiteral("layer0"), ftBytes(6000, 72)}});
    ASSERT_GT(stalledRemote, 0);
    ASSERT_GT(nextRemote, 0);
    CloudDraft* stalled = cachedRecord(stalledId, stalledRemote, 1, 0);
    CloudDraft* next = cachedRecord(nextId, nextRemote, 1, 0);
    ASSERT_TRUE(stalled && next);
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("GET")},
                                  {QStringLiteral("key"), keyOf(stalledLayer)},
                                  {QStringLiteral("stall_after"), 9000},
                                  {QStringLiteral("times"), 0}}));
    const auto stalledGets = [&] {
        int n = 0;
        for (const OssStoreRequest& r : store().requests())
            n += r.method == QLatin1String("GET") && r.key == keyOf(stalledLayer) ? 1 : 0;
        return n;
    };
    QSignalSpy loaded(sync(), &orv::app::CloudDraftImplManager::loadSuccess);
    QSignalSpy errors(sync(), &orv::app::CloudDraftImplManager::onLoadError);

    sync()->loadCloudDraftToLocal(nullptr, stalled, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stalledGets() >= 1; }, kSyncDownloadWaitMs));
    sync()->loadCloudDraftToLocal(nullptr, next, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sync()->isDownloadNotAnswering(stalledId); }, kSyncDownloadWaitMs));
    EXPECT_TRUE(sync()->isDownloadWaiting(nextId));

    QString error;
    EXPECT_FALSE(waitForLoad(stalledId, loaded, errors, &error));
    EXPECT_EQ(error, orv::app::DraftCloudFileTaskManager::noAnswerMessage());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const orv::app::IntStringPair* shown = sync()->getCloudDraftSyncError(stalledId);
            return shown && shown->getSecond() == orv::app::DraftCloudFileTaskManager::noAnswerMessage();
        },
        kSyncDownloadWaitMs));
    EXPECT_FALSE(sync()->isDownloadNotAnswering(stalledId));
    ASSERT_TRUE(waitForLoad(nextId, loaded, errors, &error)) << error.toStdString();
    // The client's 4 attempts times the manager's 4 tries would be 16.
    EXPECT_LE(stalledGets(), 8);
    EXPECT_EQ(DraftManager::instance()->getDraftById(stalledId), nullptr);
}

// A failed download keeps what it staged while its card offers Retry, which
// then fetches only what is missing; the download ends with a sign-out and
// its staged files go with it.
TEST_F(SyncDownloadTest, SyncDownloadAFailedDownloadsStagedFilesGoWhenItEnds)
{
    DraftModel* other = newDraft(QStringLiteral("template"));
    ASSERT_NE(other, nullptr);
    const QString id = QStringLiteral("OrvinaPRO_staged0001");
    const QByteArray refused = ftBytes(5000, 75);
    const qint64 remoteId = registerOnServer(id, {{QStringLiteral("info"), infoOf(other)},
                                                  {QStringLiteral("layer0"), ftBytes(7000, 74)},
                                                  {QStringLiteral("layer1"), refused}});
    ASSERT_GT(remoteId, 0);
    CloudDraft* record = cachedRecord(id, remoteId, 1, 0);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("GET")},
                                  {QStringLiteral("key"), keyOf(refused)},
                                  {QStringLiteral("status"), 403},
                                  {QStringLiteral("code"), QStringLiteral("AccessDenied")},
                                  {QStringLiteral("times"), 1}}));
    QSignalSpy loaded(sync(), &orv::app::CloudDraftImplManager::loadSuccess);
    QSignalSpy errors(sync(), &orv::app::CloudDraftImplManager::onLoadError);
    sync()->loadCloudDraftToLocal(nullptr, record, false);
    EXPECT_FALSE(waitForLoad(id, loaded, errors));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync()->isLoadWorkerRunning(); }, kSyncDownloadWaitMs));
    EXPECT_TRUE(QFileInfo::exists(stagingOf(id) + QStringLiteral("/layer0"))) << "kept for Retry";

    // Retry fetches only the refused file.
    const int getsBefore = getsOf(store());
    errors.clear();
    sync()->restartErrorTask(id);
    QString error;
    ASSERT_TRUE(waitForLoad(id, loaded, errors, &error)) << error.toStdString();
    EXPECT_EQ(getsOf(store()) - getsBefore, 1);
    EXPECT_FALSE(QFileInfo::exists(stagingOf(id)));

    // Failed again, then signed out: nothing staged is left.
    const QString second = QStringLiteral("OrvinaPRO_staged0002");
    const QByteArray refusedAgain = ftBytes(5000, 77);
    const qint64 secondRemote = registerOnServer(second, {{QStringLiteral("info"), infoOf(other)},
                                                          {QStringLiteral("layer0"), ftBytes(7000, 76)},
                                                          {QStringLiteral("layer1"), refusedAgain}});
    CloudDraft* secondRecord = cachedRecord(second, secondRemote, 1, 0);
    ASSERT_NE(secondRecord, nullptr);
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("GET")},
                                  {QStringLiteral("key"), keyOf(refusedAgain)},
                                  {QStringLiteral("status"), 403},
                                  {QStringLiteral("code"), QStringLiteral("AccessDenied")},
                                  {QStringLiteral("times"), 1}}));
    sync()->loadCloudDraftToLocal(nullptr, secondRecord, false);
    EXPECT_FALSE(waitForLoad(second, loaded, errors));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync()->isLoadWorkerRunning(); }, kSyncDownloadWaitMs));
    ASSERT_TRUE(QFileInfo::exists(stagingOf(second)));
    tasks()->clear();
    EXPECT_FALSE(QFileInfo::exists(stagingOf(second)));
}

// A local draft recorded at version 1, a newer version on the server.
class SyncDownloadVersionTest : public SyncDownloadTest {
protected:
    void SetUp() override
    {
        SyncDownloadTest::SetUp();
        local = draftWith(QStringLiteral("mine"), v1);
        ASSERT_NE(local, nullptr);
        id = local->getId();
        QMap<QString, QByteArray> withInfo = v1;
        withInfo.insert(QStringLiteral("info"), infoOf(local));
        remoteId = registerOnServer(id, withInfo);
        ASSERT_GT(remoteId, 0);
        tasks()->saveDraftCloudFiles(id, cloudFiles(id, withInfo, fileOwner));
        v2 = {{QStringLiteral("info"), infoOf(local)}, {QStringLiteral("layer0"), ftBytes(9000, 52)}};
        ASSERT_EQ(changeOnServer(remoteId, v2), 2);
        record = cachedRecord(id, remoteId, 2, 1);
        ASSERT_NE(record, nullptr);
        loaded = std::make_unique<QSignalSpy>(sync(), &orv::app::CloudDraftImplManager::loadSuccess);
        errors = std::make_unique<QSignalSpy>(sync(), &orv::app::CloudDraftImplManager::onLoadError);
    }

    const QMap<QString, QByteArray> v1{{QStringLiteral("layer0"), ftBytes(8000, 51)}};
    QMap<QString, QByteArray> v2;
    DraftModel* local = nullptr;
    QString id;
    qint64 remoteId = 0;
    CloudDraft* record = nullptr;
    std::unique_ptr<QSignalSpy> loaded;
    std::unique_ptr<QSignalSpy> errors;
};

TEST_F(SyncDownloadVersionTest, SyncDownloadNewerVersionReplacesLocal)
{
    sync()->loadCloudDraftToLocal(local, record, false);
    QString error;
    ASSERT_TRUE(waitForLoad(id, *loaded, *errors, &error)) << error.toStdString();
    DraftModel* now = DraftManager::instance()->getDraftById(id);
    ASSERT_NE(now, nullptr);
    QMap<QString, QByteArray> expected = v2;
    expected.remove(QStringLiteral("info"));
    EXPECT_EQ(syncDownloadPaintFiles(now->getPath()), expected);
    EXPECT_FALSE(QFileInfo::exists(DraftDownloadSwap::backupPathOf(id)));
    EXPECT_FALSE(QFileInfo::exists(DraftDownloadSwap::markerPathOf(id)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedLocalVersion(id) == 2; }, kSyncDownloadWaitMs));
}

TEST_F(SyncDownloadVersionTest, SyncDownloadConflictKeepsBothVersions)
{
    const QMap<QString, QByteArray> mine{{QStringLiteral("layer0"), ftBytes(8000, 53)}};
    ASSERT_TRUE(ftWrite(local->getPath() + QStringLiteral("/layer0"), mine.value(QStringLiteral("layer0"))));
    QSignalSpy conflict(sync(), &orv::app::CloudDraftImplManager::cloudDraftConflict);

    sync()->loadCloudDraftToLocal(local, record, false);
    ASSERT_TRUE(waitForLoad(id, *loaded, *errors));
    EXPECT_EQ(conflict.size(), 1);
    EXPECT_EQ(DraftManager::instance()->getDraftById(id), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedLocalVersion(id) == 0; }, kSyncDownloadWaitMs));
    // The local edits live on in the copy.
    DraftModel* copy = nullptr;
    for (const QString& name : QDir(OrvEngine::getDraftsDirPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        DraftModel* candidate = DraftManager::instance()->getDraftById(name);
        if (candidate && candidate->getName() == QStringLiteral("mine-副本"))
            copy = candidate;
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(syncDownloadPaintFiles(copy->getPath()), mine);

    // The cloud version comes back under the draft's own id.
    CloudDraft* cloudOnly = cachedRecord(id, remoteId, 2, 0);
    ASSERT_NE(cloudOnly, nullptr);
    loaded->clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync()->isLoadWorkerRunning(); }, kSyncDownloadWaitMs));
    sync()->loadCloudDraftToLocal(nullptr, cloudOnly, false);
    ASSERT_TRUE(waitForLoad(id, *loaded, *errors));
    DraftModel* back = DraftManager::instance()->getDraftById(id);
    ASSERT_NE(back, nullptr);
    QMap<QString, QByteArray> expected = v2;
    expected.remove(QStringLiteral("info"));
    EXPECT_EQ(syncDownloadPaintFiles(back->getPath()), expected);
    EXPECT_EQ(syncDownloadPaintFiles(copy->getPath()), mine);
}

TEST_F(SyncDownloadVersionTest, SyncDownloadStoreFaultLeavesLocalDraft)
{
    const QMap<QString, QByteArray> before = syncDownloadFilesOf(local->getPath());
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("GET")},
                                  {QStringLiteral("key"), QStringLiteral("draft/")},
                                  {QStringLiteral("times"), 1000},
                                  {QStringLiteral("status"), 500}}));
    sync()->loadCloudDraftToLocal(local, record, false);
    EXPECT_FALSE(waitForLoad(id, *loaded, *errors));
    ASSERT_FALSE(errors->isEmpty());
    EXPECT_EQ(errors->last().at(1).toInt(), -1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sync()->recordedSyncState(id) == 3; }, kSyncDownloadWaitMs));
    EXPECT_EQ(syncDownloadFilesOf(local->getPath()), before);
    EXPECT_NE(DraftManager::instance()->getDraftById(id), nullptr);
}

TEST_F(SyncDownloadVersionTest, SyncDownloadEditedDraftIsNotReplaced)
{
    const QMap<QString, QByteArray> before = syncDownloadFilesOf(local->getPath());
    sync()->setEditDraft(id);
    sync()->loadCloudDraftToLocal(local, record, true);
    EXPECT_FALSE(waitForLoad(id, *loaded, *errors));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sync()->recordedSyncState(id) == 3; }, kSyncDownloadWaitMs));
    EXPECT_EQ(syncDownloadFilesOf(local->getPath()), before);
}

// A load that failed before any file task existed is retried by the load
// itself, from the stored record.
TEST_F(SyncDownloadVersionTest, SyncDownloadRetryOfAFailedLoadFetchesAgain)
{
    // The record the screen held named a draft the server no longer has;
    // the stored one is current.
    sync()->loadCloudDraftToLocal(local, recordFor(id, 2, 999999), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors->isEmpty(); }, kSyncDownloadWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sync()->recordedSyncState(id) == 3; }, kSyncDownloadWaitMs));
    ASSERT_FALSE(tasks()->hasDraftTasks(id, false));
    errors->clear();

    sync()->restartErrorTask(id);
    QString error;
    ASSERT_TRUE(waitForLoad(id, *loaded, *errors, &error)) << error.toStdString();
    QMap<QString, QByteArray> expected = v2;
    expected.remove(QStringLiteral("info"));
    EXPECT_EQ(syncDownloadPaintFiles(targetOf(id)), expected);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sync()->recordedSyncState(id) == 2; }, kSyncDownloadWaitMs));
}

TEST_F(SyncDownloadVersionTest, SyncDownloadRepeatedFinishIsPutInPlaceOnce)
{
    FtLog log;
    auto fake = std::make_unique<orv::app::CloudDraftFileTask>();
    fake->setUserId(kFtUserId);
    int repeats = 0;
    DraftDownloadSwap::setStepHook([&](const QString& draftId, DraftDownloadSwap::Step step) {
        if (draftId == id && step == DraftDownloadSwap::Step::Begun && repeats++ == 0)
            sync()->draftDownloadStateChange(id, {}, {fake.get()}, 4, QString());
        return true;
    });
    sync()->loadCloudDraftToLocal(local, record, false);
    ASSERT_TRUE(waitForLoad(id, *loaded, *errors));
    DraftDownloadSwap::setStepHook({});
    EXPECT_EQ(repeats, 1);
    EXPECT_EQ(log.lines().filter(QStringLiteral("跳过重复")).size(), 1);

    // A late repeat after the draft is in place changes nothing either.
    const QMap<QString, QByteArray> placed = syncDownloadFilesOf(targetOf(id));
    sync()->draftDownloadStateChange(id, {}, {fake.get()}, 4, QString());
    EXPECT_EQ(syncDownloadFilesOf(targetOf(id)), placed);
    EXPECT_EQ(loaded->size(), 1);
    EXPECT_TRUE(errors->isEmpty());
}

// The file task manager's report that every file is in, without the load
// worker: the staging folder becomes the draft, the old folder goes.
TEST_F(SyncDownloadTest, SyncDownloadFinishedTransferReplacesLocalDraft)
{
    DraftModel* local = draftWith(QStringLiteral("older"), {{QStringLiteral("layer0"), ftBytes(3000, 71)},
                                                            {QStringLiteral("stale"), ftBytes(10, 72)}});
    ASSERT_NE(local, nullptr);
    const QString id = local->getId();
    const QMap<QString, QByteArray> older = syncDownloadFilesOf(local->getPath());
    // The local draft is the recorded version 1: unchanged since.
    QMap<QString, QByteArray> recordedV1 = older;
    tasks()->saveDraftCloudFiles(id, cloudFiles(id, recordedV1, fileOwner));
    const QMap<QString, QByteArray> v2{{QStringLiteral("info"), infoOf(local)},
                                       {QStringLiteral("layer0"), ftBytes(6000, 73)},
                                       {QStringLiteral("layers/l1"), ftBytes(100, 74)}};
    ASSERT_TRUE(putAll(v2));
    CloudDraft* record = cachedRecord(id, 9001, 2, 1);
    ASSERT_NE(record, nullptr);
    QSignalSpy loaded(sync(), &orv::app::CloudDraftImplManager::loadSuccess);
    QSignalSpy errors(sync(), &orv::app::CloudDraftImplManager::onLoadError);
    std::vector<std::unique_ptr<CloudDraftFile>> v2Owner;
    const QList<CloudDraftFile*> files = cloudFiles(id, v2, v2Owner);

    // The worker gets a record of the test's own: the cached one may be
    // replaced by a reload of the caches while it runs.
    ASSERT_TRUE(download(nullptr, recordFor(id, 2, 9001), files));
    QString error;
    ASSERT_TRUE(waitForLoad(id, loaded, errors, &error)) << error.toStdString();
    DraftModel* now = DraftManager::instance()->getDraftById(id);
    ASSERT_NE(now, nullptr);
    QMap<QString, QByteArray> expected = v2;
    expected.remove(QStringLiteral("info"));
    EXPECT_EQ(syncDownloadPaintFiles(now->getPath()), expected) << "no file of the old version is left";
    EXPECT_FALSE(QFileInfo::exists(DraftDownloadSwap::backupPathOf(id)));
    EXPECT_FALSE(QFileInfo::exists(DraftDownloadSwap::markerPathOf(id)));
    EXPECT_FALSE(QFileInfo::exists(stagingOf(id)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedLocalVersion(id) == 2; }, kSyncDownloadWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sync()->recordedSyncState(id) == 2; }, kSyncDownloadWaitMs));
    const QList<CloudDraftFile*> recorded = tasks()->getDraftCloudFiles(id);
    EXPECT_EQ(recorded.size(), v2.size());
    qDeleteAll(recorded);
    EXPECT_FALSE(tasks()->hasDraftTasks(id, false));
}

// A download that fails in the store: error state, the local draft as it was.
TEST_F(SyncDownloadTest, SyncDownloadFailedTransferKeepsLocalDraft)
{
    DraftModel* local = draftWith(QStringLiteral("keep"), {{QStringLiteral("layer0"), ftBytes(3000, 81)}});
    ASSERT_NE(local, nullptr);
    const QString id = local->getId();
    const QMap<QString, QByteArray> before = syncDownloadFilesOf(local->getPath());
    tasks()->saveDraftCloudFiles(id, cloudFiles(id, before, fileOwner));
    const QMap<QString, QByteArray> v2{{QStringLiteral("info"), infoOf(local)},
                                       {QStringLiteral("layer0"), ftBytes(6000, 82)}};
    ASSERT_TRUE(putAll(v2));
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("GET")},
                                  {QStringLiteral("key"), QStringLiteral("draft/")},
                                  {QStringLiteral("times"), 1000},
                                  {QStringLiteral("status"), 500}}));
    CloudDraft* record = cachedRecord(id, 9002, 2, 1);
    ASSERT_NE(record, nullptr);
    QSignalSpy loaded(sync(), &orv::app::CloudDraftImplManager::loadSuccess);
    QSignalSpy errors(sync(), &orv::app::CloudDraftImplManager::onLoadError);
    std::vector<std::unique_ptr<CloudDraftFile>> v2Owner;

    (void)download(nullptr, recordFor(id, 2, 9002), cloudFiles(id, v2, v2Owner));
    EXPECT_FALSE(waitForLoad(id, loaded, errors));
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.last().at(1).toInt(), -1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sync()->recordedSyncState(id) == 3; }, kSyncDownloadWaitMs));
    EXPECT_EQ(syncDownloadFilesOf(local->getPath()), before);
    EXPECT_EQ(storedLocalVersion(id), 1);
}

// A download held in the store is cancelled: no tasks, no download
// version, no state; the local draft stays as it was.
TEST_F(SyncDownloadTest, SyncDownloadCancelForgetsTheDownload)
{
    DraftModel* local = draftWith(QStringLiteral("cancel"), {{QStringLiteral("layer0"), ftBytes(3000, 91)}});
    ASSERT_NE(local, nullptr);
    const QString id = local->getId();
    const QMap<QString, QByteArray> before = syncDownloadFilesOf(local->getPath());
    tasks()->saveDraftCloudFiles(id, cloudFiles(id, before, fileOwner));
    const QMap<QString, QByteArray> v2{{QStringLiteral("info"), infoOf(local)},
                                       {QStringLiteral("layer0"), ftBytes(6000, 92)}};
    ASSERT_TRUE(putAll(v2));
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("GET")},
                                  {QStringLiteral("key"), QStringLiteral("draft/")},
                                  {QStringLiteral("times"), 1000},
                                  {QStringLiteral("hold"), true}}));
    CloudDraft* record = cachedRecord(id, 9003, 2, 1);
    ASSERT_NE(record, nullptr);
    std::vector<std::unique_ptr<CloudDraftFile>> v2Owner;
    const QList<CloudDraftFile*> files = cloudFiles(id, v2, v2Owner);
    sync()->setCloudDraftDownloadInfo(record, files);
    {
        std::unique_ptr<CloudDraft> row(
            orv::app::CloudDraftDaoManager::instance()->getCloudDraftDao()->getCloudDraft(kFtUserId, id));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->getDownloadVersion(), 2);
        EXPECT_FALSE(row->getDownloadCloudFileList().isEmpty());
    }
    // The download call waits for its transfers: it runs on a worker, with
    // a record of the test's own.
    CloudDraft* own = recordFor(id, 2, 9003);
    auto worker = startWorker([&] { tasks()->downloadDraft(nullptr, own, files, false, 1); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return store().heldCount() >= 1; }, kSyncDownloadWaitMs));
    EXPECT_TRUE(sync()->isLoadingDraftFromCloud(own));
    // A transfer's progress report, as its handler thread sends it: while
    // the download runs it shows as syncing.
    orv::app::CloudDraftFileTask reporter;
    reporter.setUserId(kFtUserId);
    auto reportProgress = [&] {
        auto delivered = std::make_shared<bool>(false);
        auto thread = startWorker([&] {
            sync()->draftDownloadStateChange(id, files, {&reporter}, 1, QString());
            orv::app::CloudDraftImplManager::runOnMainThread([delivered] { *delivered = true; });
        });
        return joinWorker(thread) && QTest::qWaitFor([&] { return *delivered; }, kSyncDownloadWaitMs);
    };
    ASSERT_TRUE(reportProgress());
    EXPECT_EQ(sync()->recordedSyncState(id), orv::app::CloudDraftImplManager::kStateSyncing);

    sync()->cancelLoadCloudDraftToLocal(id);
    EXPECT_FALSE(sync()->isLoadingDraftFromCloud(own));
    EXPECT_EQ(sync()->recordedSyncState(id), -1);
    // A report its handler had begun before the cancel arrives after it: the
    // draft does not go back to syncing.
    ASSERT_TRUE(reportProgress());
    EXPECT_EQ(sync()->recordedSyncState(id), -1);
    store().release(1000);
    ASSERT_TRUE(joinWorker(worker));
    std::unique_ptr<CloudDraft> row(
        orv::app::CloudDraftDaoManager::instance()->getCloudDraftDao()->getCloudDraft(kFtUserId, id));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getDownloadVersion(), 0);
    EXPECT_TRUE(row->getDownloadCloudFileList().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sync()->recordedSyncState(id) == -1; }, kSyncDownloadWaitMs));
    store().clearFaults();
    EXPECT_EQ(syncDownloadFilesOf(local->getPath()), before);
    EXPECT_FALSE(sync()->isLoadingDraftFromCloud(nullptr));
}

// The prefetch for the upload's conflict check asks the server for the
// draft's files in the background and changes no state.
TEST_F(SyncDownloadTest, SyncDownloadPrefetchAsksServerQuietly)
{
    DraftModel* other = newDraft(QStringLiteral("template"));
    ASSERT_NE(other, nullptr);
    const QString id = QStringLiteral("OrvinaPRO_prefetch0001");
    const qint64 remoteId = registerOnServer(id, {{QStringLiteral("info"), infoOf(other)},
                                                  {QStringLiteral("layer0"), ftBytes(100, 95)}});
    ASSERT_GT(remoteId, 0);
    ASSERT_NE(cachedRecord(id, remoteId, 1, 0), nullptr);
    const QString path = QStringLiteral("/api/draft/getDraftFiles");
    const int before = int(api.requests(path).size());

    sync()->prefetchConflictCheck(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return api.requests(path).size() == before + 1; }, kSyncDownloadWaitMs));
    const QString query = QUrl::fromPercentEncoding(api.requests(path).last().query.toUtf8());
    EXPECT_TRUE(query.contains(QString::number(remoteId))) << query.toStdString();
    EXPECT_EQ(sync()->recordedSyncState(id), -1);
}

// Whole downloads stopped at a random step of their put-in-place, as a kill
// would stop them, and settled by the recovery of the next start: the
// draft then holds the old files or the new ones, never a mix, and is
// listed; no backup or marker is left.
TEST_F(SyncDownloadTest, SyncDownloadStoppedAtRandomStepsNeverShowsHalfDraft)
{
    std::mt19937 random(67131);
    std::uniform_int_distribution<int> pick(0, 5);
    for (int round = 0; round < 10; ++round) {
        const int stopAt = pick(random); // 0: not stopped
        SCOPED_TRACE(testing::Message() << "round " << round << " stop at step " << stopAt);
        DraftModel* local = draftWith(QStringLiteral("r%1").arg(round),
                                      {{QStringLiteral("layer0"), ftBytes(2000 + round, 1000 + round)}});
        ASSERT_NE(local, nullptr);
        const QString id = local->getId();
        const QMap<QString, QByteArray> older = syncDownloadFilesOf(local->getPath());
        tasks()->saveDraftCloudFiles(id, cloudFiles(id, older, fileOwner));
        const QMap<QString, QByteArray> v2{{QStringLiteral("info"), infoOf(local)},
                                           {QStringLiteral("layer0"), ftBytes(3000 + round, 2000 + round)},
                                           {QStringLiteral("layers/l1"), ftBytes(40, 3000 + round)}};
        ASSERT_TRUE(putAll(v2));
        ASSERT_NE(cachedRecord(id, 9100 + round, 2, 1), nullptr);
        QSignalSpy loaded(sync(), &orv::app::CloudDraftImplManager::loadSuccess);
        QSignalSpy errors(sync(), &orv::app::CloudDraftImplManager::onLoadError);
        std::atomic<bool> stopped{false};
        DraftDownloadSwap::setStepHook([&](const QString& draftId, DraftDownloadSwap::Step step) {
            if (draftId != id || int(step) != stopAt)
                return true;
            stopped = true;
            return false;
        });
        std::vector<std::unique_ptr<CloudDraftFile>> v2Owner;
        ASSERT_TRUE(download(nullptr, recordFor(id, 2, 9100 + round), cloudFiles(id, v2, v2Owner)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return stopped || !loaded.isEmpty() || !errors.isEmpty(); },
                                    kSyncDownloadWaitMs));
        EXPECT_TRUE(errors.isEmpty());
        DraftDownloadSwap::setStepHook({});
        // The next start: the tasks of the last run are gone, the swap is settled.
        ASSERT_TRUE(ftWaitForStateJobs(kSyncDownloadWaitMs));
        // What the state jobs posted to the GUI thread (a success) arrives.
        QTest::qWait(0);
        tasks()->clearDraftTasks(id, false);
        DraftDownloadSwap::recoverAll();

        const QMap<QString, QByteArray> now = syncDownloadPaintFiles(targetOf(id));
        QMap<QString, QByteArray> newer = v2;
        newer.remove(QStringLiteral("info"));
        QMap<QString, QByteArray> old = older;
        old.remove(QStringLiteral("info"));
        // A later report of the same download may have put it in place
        // before the "restart"; then it said so.
        if (stopAt == 0 || stopAt == int(DraftDownloadSwap::Step::Committed) || !loaded.isEmpty())
            EXPECT_EQ(now, newer);
        else
            EXPECT_EQ(now, old);
        EXPECT_NE(DraftManager::instance()->getDraftById(id), nullptr);
        EXPECT_FALSE(QFileInfo::exists(DraftDownloadSwap::backupPathOf(id)));
        EXPECT_FALSE(QFileInfo::exists(DraftDownloadSwap::markerPathOf(id)));
    }
}

// Local path -> cloud key of the stored file rows of a draft.
QMap<QString, QString> syncDownloadStoredRows(const QString& draftId)
{
    QMap<QString, QString> out;
    const QList<CloudDraftFile*> rows = orv::app::DraftCloudFileTaskManager::instance()->getDraftCloudFiles(draftId);
    for (const CloudDraftFile* row : rows)
        out.insert(row->getLocalPath(), row->getCloudPath());
    qDeleteAll(rows);
    return out;
}

// A download stopped after the import wrote the new version into the cloud
// record and file rows but before the commit: the recovery puts the old
// folder back and with it the record and rows that describe it, so the next
// upload does not take the old files for the cloud's version. Stopped after
// the commit, the new folder, record and rows stay.
TEST_F(SyncDownloadTest, SyncDownloadStoppedBeforeCommitPutsRecordBack)
{
    struct Case {
        DraftDownloadSwap::Step step;
        bool newKept;
    };
    const Case cases[] = {
        {DraftDownloadSwap::Step::Placed, false},
        {DraftDownloadSwap::Step::Committing, false},
        {DraftDownloadSwap::Step::Committed, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stopped at step " << int(c.step));
        ++n;
        DraftModel* local = draftWith(QStringLiteral("rec%1").arg(n), {{QStringLiteral("layer0"), ftBytes(2500, 400 + n)}});
        ASSERT_NE(local, nullptr);
        const QString id = local->getId();
        const QMap<QString, QByteArray> older = syncDownloadFilesOf(local->getPath());
        tasks()->saveDraftCloudFiles(id, cloudFiles(id, older, fileOwner));
        const QMap<QString, QString> olderRows = syncDownloadStoredRows(id);
        ASSERT_EQ(olderRows.size(), older.size());
        const QMap<QString, QByteArray> v2{{QStringLiteral("info"), infoOf(local)},
                                           {QStringLiteral("layer0"), ftBytes(3500, 500 + n)},
                                           {QStringLiteral("layers/l1"), ftBytes(60, 600 + n)}};
        ASSERT_TRUE(putAll(v2));
        ASSERT_NE(cachedRecord(id, 9200 + n, 2, 1), nullptr);
        ASSERT_EQ(storedLocalVersion(id), 1);
        QSignalSpy loaded(sync(), &orv::app::CloudDraftImplManager::loadSuccess);
        QSignalSpy errors(sync(), &orv::app::CloudDraftImplManager::onLoadError);
        std::atomic<bool> stopped{false};
        DraftDownloadSwap::setStepHook([&](const QString& draftId, DraftDownloadSwap::Step step) {
            if (draftId != id || step != c.step)
                return true;
            stopped = true;
            return false;
        });
        std::vector<std::unique_ptr<CloudDraftFile>> v2Owner;
        ASSERT_TRUE(download(nullptr, recordFor(id, 2, 9200 + n), cloudFiles(id, v2, v2Owner)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return stopped || !loaded.isEmpty() || !errors.isEmpty(); },
                                    kSyncDownloadWaitMs));
        ASSERT_TRUE(stopped);
        ASSERT_TRUE(ftWaitForStateJobs(kSyncDownloadWaitMs));
        // What the stopped run posted to the GUI thread lands before the
        // "restart", as it would have before a kill.
        QCoreApplication::sendPostedEvents();
        if (c.step == DraftDownloadSwap::Step::Committing)
            EXPECT_EQ(storedLocalVersion(id), 2) << "the record was written before the stop";
        DraftDownloadSwap::setStepHook({});
        tasks()->clearDraftTasks(id, false);
        EXPECT_GE(DraftDownloadSwap::recoverAll(), 1);

        EXPECT_TRUE(loaded.isEmpty());
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_NE(DraftManager::instance()->getDraftById(id), nullptr);
        EXPECT_FALSE(QFileInfo::exists(DraftDownloadSwap::markerPathOf(id)));
        if (c.newKept) {
            QMap<QString, QByteArray> newer = v2;
            newer.remove(QStringLiteral("info"));
            EXPECT_EQ(syncDownloadPaintFiles(targetOf(id)), newer);
            EXPECT_EQ(storedLocalVersion(id), 2);
            EXPECT_EQ(syncDownloadStoredRows(id).size(), v2.size());
        } else {
            EXPECT_EQ(syncDownloadFilesOf(targetOf(id)), older);
            EXPECT_EQ(storedLocalVersion(id), 1);
            EXPECT_EQ(syncDownloadStoredRows(id), olderRows);
        }
    }
}

TEST_F(SyncDownloadTest, SyncDownloadUnchangedLocalOnlyRecordsVersion)
{
    DraftModel* local = draftWith(QStringLiteral("same"), {{QStringLiteral("layer0"), ftBytes(5000, 61)}});
    ASSERT_NE(local, nullptr);
    const QString id = local->getId();
    const qint64 remoteId = registerOnServer(id, {{QStringLiteral("info"), infoOf(local)},
                                                  {QStringLiteral("layer0"), ftBytes(5000, 61)}});
    ASSERT_GT(remoteId, 0);
    CloudDraft* record = cachedRecord(id, remoteId, 1, 0);
    ASSERT_NE(record, nullptr);
    const int getsBefore = getsOf(store());
    QSignalSpy loaded(sync(), &orv::app::CloudDraftImplManager::loadSuccess);
    QSignalSpy errors(sync(), &orv::app::CloudDraftImplManager::onLoadError);

    sync()->loadCloudDraftToLocal(local, record, false);
    ASSERT_TRUE(waitForLoad(id, loaded, errors));
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedLocalVersion(id) == 1; }, kSyncDownloadWaitMs));
    EXPECT_EQ(getsOf(store()), getsBefore) << "nothing downloaded";
    EXPECT_NE(DraftManager::instance()->getDraftById(id), nullptr);
}

} // namespace
} // namespace orv::test::filetask

namespace orv::test::filetask {

// One run against a hostile server: slow, oversized, malformed, refusing
// and finally expiring the session. The local draft never changes, the
// queued edit is never lost, and every failure reaches the user (a load
// error, a refused list, an edit set aside, the sign-in asked for once).
TEST_F(SyncDownloadVersionTest, SyncDownloadAHostileServerChangesNothingHereAndEveryFailureIsSaid)
{
    const QMap<QString, QByteArray> before = syncDownloadFilesOf(local->getPath());
    auto unchanged = [&] { return syncDownloadFilesOf(local->getPath()) == before; };
    // Tight bounds, so slowness shows within seconds; put back after.
    struct Bounds {
        Bounds()
        {
            SettingsHelper::TransferLimits tight;
            tight.requestDeadlineMs = 3000;
            tight.minBytesPerSecond = 256;
            tight.speedWindowMs = 1000;
            SettingsHelper::instance()->saveTransferLimits(tight);
            ::Network::instance()->setTransferBounds(3000, 3000, 256, 1000);
        }
        ~Bounds()
        {
            const SettingsHelper::TransferLimits defaults;
            SettingsHelper::instance()->saveTransferLimits(defaults);
            ::Network::instance()->setTransferBounds(defaults.requestDeadlineMs, defaults.transferDeadlineMs,
                                                     defaults.minBytesPerSecond, defaults.speedWindowMs);
            orv::app::DraftAndFolderCloudServiceTaskManager::instance()->setAttemptLimit(
                orv::app::DraftAndFolderCloudServiceTaskManager::kEditAttempts);
        }
    } bounds;
    UserHelper* session = UserHelper::instance();
    session->setUser(QJsonObject{{QStringLiteral("id"), kFtUserId},
                                 {QStringLiteral("tokeninfo"), QJsonObject{{QStringLiteral("token"), QStringLiteral("t-hostile")}}}});
    QSignalSpy problems(sync(), &orv::app::CloudDraftImplManager::syncProblem);
    QSignalSpy asked(session, &UserHelper::signInAgainRequested);

    // A queued rename, refused by the server with its own words: set aside,
    // shown, kept.
    const qint64 folderRemote = drafts.addFolder(kFtUserId, QStringLiteral("old"), QStringLiteral("hf"));
    ASSERT_GT(folderRemote, 0);
    auto* folder = new orv::app::CloudDraftFolder(sync());
    folder->setId(QStringLiteral("hf"));
    folder->setName(QStringLiteral("old"));
    folder->setUserId(kFtUserId);
    folder->setRemoteId(folderRemote);
    ASSERT_TRUE(orv::app::CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->insertOrUpdateDraftFolders({folder}));
    ASSERT_TRUE(api.script({{QStringLiteral("path"), QStringLiteral("/api/draft/renameFolder")},
                            {QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), 0},
                                                                 {QStringLiteral("msg"), QStringLiteral("refused here")}}}}));
    sync()->renameCloudFolder(folder, QStringLiteral("new"));
    auto* replayer = orv::app::DraftAndFolderCloudServiceTaskManager::instance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return replayer->setAsideEdits().size() == 1 && !replayer->isRunning(); },
                                kSyncDownloadWaitMs));
    EXPECT_EQ(replayer->setAsideEdits().first().toMap()[QStringLiteral("message")].toString(),
              QStringLiteral("refused here"));

    // A list sent a byte every 400 ms: the fetch fails as too slow.
    ASSERT_TRUE(api.script({{QStringLiteral("path"), QStringLiteral("/api/draft/info")}, {QStringLiteral("times"), 3},
                            {QStringLiteral("body"), QString(2000, 'x')}, {QStringLiteral("trickle_ms"), 400}}));
    ::NetworkCallable slowList;
    QSignalSpy slowFailed(&slowList, &::NetworkCallable::error);
    sync()->getDraftAndFolders(&slowList);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slowFailed.count() == 1; }, kSyncDownloadWaitMs));
    EXPECT_TRUE(slowFailed.first().at(1).toString().contains(QStringLiteral("slow"), Qt::CaseInsensitive));

    // A malformed list: refused, said to the user, nothing changed.
    ASSERT_TRUE(api.script({{QStringLiteral("path"), QStringLiteral("/api/draft/info")}, {QStringLiteral("times"), 1},
                            {QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), 1},
                                                                 {QStringLiteral("data"), QJsonObject{{QStringLiteral("folders"), QStringLiteral("nope")}}}}}}));
    ASSERT_TRUE(QTest::qWaitFor([] { return !orv::app::CloudDraftImplManager::instance()->isSyncCloud(); }, kSyncDownloadWaitMs));
    const int problemsBefore = int(problems.count());
    sync()->getDraftAndFolders();
    ASSERT_TRUE(QTest::qWaitFor([&] { return problems.count() > problemsBefore; }, kSyncDownloadWaitMs));
    EXPECT_EQ(cli(QStringLiteral("SELECT COUNT(*) FROM cloud_draft_folder WHERE id = 'hf' AND name = 'new';")),
              QStringLiteral("1"));

    // The newer version's objects sent at 4 bytes a second: the load fails
    // as too slow and says so.
    ASSERT_TRUE(putAll(v2));
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("GET")},
                                  {QStringLiteral("key"), QStringLiteral("draft/")},
                                  {QStringLiteral("rate"), 4},
                                  {QStringLiteral("times"), 0}}));
    sync()->loadCloudDraftToLocal(local, record, false);
    EXPECT_FALSE(waitForLoad(id, *loaded, *errors));
    ASSERT_FALSE(errors->isEmpty());
    ASSERT_TRUE(store().clearFaults());
    EXPECT_TRUE(unchanged());

    // The same objects far larger than their records say: stopped at the
    // recorded size, the load fails and says so.
    for (auto it = v2.cbegin(); it != v2.cend(); ++it)
        ASSERT_TRUE(store().putObject(bucket, keyOf(it.value()), QByteArray(4 * 1024 * 1024, 'z')));
    const int errorsBefore = int(errors->count());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync()->isLoadWorkerRunning(); }, kSyncDownloadWaitMs));
    sync()->loadCloudDraftToLocal(local, record, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors->count() > errorsBefore; }, kSyncDownloadWaitMs));
    EXPECT_TRUE(unchanged());

    // The session expires: asked once to sign in again, however many calls
    // are refused; nothing changes here.
    for (const char* path : {"/api/draft/getDraftFiles", "/api/draft/info", "/api/draft/renameFolder"})
        ASSERT_TRUE(api.script({{QStringLiteral("path"), QString::fromLatin1(path)},
                                {QStringLiteral("status"), 401},
                                {QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), 401}}}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync()->isLoadWorkerRunning(); }, kSyncDownloadWaitMs));
    sync()->loadCloudDraftToLocal(local, record, false);
    sync()->getDraftAndFolders();
    replayer->retrySetAside(replayer->setAsideEdits().first().toMap()[QStringLiteral("id")].toLongLong());
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->sessionExpired(); }, kSyncDownloadWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return replayer->isWaitingForSession() && !replayer->isRunning(); },
                                kSyncDownloadWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync()->isLoadWorkerRunning(); }, kSyncDownloadWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(unchanged());
    // The edit is still there, with its local effect.
    EXPECT_EQ(cli(QStringLiteral("SELECT COUNT(*) FROM draft_and_folder_modify_record;")), QStringLiteral("1"));
    EXPECT_EQ(cli(QStringLiteral("SELECT name FROM cloud_draft_folder WHERE id = 'hf';")), QStringLiteral("new"));
    EXPECT_NE(DraftManager::instance()->getDraftById(id), nullptr);
    // Cleared for the tests after this one.
    replayer->restartTasks();
    replayer->clearTasks();
    session->logout();
}

} // namespace orv::test::filetask
