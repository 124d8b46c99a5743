// A damaged draft repaired by replaying its recorded process, on real files:
// lost or cut layer files come back as they were, a cut pdata.dat gives what
// its whole records hold and leaves the draft's files alone; a replayed
// draft cut short and saved keeps only the cut history; pdata.dat's records
// keep the brushes of their strokes; texts a replayed edit would show are
// held back while the replay's own alert comes once.
#include "replay_fixture.h"

#include "AnimServices.h"
#include "DraftOpenTexts.h"
#include "LayerGroup.h"
#include "DrawInfo.h"
#include "LayerAction.pb.h"
#include "ReplayTexts.h"
#include "UndoCacheFolders.h"
#include "common/CommonHelpers.h"
#include "common/PdataFile.h"
#include "common/TaskThread.h"
#include "log_capture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QtEndian>

#include <sys/stat.h>

namespace {

using namespace replay_test;

const QString kRepairedToast = QStringLiteral("showInfo:") + orv::replay::kRepaired;
const QString kNotSavedAlert = QStringLiteral("showAlert:") + orv::replay::kRepairNotSaved;

class ReplayRepairTest : public ReplayFidelityTest {
protected:
    void TearDown() override
    {
        if (servicesSaved)
            drawInfoServices() = savedServices;
        ReplayFidelityTest::TearDown();
    }

    // A view on a new still or animation draft, opened (null if not); the draw-info
    // services are the test's own again at its end.
    DraftEntity* startOnNewDraft(const char* name, bool animation)
    {
        if (!servicesSaved) {
            savedServices = drawInfoServices();
            servicesSaved = true;
        }
        drawInfoServices() = savedServices;
        if (animation)
            installAnimServices();
        startView();
        const QString title = QString::fromLatin1(name);
        DraftEntity* draft = animation ? newAnimationDraft(title) : newDraft(title);
        if (draft && open(draft) != 0) {
            ADD_FAILURE() << "not opened: " << callback->all().toStdString();
            return nullptr;
        }
        return draft;
    }

    DrawInfoServices savedServices;
    bool servicesSaved = false;

    DraftEntity* paintCutProcess(const char* name, ReplayPicture* trusted, ReplayPicture* whole);

    bool waitForLine(const QString& line)
    {
        const QString name = line.section(':', 0, 0);
        return QTest::qWaitFor([&] { return callback->callsOf(name).contains(line); }, kReplayWaitMs);
    }

    // Waits until every task the IO thread holds now has run.
    bool settleIo()
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        view->context->ioThread->post([done] { *done = true; });
        return QTest::qWaitFor([&] { return done->load(); }, kReplayWaitMs);
    }

    // What the draft keeps of its own: the layer files and the record pairs
    // (a missing file reads as empty).
    std::map<QString, QByteArray> draftFiles(DraftEntity* draft)
    {
        std::map<QString, QByteArray> out = layerFiles(draft);
        for (const char* name : {"paint.dat", "brush.dat", "paint_as.dat", "brush_as.dat", "pdata.dat"}) {
            QFile f(fileOf(draft, name));
            out[QLatin1String(name)] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }
        return out;
    }

    // The names of the files that differ between two takes of draftFiles,
    // comma-separated; empty when none does.
    static std::string changedFiles(const std::map<QString, QByteArray>& before,
                                    const std::map<QString, QByteArray>& after)
    {
        QStringList names;
        for (const auto& [name, bytes] : before) {
            const auto it = after.find(name);
            if (it == after.end() || it->second != bytes)
                names << name;
        }
        for (const auto& [name, bytes] : after) {
            if (!before.count(name))
                names << name;
        }
        return names.join(QStringLiteral(", ")).toStdString();
    }

    std::map<QString, QByteArray> layerFiles(DraftEntity* draft)
    {
        std::map<QString, QByteArray> out;
        QDir dir(draft->getLayersDirPath());
        for (const QString& name : dir.entryList(QDir::Files)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                out[name] = f.readAll();
        }
        return out;
    }

    // Largest difference over every layer of expected (by id) and the
    // composite; a missing layer counts as 256.
    int difference(const ReplayPicture& expected, const ReplayPicture& got)
    {
        int most = largestChannelDifference(expected.composite, got.composite);
        for (const auto& [id, pixels] : expected.layers) {
            const auto it = got.layers.find(id);
            most = std::max(most, it == got.layers.end() ? 256 : largestChannelDifference(pixels, it->second));
        }
        if (got.layers.size() != expected.layers.size())
            most = 256;
        return most;
    }

    // The largest difference over the frames of two timelines; frames
    // missing on either side count as 256.
    int framesDifference(const std::vector<QByteArray>& expected, const std::vector<QByteArray>& got)
    {
        if (got.size() != expected.size())
            return 256;
        int most = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            most = std::max(most, largestChannelDifference(expected[i], got[i]));
        return most;
    }

    DraftEntity* newAnimationDraft(const QString& title)
    {
        NewDraftParams p;
        p.title = title;
        p.width = kW;
        p.height = kH;
        p.isAnimDraft = true;
        return dynamic_cast<DraftEntity*>(DraftManager::getInstance()->createDraft(&p, nullptr));
    }

    // The first frame, made with the draft, drawn; then a second frame with
    // the two layers of paintTwoLayers.
    void paintAnimation()
    {
        PaintEngine::getInstance()->foreColor = 0xFF8020F0u;
        stroke(20, 70, 54, 8);
        const int before = undoCount();
        paint->animAddFrame();
        ASSERT_TRUE(QTest::qWaitFor([&] { return undoCount() > before; }, kWaitMs)) << "no frame step";
        ASSERT_TRUE(settleJobs());
        PaintEngine::getInstance()->foreColor = 0xFF2080E0u;
        paintTwoLayers();
    }

    void showFrame(int index)
    {
        paint->animSetActiveFrame(QString(), index);
        ASSERT_TRUE(settleJobs());
    }

    // Two layers, three strokes in three colours.
    void paintTwoLayers()
    {
        PaintEngine* engine = PaintEngine::getInstance();
        stroke(6, 90, 14);
        brush.set_width(18);
        engine->foreColor = 0xFFE03020u;
        stroke(10, 80, 40, 16);
        paint->createLayer();
        ASSERT_TRUE(settleJobs());
        brush.set_width(10);
        engine->foreColor = 0xFF30C040u;
        stroke(4, 92, 30);
    }
};

TEST(ReplayRepairCut, CutsLeaveAtLeastTenActions)
{
    const struct {
        int n;
        int total;
        int cut;
    } lastN[] = {{20, 25, 15}, {5, 25, 5}, {3, 8, 0}, {100, 12, 2}, {-4, 40, 0}};
    for (const auto& row : lastN)
        EXPECT_EQ(ReplayManager::cutOfLastActions(row.n, row.total), row.cut) << row.n << " of " << row.total;
    const struct {
        int position;
        int total;
        int cut;
    } after[] = {{4, 100, 90}, {60, 100, 40}, {100, 100, 0}, {0, 8, 0}};
    for (const auto& row : after)
        EXPECT_EQ(ReplayManager::cutAfterPosition(row.position, row.total), row.cut)
            << row.position << " of " << row.total;
}

// The process lives in pdata.dat; the layer files are lost or cut short.
// The repair draws every layer again and saves them: an ordinary opening
// then reads the pixels the draft had. A draft whose cut files keep it from
// opening says it can be repaired, and is rebuilt into a new draft beside
// it, which the view goes on as; the damaged draft keeps its files.
TEST_F(ReplayRepairTest, ARepairDrawsLostOrCutLayerFilesAgainFromThePdataFile)
{
    const struct {
        const char* name;
        bool cutShort; // else deleted; cut files keep the draft from opening
        bool animation = false; // a draft with a timeline of frames
    } damages[] = {{"layer files deleted", false},
                   {"layer files cut short", true},
                   {"animation draft, layer files deleted", false, true},
                   {"animation draft, layer files cut short", true, true}};
    int most = 0;
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        DraftEntity* draft = startOnNewDraft(damage.name, damage.animation);
        ASSERT_NE(draft, nullptr);
        if (damage.animation)
            paintAnimation();
        else
            paintTwoLayers();
        if (HasFatalFailure())
            return;
        const ReplayPicture live = picture();
        const std::vector<QByteArray> liveFrames = timelineFrames();
        ASSERT_EQ(liveFrames.size(), damage.animation ? 2u : 0u);
        ASSERT_EQ(live.layers.size(), 2u);
        ASSERT_TRUE(save());
        ASSERT_TRUE(closeAndDrop());
        ASSERT_TRUE(moveHistoryToPaintFile(draft));
        openAndClose(draft);
        ASSERT_EQ(pdataRecords(draft), 1);

        const std::map<QString, QByteArray> files = layerFiles(draft);
        ASSERT_GE(files.size(), 2u);
        for (const auto& [name, bytes] : files) {
            const QString path = QDir(draft->getLayersDirPath()).filePath(name);
            if (damage.cutShort)
                ASSERT_TRUE(QFile::resize(path, bytes.size() / 2));
            else
                ASSERT_TRUE(QFile::remove(path));
        }
        const QString damagedId = draft->getId();
        const std::map<QString, QByteArray> damagedFiles = draftFiles(draft);

        startView();
        const int opened = open(draft);
        EXPECT_EQ(opened, damage.cutShort ? OrvPaintView::kInitRebuildable : 0) << callback->all().toStdString();
        ASSERT_TRUE(settleJobs());
        EXPECT_GT(difference(live, picture()), 1) << "the damage did not show";
        paint->fixOrvDraft();
        const QString toast = damage.cutShort ? QStringLiteral("showInfo:") + orv::replay::kRepairedIntoCopy.arg(
                                                    QString::fromLatin1(damage.name) + QStringLiteral("-修复"))
                                              : kRepairedToast;
        ASSERT_TRUE(waitForLine(toast)) << callback->all().toStdString();
        ASSERT_TRUE(settleJobs());
        ASSERT_TRUE(settleIo());
        // The repair's wait lasts until its result is written: leaving
        // before would meet a view whose result is not kept yet.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QStringList calls = callback->all().split(QLatin1Char('\n'));
            const qsizetype ended = calls.lastIndexOf(QStringLiteral("showWaiting:"));
            const qsizetype waiting = calls.lastIndexOf(QStringLiteral("showWaiting:") + orv::replay::kRepairing);
            // The opening notice of a draft that did not open ends the
            // host's wait: the repair's goes on after it.
            const bool goesOn = !damage.cutShort || waiting > calls.lastIndexOf(QStringLiteral("onInitDraft:0 "));
            return ended > calls.lastIndexOf(toast) && ended > waiting && goesOn;
        }, kWaitMs)) << "the wait ended before the repair was written:\n" << callback->all().toStdString();
        // The wait counted the rebuild as it went, up to its whole.
        const QStringList counted = callback->progress().filter(orv::replay::kRepairing);
        ASSERT_GT(counted.size(), 1) << callback->progress().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(counted.constLast(), orv::replay::kRepairing + QStringLiteral("(100%)"));
        if (damage.cutShort) {
            // The view goes on as the new draft, which the host now takes as open.
            EXPECT_NE(view->context->draft->getId(), damagedId);
            EXPECT_EQ(callback->callsOf(QStringLiteral("onInitDraft")).constLast(), QStringLiteral("onInitDraft:0 "));
            DraftEntity* damaged = dynamic_cast<DraftEntity*>(DraftManager::getInstance()->getDraftById(damagedId));
            ASSERT_NE(damaged, nullptr);
            EXPECT_EQ(changedFiles(damagedFiles, draftFiles(damaged)), "") << "the repair wrote over the damaged draft";
        }
        // Which frame shows is the view's, not the process's: the live one
        // ended on the second.
        if (damage.animation)
            showFrame(1);
        const int repaired = std::max(difference(live, picture()), framesDifference(liveFrames, timelineFrames()));
        EXPECT_LE(repaired, 1) << callback->all().toStdString();
        // The view's draft: the repaired one, or the new draft made of it.
        DraftEntity* result = view->context->draft;
        ASSERT_TRUE(closeAndDrop());

        // What the repair saved is on disk.
        startView();
        ASSERT_EQ(open(result), 0) << callback->all().toStdString();
        ASSERT_TRUE(settleJobs());
        if (damage.animation)
            showFrame(1);
        const int reopened = std::max(difference(live, picture()), framesDifference(liveFrames, timelineFrames()));
        EXPECT_LE(reopened, 1);
        ASSERT_TRUE(closeAndDrop());
        most = std::max({most, repaired, reopened});
    }
    std::printf("[ replay repair ] largest channel difference: %d of 255\n", most);
}

// A layer file deleted by hand: the draft opens with that layer blank and
// says which layer it is, offering the repair, which draws it again.
TEST_F(ReplayRepairTest, ADraftWhoseLayerFileIsGoneSaysWhichLayerAndOffersTheRepair)
{
    DraftEntity* draft = startOnNewDraft("file gone", false);
    ASSERT_NE(draft, nullptr);
    paintTwoLayers();
    if (HasFatalFailure())
        return;
    IOrvLayerOrGroup* top = activeItem();
    ASSERT_NE(top, nullptr);
    const QString name = top->getName();
    const ReplayPicture live = picture();
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());
    ASSERT_TRUE(QFile::remove(QDir(draft->getLayersDirPath()).filePath(top->getId())));

    startView();
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    EXPECT_GT(difference(live, picture()), 1) << "the lost layer did not show";
    const QString question = QStringLiteral("showConfirm:") + orv::replay::kLayersMissingRepair.arg(name)
        + QStringLiteral(" [%1|%2]").arg(orv::replay::kRepairNow, orv::replay::kRepairLater);
    ASSERT_TRUE(waitForLine(question)) << callback->all().toStdString();
    callback->answerConfirm(true);
    ASSERT_TRUE(waitForLine(kRepairedToast)) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    ASSERT_TRUE(settleIo());
    EXPECT_LE(difference(live, picture()), 1);
    ASSERT_TRUE(closeAndDrop());

    // Repaired, the draft opens whole and asks nothing.
    startView();
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    EXPECT_LE(difference(live, picture()), 1);
    EXPECT_TRUE(callback->callsOf(QStringLiteral("showConfirm")).isEmpty()) << callback->all().toStdString();
    ASSERT_TRUE(closeAndDrop());
}

// The repair's wait is told however late the view's message thread comes to
// it, and the repair's counts reach the host after it: the thread held until
// the rebuild plays, when the news of replayed edits is held back, or until
// the rebuild has ended. Counts that came first showed on a card with no text
// and no bar.
TEST_F(ReplayRepairTest, TheRepairsWaitIsToldHoweverLateAndItsCountsComeAfterIt)
{
    struct Case {
        const char* name;
        std::function<bool(OrvPaintView*)> heldUntil;
    };
    // Once ended, a rebuild stays ended; playing is seen only while it lasts,
    // which a short rebuild on a loaded machine can pass between two looks.
    const auto ended = [](OrvPaintView* v) {
        return v->context->progressTitle() == orv::replay::kRepairing && !v->replayRebuilding.load();
    };
    const Case cases[] = {
        {"until its rebuild plays", [ended](OrvPaintView* v) { return v->replayPlaying.load() || ended(v); }},
        {"until its rebuild ended", ended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DraftEntity* draft = startOnNewDraft(c.name, false);
        ASSERT_NE(draft, nullptr);
        paintTwoLayers();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(save());
        ASSERT_TRUE(closeAndDrop());
        startView();
        ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
        ASSERT_TRUE(settleJobs());

        OrvPaintView* v = view;
        auto held = std::make_shared<std::atomic<bool>>(false);
        auto playing = std::make_shared<std::atomic<bool>>(false);
        v->context->asyncThread->post(0, [v, held, playing, until = c.heldUntil] {
            *held = QTest::qWaitFor([&] { return until(v); }, kWaitMs);
            *playing = v->replayPlaying.load();
        }, {});
        paint->fixOrvDraft();
        ASSERT_TRUE(waitForLine(kRepairedToast)) << callback->all().toStdString();
        ASSERT_TRUE(settleJobs());
        EXPECT_TRUE(held->load()) << "the rebuild never came that far";
        if (!playing->load() && c.name == cases[0].name)
            std::printf("the rebuild ended before it was seen playing: its wait was told after it\n");
        EXPECT_TRUE(callback->all().split(QLatin1Char('\n')).contains(QStringLiteral("showWaiting:") + orv::replay::kRepairing))
            << callback->all().toStdString();
        const QStringList cards = callback->cards().filter(QLatin1Char('|') + orv::replay::kRepairing);
        ASSERT_FALSE(cards.isEmpty()) << callback->progress().join(QLatin1Char('\n')).toStdString();
        for (const QString& card : cards)
            EXPECT_TRUE(card.startsWith(orv::replay::kRepairing + QLatin1Char('|'))) << card.toStdString();
        EXPECT_EQ(cards.constLast(), orv::replay::kRepairing + QStringLiteral("|") + orv::replay::kRepairing
                                         + QStringLiteral("(100%)"));
        ASSERT_TRUE(closeAndDrop());
    }
}

// Without a readable recorded process there is nothing to rebuild from: the
// repair says so and changes none of the draft's files.
TEST_F(ReplayRepairTest, ARepairOfADraftWithoutItsProcessChangesNothing)
{
    const QString noProcess = QStringLiteral("showInfo:抱歉，此草稿过程缺失，无法使用修复草稿功能");
    const struct {
        const char* name;
        std::function<void(DraftEntity*)> damage;
        bool opens; // the damaged draft still opens as it was
    } rows[] = {
        {"process emptied",
         [this](DraftEntity* draft) {
             DrawData working;
             ASSERT_TRUE(parseProtoFromFile(working, fileOf(draft, "paint_as.dat")));
             working.clear_allactions();
             working.clear_redoundoactions();
             working.clear_afundoredo4reopen();
             ASSERT_TRUE(FileHelper::writeToFile(fileOf(draft, "paint_as.dat"), &working));
         },
         true},
        {"paint_as.dat cut short",
         [this](DraftEntity* draft) {
             const QString path = fileOf(draft, "paint_as.dat");
             ASSERT_TRUE(QFile::resize(path, QFileInfo(path).size() * 2 / 3));
         },
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        startView();
        DraftEntity* draft = newDraft(QString::fromLatin1(row.name));
        ASSERT_NE(draft, nullptr);
        ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
        stroke(6, 90, 14);
        const ReplayPicture live = picture();
        ASSERT_TRUE(save());
        ASSERT_TRUE(closeAndDrop());
        row.damage(draft);
        ASSERT_FALSE(HasFatalFailure());

        startView();
        const int opened = open(draft);
        ASSERT_TRUE(settleJobs());
        if (row.opens) {
            ASSERT_EQ(opened, 0) << callback->all().toStdString();
            EXPECT_LE(difference(live, picture()), 1);
        }
        const std::map<QString, QByteArray> before = draftFiles(draft);
        paint->fixOrvDraft();
        ASSERT_TRUE(waitForLine(noProcess)) << callback->all().toStdString();
        ASSERT_TRUE(settleJobs());
        ASSERT_TRUE(settleIo());
        EXPECT_FALSE(callback->callsOf("showInfo").contains(kRepairedToast));
        if (row.opens)
            EXPECT_LE(difference(live, picture()), 1);
        EXPECT_EQ(draftFiles(draft), before) << "the refused repair changed the draft's files";
        ASSERT_TRUE(closeAndDrop());
    }
}

// A repair files the steps of the undo history again: afterwards the user
// can undo as many steps as before, the gradient's among them, and sees the
// same picture and light table (whose records are replayed, never undone).
TEST_F(ReplayRepairTest, ARepairKeepsEveryStepOfTheUndoHistory)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("undo history"));
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    const auto grows = [this](int from) {
        return QTest::qWaitFor([&] { return undoCount() > from; }, kWaitMs) && settleJobs();
    };
    stroke(6, 90, 14);
    paint->setTouguangtaiState(true);
    ASSERT_TRUE(settleJobs());
    int before = undoCount();
    paint->setCurrentToolId(TOOL_ID_GradientFill);
    ASSERT_TRUE(settleJobs());
    const auto send = [this](int action, float x, float y) {
        paint->handleAllocatedEvent(orv::test::penEventAt(view, action, x, y, 0.6f));
    };
    send(ORV_ACTION_PRESS, 8, 40);
    for (int i = 1; i <= 10; ++i)
        send(ORV_ACTION_MOVE, 8 + 7.2f * float(i), 40 - 2.0f * float(i));
    send(ORV_ACTION_RELEASE, 80, 20);
    ASSERT_TRUE(settleJobs());
    // Leaving the tool commits the open gradient.
    paint->setCurrentToolId(TOOL_ID_Brush);
    ASSERT_TRUE(grows(before)) << "no gradient step";
    paint->setTouguangtaiOpacity(0.4f);
    ASSERT_TRUE(settleJobs());
    stroke(10, 80, 40);
    const int steps = undoCount();
    const ReplayPicture live = picture();
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());

    startView();
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    paint->fixOrvDraft();
    ASSERT_TRUE(waitForLine(kRepairedToast)) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    ASSERT_TRUE(settleIo());
    EXPECT_EQ(undoCount(), steps);
    const int d = difference(live, picture());
    EXPECT_LE(d, 1);
    EXPECT_TRUE(paint->getTouguangtaiState());
    EXPECT_FLOAT_EQ(paint->getTouguangtaiOpacity(), 0.4f);
    std::printf("[ replay repair undo history ] largest channel difference: %d of 255\n", d);
    ASSERT_TRUE(closeAndDrop());
}

// Two sessions, each moved into a pdata.dat record of its own, then the
// file cut 7 bytes short of its end: trusted is what the first record
// draws, whole what both drew.
DraftEntity* ReplayRepairTest::paintCutProcess(const char* name, ReplayPicture* trusted, ReplayPicture* whole)
{
    DraftEntity* draft = nullptr;
    [&] {
        startView();
        draft = newDraft(QString::fromLatin1(name));
        ASSERT_NE(draft, nullptr);
        ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
        stroke(6, 90, 14);
        brush.set_width(16);
        stroke(10, 80, 40);
        ASSERT_TRUE(save());
        ASSERT_TRUE(closeAndDrop());
        ASSERT_TRUE(moveHistoryToPaintFile(draft));
        openAndClose(draft);
        ASSERT_EQ(pdataRecords(draft), 1);

        // A later session, moved into a second record.
        startView();
        ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
        ASSERT_TRUE(settleJobs());
        *trusted = picture();
        PaintEngine::getInstance()->foreColor = 0xFFE03020u;
        stroke(4, 92, 52);
        *whole = picture();
        ASSERT_GT(difference(*trusted, *whole), 1);
        ASSERT_TRUE(save());
        ASSERT_TRUE(closeAndDrop());
        ASSERT_TRUE(moveHistoryToPaintFile(draft));
        openAndClose(draft);
        ASSERT_EQ(pdataRecords(draft), 2);

        const QString pdata = fileOf(draft, "pdata.dat");
        ASSERT_TRUE(QFile::resize(pdata, QFileInfo(pdata).size() - 7));
        ASSERT_EQ(pdataRecords(draft), -1);
    }();
    return HasFatalFailure() ? nullptr : draft;
}

// The last pdata.dat record is cut short: the repair shows what the whole
// records draw, says what was lost, and writes nothing over the draft's
// layer files.
TEST_F(ReplayRepairTest, ARepairFromACutPdataFileShowsTheTrustedPartAndKeepsTheFiles)
{
    ReplayPicture trusted, whole;
    DraftEntity* draft = paintCutProcess("cut process", &trusted, &whole);
    ASSERT_NE(draft, nullptr);
    const std::map<QString, QByteArray> before = layerFiles(draft);

    startView();
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    EXPECT_LE(difference(whole, picture()), 1) << "the layer files open as they are";
    paint->fixOrvDraft();
    ASSERT_TRUE(waitForLine(kNotSavedAlert))
        << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    ASSERT_TRUE(settleIo());
    EXPECT_TRUE(callback->callsOf("showInfo").contains(QStringLiteral("showInfo:") + orv::replay::kProcessCut))
        << callback->all().toStdString();
    EXPECT_FALSE(callback->callsOf("showInfo").contains(kRepairedToast));
    EXPECT_LE(difference(trusted, picture()), 1);
    EXPECT_EQ(layerFiles(draft), before) << "the repair wrote over the draft's layer files";
    ASSERT_TRUE(closeAndDrop());
    EXPECT_EQ(layerFiles(draft), before);
}

// The drafts of the catalogue's root folder but the given ones.
QList<DraftEntity*> otherDrafts(const QList<DraftEntity*>& known)
{
    QList<DraftEntity*> out;
    for (OrvDraft* d : DraftManager::getInstance()->getRootFolder()->subDrafts()) {
        auto* entity = dynamic_cast<DraftEntity*>(d);
        if (entity && !known.contains(entity))
            out << entity;
    }
    return out;
}

// After a repair that stopped short no save of any kind writes over the
// draft: not the full saves of a rebuild or of a canvas resize, not the
// save, not the close. What it drew, painted on, is kept as a new draft
// when saved, and the view goes on as that draft: its name, its files and
// its picture are the new draft's, saved in place from then on, and the
// draft opens as it was.
TEST_F(ReplayRepairTest, NoSaveAfterARepairThatStoppedShortWritesOverTheDraft)
{
    ReplayPicture trusted, whole;
    DraftEntity* draft = paintCutProcess("stopped short", &trusted, &whole);
    ASSERT_NE(draft, nullptr);
    const QString draftId = draft->getId();
    startView();
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    const std::map<QString, QByteArray> before = draftFiles(draft);
    paint->fixOrvDraft();
    ASSERT_TRUE(waitForLine(kNotSavedAlert)) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    ASSERT_TRUE(settleIo());
    EXPECT_LT(paint->needSave(), 0) << "the view must not offer to save over the draft";

    bool fullSave = true;
    ASSERT_TRUE(orv::test::runOnRenderThread(view, [&] {
        fullSave = view->saveAllDataSync(true);
        view->saveCanvasSizeChange();
    }));
    EXPECT_FALSE(fullSave);
    ASSERT_TRUE(settleIo());
    EXPECT_EQ(changedFiles(before, draftFiles(draft)), "") << "a full save wrote over the draft";

    // Painted on, then saved: the save keeps it as a new draft, which the
    // view goes on as.
    PaintEngine::getInstance()->foreColor = 0xFF30C040u;
    stroke(8, 80, 30);
    ASSERT_TRUE(save()) << callback->all().toStdString();
    ASSERT_TRUE(settleIo());
    const auto theDraft = [&] { return dynamic_cast<DraftEntity*>(DraftManager::getInstance()->getDraftById(draftId)); };
    ASSERT_NE(theDraft(), nullptr);
    EXPECT_EQ(changedFiles(before, draftFiles(theDraft())), "") << "the save wrote over the draft";
    DraftEntity* kept = view->context->draft;
    EXPECT_NE(kept->getId(), draftId) << "the view did not go on as the new draft";
    EXPECT_EQ(kept->getName(), QStringLiteral("stopped short-副本"));
    ASSERT_EQ(otherDrafts({kept}), QList<DraftEntity*>{theDraft()}) << "no copy kept, or more than one";
    // Kept, and nothing done since: nothing to save.
    EXPECT_EQ(paint->needSave(), 0);

    // Painted on again, a save writes the new draft in place: no other copy.
    PaintEngine::getInstance()->foreColor = 0xFF8020F0u;
    stroke(10, 70, 50);
    EXPECT_GT(paint->needSave(), 0);
    const ReplayPicture painted = picture();
    ASSERT_TRUE(save()) << callback->all().toStdString();
    ASSERT_TRUE(settleIo());
    EXPECT_EQ(otherDrafts({kept}).size(), 1) << "a save of the new draft kept another copy";
    EXPECT_EQ(paint->needSave(), 0);
    paint->cloneDraft(QStringLiteral("named copy"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherDrafts({kept}).size() == 2; }, kReplayWaitMs))
        << callback->all().toStdString();
    ASSERT_TRUE(settleIo());
    EXPECT_EQ(changedFiles(before, draftFiles(theDraft())), "") << "the copy slot wrote over the draft";
    QList<DraftEntity*> copies = otherDrafts({theDraft()});
    ASSERT_TRUE(closeAndDrop());
    EXPECT_EQ(changedFiles(before, draftFiles(theDraft())), "") << "the close wrote over the draft";

    for (DraftEntity* copy : copies) {
        SCOPED_TRACE(copy->getName().toStdString());
        startView();
        ASSERT_EQ(open(copy), 0) << callback->all().toStdString();
        ASSERT_TRUE(settleJobs());
        EXPECT_LE(difference(painted, picture()), 1);
        ASSERT_TRUE(closeAndDrop());
    }
    QStringList names;
    for (DraftEntity* copy : copies)
        names << copy->getName();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("named copy"), QStringLiteral("stopped short-副本")}));
    startView();
    ASSERT_EQ(open(theDraft()), 0) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    EXPECT_LE(difference(whole, picture()), 1);
    ASSERT_TRUE(closeAndDrop());
}

// The files of a draft's undo folder by name; empty without one.
std::map<QString, QByteArray> undoFiles(DraftEntity* draft)
{
    std::map<QString, QByteArray> out;
    QDir dir(orv::undo::getDraftUndoRedoDirPath(draft));
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out[name] = f.readAll();
    }
    return out;
}

// A repair that stops short leaves the draft its undo history: while the
// view shows what it drew, undo is offered only as far as it works, and
// once the view closes the draft opens with every step it had, which undo
// takes back as before.
TEST_F(ReplayRepairTest, ARepairThatStoppedShortGivesTheDraftItsUndoHistoryBack)
{
    ReplayPicture trusted, whole;
    DraftEntity* draft = paintCutProcess("history kept", &trusted, &whole);
    ASSERT_NE(draft, nullptr);
    // A session whose steps the draft keeps for its next opening.
    startView();
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    PaintEngine::getInstance()->foreColor = 0xFF30C040u;
    stroke(8, 70, 24);
    const ReplayPicture beforeLast = picture();
    stroke(20, 88, 46);
    const ReplayPicture last = picture();
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());

    startView();
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    const int steps = undoCount();
    ASSERT_EQ(steps, 2);
    EXPECT_LE(difference(last, picture()), 1);
    const std::map<QString, QByteArray> history = undoFiles(draft);
    ASSERT_FALSE(history.empty());
    const std::map<QString, QByteArray> files = draftFiles(draft);

    paint->fixOrvDraft();
    ASSERT_TRUE(waitForLine(kNotSavedAlert)) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    ASSERT_TRUE(settleIo());
    // The host's undo button shows what the view can undo now.
    const QStringList states = callback->callsOf(QStringLiteral("onUndoRedoStateChanged"));
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.constLast(), undoCount() > 0 ? QStringLiteral("onUndoRedoStateChanged:true false")
                                                  : QStringLiteral("onUndoRedoStateChanged:false false"))
        << states.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(closeAndDrop());
    EXPECT_EQ(changedFiles(history, undoFiles(draft)), "") << "the undo folder is not the draft's own";
    EXPECT_EQ(changedFiles(files, draftFiles(draft)), "");

    startView();
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    EXPECT_EQ(undoCount(), steps);
    ASSERT_TRUE(step(true));
    ASSERT_TRUE(settleJobs());
    EXPECT_LE(difference(beforeLast, picture()), 1) << "the undo did not take the last stroke back";
    ASSERT_TRUE(closeAndDrop());
}

// Where each record of a pdata.dat file starts, and its end: a record's
// header ends with its payload's length (big-endian).
std::vector<qint64> pdataRecordStarts(const QByteArray& bytes)
{
    std::vector<qint64> starts;
    qint64 at = 0;
    while (at + PdataFile::kRecordHeaderSize <= bytes.size()) {
        starts.push_back(at);
        const auto* length = reinterpret_cast<const uchar*>(bytes.constData() + at + PdataFile::kRecordHeaderSize - 4);
        at += PdataFile::kRecordHeaderSize + qFromBigEndian<qint32>(length);
    }
    starts.push_back(at);
    return starts;
}

// One draft, its process in three pdata.dat records and a last session kept
// in its undo history, has pdata.dat cut at five points in turn. After each
// repair, which stops short, the draft's files are byte for byte as they
// were, its undo history is whole and works, and the view offers what it
// rebuilt from the whole records only as a new draft, which a save keeps.
TEST_F(ReplayRepairTest, ARepairOfAProcessCutAnywhereKeepsTheDraftAndItsHistoryAndOffersACopy)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("cut anywhere"));
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    ASSERT_TRUE(closeAndDrop());
    int records = 0;
    const struct {
        quint32 colour;
        float y;
    } sessions[] = {{0xFF2080E0u, 14}, {0xFFE03020u, 34}, {0xFF30C040u, 54}};
    for (const auto& session : sessions) {
        startView();
        ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
        ASSERT_TRUE(settleJobs());
        PaintEngine::getInstance()->foreColor = session.colour;
        stroke(6, 90, session.y);
        stroke(12, 70, session.y + 6, 8);
        ASSERT_TRUE(save());
        ASSERT_TRUE(closeAndDrop());
        ASSERT_TRUE(moveHistoryToPaintFile(draft));
        openAndClose(draft);
        ASSERT_EQ(pdataRecords(draft), ++records);
    }
    startView();
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    PaintEngine::getInstance()->foreColor = 0xFF8020F0u;
    stroke(20, 88, 24);
    const ReplayPicture beforeLast = picture();
    stroke(8, 60, 46);
    const ReplayPicture last = picture();
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());

    const QString pdata = fileOf(draft, "pdata.dat");
    QFile wholeFile(pdata);
    ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
    const QByteArray whole = wholeFile.readAll();
    wholeFile.close();
    const std::vector<qint64> starts = pdataRecordStarts(whole);
    ASSERT_EQ(starts.size(), 4u);
    ASSERT_EQ(starts.back(), whole.size());
    const qint64 header = PdataFile::kRecordHeaderSize;
    const struct {
        const char* where;
        qint64 at;
        int wholeRecords;
    } cuts[] = {
        {"7 bytes short of the end", whole.size() - 7, 2},
        {"half way through the last record", (starts[2] + header + starts[3]) / 2, 2},
        {"inside the last record's header", starts[2] + header - 6, 2},
        {"half way through the second record", (starts[1] + header + starts[2]) / 2, 1},
        {"inside the second record's marker", starts[1] + 2, 1},
    };
    std::map<int, ReplayPicture> shownByWholeRecords;
    int most = 0;
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.where);
        ASSERT_GT(cut.at, starts[cut.wholeRecords]);
        ASSERT_LT(cut.at, starts[cut.wholeRecords + 1]);
        {
            QFile file(pdata);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(whole.left(cut.at)), cut.at);
        }
        ASSERT_EQ(pdataRecords(draft), -1);
        const std::map<QString, QByteArray> files = draftFiles(draft);
        const std::map<QString, QByteArray> history = undoFiles(draft);
        ASSERT_FALSE(history.empty());
        const QList<DraftEntity*> known = otherDrafts({});

        startView();
        ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
        ASSERT_TRUE(settleJobs());
        const int steps = undoCount();
        ASSERT_EQ(steps, 2);
        paint->fixOrvDraft();
        ASSERT_TRUE(waitForLine(kNotSavedAlert)) << callback->all().toStdString();
        ASSERT_TRUE(settleJobs());
        ASSERT_TRUE(settleIo());
        // What the whole records give, the same wherever the cut falls in
        // the record after them; and not the painting, part of which was cut.
        const ReplayPicture shown = picture();
        EXPECT_GT(difference(last, shown), 1) << "the rebuild shows what the cut took away";
        auto [same, first] = shownByWholeRecords.try_emplace(cut.wholeRecords, shown);
        if (!first) {
            const int d = difference(same->second, shown);
            EXPECT_LE(d, 1) << "the rebuild depends on where in the record the cut falls";
            most = std::max(most, d);
        }
        EXPECT_EQ(changedFiles(files, draftFiles(draft)), "") << "the repair wrote over the draft";
        EXPECT_EQ(paint->needSave(), OrvPaint::kNeedSaveAsCopy) << "the rebuilt picture is not offered as a copy";
        const QString draftId = draft->getId();
        ASSERT_TRUE(save()) << callback->all().toStdString();
        ASSERT_TRUE(settleIo());
        // The view goes on as the new draft; the draft it was is another
        // entity now.
        DraftEntity* keptCopy = view->context->draft;
        EXPECT_NE(keptCopy->getId(), draftId);
        draft = dynamic_cast<DraftEntity*>(DraftManager::getInstance()->getDraftById(draftId));
        ASSERT_NE(draft, nullptr);
        QList<DraftEntity*> copies = otherDrafts(known);
        copies.removeAll(draft);
        ASSERT_EQ(copies, QList<DraftEntity*>{keptCopy}) << "the save kept no copy";
        EXPECT_EQ(changedFiles(files, draftFiles(draft)), "") << "the save wrote over the draft";
        ASSERT_TRUE(closeAndDrop());
        EXPECT_EQ(changedFiles(files, draftFiles(draft)), "") << "the close wrote over the draft";
        EXPECT_EQ(changedFiles(history, undoFiles(draft)), "") << "the undo history is not the draft's own";

        startView();
        ASSERT_EQ(open(copies.constFirst()), 0) << callback->all().toStdString();
        ASSERT_TRUE(settleJobs());
        EXPECT_LE(difference(shown, picture()), 1) << "the copy does not hold what the view showed";
        ASSERT_TRUE(closeAndDrop());

        // The draft opens as it was, with every step of its history.
        startView();
        ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
        ASSERT_TRUE(settleJobs());
        EXPECT_LE(difference(last, picture()), 1);
        EXPECT_EQ(undoCount(), steps);
        ASSERT_TRUE(closeAndDrop());
        EXPECT_EQ(changedFiles(files, draftFiles(draft)), "");
    }
    // And the history works: undo takes the last stroke back.
    startView();
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    ASSERT_TRUE(step(true));
    ASSERT_TRUE(settleJobs());
    EXPECT_LE(difference(beforeLast, picture()), 1) << "the undo did not take the last stroke back";
    ASSERT_TRUE(closeAndDrop());
    ASSERT_EQ(shownByWholeRecords.size(), 2u);
    EXPECT_GT(difference(shownByWholeRecords[1], shownByWholeRecords[2]), 1)
        << "the second whole record drew nothing of its own";
    std::printf("[ replay repair cut anywhere ] largest channel difference: %d of 255\n", most);
}

// Moves the points of the first recorded stroke on layerId by dy in the
// record's process and in its history kept for reopening: the process then
// draws that layer otherwise than its file holds it. False when the record
// holds no such stroke.
bool moveFirstRecordedStroke(const QString& path, const std::string& layerId, float dy)
{
    DrawData record;
    if (!parseProtoFromFile(record, path))
        return false;
    // True when action is such a stroke, which is then moved.
    const auto move = [&](google::protobuf::Any& action) {
        PaintMsg envelope;
        const bool enveloped = action.Is<PaintMsg>() && action.UnpackTo(&envelope);
        const google::protobuf::Any& edit = enveloped ? envelope.msg() : action;
        DrawLine line;
        if (!edit.Is<DrawLine>() || !edit.UnpackTo(&line) || line.layerid() != layerId)
            return false;
        for (DrawPoint& point : *line.mutable_points())
            point.set_y(point.y() + dy);
        if (enveloped) {
            envelope.mutable_msg()->PackFrom(line);
            action.PackFrom(envelope);
        } else {
            action.PackFrom(line);
        }
        return true;
    };
    std::vector<google::protobuf::Any*> process;
    for (auto& action : *record.mutable_allactions())
        process.push_back(&action);
    for (auto& action : *record.mutable_redoundoactions())
        process.push_back(&action);
    std::vector<google::protobuf::Any*> reopen;
    auto* history = record.mutable_afundoredo4reopen();
    for (auto* list : {history->mutable_canundoactions(), history->mutable_undoactions(),
                       history->mutable_notcanundoactions()}) {
        for (auto& fragment : *list)
            reopen.push_back(fragment.mutable_action());
    }
    bool moved = false;
    for (const auto& list : {process, reopen}) {
        for (google::protobuf::Any* action : list) {
            if (move(*action)) {
                moved = true;
                break;
            }
        }
    }
    return moved && FileHelper::writeToFile(path, &record);
}

// A repair replaces only what is damaged or missing: a layer whose file
// reads whole but which the process draws otherwise is kept as stored, its
// file untouched and the difference logged, while the layer whose file is
// gone is drawn again.
TEST_F(ReplayRepairTest, ARepairKeepsTheStoredLayersThatReadWhole)
{
    LogCapture log;
    DraftEntity* draft = startOnNewDraft("kept layers", false);
    ASSERT_NE(draft, nullptr);
    paintTwoLayers();
    if (HasFatalFailure())
        return;
    const ReplayPicture live = picture();
    ASSERT_EQ(live.layers.size(), 2u);
    IOrvLayerOrGroup* active = activeItem();
    ASSERT_NE(active, nullptr);
    // The layer painted last is the active one; the first layer is the other.
    const QString top = active->getId();
    const QString bottom =
        live.layers.begin()->first == top ? std::next(live.layers.begin())->first : live.layers.begin()->first;
    ASSERT_NE(bottom, top);
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());
    // Both records hold the process: each is changed alike.
    bool moved = false;
    for (const char* record : {"paint.dat", "paint_as.dat"})
        moved = moveFirstRecordedStroke(fileOf(draft, record), bottom.toStdString(), 12.0f) || moved;
    ASSERT_TRUE(moved);
    ASSERT_TRUE(QFile::remove(QDir(draft->getLayersDirPath()).filePath(top)));
    const QByteArray kept = layerFiles(draft).at(bottom);

    startView();
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    EXPECT_GT(difference(live, picture()), 1) << "the lost layer did not show";
    paint->fixOrvDraft();
    ASSERT_TRUE(waitForLine(kRepairedToast)) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    ASSERT_TRUE(settleIo());
    const int repaired = difference(live, picture());
    EXPECT_LE(repaired, 1);
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("the rebuild differs by up to")));
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("repair keeps the stored pixels of layer %1").arg(bottom)))
        << LogCapture::lines().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(closeAndDrop());
    const std::map<QString, QByteArray> after = layerFiles(draft);
    ASSERT_TRUE(after.count(bottom));
    EXPECT_EQ(after.at(bottom), kept) << "the repair wrote over a layer file that read whole";
    EXPECT_TRUE(after.count(top)) << "the lost layer was not saved again";

    startView();
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    const int reopened = difference(live, picture());
    EXPECT_LE(reopened, 1);
    ASSERT_TRUE(closeAndDrop());
    std::printf("[ replay repair kept layers ] largest channel difference: %d of 255\n", std::max(repaired, reopened));
}

// A repair rewrites only what it rebuilds: the layer files that read whole
// stay as they were on disk, not written again, whether the rebuild drew
// them alike or not; the lost file is written.
TEST_F(ReplayRepairTest, ARepairLeavesTheLayerFilesThatReadWholeUnwritten)
{
    const struct {
        const char* name;
        bool animation;
    } drafts[] = {{"unwritten still", false}, {"unwritten animation", true}};
    const QDateTime stamped(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    for (const auto& row : drafts) {
        SCOPED_TRACE(row.name);
        DraftEntity* draft = startOnNewDraft(row.name, row.animation);
        ASSERT_NE(draft, nullptr);
        if (row.animation)
            paintAnimation();
        else
            paintTwoLayers();
        if (HasFatalFailure())
            return;
        const ReplayPicture live = picture();
        ASSERT_TRUE(save());
        ASSERT_TRUE(closeAndDrop());
        const std::map<QString, QByteArray> files = layerFiles(draft);
        ASSERT_GE(files.size(), 2u);
        const QDir folder(draft->getLayersDirPath());
        const QString lost = files.begin()->first;
        ASSERT_TRUE(QFile::remove(folder.filePath(lost)));
        // Each file left gets a time no write of today's gives it.
        std::map<QString, ino_t> inodes;
        for (const auto& [name, bytes] : files) {
            if (name == lost)
                continue;
            QFile f(folder.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(stamped, QFileDevice::FileModificationTime));
            struct stat st{};
            ASSERT_EQ(::stat(QFile::encodeName(f.fileName()).constData(), &st), 0);
            inodes[name] = st.st_ino;
        }

        startView();
        ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
        ASSERT_TRUE(settleJobs());
        paint->fixOrvDraft();
        ASSERT_TRUE(waitForLine(kRepairedToast)) << callback->all().toStdString();
        ASSERT_TRUE(settleJobs());
        ASSERT_TRUE(settleIo());
        if (row.animation)
            showFrame(1);
        EXPECT_LE(difference(live, picture()), 1);
        ASSERT_TRUE(closeAndDrop());

        const std::map<QString, QByteArray> after = layerFiles(draft);
        EXPECT_TRUE(after.count(lost)) << "the lost layer was not saved again";
        for (const auto& [name, inode] : inodes) {
            SCOPED_TRACE(name.toStdString());
            const QString path = folder.filePath(name);
            struct stat st{};
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
            EXPECT_EQ(st.st_ino, inode) << "the repair wrote a layer file that read whole";
            EXPECT_EQ(QFileInfo(path).lastModified(), stamped)
                << "the repair wrote a layer file that read whole";
            ASSERT_TRUE(after.count(name));
            EXPECT_EQ(after.at(name), files.at(name));
        }
    }
}

// The name every layer and group of a record holds, by id.
std::map<QString, QString> storedNames(const QString& paintAs)
{
    std::map<QString, QString> out;
    DrawData record;
    if (!parseProtoFromFile(record, paintAs))
        return out;
    for (const auto& [key, list] : record.mplayers())
        for (const LayerInfo& layer : list.layers())
            out[QString::fromStdString(layer.id())] = QString::fromStdString(layer.name());
    return out;
}

// An animation repaired in place comes back as it was stored: every layer
// keeps its name, and the frames' pictures are made again from the rebuilt
// frames, not kept from before or during the rebuild.
TEST_F(ReplayRepairTest, AnAnimationRepairedInPlaceKeepsItsLayerNamesAndShowsItsFrames)
{
    DraftEntity* draft = startOnNewDraft("named frames", true);
    ASSERT_NE(draft, nullptr);
    paintAnimation();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());
    ASSERT_TRUE(moveHistoryToPaintFile(draft));
    openAndClose(draft);
    const QString paintAs = fileOf(draft, "paint_as.dat");
    {
        // Unnumbered, as the first save of a new animation keeps its frames'
        // layers: an opening numbers them in the records' order.
        DrawData record;
        ASSERT_TRUE(parseProtoFromFile(record, paintAs));
        for (auto& [key, list] : *record.mutable_mplayers())
            for (LayerInfo& layer : *list.mutable_layers())
                if (!layer.isgroup())
                    layer.set_layerno(0);
        ASSERT_TRUE(FileHelper::writeToFile(paintAs, &record));
    }
    const std::map<QString, QString> names = storedNames(paintAs);
    ASSERT_GE(names.size(), 3u);

    startView();
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    QString track;
    ASSERT_TRUE(orv::test::runOnRenderThread(view, [&] { track = view->animController->getActiveTrackId(); }));
    const auto thumbs = [&] {
        std::vector<QImage> out;
        callback->forgetFrameThumbs();
        for (int frame = 0; frame < 2; ++frame)
            paint->animGetFrameThumb(track, frame, 48, 32);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return !callback->frameThumb(track, 0).isNull() && !callback->frameThumb(track, 1).isNull();
        }, kWaitMs));
        for (int frame = 0; frame < 2; ++frame)
            out.push_back(callback->frameThumb(track, frame).convertToFormat(QImage::Format_ARGB32));
        return out;
    };
    // The names the opened draft shows, by id.
    const auto shownNames = [&] {
        std::map<QString, QString> out;
        EXPECT_TRUE(orv::test::runOnRenderThread(view, [&] {
            for (const auto& [id, name] : names) {
                LayerOrGroupItem* item = view->context->layerManager->getItemById(0, id, true);
                if (item && (item->group || item->layer))
                    out[id] = item->group ? item->group->getDisplayName() : item->layer->getDisplayName();
            }
        }));
        return out;
    };
    const std::map<QString, QString> shown = shownNames();
    ASSERT_EQ(shown.size(), names.size());
    const std::vector<QImage> before = thumbs();
    ASSERT_FALSE(before[0].isNull());
    ASSERT_NE(before[0], before[1]) << "the two frames' pictures do not differ";
    const std::map<QString, QByteArray> files = layerFiles(draft);

    paint->fixOrvDraft();
    // The host asks for the frames' pictures while the rebuild runs.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (int frame = 0; frame < 2; ++frame)
            paint->animGetFrameThumb(track, frame, 48, 32);
        return callback->callsOf("showInfo").contains(kRepairedToast) || !callback->callsOf("showAlert").isEmpty();
    }, kReplayWaitMs)) << callback->all().toStdString();
    ASSERT_TRUE(callback->callsOf("showInfo").contains(kRepairedToast)) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    ASSERT_TRUE(settleIo());
    EXPECT_EQ(layerFiles(draft), files) << "the repair changed a layer file";

    const std::map<QString, QString> after = shownNames();
    for (const auto& [id, name] : shown) {
        SCOPED_TRACE(id.toStdString());
        ASSERT_TRUE(after.count(id)) << "no layer of that id after the repair";
        EXPECT_EQ(after.at(id), name);
    }
    EXPECT_EQ(storedNames(paintAs), names) << "the repair's save wrote other names";

    // Every frame is reported changed once the repair has ended, so that
    // the timeline asks for its picture again.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QStringList calls = callback->all().split(QLatin1Char('\n'));
        const qsizetype repaired = calls.lastIndexOf(kRepairedToast);
        for (int frame = 0; frame < 2; ++frame)
            if (calls.lastIndexOf(QStringLiteral("animUpdateFrame:%1/%2").arg(track).arg(frame)) < repaired)
                return false;
        return true;
    }, kWaitMs)) << callback->all().toStdString();
    const std::vector<QImage> pictures = thumbs();
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_EQ(pictures[size_t(frame)], before[size_t(frame)]) << "frame " << frame << "'s picture";
    ASSERT_TRUE(closeAndDrop());
}

// The names the view's layers show, for the ids asked.
std::map<QString, QString> shownLayerNames(OrvPaintView* view, const std::map<QString, QString>& ids)
{
    std::map<QString, QString> out;
    EXPECT_TRUE(orv::test::runOnRenderThread(view, [&] {
        for (const auto& [id, name] : ids) {
            LayerOrGroupItem* item = view->context->layerManager->getItemById(0, id, true);
            if (item && (item->group || item->layer))
                out[id] = item->group ? item->group->getDisplayName() : item->layer->getDisplayName();
        }
    }));
    return out;
}

// A damaged animation rebuilt into a new draft shows its layers named as
// an opening of the whole draft showed them.
TEST_F(ReplayRepairTest, ADamagedAnimationRebuiltIntoANewDraftShowsItsLayersNamedAsStored)
{
    DraftEntity* draft = startOnNewDraft("renamed frames", true);
    ASSERT_NE(draft, nullptr);
    paintAnimation();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());
    ASSERT_TRUE(moveHistoryToPaintFile(draft));
    openAndClose(draft);
    const QString paintAs = fileOf(draft, "paint_as.dat");
    {
        DrawData record;
        ASSERT_TRUE(parseProtoFromFile(record, paintAs));
        for (auto& [key, list] : *record.mutable_mplayers())
            for (LayerInfo& layer : *list.mutable_layers())
                if (!layer.isgroup())
                    layer.set_layerno(0);
        ASSERT_TRUE(FileHelper::writeToFile(paintAs, &record));
    }
    const std::map<QString, QString> names = storedNames(paintAs);
    startView();
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    const std::map<QString, QString> shown = shownLayerNames(view, names);
    ASSERT_EQ(shown.size(), names.size());
    ASSERT_TRUE(closeAndDrop());
    const QDir folder(draft->getLayersDirPath());
    for (const QString& name : folder.entryList(QDir::Files))
        ASSERT_TRUE(QFile::resize(folder.filePath(name), QFileInfo(folder.filePath(name)).size() / 2));

    startView();
    ASSERT_EQ(open(draft), OrvPaintView::kInitRebuildable) << callback->all().toStdString();
    paint->fixOrvDraft();
    ASSERT_TRUE(waitForLine(QStringLiteral("showInfo:")
                            + orv::replay::kRepairedIntoCopy.arg(QStringLiteral("renamed frames-修复"))))
        << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    ASSERT_TRUE(settleIo());
    EXPECT_EQ(shownLayerNames(view, names), shown);
    ASSERT_TRUE(closeAndDrop());
}

// A draft that does not open is offered what its auto-saved data can give:
// rebuilt from its process when that holds the whole painting (code 4),
// else rescued from its layer files (code 3); with neither, nothing.
TEST_F(ReplayRepairTest, AFailedOpeningSaysWhatTheAutoSavedDataCanRestore)
{
    const auto cutLayers = [](DraftEntity* draft) {
        const QDir folder(draft->getLayersDirPath());
        for (const QString& name : folder.entryList(QDir::Files))
            if (!QFile::resize(folder.filePath(name), QFileInfo(folder.filePath(name)).size() / 2))
                return false;
        return true;
    };
    const auto loseProcess = [](DraftEntity* draft) {
        DrawData record;
        const QString path = draft->getFilePath(QStringLiteral("paint_as.dat"));
        if (!parseProtoFromFile(record, path))
            return false;
        record.set_lossprocess(true);
        return FileHelper::writeToFile(path, &record);
    };
    const auto spoilRecords = [](DraftEntity* draft) {
        for (const char* name : {"paint.dat", "paint_as.dat"}) {
            QFile file(draft->getFilePath(QLatin1String(name)));
            if (!file.exists())
                continue;
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write("\xff\xff\xff garbage") < 0)
                return false;
        }
        return true;
    };
    const auto removeLayers = [](DraftEntity* draft) {
        const QDir folder(draft->getLayersDirPath());
        for (const QString& name : folder.entryList(QDir::Files))
            if (!QFile::remove(folder.filePath(name)))
                return false;
        return true;
    };
    const struct {
        const char* name;
        bool animation;
        std::vector<std::function<bool(DraftEntity*)>> damage;
        int code;
        QString error;
    } cases[] = {
        {"layers cut, auto-save whole", false, {cutLayers}, OrvPaintView::kInitRebuildable, orv::open::kLayersCorrupted},
        {"animation, frame layers cut, auto-save whole", true, {cutLayers}, OrvPaintView::kInitRebuildable,
         orv::open::kLayersCorrupted},
        {"layers cut, process lost", false, {cutLayers, loseProcess}, OrvPaintView::kInitRescuable,
         orv::open::kLayersCorrupted},
        {"records unreadable", false, {spoilRecords}, OrvPaintView::kInitRescuable, orv::open::kDataCorrupted},
        {"records unreadable, no layer file", false, {spoilRecords, removeLayers}, 5, orv::open::kDataCorrupted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DraftEntity* draft = startOnNewDraft(c.name, c.animation);
        ASSERT_NE(draft, nullptr);
        if (c.animation)
            paintAnimation();
        else
            paintTwoLayers();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(save());
        ASSERT_TRUE(closeAndDrop());
        ASSERT_TRUE(moveHistoryToPaintFile(draft));
        openAndClose(draft);
        for (const auto& damage : c.damage)
            ASSERT_TRUE(damage(draft));
        const std::map<QString, QByteArray> damaged = draftFiles(draft);

        startView();
        EXPECT_EQ(open(draft), c.code) << callback->all().toStdString();
        EXPECT_TRUE(callback->callsOf(QStringLiteral("onInitDraft")).constFirst().contains(c.error))
            << callback->all().toStdString();
        ASSERT_TRUE(settleJobs());
        ASSERT_TRUE(settleIo());
        ASSERT_TRUE(closeAndDrop());
        EXPECT_EQ(changedFiles(damaged, draftFiles(draft)), "") << "a failed opening wrote over the draft";
    }
}

// A repair into a new draft writes the copy's layer files once, by its save:
// they are not copied from the damaged draft first. Whatever stands at their
// place there (here a folder, which no write could replace) does not reach
// the copy.
TEST_F(ReplayRepairTest, ARepairIntoANewDraftWritesItsLayerFilesWithoutCopyingThemFirst)
{
    DraftEntity* draft = startOnNewDraft("written once", false);
    ASSERT_NE(draft, nullptr);
    paintTwoLayers();
    if (HasFatalFailure())
        return;
    const ReplayPicture live = picture();
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());
    ASSERT_TRUE(moveHistoryToPaintFile(draft));
    openAndClose(draft);
    const std::map<QString, QByteArray> files = layerFiles(draft);
    ASSERT_GE(files.size(), 2u);
    const QDir folder(draft->getLayersDirPath());
    for (const auto& [name, bytes] : files)
        ASSERT_TRUE(QFile::resize(folder.filePath(name), bytes.size() / 2));

    const QString damagedId = draft->getId();
    startView();
    ASSERT_EQ(open(draft), OrvPaintView::kInitRebuildable) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    for (const auto& [name, bytes] : files) {
        ASSERT_TRUE(QFile::remove(folder.filePath(name)));
        ASSERT_TRUE(folder.mkdir(name));
    }
    paint->fixOrvDraft();
    const QString toast = QStringLiteral("showInfo:") + orv::replay::kRepairedIntoCopy.arg(QStringLiteral("written once-修复"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return callback->callsOf(QStringLiteral("showInfo")).contains(toast)
            || !callback->callsOf(QStringLiteral("showAlert")).isEmpty();
    }, kReplayWaitMs));
    ASSERT_TRUE(callback->callsOf(QStringLiteral("showInfo")).contains(toast)) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    ASSERT_TRUE(settleIo());
    // The view goes on as the new draft.
    DraftEntity* repaired = view->context->draft;
    ASSERT_NE(repaired->getId(), damagedId);
    ASSERT_TRUE(closeAndDrop());
    const std::map<QString, QByteArray> written = layerFiles(repaired);
    for (const auto& [name, bytes] : files)
        EXPECT_TRUE(written.count(name)) << name.toStdString() << " is not a file of the copy";

    startView();
    ASSERT_EQ(open(repaired), 0) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    EXPECT_LE(difference(live, picture()), 1);
    ASSERT_TRUE(closeAndDrop());
}

// A recorded delete replays as recorded whether the replay files it again
// (the repair) or not (the time-lapse): the refusals the painter met when
// making it are not asked again, so both rebuild the same tree and no
// refusal shows.
TEST_F(ReplayRepairTest, ARecordedDeleteReplaysAlikeWhetherOrNotTheReplayRecords)
{
    const QString refusal = QStringLiteral("showInfo:不能删除最后图层");
    const auto ids = [this] {
        QStringList out;
        for (IOrvLayerOrGroup* item : items())
            out << item->getId();
        return out;
    };
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("recorded delete"));
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    stroke(6, 90, 14);
    paint->createLayer();
    ASSERT_TRUE(settleJobs());
    stroke(10, 80, 40);
    IOrvLayerOrGroup* top = activeItem();
    ASSERT_NE(top, nullptr);
    // The second layer's delete, then the first's, as the process holds them
    // (the view's own slot keeps a key's last layer).
    const QStringList before = ids();
    ASSERT_EQ(before.size(), 2);
    ASSERT_TRUE(orv::test::runOnRenderThread(view, [&] {
        for (const QString& id : {top->getId(), before.first() == top->getId() ? before.last() : before.first()}) {
            DeleteLayerAction r;
            r.set_layerid(id.toStdString());
            ASSERT_NE(view->context->actionManager->addPackedAction(0, 0, 0, r, nullptr, true), nullptr);
        }
    }));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());

    startView();
    ASSERT_TRUE(replay(draft)) << replayMessage.toStdString() << "\n" << callback->all().toStdString();
    const QStringList lapse = ids();
    EXPECT_TRUE(lapse.isEmpty()) << lapse.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(closeAndDrop());

    startView();
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    paint->fixOrvDraft();
    // The stored layers the process takes away stop the write.
    ASSERT_TRUE(waitForLine(kNotSavedAlert)) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    EXPECT_EQ(ids(), lapse) << "the repair rebuilt another tree than the time-lapse";
    EXPECT_FALSE(callback->callsOf(QStringLiteral("showInfo")).contains(refusal)) << callback->all().toStdString();
    ASSERT_TRUE(closeAndDrop());
}

// A stroke's brush is gone from both brush records; the pdata.dat record
// that holds the stroke kept it, and the replay draws the stroke with it.
TEST_F(ReplayRepairTest, AStrokeWhoseBrushTheDraftLostReplaysWithTheBrushItsPdataRecordKept)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("lost brush"));
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    paintTwoLayers();
    const ReplayPicture live = picture();
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());
    ASSERT_TRUE(moveHistoryToPaintFile(draft));
    openAndClose(draft);

    PdataFile file(fileOf(draft, "pdata.dat"));
    file.openForRead();
    PdataRecord record;
    ASSERT_TRUE(file.readNext(record));
    file.close();
    ASSERT_GE(record.data.brushinfos_size(), 1);
    for (const char* name : {"brush.dat", "brush_as.dat"}) {
        BrushData brushes;
        ASSERT_TRUE(parseProtoFromFile(brushes, fileOf(draft, name))) << name;
        for (const auto& [penId, info] : record.data.brushinfos())
            brushes.mutable_brushinfos()->erase(penId);
        ASSERT_TRUE(FileHelper::writeToFile(fileOf(draft, name), &brushes));
    }

    startView();
    ASSERT_TRUE(replay(draft)) << replayMessage.toStdString() << "\n" << callback->all().toStdString();
    const int d = difference(live, picture());
    EXPECT_LE(d, 1);
    std::printf("[ replay pdata brushes ] largest channel difference: %d of 255\n", d);
    ASSERT_TRUE(closeAndDrop());
}

// The last three strokes are cut from a replayed draft and the result saved:
// it becomes a new draft, which opens and replays as the draft stood before
// them, with no history played twice; the draft played keeps its files.
TEST_F(ReplayRepairTest, ACutReplaySavedAsANewDraftKeepsOnlyTheHistoryBeforeTheCut)
{
    const struct {
        const char* name;
        bool animation;
    } rows[] = {{"a still draft", false}, {"an animation draft, cut back on its second frame", true}};
    int most = 0;
    QList<DraftEntity*> known;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DraftEntity* draft = startOnNewDraft(row.name, row.animation);
        ASSERT_NE(draft, nullptr);
        known << draft;
        brush.set_width(5);
        for (int i = 0; i < 11; ++i)
            stroke(4 + i, 90 - i, 5 + 5 * i, 6);
        if (row.animation) {
            const int before = undoCount();
            paint->animAddFrame();
            ASSERT_TRUE(QTest::qWaitFor([&] { return undoCount() > before; }, kWaitMs)) << "no frame step";
            ASSERT_TRUE(settleJobs());
        }
        // The animation is compared on its second frame, where the cut strokes lie.
        const auto look = [&] {
            if (row.animation)
                showFrame(1);
            return std::make_pair(picture(), timelineFrames());
        };
        const auto before = look();
        const auto& beforeCut = before.first;
        const auto& framesBeforeCut = before.second;
        ASSERT_EQ(framesBeforeCut.size(), row.animation ? 2u : 0u);
        PaintEngine::getInstance()->foreColor = 0xFFE03020u;
        brush.set_width(14);
        for (int i = 0; i < 3; ++i)
            stroke(6, 90, 12 + 18 * i, 6);
        ASSERT_GT(difference(beforeCut, picture()), 1);
        ASSERT_TRUE(save());
        ASSERT_TRUE(closeAndDrop());
        // The history lives in pdata.dat: the cut history must replace it there too.
        ASSERT_TRUE(moveHistoryToPaintFile(draft));
        openAndClose(draft);
        ASSERT_EQ(pdataRecords(draft), 1);

        const auto differs = [&] {
            const auto [now, frames] = look();
            return std::max(difference(beforeCut, now), framesDifference(framesBeforeCut, frames));
        };
        const std::map<QString, QByteArray> played = draftFiles(draft);
        startView();
        ASSERT_TRUE(replay(draft)) << replayMessage.toStdString();
        replayDone = false;
        // Asked before the cut replay has ended: refused, with the window's own text. The render
        // thread is held while both are queued, so the cut's replay cannot play to its end
        // between them, as it could when the test thread was kept off the processor.
        auto gate = std::make_shared<QSemaphore>(0);
        view->queueEvent([gate] { gate->tryAcquire(1, kReplayWaitMs); }, QStringLiteral("test-hold"), false);
        paint->deleteLastNAction(3);
        paint->exportDraftFromReplay();
        gate->release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return replayDone.load(); }, kReplayWaitMs));
        ASSERT_TRUE(settleJobs());
        EXPECT_FALSE(replayError) << replayMessage.toStdString();
        EXPECT_TRUE(callback->callsOf("showInfo").contains(QStringLiteral("showInfo:需要播放完毕才能生成新草稿")))
            << callback->all().toStdString();
        EXPECT_TRUE(callback->callsOf("onExportDraftFromReplayResult").isEmpty());
        const int cutReplay = differs();
        EXPECT_LE(cutReplay, 1);
        // Played again before it is saved: its actions are collected once.
        const auto playAgain = [&] {
            replayDone = false;
            paint->startReplay();
            return QTest::qWaitFor([&] { return replayDone.load(); }, kReplayWaitMs) && settleJobs();
        };
        ASSERT_TRUE(playAgain());
        EXPECT_LE(differs(), 1);
        paint->exportDraftFromReplay();
        ASSERT_TRUE(waitForCall("onExportDraftFromReplayResult")) << callback->all().toStdString();
        EXPECT_EQ(callback->callsOf("onExportDraftFromReplayResult").constFirst(),
                  QStringLiteral("onExportDraftFromReplayResult:true"));
        ASSERT_TRUE(settleIo());
        // Played again once saved: the new history alone.
        ASSERT_TRUE(playAgain());
        EXPECT_FALSE(replayError) << replayMessage.toStdString();
        EXPECT_LE(differs(), 1);
        ASSERT_TRUE(closeAndDrop());
        EXPECT_EQ(changedFiles(played, draftFiles(draft)), "") << "the cut was saved over the draft played";
        const QList<DraftEntity*> made = otherDrafts(known);
        ASSERT_EQ(made.size(), 1) << "no new draft of the cut";
        DraftEntity* cut = made.first();
        known << cut;

        DrawData working;
        ASSERT_TRUE(parseProtoFromFile(working, fileOf(cut, "paint_as.dat")));
        EXPECT_EQ(working.redoundoactions_size(), 0);
        EXPECT_GE(working.allactions_size(), 11);
        // Each kept action once, though the cut replay played twice.
        EXPECT_LT(working.allactions_size(), 2 * 11);
        EXPECT_FALSE(QFileInfo::exists(fileOf(cut, "pdata.dat")));

        startView();
        ASSERT_EQ(open(cut), 0) << callback->all().toStdString();
        ASSERT_TRUE(settleJobs());
        const int reopened = differs();
        EXPECT_LE(reopened, 1);
        ASSERT_TRUE(closeAndDrop());

        startView();
        ASSERT_TRUE(replay(cut)) << replayMessage.toStdString();
        const int replayedAgain = differs();
        EXPECT_LE(replayedAgain, 1);
        ASSERT_TRUE(closeAndDrop());
        most = std::max({most, cutReplay, reopened, replayedAgain});
    }
    std::printf("[ replay cut ] largest channel difference: %d of 255\n", most);
}

// A close asked while the cut is being saved as a new draft is refused, and
// the new draft is written whole; the close after it goes through.
TEST_F(ReplayRepairTest, ACloseWhileTheCutIsSavedKeepsTheNewDraft)
{
    DraftEntity* draft = startOnNewDraft("cut then closed", false);
    ASSERT_NE(draft, nullptr);
    brush.set_width(5);
    for (int i = 0; i < 5; ++i)
        stroke(4 + i, 90 - i, 5 + 10 * i, 6);
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());

    startView();
    ASSERT_TRUE(replay(draft)) << replayMessage.toStdString();
    replayDone = false;
    paint->deleteLastNAction(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return replayDone.load(); }, kReplayWaitMs));
    ASSERT_TRUE(settleJobs());
    paint->exportDraftFromReplay();
    paint->close();
    ASSERT_TRUE(waitForCall("onCloseOver")) << callback->all().toStdString();
    EXPECT_TRUE(callback->callsOf("onCloseOver").constFirst().startsWith(QStringLiteral("onCloseOver:false")))
        << callback->all().toStdString();
    ASSERT_TRUE(waitForCall("onExportDraftFromReplayResult")) << callback->all().toStdString();
    EXPECT_EQ(callback->callsOf("onExportDraftFromReplayResult").constFirst(),
              QStringLiteral("onExportDraftFromReplayResult:true"));
    ASSERT_TRUE(settleIo());
    ASSERT_TRUE(closeAndDrop());
    EXPECT_EQ(otherDrafts({draft}).size(), 1) << "the cut left no new draft";
}

// Texts of replayed edits are held back while a replay plays and for a
// draft open for replay; the replay's own alert passes, once.
TEST_F(ReplayRepairTest, AReplayHoldsBackTextsAndShowsItsOwnAlertOnce)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("texts"));
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    view->showToast(QStringLiteral("painting toast"));
    stroke(6, 90, 14);
    ASSERT_TRUE(save());
    ASSERT_TRUE(settleJobs());
    EXPECT_TRUE(callback->callsOf("showInfo").contains(QStringLiteral("showInfo:painting toast")));
    ASSERT_TRUE(closeAndDrop());

    startView();
    ASSERT_TRUE(replay(draft, [this] {
        view->showToast(QStringLiteral("held toast"));
        view->showAlert(QStringLiteral("held alert"));
        view->showWaiting(QStringLiteral("held waiting"));
        view->showWaiting(QString());
        ASSERT_TRUE(orv::test::runOnRenderThread(view, [this] {
            ReplayManager* m = view->replayManager.load();
            m->tryPauseAndAlert(QStringLiteral("replay alert"));
            m->tryPauseAndAlert(QStringLiteral("second replay alert"));
        }));
        ASSERT_TRUE(settleJobs());
    })) << replayMessage.toStdString();
    const QString all = callback->all();
    EXPECT_FALSE(all.contains(QStringLiteral("held"))) << all.toStdString();
    EXPECT_EQ(callback->callsOf("showAlert"), QStringList{QStringLiteral("showAlert:replay alert")}) << all.toStdString();
    EXPECT_TRUE(callback->callsOf("showWaiting").contains(QStringLiteral("showWaiting:")));
    ASSERT_TRUE(closeAndDrop());
}

} // namespace
