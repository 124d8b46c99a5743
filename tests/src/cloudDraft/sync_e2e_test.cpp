// Two machines of one user: drafts and folders made on one reach the other,
// edits made while the server refuses wait for it across a restart, and a
// draft changed on both sides keeps both versions.

#include "sync_e2e_fixture.h"

namespace orv::test::synce2e {
namespace {

const QString kE2eA = QStringLiteral("machineA");
const QString kE2eB = QStringLiteral("machineB");

QJsonArray e2eCloudDrafts(const PeerRun& listed)
{
    return listed.result.value(QStringLiteral("cloud")).toObject().value(QStringLiteral("drafts")).toArray();
}

TEST_F(SyncE2eTest, DraftMadeOnOneMachineOpensOnTheOtherAndFoldersComeBack)
{
    const PeerRun made = peer(kE2eA, QStringLiteral("make"),
                              {"--title", "Harbour", "--folder", "Trips/Coast", "--layers", "3", "--side", "96",
                               "--seed", "7"});
    ASSERT_TRUE(made.ok()) << made.why();
    const QString id = made.result.value(QStringLiteral("id")).toString();
    const QJsonObject layersA = made.result.value(QStringLiteral("layers")).toObject();
    ASSERT_EQ(layersA.size(), 3);

    const PeerRun up = peer(kE2eA, QStringLiteral("upload"), {"--draft", id});
    ASSERT_TRUE(up.ok()) << up.why();
    ASSERT_FALSE(draftServer.draftByLocalId(kE2eUserId, id).isEmpty());
    EXPECT_TRUE(serverDraftsWhole());

    const PeerRun listedB = peer(kE2eB, QStringLiteral("list"));
    ASSERT_TRUE(listedB.ok()) << listedB.why();
    const QJsonObject record = findById(e2eCloudDrafts(listedB), QStringLiteral("draftId"), id);
    ASSERT_FALSE(record.isEmpty()) << "B does not list the draft: " << listedB.why();
    EXPECT_EQ(record.value(QStringLiteral("title")).toString(), QStringLiteral("Harbour"));
    EXPECT_EQ(cloudFolderPaths(listedB.result), (QStringList{"Trips", "Trips/Coast"}));
    // Shown on B as a cloud-only entry before it is downloaded.
    bool shown = false;
    for (const QJsonValue& v : listedB.result.value(QStringLiteral("merged")).toArray()) {
        const QJsonObject e = v.toObject();
        if (e.value(QStringLiteral("kind")).toString() == QLatin1String("draft")
            && e.value(QStringLiteral("id")).toString() == id) {
            shown = true;
            EXPECT_TRUE(e.value(QStringLiteral("cloud")).toBool());
            EXPECT_FALSE(e.value(QStringLiteral("local")).toBool());
        }
    }
    EXPECT_TRUE(shown) << listedB.why();

    const PeerRun down = peer(kE2eB, QStringLiteral("download"), {"--draft", id});
    ASSERT_TRUE(down.ok()) << down.why();

    // A new start of B opens the draft and reads the same pixels, layer by layer.
    const QJsonObject draftB = findById(localDrafts(kE2eB), QStringLiteral("id"), id);
    ASSERT_FALSE(draftB.isEmpty());
    EXPECT_TRUE(draftB.value(QStringLiteral("complete")).toBool());
    EXPECT_EQ(draftB.value(QStringLiteral("layers")).toObject(), layersA);
    EXPECT_EQ(draftB.value(QStringLiteral("digest")), made.result.value(QStringLiteral("digest")));
    EXPECT_EQ(draftB.value(QStringLiteral("title")).toString(), QStringLiteral("Harbour"));

    // A folder tree made on B reaches A.
    const PeerRun tree = peer(kE2eB, QStringLiteral("mkfolder"), {"--path", "Studio/Sketches/Ink"});
    ASSERT_TRUE(tree.ok()) << tree.why();
    const PeerRun listedA = peer(kE2eA, QStringLiteral("list"));
    ASSERT_TRUE(listedA.ok()) << listedA.why();
    EXPECT_EQ(cloudFolderPaths(listedA.result),
              (QStringList{"Studio", "Studio/Sketches", "Studio/Sketches/Ink", "Trips", "Trips/Coast"}))
        << listedA.why();
    bool studioShown = false;
    for (const QJsonValue& v : listedA.result.value(QStringLiteral("merged")).toArray()) {
        const QJsonObject e = v.toObject();
        studioShown = studioShown
                      || (e.value(QStringLiteral("kind")).toString() == QLatin1String("folder")
                          && e.value(QStringLiteral("in")).toString().isEmpty()
                          && e.value(QStringLiteral("name")).toString() == QLatin1String("Studio"));
    }
    EXPECT_TRUE(studioShown) << listedA.why();
}

// The edit calls of the server, in the order they were received.
QStringList e2eEditCalls(ApiServer& api)
{
    static const QStringList kinds{QStringLiteral("/api/draft/addFolder"), QStringLiteral("/api/draft/renameFolder"),
                                   QStringLiteral("/api/draft/moveFolderAndDraft"),
                                   QStringLiteral("/api/draft/delFolder"), QStringLiteral("/api/draft/delDraftV2")};
    QStringList out;
    for (const ApiRequest& r : api.requests()) {
        if (kinds.contains(r.path))
            out << r.path.section(QLatin1Char('/'), -1);
    }
    return out;
}

// How the server is out of reach: it drops the connection unanswered, or
// it answers with a server error before doing anything.
class SyncE2eOfflineTest : public SyncE2eTest, public ::testing::WithParamInterface<const char*> {
protected:
    QJsonObject outage(const char* path) const
    {
        QJsonObject answer{{QStringLiteral("path"), QLatin1String(path)}};
        if (QLatin1String(GetParam()) == QLatin1String("close")) {
            answer.insert(QStringLiteral("close"), true);
        } else {
            const int status = QByteArray(GetParam()).toInt();
            answer.insert(QStringLiteral("status"), status);
            answer.insert(QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), status},
                                                              {QStringLiteral("msg"), QStringLiteral("down")}});
        }
        return answer;
    }
};

TEST_P(SyncE2eOfflineTest, EditsMadeWhileTheServerIsOutOfReachAreSentOnceInOrderAfterARestart)
{
    for (const char* path : {"Keep", "Old", "Trash"}) {
        const PeerRun made = peer(kE2eA, QStringLiteral("mkfolder"), {"--path", path});
        ASSERT_TRUE(made.ok()) << made.why();
    }
    const PeerRun before = peer(kE2eA, QStringLiteral("list"));
    ASSERT_TRUE(before.ok()) << before.why();
    ASSERT_EQ(cloudFolderPaths(before.result), (QStringList{"Keep", "Old", "Trash"}));

    // From now on every edit call fails before the server does anything.
    for (const char* path : {"/api/draft/addFolder", "/api/draft/renameFolder", "/api/draft/moveFolderAndDraft",
                             "/api/draft/delFolder"})
        ASSERT_TRUE(api.script(outage(path)));
    const QList<QPair<QString, QStringList>> edits{
        {QStringLiteral("mkfolder"), {"--path", "Offline"}},
        {QStringLiteral("rename-folder"), {"--path", "Keep", "--name", "Kept"}},
        {QStringLiteral("move-folder"), {"--path", "Old", "--to", "Offline"}},
        {QStringLiteral("delete-folder"), {"--path", "Trash"}},
    };
    int queued = 0;
    for (const auto& edit : edits) {
        const PeerRun run = peer(kE2eA, edit.first, QStringList(edit.second) << "--wait" << "stored");
        ASSERT_TRUE(run.ok()) << run.why();
        // Kept across the end of the program.
        queued = run.result.value(QStringLiteral("queued")).toInt();
    }
    EXPECT_GE(queued, edits.size());

    // The server is back; a new start of A sends what waited, once each.
    ASSERT_TRUE(api.reset());
    ASSERT_TRUE(serveStsCredentials(api, {oss.credentials()}));
    const PeerRun drained = peer(kE2eA, QStringLiteral("drain"));
    ASSERT_TRUE(drained.ok()) << drained.why();
    EXPECT_EQ(drained.result.value(QStringLiteral("queued")).toInt(), 0);
    EXPECT_EQ(e2eEditCalls(api), (QStringList{"addFolder", "renameFolder", "moveFolderAndDraft", "delFolder"}));

    // The server holds the edited tree.
    QStringList serverFolders;
    for (const QJsonValue& v : draftServer.folders(kE2eUserId))
        serverFolders << v.toObject().value(QStringLiteral("folderName")).toString();
    serverFolders.sort();
    EXPECT_EQ(serverFolders, (QStringList{"Kept", "Offline", "Old"}));

    // Another machine sees the edited tree.
    const PeerRun listedB = peer(kE2eB, QStringLiteral("list"));
    ASSERT_TRUE(listedB.ok()) << listedB.why();
    EXPECT_EQ(cloudFolderPaths(listedB.result), (QStringList{"Kept", "Offline", "Offline/Old"})) << listedB.why();

    // A further start sends nothing again.
    ASSERT_TRUE(api.clearRequests());
    const PeerRun again = peer(kE2eA, QStringLiteral("drain"));
    ASSERT_TRUE(again.ok()) << again.why();
    EXPECT_TRUE(e2eEditCalls(api).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Unanswered, SyncE2eOfflineTest, ::testing::Values("close"));
// A server that fails on its side keeps the edits as an unreachable one does.
INSTANTIATE_TEST_SUITE_P(ServerError, SyncE2eOfflineTest, ::testing::Values("500", "502", "503"));

// The program ends while an edit is on its way to a slow server: it leaves
// cleanly, and the next start settles the edit without a second folder.
TEST_F(SyncE2eTest, ProgramLeavingWhileAnEditIsOnItsWayEndsCleanlyAndTheEditLandsOnce)
{
    ASSERT_TRUE(peer(kE2eA, QStringLiteral("mkfolder"), {"--path", "Base"}).ok());
    ASSERT_TRUE(draftServer.tamper(QStringLiteral("/api/draft/addFolder"), QStringLiteral("ok"), 1, 5000));
    const PeerRun left = peer(kE2eA, QStringLiteral("mkfolder"),
                              {"--path", "Slow", "--wait", "asked", "--call", "/api/draft/addFolder", "--exit", "program"});
    ASSERT_TRUE(left.ok()) << left.why();
    EXPECT_EQ(left.exitCode, 0) << "the program did not end cleanly: " << left.why();

    const PeerRun drained = peer(kE2eA, QStringLiteral("drain"));
    ASSERT_TRUE(drained.ok()) << drained.why();
    QStringList names;
    for (const QJsonValue& v : draftServer.folders(kE2eUserId))
        names << v.toObject().value(QStringLiteral("folderName")).toString();
    names.sort();
    EXPECT_EQ(names, (QStringList{"Base", "Slow"}));
}

// A draft changed on both machines before either syncs: both versions'
// pixels survive, and the machines agree on what the draft's id holds.
TEST_F(SyncE2eTest, DraftChangedOnBothMachinesKeepsBothVersions)
{
    const PeerRun made = peer(kE2eA, QStringLiteral("make"), {"--title", "Lake", "--layers", "2", "--seed", "11"});
    ASSERT_TRUE(made.ok()) << made.why();
    const QString id = made.result.value(QStringLiteral("id")).toString();
    const PeerRun up = peer(kE2eA, QStringLiteral("upload"), {"--draft", id});
    ASSERT_TRUE(up.ok()) << up.why();
    const PeerRun down = peer(kE2eB, QStringLiteral("download"), {"--draft", id});
    ASSERT_TRUE(down.ok()) << down.why();

    // Both change it before either syncs again.
    const PeerRun editA = peer(kE2eA, QStringLiteral("edit"), {"--draft", id, "--layers", "2", "--seed", "12"});
    ASSERT_TRUE(editA.ok()) << editA.why();
    const PeerRun editB = peer(kE2eB, QStringLiteral("edit"), {"--draft", id, "--layers", "2", "--seed", "13"});
    ASSERT_TRUE(editB.ok()) << editB.why();
    const QString digestA = editA.result.value(QStringLiteral("digest")).toString();
    const QString digestB = editB.result.value(QStringLiteral("digest")).toString();
    ASSERT_NE(digestA, digestB);

    const PeerRun upA = peer(kE2eA, QStringLiteral("upload"), {"--draft", id});
    ASSERT_TRUE(upA.ok()) << upA.why();
    // B's upload meets the newer cloud version: whatever it reports, B's
    // work must survive it.
    const PeerRun upB = peer(kE2eB, QStringLiteral("upload"), {"--draft", id});
    ASSERT_TRUE(upB.finished) << upB.why();
    // Both machines take what the cloud now holds.
    for (const QString& machine : {kE2eB, kE2eA}) {
        const PeerRun all = peer(machine, QStringLiteral("download"), {"--draft", "*"});
        EXPECT_TRUE(all.finished) << all.why();
    }

    QStringList digests;
    QStringList titles;
    for (const QString& machine : {kE2eA, kE2eB}) {
        for (const QJsonValue& v : localDrafts(machine)) {
            const QJsonObject d = v.toObject();
            EXPECT_TRUE(d.value(QStringLiteral("complete")).toBool()) << machine.toStdString() << " "
                                                                       << QJsonDocument(d).toJson().toStdString();
            digests << d.value(QStringLiteral("digest")).toString();
            titles << d.value(QStringLiteral("title")).toString();
        }
    }
    EXPECT_TRUE(digests.contains(digestA)) << "A's version is lost";
    EXPECT_TRUE(digests.contains(digestB)) << "B's version is lost";
    EXPECT_TRUE(titles.contains(QStringLiteral("Lake-副本"))) << titles.join(QLatin1Char(',')).toStdString();
    // What the cloud ends with is on both machines alike: B's local copy
    // aside, the two machines show the same pixels under the draft's id.
    const QJsonObject onA = findById(localDrafts(kE2eA), QStringLiteral("id"), id);
    const QJsonObject onB = findById(localDrafts(kE2eB), QStringLiteral("id"), id);
    ASSERT_FALSE(onA.isEmpty());
    ASSERT_FALSE(onB.isEmpty());
    EXPECT_EQ(onA.value(QStringLiteral("digest")), onB.value(QStringLiteral("digest")));
}

} // namespace
} // namespace orv::test::synce2e
