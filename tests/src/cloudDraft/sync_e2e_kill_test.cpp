// The program killed in the middle of an upload or a download and started
// again: the transfer completes or is rolled back, no machine shows a draft
// whose files are half there, and the local draft keeps its pixels. The
// moments are drawn from a fixed seed among the transfer's own requests.

#include "sync_e2e_fixture.h"

#include <QFileInfo>

#include <random>

namespace orv::test::synce2e {
namespace {

constexpr unsigned kKillSeed = 6701;
constexpr int kKillRounds = 6;
// Heavy enough that a transfer spans several requests.
const QStringList kKillDraft{"--layers", "4", "--side", "768"};

int killCount(OssStore& store, const QString& method)
{
    int n = 0;
    for (const OssStoreRequest& r : store.requests())
        n += r.method == method ? 1 : 0;
    return n;
}

// Waits until the condition holds or the run has ended by itself; true
// when the run was still going (and is now killed).
bool killWhen(QProcess* run, const std::function<bool()>& moment)
{
    QDeadlineTimer deadline(kE2eRunMs);
    while (run->state() != QProcess::NotRunning && !moment()) {
        if (deadline.hasExpired())
            break;
        run->waitForFinished(10);
    }
    if (run->state() == QProcess::NotRunning)
        return false;
    run->kill();
    run->waitForFinished(30000);
    return true;
}

// Every draft a machine shows has all of its files; the one of the id, if
// shown, has the pixels given. False with a message otherwise.
::testing::AssertionResult killShownDraftsWhole(const QJsonArray& drafts, const QString& id, const QString& digest)
{
    for (const QJsonValue& v : drafts) {
        const QJsonObject d = v.toObject();
        if (!d.value(QStringLiteral("complete")).toBool())
            return ::testing::AssertionFailure() << "a draft is shown with files missing: "
                                                 << QJsonDocument(d).toJson().toStdString();
        if (d.value(QStringLiteral("id")).toString() == id && d.value(QStringLiteral("digest")).toString() != digest)
            return ::testing::AssertionFailure() << "the draft is shown with other pixels: "
                                                 << QJsonDocument(d).toJson().toStdString();
    }
    return ::testing::AssertionSuccess();
}

TEST_F(SyncE2eTest, UploadKilledAtAnyMomentCompletesOrRollsBackAndKeepsTheLocalDraft)
{
    std::mt19937 rng(kKillSeed);
    const QString a = QStringLiteral("killUpA");
    const QString b = QStringLiteral("killUpB");
    for (int round = 0; round < kKillRounds; ++round) {
        SCOPED_TRACE(QStringLiteral("round %1 (seed %2)").arg(round).arg(kKillSeed).toStdString());
        const PeerRun made = peer(a, QStringLiteral("make"),
                                  QStringList{"--title", QStringLiteral("Heavy %1").arg(round), "--seed",
                                              QString::number(100 + round)}
                                      << kKillDraft);
        ASSERT_TRUE(made.ok()) << made.why();
        const QString id = made.result.value(QStringLiteral("id")).toString();
        const QString digest = made.result.value(QStringLiteral("digest")).toString();

        // A moment among the object uploads, or once the draft is being
        // registered with the server.
        const int puts = killCount(store(), QStringLiteral("PUT"));
        const int registrations = int(api.requests(QStringLiteral("/api/draft/syncDraftV2")).size());
        // The last round always takes the registration moment.
        const int pick = round == kKillRounds - 1 ? 7 : int(rng() % 8);
        QProcess* run = startPeer(a, QStringLiteral("upload"), {"--draft", id});
        const bool killed = killWhen(run, [&] {
            if (pick == 7)
                return int(api.requests(QStringLiteral("/api/draft/syncDraftV2")).size()) > registrations;
            return killCount(store(), QStringLiteral("PUT")) > puts + pick;
        });
        (void)collect(run);
        RecordProperty(QStringLiteral("round%1").arg(round).toStdString(),
                       QStringLiteral("moment %1 killed %2").arg(pick).arg(killed).toStdString());

        EXPECT_TRUE(serverDraftsWhole());
        // Another machine either does not list the draft or gets all of it.
        const PeerRun listed = peer(b, QStringLiteral("list"));
        ASSERT_TRUE(listed.ok()) << listed.why();
        const QJsonArray cloud =
            listed.result.value(QStringLiteral("cloud")).toObject().value(QStringLiteral("drafts")).toArray();
        if (!findById(cloud, QStringLiteral("draftId"), id).isEmpty()) {
            const PeerRun got = peer(b, QStringLiteral("download"), {"--draft", id});
            EXPECT_TRUE(got.ok()) << "listed after the kill but not downloadable: " << got.why();
            EXPECT_TRUE(killShownDraftsWhole(localDrafts(b), id, digest));
        }
        // The local draft is untouched.
        const QJsonArray local = localDrafts(a);
        EXPECT_TRUE(killShownDraftsWhole(local, id, digest));
        ASSERT_FALSE(findById(local, QStringLiteral("id"), id).isEmpty()) << "the local draft is gone";

        // Started again, the upload ends and the other machine gets the pixels.
        const PeerRun again = peer(a, QStringLiteral("upload"), {"--draft", id});
        ASSERT_TRUE(again.ok()) << again.why();
        const PeerRun got = peer(b, QStringLiteral("download"), {"--draft", id});
        ASSERT_TRUE(got.ok()) << got.why();
        const QJsonArray onB = localDrafts(b);
        EXPECT_TRUE(killShownDraftsWhole(onB, id, digest));
        EXPECT_FALSE(findById(onB, QStringLiteral("id"), id).isEmpty());
    }
}

TEST_F(SyncE2eTest, DownloadKilledAtAnyMomentNeverShowsHalfADraftAndCompletesLater)
{
    std::mt19937 rng(kKillSeed + 1);
    const QString a = QStringLiteral("killDownA");
    const PeerRun made =
        peer(a, QStringLiteral("make"), QStringList{"--title", "Heavy down", "--seed", "300"} << kKillDraft);
    ASSERT_TRUE(made.ok()) << made.why();
    const QString id = made.result.value(QStringLiteral("id")).toString();
    const QString digest = made.result.value(QStringLiteral("digest")).toString();
    const PeerRun up = peer(a, QStringLiteral("upload"), {"--draft", id});
    ASSERT_TRUE(up.ok()) << up.why();

    for (int round = 0; round < kKillRounds; ++round) {
        SCOPED_TRACE(QStringLiteral("round %1 (seed %2)").arg(round).arg(kKillSeed + 1).toStdString());
        // Half the rounds on a machine that never had the draft, half on
        // one whose older copy the download replaces.
        const QString machine = QStringLiteral("killDown%1").arg(round);
        if (round % 2 == 1) {
            const PeerRun first = peer(machine, QStringLiteral("download"), {"--draft", id});
            ASSERT_TRUE(first.ok()) << first.why();
            const PeerRun edited = peer(a, QStringLiteral("edit"),
                                        QStringList{"--draft", id, "--seed", QString::number(400 + round)}
                                            << kKillDraft);
            ASSERT_TRUE(edited.ok()) << edited.why();
            const PeerRun newer = peer(a, QStringLiteral("upload"), {"--draft", id});
            ASSERT_TRUE(newer.ok()) << newer.why();
        }
        const QJsonObject before = findById(localDrafts(machine), QStringLiteral("id"), id);
        const QString wanted = findById(localDrafts(a), QStringLiteral("id"), id).value(QStringLiteral("digest")).toString();
        ASSERT_FALSE(wanted.isEmpty());
        (void)digest;

        // A moment among the file downloads, or once the downloaded folder
        // is being put in place (its journal marker is there).
        const int gets = killCount(store(), QStringLiteral("GET"));
        // The last two rounds (a new draft, a newer version) always take the
        // put-in-place moment.
        const int pick = round >= kKillRounds - 2 ? 8 : int(rng() % 8);
        const QString marker =
            machineDir(machine) + QStringLiteral("/work/cloudDraftSwap/") + id + QStringLiteral(".json");
        QProcess* run = startPeer(machine, QStringLiteral("download"), {"--draft", id});
        const bool killed = killWhen(run, [&] {
            if (pick == 8)
                return QFileInfo::exists(marker);
            return killCount(store(), QStringLiteral("GET")) > gets + pick;
        });
        (void)collect(run);
        RecordProperty(QStringLiteral("round%1").arg(round).toStdString(),
                       QStringLiteral("moment %1 killed %2").arg(pick).arg(killed).toStdString());

        // Started again: the draft is absent, the older copy whole, or the
        // new one whole.
        const QJsonArray shown = localDrafts(machine);
        const QJsonObject now = findById(shown, QStringLiteral("id"), id);
        for (const QJsonValue& v : shown)
            EXPECT_TRUE(v.toObject().value(QStringLiteral("complete")).toBool())
                << QJsonDocument(v.toObject()).toJson().toStdString();
        if (!now.isEmpty()) {
            const QString seen = now.value(QStringLiteral("digest")).toString();
            EXPECT_TRUE(seen == wanted || (!before.isEmpty() && seen == before.value(QStringLiteral("digest")).toString()))
                << "the draft is shown with pixels of neither version";
        } else {
            EXPECT_TRUE(before.isEmpty()) << "the older local copy is lost";
        }

        const PeerRun again = peer(machine, QStringLiteral("download"), {"--draft", id});
        ASSERT_TRUE(again.ok()) << again.why();
        const QJsonArray after = localDrafts(machine);
        EXPECT_TRUE(killShownDraftsWhole(after, id, wanted));
        EXPECT_EQ(valuesOf(after, QStringLiteral("id")).count(id), 1);
        EXPECT_EQ(after.size(), 1) << "something besides the draft is shown";
    }
}

TEST_F(SyncE2eTest, DownloadKilledAtEachStepOfPuttingTheDraftInPlaceKeepsOneWholeVersion)
{
    const QString a = QStringLiteral("stepA");
    const PeerRun made =
        peer(a, QStringLiteral("make"), QStringList{"--title", "Stepped", "--seed", "500"} << kKillDraft);
    ASSERT_TRUE(made.ok()) << made.why();
    const QString id = made.result.value(QStringLiteral("id")).toString();
    const PeerRun up = peer(a, QStringLiteral("upload"), {"--draft", id});
    ASSERT_TRUE(up.ok()) << up.why();

    // Steps: 1 begun, 2 old folder backed up, 3 new folder placed, 4 committed.
    int version = 0;
    for (int step = 1; step <= 4; ++step) {
        for (const bool hadOlder : {false, true}) {
            SCOPED_TRACE(QStringLiteral("step %1, older copy %2").arg(step).arg(hadOlder).toStdString());
            const QString machine = QStringLiteral("step%1-%2").arg(step).arg(hadOlder);
            QString older;
            if (hadOlder) {
                const PeerRun first = peer(machine, QStringLiteral("download"), {"--draft", id});
                ASSERT_TRUE(first.ok()) << first.why();
                older = findById(localDrafts(machine), QStringLiteral("id"), id).value(QStringLiteral("digest")).toString();
                const PeerRun edited = peer(a, QStringLiteral("edit"),
                                            QStringList{"--draft", id, "--seed", QString::number(600 + ++version)}
                                                << kKillDraft);
                ASSERT_TRUE(edited.ok()) << edited.why();
                const PeerRun newer = peer(a, QStringLiteral("upload"), {"--draft", id});
                ASSERT_TRUE(newer.ok()) << newer.why();
            }
            const QString wanted =
                findById(localDrafts(a), QStringLiteral("id"), id).value(QStringLiteral("digest")).toString();
            ASSERT_NE(wanted, older);

            const PeerRun killed = peer(machine, QStringLiteral("download"),
                                        {"--draft", id, "--die-at-swap-step", QString::number(step)});
            ASSERT_TRUE(killed.finished);
            EXPECT_EQ(killed.exitCode, -1) << "the run did not reach the step: " << killed.why();

            // The next start shows the older copy or the new version, whole.
            const QJsonArray shown = localDrafts(machine);
            const QJsonObject now = findById(shown, QStringLiteral("id"), id);
            for (const QJsonValue& v : shown)
                EXPECT_TRUE(v.toObject().value(QStringLiteral("complete")).toBool())
                    << QJsonDocument(v.toObject()).toJson().toStdString();
            if (hadOlder) {
                ASSERT_FALSE(now.isEmpty()) << "the older local copy is lost";
                const QString seen = now.value(QStringLiteral("digest")).toString();
                EXPECT_TRUE(seen == older || seen == wanted) << "pixels of neither version";
                // Once committed, the new version stays.
                if (step == 4) {
                    EXPECT_EQ(seen, wanted);
                }
            } else if (!now.isEmpty()) {
                EXPECT_EQ(now.value(QStringLiteral("digest")).toString(), wanted);
            }
            EXPECT_EQ(shown.size(), now.isEmpty() ? 0 : 1) << "something besides the draft is shown";

            const PeerRun again = peer(machine, QStringLiteral("download"), {"--draft", id});
            ASSERT_TRUE(again.ok()) << again.why();
            const QJsonArray after = localDrafts(machine);
            EXPECT_TRUE(killShownDraftsWhole(after, id, wanted));
            EXPECT_EQ(valuesOf(after, QStringLiteral("id")), QStringList{id});
        }
    }
}

// Killed after the downloaded folder was registered and its versions
// recorded, before the put-in-place was committed: the start rolls the
// folder back, and what the machine records about its copy must follow, so
// that neither a new download nor an upload from it treats the older copy
// as the cloud's newest.
TEST_F(SyncE2eTest, DownloadKilledBetweenRegisteringAndCommittingLeavesTheOlderCopyAsItWas)
{
    const QString a = QStringLiteral("lateA");
    const PeerRun made =
        peer(a, QStringLiteral("make"), QStringList{"--title", "Late", "--seed", "700"} << kKillDraft);
    ASSERT_TRUE(made.ok()) << made.why();
    const QString id = made.result.value(QStringLiteral("id")).toString();
    ASSERT_TRUE(peer(a, QStringLiteral("upload"), {"--draft", id}).ok());

    // Moments: the folder registered with the store; the local version
    // recorded after that.
    const QList<QStringList> moments{{"--die-at-log", "【createDraftFromLocal】"},
                                     {"--die-at-log", "insertOrUpdateCloudDrafts success", "--die-at-log-after",
                                      "【createDraftFromLocal】"}};
    int version = 0;
    for (int m = 0; m < moments.size(); ++m)
    for (const QString& next : {QStringLiteral("download"), QStringLiteral("upload")}) {
        SCOPED_TRACE(QStringLiteral("moment %1, then %2").arg(m).arg(next).toStdString());
        const QString machine = QStringLiteral("late%1-").arg(m) + next;
        ASSERT_TRUE(peer(machine, QStringLiteral("download"), {"--draft", id}).ok());
        const QString older =
            findById(localDrafts(machine), QStringLiteral("id"), id).value(QStringLiteral("digest")).toString();
        ASSERT_TRUE(peer(a, QStringLiteral("edit"),
                         QStringList{"--draft", id, "--seed", QString::number(800 + ++version)} << kKillDraft)
                        .ok());
        ASSERT_TRUE(peer(a, QStringLiteral("upload"), {"--draft", id}).ok());
        const QString wanted =
            findById(localDrafts(a), QStringLiteral("id"), id).value(QStringLiteral("digest")).toString();

        const PeerRun killed =
            peer(machine, QStringLiteral("download"), QStringList{"--draft", id} << moments.at(m));
        ASSERT_EQ(killed.exitCode, -1) << "the run did not reach the moment: " << killed.why();
        const QJsonArray shown = localDrafts(machine);
        const QJsonObject now = findById(shown, QStringLiteral("id"), id);
        ASSERT_FALSE(now.isEmpty()) << "the older local copy is lost";
        const QString seen = now.value(QStringLiteral("digest")).toString();
        ASSERT_TRUE(seen == older || seen == wanted) << "pixels of neither version";

        const PeerRun after = peer(machine, next, {"--draft", id});
        EXPECT_TRUE(after.ok()) << after.why();
        // The cloud still holds A's newest pixels under the draft's id.
        const QString check = QStringLiteral("late%1-check-").arg(m) + next;
        ASSERT_TRUE(peer(check, QStringLiteral("download"), {"--draft", id}).ok());
        const QString cloudNow =
            findById(localDrafts(check), QStringLiteral("id"), id).value(QStringLiteral("digest")).toString();
        EXPECT_EQ(cloudNow, wanted) << (cloudNow == older ? "the older copy replaced the cloud's newest version"
                                                          : "the cloud holds pixels of neither version");
        if (next == QLatin1String("download")) {
            const QJsonArray mine = localDrafts(machine);
            EXPECT_TRUE(killShownDraftsWhole(mine, id, wanted));
            EXPECT_EQ(valuesOf(mine, QStringLiteral("id")), QStringList{id}) << "a needless conflict copy";
        }
    }
}

} // namespace
} // namespace orv::test::synce2e
