// The sync manager's own state: per-draft states and errors, the listener
// fan-out, the per-draft sync switch, the quota getters and the reset.
#include "filetask_fixture.h"

#include "cloudDraft/common/SimpleDraftEventListener.h"
#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/RemoteDraftCloudStoreInfo.h"

#include <QRegularExpression>

#include <functional>
#include <thread>

namespace {

using orv::app::CloudDraft;
using orv::app::CloudDraftImplManager;
using orv::app::CommonParams;
using orv::app::IntStringPair;
using orv::app::SimpleDraftEventListener;
using orv::test::filetask::kFtUserId;
using orv::test::filetask::kFtWaitMs;

const QString kSyncCoreNetworkText = QStringLiteral("请检查网络连接后重试。");
const QString kSyncCoreConflictText = QStringLiteral("草稿数据冲突，请退出草稿后查看。");

class SyncCoreTest : public orv::test::filetask::CloudFileTaskTest {
protected:
    static CloudDraft* row(const QString& draftId, bool deleted)
    {
        auto* draft = new CloudDraft();
        draft->setDraftId(draftId);
        draft->setUserId(kFtUserId);
        draft->setTitle(draftId);
        draft->setIsDelete(deleted);
        return draft;
    }
    static bool writeRow(const QString& draftId, bool deleted)
    {
        std::unique_ptr<CloudDraft> draft(row(draftId, deleted));
        return orv::app::CloudDraftDaoManager::instance()->getCloudDraftDao()->insertOrUpdateCloudDrafts(
            {draft.get()});
    }
    // Events a listener received, as "draftId:state".
    static std::unique_ptr<QSignalSpy> listen(SimpleDraftEventListener* listener)
    {
        return std::make_unique<QSignalSpy>(listener, &SimpleDraftEventListener::cloudDraftStateChange);
    }
    static QStringList events(const QSignalSpy& spy)
    {
        QStringList out;
        for (const QList<QVariant>& call : spy)
            out << call.at(0).toString() + QLatin1Char(':') + QString::number(call.at(1).toInt());
        return out;
    }
};

TEST_F(SyncCoreTest, AnErrorAlreadyRecordedWinsExceptANetworkErrorOrACannotSync)
{
    struct Step {
        int code;
        const char* msg;
    };
    struct Case {
        const char* name;
        QList<Step> steps;
        int code;
        QString msg;
    };
    const QList<Case> cases{
        {"network then other", {{-1, "any"}, {5, "x"}}, 5, QStringLiteral("x")},
        {"other then network", {{5, "x"}, {-1, "any"}}, 5, QStringLiteral("x")},
        {"cannot sync then other", {{43, "a"}, {7, "b"}}, 7, QStringLiteral("b")},
        {"cannot sync twice", {{43, "a"}, {43, "c"}}, 43, QStringLiteral("a")},
        {"network twice", {{-1, "one"}, {-1, "two"}}, -1, kSyncCoreNetworkText},
        {"other then cannot sync", {{9, "first"}, {43, "later"}}, 9, QStringLiteral("first")},
        {"conflict text is fixed", {{81, "whatever"}}, 81, kSyncCoreConflictText},
        {"network text is fixed", {{-1, "whatever"}}, -1, kSyncCoreNetworkText},
        {"load error kept as given", {{-2, "worker failed"}}, -2, QStringLiteral("worker failed")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString draftId = QStringLiteral("err-%1").arg(n++);
        for (const Step& step : c.steps)
            sync()->setCloudDraftSyncError(draftId, step.code, QString::fromUtf8(step.msg));
        const IntStringPair* error = sync()->getCloudDraftSyncError(draftId);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->getFirst(), c.code);
        EXPECT_EQ(error->getSecond(), c.msg);
    }
}

TEST_F(SyncCoreTest, ErrorsSetFromAWorkerArriveOnTheGuiThreadInOrder)
{
    runOnWorker([] {
        CloudDraftImplManager* manager = CloudDraftImplManager::instance();
        manager->setCloudDraftSyncError(QStringLiteral("w"), 43, QStringLiteral("a"));
        manager->setCloudDraftSyncError(QStringLiteral("w"), 12, QStringLiteral("b"));
        manager->setCloudDraftSyncError(QStringLiteral("w"), 13, QStringLiteral("c"));
    });
    ASSERT_TRUE(waitForError(QStringLiteral("w"), 12, QStringLiteral("b")));
}

TEST_F(SyncCoreTest, AStateOtherThanErrorDropsTheErrorAndEveryStateIsAnnounced)
{
    SimpleDraftEventListener listener;
    sync()->addOnDraftEventListener(&listener);
    auto heard = listen(&listener);
    QSignalSpy announced(sync(), &CloudDraftImplManager::draftSyncState);
    const QString id = QStringLiteral("d1");

    sync()->setCloudDraftSyncState(id, CloudDraftImplManager::kStateError, QStringLiteral("ignored"), -1, true);
    ASSERT_NE(sync()->getCloudDraftSyncError(id), nullptr);
    EXPECT_EQ(sync()->getCloudDraftSyncError(id)->getSecond(), kSyncCoreNetworkText);
    EXPECT_EQ(sync()->getCloudDraftState(id), CloudDraftImplManager::kStateError);

    sync()->setCloudDraftSyncState(id, CloudDraftImplManager::kStateSuccess, QString(), 0, true);
    EXPECT_EQ(sync()->getCloudDraftSyncError(id), nullptr);
    EXPECT_EQ(sync()->getCloudDraftState(id), CloudDraftImplManager::kStateSuccess);

    // From a worker the change is posted; a reader on another thread sees it.
    runOnWorker([id] {
        CloudDraftImplManager::instance()->setCloudDraftSyncState(id, CloudDraftImplManager::kStateSyncing,
                                                                   QString(), 0, true);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return announced.count() == 3; }, kFtWaitMs));
    int seenOnWorker = -2;
    runOnWorker([&seenOnWorker, id] { seenOnWorker = CloudDraftImplManager::instance()->recordedSyncState(id); });
    EXPECT_EQ(seenOnWorker, CloudDraftImplManager::kStateSyncing);

    EXPECT_EQ(events(*heard), (QStringList{"d1:3", "d1:2", "d1:1"}));
    QStringList signalled;
    for (const QList<QVariant>& call : announced)
        signalled << call.at(0).toString() + QLatin1Char(':') + QString::number(call.at(1).toInt());
    EXPECT_EQ(signalled, (QStringList{"d1:3", "d1:2", "d1:1"}));

    // A reset forgets the state and tells the listeners what is computed now.
    sync()->resetCloudDraftSyncState(id);
    EXPECT_EQ(sync()->recordedSyncState(id), -1);
    EXPECT_EQ(events(*heard).last(), QStringLiteral("d1:0"));
    sync()->removeOnDraftEventListener(&listener);
}

// A change sent from a worker just before the state is forgotten (a cancel,
// a sign-out) lands after it on the GUI thread: it must not bring the state
// back, while a change sent afterwards still lands.
TEST_F(SyncCoreTest, AChangeQueuedBeforeTheStateIsForgottenDoesNotBringItBack)
{
    struct Case {
        const char* name;
        std::function<void(CloudDraftImplManager*, const QString&)> forget;
    };
    const Case cases[] = {
        {"reset", [](CloudDraftImplManager* m, const QString& id) { m->resetCloudDraftSyncState(id); }},
        {"clear", [](CloudDraftImplManager* m, const QString&) { m->clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("late-") + QLatin1String(c.name);
        QSignalSpy announced(sync(), &CloudDraftImplManager::draftSyncState);
        // A plain thread, joined without running the GUI thread's events:
        // both changes are still queued when the state is forgotten.
        std::thread([id] {
            CloudDraftImplManager* manager = CloudDraftImplManager::instance();
            manager->setCloudDraftSyncState(id, CloudDraftImplManager::kStateSyncing, QString(), 0, true);
            manager->setCloudDraftSyncError(id, 13, QStringLiteral("stale"));
        }).join();
        c.forget(sync(), id);
        runOnWorker([id] {
            CloudDraftImplManager::instance()->setCloudDraftSyncState(id, CloudDraftImplManager::kStateError,
                                                                       QStringLiteral("fresh"), 12, true);
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return sync()->recordedSyncState(id) == CloudDraftImplManager::kStateError; },
                                    kFtWaitMs));
        QStringList states;
        for (const QList<QVariant>& call : std::as_const(announced))
            states << QString::number(call.at(1).toInt());
        EXPECT_EQ(states, QStringList{QStringLiteral("3")});
        // The stale error would have stayed: a first real error wins.
        ASSERT_NE(sync()->getCloudDraftSyncError(id), nullptr);
        EXPECT_EQ(sync()->getCloudDraftSyncError(id)->getFirst(), 12);
        sync()->resetCloudDraftSyncState(id);
    }
}

TEST_F(SyncCoreTest, TheStateComesFromTheRecordedStateThenTheDatabase)
{
    ASSERT_TRUE(writeRow(QStringLiteral("in-cloud"), false));
    ASSERT_TRUE(writeRow(QStringLiteral("deleted-here"), true));
    ASSERT_TRUE(writeRow(QStringLiteral("recorded"), false));
    sync()->setCloudDraftSyncState(QStringLiteral("recorded"), CloudDraftImplManager::kStateSyncing, QString(), 0,
                                   true);
    sync()->setCloudDraftSyncState(QStringLiteral("no-record"), CloudDraftImplManager::kStateError,
                                   QStringLiteral("x"), 5, true);
    struct Case {
        const char* id;
        int state;
    };
    for (const Case& c : {Case{"", 0}, Case{"nothing-known", 0}, Case{"in-cloud", 2}, Case{"deleted-here", 3},
                          Case{"recorded", 1}, Case{"no-record", 3}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(sync()->getCloudDraftState(QString::fromUtf8(c.id)), c.state);
    }
    EXPECT_TRUE(sync()->isCloudDraftDeleteNotSync(QStringLiteral("deleted-here")));
    EXPECT_FALSE(sync()->isCloudDraftDeleteNotSync(QStringLiteral("in-cloud")));
    const QList<CloudDraft*> deleted = sync()->getNonSyncLocalDeleteCloudDrafts();
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted.first()->getDraftId(), QStringLiteral("deleted-here"));
    qDeleteAll(deleted);

    // A deletion not sent yet reads as a network error, made once and kept.
    IntStringPair* synthesized = sync()->getCloudDraftSyncError(QStringLiteral("deleted-here"));
    ASSERT_NE(synthesized, nullptr);
    EXPECT_EQ(synthesized->getFirst(), CloudDraftImplManager::kErrorDeletedNotSynced);
    EXPECT_EQ(synthesized->getSecond(), kSyncCoreNetworkText);
    EXPECT_EQ(sync()->getCloudDraftSyncError(QStringLiteral("deleted-here")), synthesized);
    EXPECT_EQ(sync()->getCloudDraftSyncError(QStringLiteral("in-cloud")), nullptr);
    EXPECT_EQ(sync()->getCloudDraftSyncError(QString()), nullptr);

    // Signed out, every draft is idle.
    UserHelper::instance()->setIsLogin(false);
    ASSERT_EQ(CommonParams::instance()->getUserId(), -1);
    EXPECT_EQ(sync()->getCloudDraftState(QStringLiteral("recorded")), 0);
    EXPECT_EQ(sync()->getCloudDraftState(QStringLiteral("in-cloud")), 0);
    EXPECT_EQ(sync()->getDraftCloudState(), 0);
}

// The states read off the GUI thread with the home's rows answer as the
// database would, also for records written after the read, and a user's
// read says nothing of another's drafts.
TEST_F(SyncCoreTest, StatesReadWithTheRowsFollowTheRecordsWrittenAfterTheRead)
{
    ASSERT_TRUE(writeRow(QStringLiteral("in-cloud"), false));
    ASSERT_TRUE(writeRow(QStringLiteral("deleted-here"), true));
    ASSERT_TRUE(writeRow(QStringLiteral("goes-away"), false));
    const auto readOnWorker = [](int userId) {
        std::shared_ptr<const CloudDraftImplManager::StoredSyncStates> states;
        runOnWorker([&] { states = CloudDraftImplManager::readStoredSyncStates(userId); });
        return states;
    };
    struct Case {
        const char* id;
        int state;
    };
    const auto expect = [](std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            EXPECT_EQ(sync()->getCloudDraftState(QString::fromUtf8(c.id)), c.state);
        }
    };

    // Another user's read: ours come from the database.
    const auto others = readOnWorker(kFtUserId + 1);
    ASSERT_NE(others, nullptr);
    EXPECT_TRUE(others->deleted.isEmpty());
    sync()->takeStoredSyncStates(others);
    expect({{"in-cloud", 2}, {"deleted-here", 3}, {"goes-away", 2}, {"comes-later", 0}});

    const auto ours = readOnWorker(kFtUserId);
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(ours->deleted.value(QStringLiteral("in-cloud"), true), false);
    EXPECT_EQ(ours->deleted.value(QStringLiteral("deleted-here"), false), true);
    EXPECT_FALSE(ours->deleted.contains(QStringLiteral("comes-later")));
    sync()->takeStoredSyncStates(ours);
    expect({{"in-cloud", 2}, {"deleted-here", 3}, {"goes-away", 2}, {"comes-later", 0}});

    // Written after the read, on a worker as a sync writes them.
    runOnWorker([] {
        ASSERT_TRUE(writeRow(QStringLiteral("comes-later"), false));
        ASSERT_TRUE(writeRow(QStringLiteral("in-cloud"), true));
        ASSERT_TRUE(orv::app::CloudDraftDaoManager::instance()->getCloudDraftDao()->deleteCloudDraftsByIds(
            {QStringLiteral("goes-away")}));
    });
    expect({{"in-cloud", 3}, {"deleted-here", 3}, {"goes-away", 0}, {"comes-later", 2}});

    // A read older than the one held changes nothing; a newer one is taken.
    sync()->takeStoredSyncStates(readOnWorker(kFtUserId));
    sync()->takeStoredSyncStates(ours);
    expect({{"in-cloud", 3}, {"deleted-here", 3}, {"goes-away", 0}, {"comes-later", 2}});
    ASSERT_TRUE(writeRow(QStringLiteral("deleted-here"), false));
    expect({{"deleted-here", 2}});
}

TEST_F(SyncCoreTest, TheOverallStateAndTheCountsFollowTheRecordedStates)
{
    struct Case {
        const char* name;
        QList<int> states;
        int overall;
        int succeeded;
    };
    const QList<Case> cases{
        {"none", {}, 2, 0},         {"success and error", {2, 3}, 3, 1}, {"error and syncing", {3, 1}, 1, 0},
        {"all success", {2, 2}, 2, 2}, {"syncing first", {1, 2, 3}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sync()->clear();
        for (int i = 0; i < c.states.size(); ++i)
            sync()->setCloudDraftSyncState(QStringLiteral("c%1").arg(i), c.states.at(i), QString(), 5, true);
        EXPECT_EQ(sync()->getDraftCloudState(), c.overall);
        EXPECT_EQ(sync()->getDraftCloudSyncSuccessDraftCount(), c.succeeded);
        EXPECT_EQ(sync()->getTotalCloudSyncDraftCount(), c.states.size());
    }
}

TEST_F(SyncCoreTest, QuotaFiguresStayInRangeWhateverTheStoreRecordSays)
{
    struct Case {
        qint64 maxSize;
        qint64 freeSize;
        int progress;
        qint64 shownMax;
        qint64 shownUsed;
    };
    const QList<Case> cases{
        {1000, 1000, 0, 1000, 0},   {1000, 0, 99, 1000, 1000}, {1000, 2000, 0, 1000, 0},
        {1000, 555, 44, 1000, 445}, {0, 0, 0, 1, 1},          {0, 5, 0, 1, 0},
        {-3, 0, 0, 1, 1},           {qint64(1) << 40, qint64(1) << 39, 49, qint64(1) << 40, qint64(1) << 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("max %1 free %2").arg(c.maxSize).arg(c.freeSize).toStdString());
        sync()->setRemoteDraftCloudStoreInfo(kFtUserId, 1, 2, 3, 4, QStringLiteral("2026-01-01 00:00:00"), c.maxSize,
                                             c.freeSize);
        EXPECT_EQ(sync()->getDraftCloudUsedProgress(), c.progress);
        EXPECT_EQ(sync()->getDraftCloudMaxSize(), CommonParams::formatFileSize(c.shownMax));
        EXPECT_EQ(sync()->getDraftCloudUseSize(), CommonParams::formatFileSize(c.shownUsed));
        EXPECT_FALSE(sync()->getDraftCloudUseSize().contains(QLatin1Char('-')));
    }
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    sync()->setRemoteDraftCloudStoreInfo(kFtUserId, 7, 8);
    const orv::app::RemoteDraftCloudStoreInfo* info = CommonParams::instance()->getDraftCloudStoreInfo();
    EXPECT_EQ(info->folderVersion(), 7);
    EXPECT_EQ(info->draftListVersion(), 8);
    EXPECT_GE(info->syncTime(), before);
    EXPECT_EQ(sync()->getDraftCloudSyncTime(),
              QDateTime::fromMSecsSinceEpoch(info->syncTime()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(sync()->getDraftCloudSyncTime())
                    .hasMatch());
}

TEST_F(SyncCoreTest, EachListenerHearsAStateOnceEvenWhenOneRemovesItselfDuringTheFanOut)
{
    SimpleDraftEventListener first;
    SimpleDraftEventListener second;
    auto heardFirst = listen(&first);
    auto heardSecond = listen(&second);
    // Registered twice, heard once: a screen that adds its listener again
    // before an operation gets no doubled events.
    sync()->addOnDraftEventListener(&first);
    sync()->addOnDraftEventListener(&first);
    sync()->addOnDraftEventListener(&second);
    sync()->cloudDraftStateChanged(QStringLiteral("a"), 1);
    EXPECT_EQ(events(*heardFirst), QStringList{"a:1"});
    EXPECT_EQ(events(*heardSecond), QStringList{"a:1"});

    // The first removes itself when it hears a final state; the one after it
    // still hears that event.
    QObject::connect(&first, &SimpleDraftEventListener::cloudDraftStateChange, &first,
                     [&first](const QString&, int state) {
                         if (state == 2)
                             CloudDraftImplManager::instance()->removeOnDraftEventListener(&first);
                     });
    sync()->cloudDraftStateChanged(QStringLiteral("a"), 2);
    EXPECT_EQ(events(*heardSecond), (QStringList{"a:1", "a:2"}));
    sync()->cloudDraftStateChanged(QStringLiteral("a"), 3);
    EXPECT_EQ(events(*heardFirst), (QStringList{"a:1", "a:2"}));
    EXPECT_EQ(events(*heardSecond), (QStringList{"a:1", "a:2", "a:3"}));

    // From a worker the fan-out runs on the GUI thread.
    runOnWorker([] { CloudDraftImplManager::instance()->cloudDraftStateChanged(QStringLiteral("b"), 1); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return heardSecond->count() == 4; }, kFtWaitMs));
    sync()->removeOnDraftEventListener(&second);
}

TEST_F(SyncCoreTest, OpenSyncWritesTheRecordOnceAndCloseSyncForgetsTheState)
{
    orv::app::DraftModel* draft = newDraft(QStringLiteral("switch"));
    ASSERT_NE(draft, nullptr);
    const QString id = draft->getId();
    SimpleDraftEventListener listener;
    sync()->addOnDraftEventListener(&listener);
    auto heard = listen(&listener);
    QSignalSpy announced(sync(), &CloudDraftImplManager::draftSyncState);
    QSignalSpy removed(sync(), &CloudDraftImplManager::removeCloudDraft);

    EXPECT_FALSE(sync()->isSyncOpen(draft));
    EXPECT_FALSE(sync()->isSyncOpen(nullptr));
    sync()->closeSync(draft); // nothing to close yet
    EXPECT_EQ(removed.count(), 0);

    sync()->openSync(draft);
    EXPECT_TRUE(sync()->isSyncOpen(draft));
    EXPECT_EQ(cli(QStringLiteral("SELECT COUNT(*) FROM cloud_draft WHERE draftId = '%1' AND userId = %2 AND isDelete = 0;")
                      .arg(id)
                      .arg(kFtUserId)),
              QStringLiteral("1"));
    EXPECT_EQ(cli(QStringLiteral("SELECT title || '|' || remoteDraftId || '|' || version FROM cloud_draft WHERE draftId = '%1';")
                      .arg(id)),
              QStringLiteral("switch|0|0"));
    EXPECT_EQ(sync()->recordedSyncState(id), CloudDraftImplManager::kStateSuccess);
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(events(*heard), QStringList{id + QStringLiteral(":2")});
    // The cache has the record at once on the GUI thread.
    CloudDraft* cached = sync()->getCachedCloudDraft(id, false);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->getTitle(), QStringLiteral("switch"));

    // Opened again: nothing new is written, the state is recorded again.
    sync()->setCloudDraftSyncState(id, CloudDraftImplManager::kStateSyncing, QString(), 0, true);
    sync()->openSync(draft);
    EXPECT_EQ(cli(QStringLiteral("SELECT COUNT(*) FROM cloud_draft WHERE draftId = '%1';").arg(id)),
              QStringLiteral("1"));
    EXPECT_EQ(sync()->recordedSyncState(id), CloudDraftImplManager::kStateSyncing);

    sync()->closeSync(draft);
    // Never uploaded, so its record goes at once; nothing stays in sync.
    EXPECT_FALSE(sync()->isSyncOpen(draft));
    EXPECT_EQ(sync()->getCachedCloudDraft(id, false), nullptr);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.first().at(0).toString(), id);
    EXPECT_EQ(sync()->recordedSyncState(id), -1);
    EXPECT_EQ(sync()->getTotalCloudSyncDraftCount(), 0);
    sync()->openSync(nullptr);
    sync()->closeSync(nullptr);
    sync()->removeOnDraftEventListener(&listener);
}

TEST_F(SyncCoreTest, ClearForgetsEveryStateListenerAndQuotaAndAnnouncesEmptyLists)
{
    SimpleDraftEventListener listener;
    sync()->addOnDraftEventListener(&listener);
    sync()->setCloudDraftSyncState(QStringLiteral("x"), CloudDraftImplManager::kStateError, QStringLiteral("e"), 7,
                                   true);
    sync()->setCloudDraftSyncState(QStringLiteral("y"), CloudDraftImplManager::kStateSuccess, QString(), 0, true);
    sync()->setFreeSize(1234);
    sync()->setEditDraft(QStringLiteral("x"));
    sync()->setRemoteDraftCloudStoreInfo(kFtUserId, 3, 4, 10, 1, QString(), 1000, 100);
    QPointer<IntStringPair> error = sync()->getCloudDraftSyncError(QStringLiteral("x"));
    ASSERT_TRUE(error);
    QSignalSpy lists(sync(), &CloudDraftImplManager::draftAndFolderListChanged);

    sync()->clear();
    EXPECT_EQ(sync()->getTotalCloudSyncDraftCount(), 0);
    EXPECT_FALSE(sync()->isSyncCloud());
    EXPECT_EQ(sync()->getFreeSize(), 0);
    EXPECT_TRUE(sync()->lists()->listeners().isEmpty());
    EXPECT_EQ(sync()->getCloudDraftSyncError(QStringLiteral("x")), nullptr);
    EXPECT_TRUE(error.isNull()) << "the dropped error pair is deleted";
    EXPECT_EQ(CommonParams::instance()->getDraftCloudStoreInfo()->folderVersion(), 0);
    EXPECT_EQ(sync()->getDraftCloudUsedProgress(), 0);
    ASSERT_EQ(lists.count(), 1);
    EXPECT_TRUE(lists.first().at(0).value<QList<orv::app::CloudDraftFolder*>>().isEmpty());
    EXPECT_TRUE(lists.first().at(1).value<QList<CloudDraft*>>().isEmpty());
    // A later init brings the manager back (the sign-in does it).
    sync()->init();
}

TEST_F(SyncCoreTest, ASavedDraftAsksForARefreshOfTheListShortlyAfter)
{
    QSignalSpy refresh(sync(), &CloudDraftImplManager::refreshDraftList);
    sync()->saveSuccess();
    EXPECT_EQ(refresh.count(), 0);
    EXPECT_TRUE(refresh.wait(kFtWaitMs));
}

} // namespace
