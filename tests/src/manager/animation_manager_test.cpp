// The frame-animation singleton against the program's canvas item with a
// frame-list draft open: the frame strip's model follows the engine's edits,
// undo and redo through change sets and through whole-list refreshes, the
// panel's commands reach the engine, and an imported sound shows on its row.
// Sets the engine never sends (wrong version, repeated ids, revision gaps,
// another view's set) are handed to the manager directly.
#include "layer_view_fixture.h"

#include "manager/AnimationManager.h"
#include "manager/CommonSettingManager.h"
#include "manager/PaintCommonManager.h"
#include "model/AudioModel.h"
#include "model/FrameListModel.h"

#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "Database.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "IOrvAudioTrackSlice.h"
#include "IOrvFrame.h"
#include "IOrvLayerOrGroup.h"
#include "OrvPaint.h"
#include "PulseServer.h"
#include "UndoDataFiles.h"
#include "common/FileHelper.h"
#include "test_env.h"

#include <QAbstractItemModelTester>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace animation_manager_test {
namespace {

using orv::app::AnimationManager;
using orv::app::AudioListModel;
using orv::app::AudioModel;
using orv::app::FrameListModel;
using orv::app::FrameModel;

constexpr int kWaitMs = 60000;

// Lines of the refresh category and the default logger while alive.
class LogCapture {
public:
    LogCapture()
    {
        QMutexLocker lock(&mutex());
        lines().clear();
        previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    static QStringList taken()
    {
        QMutexLocker lock(&mutex());
        return lines();
    }
    static bool has(const QString& part) { return !taken().filter(part).isEmpty(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& ctx, const QString& text)
    {
        if (type == QtWarningMsg) {
            QMutexLocker lock(&mutex());
            lines().append(QString::fromLatin1(ctx.category ? ctx.category : "") + QLatin1Char('|') + text);
        }
    }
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
    QtMessageHandler previous = nullptr;
};

// Sets or clears the mode switch for one scope.
class ModeSwitch {
public:
    explicit ModeSwitch(std::optional<QByteArray> value)
    {
        if (value)
            qputenv("ORV_LEGACY_ANIMATION_V2", *value);
        else
            qunsetenv("ORV_LEGACY_ANIMATION_V2");
    }
    ~ModeSwitch() { qunsetenv("ORV_LEGACY_ANIMATION_V2"); }
};

std::string idsText(const QList<int>& ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(',').toStdString();
}

// Not the view the callback was installed on.
class OtherPaint : public OrvPaint {
public:
    void render(const RenderState*) override {}
};

bool makeTone(const QString& path, double seconds)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                       QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), path});
    return p.waitForFinished(kWaitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class AnimManagerTest : public layer_test::LayerViewTest {
protected:
    void SetUp() override
    {
        LayerViewTest::SetUp();
        layer_test::ensureQmlTypes();
        ASSERT_TRUE(showItem());
        ASSERT_TRUE(openAnimDraft());
        paint = orv::app::currentPaintView();
        ASSERT_NE(paint, nullptr);
        // The first frame comes with switching the draft to frames.
        paint->setMakeVideoOpened(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return engineIds().size() == 1; }, kWaitMs));
        manager = AnimationManager::instance();
        model = manager->model();
    }
    void TearDown() override
    {
        AnimationManager::setV2ExportName(QByteArrayLiteral("orvSetLegacyFrameEventCallbackV2"));
        if (manager) {
            manager->release();
            // The engine's last answers land before the view goes.
            answersDelivered();
            QCoreApplication::processEvents();
        }
        qunsetenv("ORV_LEGACY_ANIMATION_V2");
        LayerViewTest::TearDown();
    }

    // A 64 x 64 draft with a folder of its own (sound files go there), one
    // layer and an undo folder, as opening a draft leaves the view.
    bool openAnimDraft()
    {
        orv::paths::setWorkRoot(orv::test::workDir() + QStringLiteral("/anim-manager"));
        FileHelper::deletePath(orv::paths::undoCacheDir());
        const QString undoDir = orv::undo::getOrCreateDraftUndoRedoDirPath(QStringLiteral("anim-manager"));
        Database::getInstance()->onInit();
        NewDraftParams params;
        params.width = 64;
        params.height = 64;
        draft.reset(DraftEntity::createNew(params));
        if (!draft)
            return false;
        DraftEntity* d = draft.get();
        OrvGLView* view = glView;
        bool ok = false;
        if (!onRender([view, d, undoDir, &ok] {
                PaintContext* c = view->context;
                c->autoSaveManager->setUndoDataDir(undoDir);
                c->actionManager->nextActionNumber();
                if (!view->setCanvasTargetsSize(64, 64))
                    return;
                view->addRenderAssist(0, QStringLiteral("canvas"), 0);
                NewLayerParams p;
                p.id = QStringLiteral("l1");
                LayerOrGroupItem* layer = c->layerManager->createLayer(p);
                if (!layer)
                    return;
                c->layerManager->setActiveItem(0, layer);
                c->viewTransform->init(64.f, 64.f, float(view->glWidth), float(view->glHeight), 0, 0);
                c->draft = d;
                d->paintContext = c;
                view->installDraftHooks();
                view->openDraftData = &d->autoDrawData;
                view->draftLoaded = true;
                view->draftReady = true;
                ok = true;
            }))
            return false;
        return ok;
    }

    // The engine's frame ids in order, asked after everything before.
    QList<int> engineIds()
    {
        auto ids = std::make_shared<QList<int>>();
        auto done = std::make_shared<bool>(false);
        paint->getFrames([ids, done](const QList<IOrvFrame*>& frames) {
            for (IOrvFrame* f : frames)
                ids->append(f->getFrameId());
            *done = true;
        });
        if (!QTest::qWaitFor([&] { return *done; }, kWaitMs))
            return {-999};
        return *ids;
    }
    QList<int> modelIds() const
    {
        QList<int> ids;
        for (int row = 0; row < model->rowCount(); ++row)
            ids.append(model->data(model->index(row), FrameListModel::FrameIdRole).toInt());
        return ids;
    }
    // The strip shows the engine's list and nothing is under way.
    bool followsEngine()
    {
        const QList<int> expected = engineIds();
        return QTest::qWaitFor([&] {
            return !manager->working() && !manager->refreshInFlight() && modelIds() == expected;
        }, kWaitMs);
    }
    bool initAndSettle()
    {
        manager->init();
        return followsEngine();
    }
    // The view refuses an undo or redo while an edit's record is being saved.
    bool actionsSaved()
    {
        return QTest::qWaitFor([&] {
            bool saved = false;
            if (!onRender([&] { saved = glView->context->actionManager->unSavedActionCount->load() == 0; }))
                return false;
            return saved;
        }, kWaitMs);
    }
    // Every row's roles agree with its FrameModel and its engine frame.
    void expectRolesAgree()
    {
        for (int row = 0; row < model->rowCount(); ++row) {
            SCOPED_TRACE(row);
            const QModelIndex index = model->index(row);
            auto* frame = qvariant_cast<FrameModel*>(model->data(index, FrameListModel::FrameObjectRole));
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame, model->get(row));
            EXPECT_EQ(model->data(index, FrameListModel::FrameIdRole).toInt(), frame->frameId());
            EXPECT_EQ(model->data(index, FrameListModel::ThumbnailRevisionRole).toULongLong(),
                      frame->thumbnailRevision());
            ASSERT_NE(frame->getFrame(), nullptr);
            EXPECT_EQ(frame->getFrame()->getFrameId(), frame->frameId());
            EXPECT_EQ(model->rowOfFrameId(frame->frameId()), row);
        }
    }
    // A change set with the rows' own engine frames, as a snapshot.
    OrvLegacyFrameChangeSet snapshotOfRows(uint64_t revision)
    {
        OrvLegacyFrameChangeSet set;
        set.version = 2;
        set.baseRevision = set.revision = revision;
        set.snapshot = true;
        for (int row = 0; row < model->count(); ++row) {
            FrameModel* f = model->get(row);
            set.changes.append({0, f->frameId(), -1, row, 1, f->getFrame()});
        }
        set.selectedFrameId = set.changes.isEmpty() ? 0 : set.changes.first().frameId;
        set.coverFrameIndex = 0;
        return set;
    }

    OrvPaint* paint = nullptr;
    AnimationManager* manager = nullptr;
    FrameListModel* model = nullptr;
};

// --- The frame strip follows the engine ---

struct ModeCase {
    const char* name;
    std::optional<QByteArray> value;
    bool v2;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class AnimManagerModeTest : public AnimManagerTest, public ::testing::WithParamInterface<ModeCase> {};

struct EditStep {
    const char* name;
    std::function<void(AnimationManager*, OrvPaint*)> edit;
    int inserted;
    int removed;
    bool moves;
    bool undoStep;
};

} // namespace

TEST_P(AnimManagerModeTest, TheFrameListFollowsEditsUndoAndRedo)
{
    const ModeCase mode = GetParam();
    ModeSwitch env(mode.value);
    // The engine reports from its own threads; the rows change on the GUI thread only.
    QObject watcher;
    QList<QThread*> changeThreads;
    auto noteThread = [&] { changeThreads.append(QThread::currentThread()); };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &watcher, noteThread, Qt::DirectConnection);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &watcher, noteThread, Qt::DirectConnection);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, &watcher, noteThread, Qt::DirectConnection);
    ASSERT_TRUE(initAndSettle());
    EXPECT_EQ(manager->v2Installed(), mode.v2);
    // Its complaints are collected, so a broken model fails this test only.
    LogCapture log;
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    auto testerComplaints = [] {
        QStringList lines = LogCapture::taken().filter(QStringLiteral("FAIL!"));
        lines.removeDuplicates();
        return lines;
    };
    EXPECT_TRUE(testerComplaints().isEmpty()) << testerComplaints().join('\n').toStdString();
    expectRolesAgree();

    const std::vector<EditStep> steps{
        {"add", [](AnimationManager* m, OrvPaint*) { m->addFrame(); }, 1, 0, false, false},
        {"add again", [](AnimationManager* m, OrvPaint*) { m->addFrame(); }, 1, 0, false, false},
        {"move first to last", [](AnimationManager* m, OrvPaint*) { m->moveFrame(0, 2); }, 0, 0, true, false},
        {"add from the current layers", [](AnimationManager* m, OrvPaint*) { m->addNewFrameFromCurrentLayers(); }, 1, 0,
         false, false},
        {"delete row 1", [](AnimationManager* m, OrvPaint*) { m->deleteFrame(1); }, 0, 1, false, false},
        {"undo the delete", [](AnimationManager*, OrvPaint* p) { p->undo(); }, 1, 0, false, true},
        {"redo the delete", [](AnimationManager*, OrvPaint* p) { p->redo(); }, 0, 1, false, true},
        {"undo the delete again", [](AnimationManager*, OrvPaint* p) { p->undo(); }, 1, 0, false, true},
        {"undo the added frame", [](AnimationManager*, OrvPaint* p) { p->undo(); }, 0, 1, false, true},
        {"undo the move", [](AnimationManager*, OrvPaint* p) { p->undo(); }, 0, 0, true, true},
    };
    for (const EditStep& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.undoStep)
            ASSERT_TRUE(actionsSaved());
        const QList<int> before = modelIds();
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        QSignalSpy counted(model, &FrameListModel::countChanged);
        QSignalSpy refreshes(manager, &AnimationManager::updateFrameStartChanged);
        QSignalSpy active(manager, &AnimationManager::activeIndexChanged);
        step.edit(manager, paint);
        ASSERT_TRUE(QTest::qWaitFor([&] { return modelIds() != before; }, kWaitMs)) << "no change arrived";
        ASSERT_TRUE(followsEngine()) << "rows" << idsText(modelIds());
        EXPECT_EQ(inserted.count(), step.inserted);
        EXPECT_EQ(removed.count(), step.removed);
        EXPECT_EQ(step.moves, moved.count() > 0);
        EXPECT_EQ(reset.count(), 0);
        EXPECT_EQ(counted.count(), step.inserted + step.removed);
        if (mode.v2) {
            // Each edit arrives as its own change set: no whole-list refresh.
            EXPECT_EQ(refreshes.count(), 0);
            EXPECT_TRUE(manager->v2Installed());
            EXPECT_TRUE(manager->hasAppliedRevision());
        } else {
            EXPECT_GE(refreshes.count(), 1);
        }
        // The engine's selected frame is the one the strip marks.
        if (!active.isEmpty())
            EXPECT_EQ(active.last().at(0).toInt(), std::max(model->rowOfFrameId(paint->getSelectedFrameId()), 0));
        EXPECT_EQ(manager->coverFrameIndex(), paint->getCoverFrameIndex());
        expectRolesAgree();
        EXPECT_TRUE(testerComplaints().isEmpty()) << testerComplaints().join('\n').toStdString();
    }
    ASSERT_FALSE(changeThreads.isEmpty());
    for (QThread* t : changeThreads)
        EXPECT_EQ(t, QCoreApplication::instance()->thread());
}

INSTANTIATE_TEST_SUITE_P(Modes, AnimManagerModeTest,
                         ::testing::Values(ModeCase{"ChangeSets", std::nullopt, true},
                                           ModeCase{"Snapshots", QByteArray("0"), false}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// Hiding a layer changes what the selected frame shows: only that row's
// thumbnail revision moves, in both modes, and no row comes or goes.
TEST_F(AnimManagerTest, AFramesContentChangeBumpsOnlyItsRowsThumbnailRevision)
{
    manager->addFrame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineIds().size() == 2; }, kWaitMs));
    IOrvLayerOrGroup* layer = nullptr;
    paint->getActiveLayer([&](IOrvLayerOrGroup* l) { layer = l; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer != nullptr; }, kWaitMs));
    bool visible = true;
    for (const char* modeValue : {"1", "0"}) {
        SCOPED_TRACE(modeValue);
        ModeSwitch env{QByteArray(modeValue)};
        ASSERT_TRUE(initAndSettle());
        const int selectedRow = model->rowOfFrameId(paint->getSelectedFrameId());
        ASSERT_GE(selectedRow, 0);
        const int otherRow = 1 - selectedRow;
        const quint64 before = model->get(selectedRow)->thumbnailRevision();
        const quint64 otherBefore = model->get(otherRow)->thumbnailRevision();
        QSignalSpy data(model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy oneFrame(manager, &AnimationManager::oneFrameDataChanged);
        visible = !visible;
        paint->setLayerVisible(layer, visible);
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->get(selectedRow)->thumbnailRevision() > before; }, kWaitMs));
        ASSERT_TRUE(answersDelivered());
        QCoreApplication::processEvents();
        EXPECT_EQ(model->get(otherRow)->thumbnailRevision(), otherBefore);
        EXPECT_EQ(inserted.count() + removed.count(), 0);
        ASSERT_GE(data.count(), 1);
        for (const QList<QVariant>& args : data) {
            EXPECT_EQ(args.at(0).toModelIndex().row(), selectedRow);
            EXPECT_EQ(args.at(2).value<QList<int>>(), QList<int>{FrameListModel::ThumbnailRevisionRole});
        }
        if (QByteArray(modeValue) == "0") {
            // The older listener names the frame; its row counts one up.
            EXPECT_EQ(model->get(selectedRow)->thumbnailRevision(), before + 1);
            ASSERT_EQ(oneFrame.count(), 1);
            EXPECT_EQ(oneFrame.at(0).at(0).toInt(), paint->getSelectedFrameId());
        } else {
            EXPECT_EQ(oneFrame.count(), 0);
            EXPECT_TRUE(manager->v2Installed());
        }
        manager->release();
    }
}

// Only exactly "0" switches the change sets off; a missing export falls back
// to snapshots with its warning.
TEST_F(AnimManagerTest, TheModeSwitchAndAMissingExportDecideTheUpdateMode)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> value;
        QByteArray exportName;
        bool v2;
        const char* warning;
    };
    const QByteArray real = AnimationManager::v2ExportName();
    const Case cases[] = {
        {"unset", std::nullopt, real, true, nullptr},
        {"empty", QByteArray(""), real, true, nullptr},
        {"one", QByteArray("1"), real, true, nullptr},
        {"double zero", QByteArray("00"), real, true, nullptr},
        {"zero", QByteArray("0"), real, false, "V2 incremental frame updates disabled"},
        {"no export", std::nullopt, QByteArray("orvNoSuchExport"), false,
         "V2 frame callback unavailable; using snapshot diff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModeSwitch env(c.value);
        AnimationManager::setV2ExportName(c.exportName);
        LogCapture log;
        QSignalSpy refreshes(manager, &AnimationManager::updateFrameStartChanged);
        ASSERT_TRUE(initAndSettle());
        EXPECT_EQ(manager->v2Installed(), c.v2);
        // The change-set path starts from the engine's snapshot, the other
        // from a getFrames refresh.
        EXPECT_EQ(manager->hasAppliedRevision(), c.v2);
        EXPECT_EQ(refreshes.count(), c.v2 ? 0 : 1);
        const QStringList refreshLines = LogCapture::taken().filter(QStringLiteral("orv.legacyAnimation.refresh|"));
        if (c.warning)
            EXPECT_EQ(refreshLines.filter(QLatin1String(c.warning)).size(), 1) << refreshLines.join('\n').toStdString();
        else
            EXPECT_TRUE(refreshLines.isEmpty()) << refreshLines.join('\n').toStdString();
        EXPECT_EQ(modelIds(), engineIds());
        manager->release();
        AnimationManager::setV2ExportName(real);
    }
}

// Repeated init calls keep one of each write-back connection: one
// frameDataChanged runs one refresh and leaves none pending.
TEST_F(AnimManagerTest, InitTwiceConnectsOnce)
{
    ModeSwitch env(QByteArray("0"));
    ASSERT_TRUE(initAndSettle());
    ASSERT_TRUE(initAndSettle());
    const quint64 generation = manager->refreshGeneration();
    emit manager->frameDataChanged();
    EXPECT_TRUE(manager->refreshInFlight());
    EXPECT_FALSE(manager->refreshPending());
    EXPECT_EQ(manager->refreshGeneration(), generation + 1);
    ASSERT_TRUE(followsEngine());
    EXPECT_EQ(manager->refreshGeneration(), generation + 1);
}

// Requests while a refresh is in flight fold into one more refresh.
TEST_F(AnimManagerTest, ThreeRequestsDuringARefreshRunOneMore)
{
    for (const char* modeValue : {"0", "1"}) {
        SCOPED_TRACE(modeValue);
        ModeSwitch env{QByteArray(modeValue)};
        ASSERT_TRUE(initAndSettle());
        QSignalSpy starts(manager, &AnimationManager::updateFrameStartChanged);
        QSignalSpy ends(manager, &AnimationManager::updateFrameEndChanged);
        manager->updateFrame();
        ASSERT_TRUE(manager->refreshInFlight());
        manager->updateFrame();
        manager->updateFrame();
        manager->updateFrame();
        EXPECT_TRUE(manager->refreshPending());
        EXPECT_EQ(starts.count(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ends.count() == 2 && !manager->working(); }, kWaitMs));
        ASSERT_TRUE(answersDelivered());
        QCoreApplication::processEvents();
        EXPECT_EQ(starts.count(), 2);
        EXPECT_EQ(ends.count(), 2);
        EXPECT_FALSE(manager->refreshPending());
        EXPECT_EQ(manager->v2Installed(), QByteArray(modeValue) != "0");
        manager->release();
    }
}

// Sets that cannot be trusted give up the change sets: the list comes from
// getFrames from then on, until the next init.
TEST_F(AnimManagerTest, AnUntrustworthySetFallsBackToSnapshots)
{
    manager->addFrame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineIds().size() == 2; }, kWaitMs));
    struct Case {
        const char* name;
        std::function<void(OrvLegacyFrameChangeSet&)> spoil;
    };
    const Case cases[] = {
        {"version 3", [](OrvLegacyFrameChangeSet& s) { s.version = 3; }},
        {"incremental with version 1",
         [](OrvLegacyFrameChangeSet& s) {
             s.version = 1;
             s.snapshot = false;
         }},
        {"snapshot across revisions", [](OrvLegacyFrameChangeSet& s) { s.revision += 1; }},
        {"same frame twice",
         [](OrvLegacyFrameChangeSet& s) {
             s.changes[1].frameId = s.changes[0].frameId;
             s.changes[1].frame = s.changes[0].frame;
         }},
        {"entry not at its own index", [](OrvLegacyFrameChangeSet& s) { s.changes[1].toIndex = 0; }},
        {"entry without a frame", [](OrvLegacyFrameChangeSet& s) { s.changes[1].frame = nullptr; }},
        {"id not the frame's", [](OrvLegacyFrameChangeSet& s) { s.changes[1].frameId += 100; }},
        {"not an insert", [](OrvLegacyFrameChangeSet& s) { s.changes[1].type = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(initAndSettle());
        ASSERT_TRUE(manager->v2Installed());
        ASSERT_EQ(model->count(), 2);
        OrvLegacyFrameChangeSet set = snapshotOfRows(manager->appliedRevision());
        c.spoil(set);
        LogCapture log;
        QSignalSpy starts(manager, &AnimationManager::updateFrameStartChanged);
        manager->applyFrameChangeSet(set);
        EXPECT_FALSE(manager->v2Installed());
        EXPECT_EQ(starts.count(), 1);
        ASSERT_TRUE(followsEngine());
        EXPECT_TRUE(LogCapture::taken().filter(QStringLiteral("orv.legacyAnimation.refresh|")).isEmpty());
        // Later edits still reach the strip, through getFrames.
        QSignalSpy later(manager, &AnimationManager::updateFrameStartChanged);
        manager->addFrame();
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->count() == 3; }, kWaitMs));
        ASSERT_TRUE(followsEngine());
        EXPECT_GE(later.count(), 1);
        EXPECT_FALSE(manager->v2Installed());
        manager->deleteFrame(2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->count() == 2; }, kWaitMs));
        ASSERT_TRUE(followsEngine());
    }
}

// The revision check of incremental sets: old ones are dropped quietly, a
// gap asks for a fresh snapshot, a set for another view is not looked at.
TEST_F(AnimManagerTest, IncrementalSetsAreCheckedAgainstTheAppliedRevision)
{
    ASSERT_TRUE(initAndSettle());
    ASSERT_TRUE(manager->v2Installed());
    const uint64_t applied = manager->appliedRevision();
    const int onlyId = modelIds().value(0);
    ASSERT_GE(applied, 1u);
    auto contentSet = [&](uint64_t base, uint64_t revision, int kind) {
        OrvLegacyFrameChangeSet s;
        s.version = 2;
        s.baseRevision = base;
        s.revision = revision;
        s.selectedFrameId = onlyId;
        s.coverFrameIndex = 0;
        s.changes.append({kind, onlyId, -1, -1, 40, nullptr});
        return s;
    };
    struct Case {
        const char* name;
        uint64_t base, revision;
        int kind;
        bool applied, gap, refused;
    };
    const Case cases[] = {
        {"same revision", applied - 1, applied, 3, false, false, false},
        {"older revision", applied, applied - 1, 3, false, false, false},
        {"gap", applied + 1, applied + 2, 3, false, true, false},
        {"next", applied, applied + 1, 3, true, false, false},
        // A change the list does not know: a fresh snapshot, the change sets kept.
        {"refused by the list", applied, applied + 1, 4, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(initAndSettle());
        ASSERT_EQ(manager->appliedRevision(), applied);
        manager->writeWorking(true); // a value the dropped sets must leave alone
        LogCapture log;
        QSignalSpy starts(manager, &AnimationManager::updateFrameStartChanged);
        QSignalSpy data(model, &QAbstractItemModel::dataChanged);
        manager->applyFrameChangeSet(contentSet(c.base, c.revision, c.kind));
        const QStringList gapLines = LogCapture::taken().filter(QStringLiteral("revision gap"));
        ASSERT_EQ(gapLines.size(), c.gap ? 1 : 0);
        if (c.gap || c.refused) {
            if (c.gap) {
                const QString expected = QStringLiteral("expected %1 actualBase %2 revision %3")
                                             .arg(applied).arg(applied + 1).arg(applied + 2);
                EXPECT_TRUE(gapLines.first().contains(expected)) << gapLines.first().toStdString();
            }
            // A fresh snapshot from the engine, with the change sets kept.
            EXPECT_EQ(starts.count(), 1);
            ASSERT_TRUE(followsEngine());
            EXPECT_TRUE(manager->v2Installed());
            EXPECT_EQ(manager->appliedRevision(), applied);
        } else if (c.applied) {
            EXPECT_EQ(manager->appliedRevision(), applied + 1);
            EXPECT_FALSE(manager->working());
            EXPECT_EQ(model->get(0)->thumbnailRevision(), 40u);
            EXPECT_EQ(data.count(), 1);
        } else {
            EXPECT_EQ(manager->appliedRevision(), applied);
            EXPECT_TRUE(manager->working());
            EXPECT_EQ(starts.count(), 0);
            EXPECT_EQ(data.count(), 0);
        }
        manager->writeWorking(false);
    }

    // Only the view the record was installed on, while it is current, counts.
    ASSERT_TRUE(initAndSettle());
    OtherPaint other;
    QSignalSpy rows(model, &QAbstractItemModel::rowsRemoved);
    OrvLegacyFrameChangeSet empty = snapshotOfRows(manager->appliedRevision() + 5);
    empty.changes.clear();
    manager->frameEventCallbackV2()->onChangeSet(&other, empty);
    QCoreApplication::processEvents();
    ASSERT_TRUE(answersDelivered());
    EXPECT_EQ(rows.count(), 0);
    EXPECT_EQ(model->count(), 1);
    // The same set from the installed view empties the strip and takes the cover from the set.
    empty.coverFrameIndex = 3;
    QSignalSpy active(manager, &AnimationManager::activeIndexChanged);
    manager->frameEventCallbackV2()->onChangeSet(paint, empty);
    EXPECT_EQ(model->count(), 0);
    EXPECT_EQ(manager->coverFrameIndex(), 3);
    ASSERT_EQ(active.count(), 1);
    EXPECT_EQ(active.at(0).at(0).toInt(), 0);
}

// --- Commands ---

TEST_F(AnimManagerTest, TheCoverAndTheActiveFrameReachTheEngineOnlyForRealRows)
{
    ModeSwitch env(QByteArray("0"));
    manager->addFrame();
    manager->addFrame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineIds().size() == 3; }, kWaitMs));
    ASSERT_TRUE(initAndSettle());
    const int cover = manager->coverFrameIndex();
    ASSERT_EQ(cover, paint->getCoverFrameIndex());

    struct CoverCase {
        int index;
        bool reaches;
    };
    for (const CoverCase& c : {CoverCase{cover, false}, CoverCase{3, false}, CoverCase{-1, false},
                               CoverCase{cover == 2 ? 1 : 2, true}}) {
        SCOPED_TRACE(c.index);
        QSignalSpy changed(manager, &AnimationManager::coverFrameIndexChanged);
        const int engineBefore = paint->getCoverFrameIndex();
        manager->setCoverFrameIndex(c.index);
        EXPECT_EQ(changed.count(), c.reaches ? 1 : 0);
        EXPECT_EQ(paint->getCoverFrameIndex(), c.reaches ? c.index : engineBefore);
        EXPECT_EQ(manager->coverFrameIndex(), paint->getCoverFrameIndex());
    }

    const int target = model->get(0)->frameId() == paint->getSelectedFrameId() ? 1 : 0;
    manager->changeActiveFrame(target);
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->getSelectedFrameId() == model->get(target)->frameId(); },
                                kWaitMs));
    // A row that lost its engine frame during a refresh selects nothing.
    const int selected = paint->getSelectedFrameId();
    model->detachFrames();
    manager->changeActiveFrame(target == 0 ? 1 : 0);
    manager->changeActiveFrame(7);
    manager->changeActiveFrame(-1);
    ASSERT_TRUE(answersDelivered());
    EXPECT_EQ(paint->getSelectedFrameId(), selected);
}

// The settings the panel writes reach the common settings and the engine.
TEST_F(AnimManagerTest, SettingWritesReachTheSettingsAndTheEngine)
{
    ModeSwitch env(QByteArray("0"));
    ASSERT_TRUE(initAndSettle());
    EXPECT_EQ(manager->frameRate(), paint->getFrameRate());
    EXPECT_EQ(manager->gifPreviewCount(), orv::app::CommonSettingManager::instance()->gifPreviewCount());
    const int rate = manager->frameRate() == 15 ? 16 : 15;
    manager->writeFrameRate(rate);
    EXPECT_EQ(paint->getFrameRate(), rate);
    EXPECT_EQ(manager->getFrameRate(), rate);

    const int savedCount = orv::app::CommonSettingManager::instance()->gifPreviewCount();
    const float savedOpacity = orv::app::CommonSettingManager::instance()->touguangtaiOpacity();
    manager->writeGifPreviewCount(savedCount + 3);
    EXPECT_EQ(orv::app::CommonSettingManager::instance()->gifPreviewCount(), savedCount + 3);
    manager->writeTouguangtaiOpacity(0.375f);
    EXPECT_FLOAT_EQ(orv::app::CommonSettingManager::instance()->touguangtaiOpacity(), 0.375f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->getTouguangtaiOpacity() == 0.375f; }, kWaitMs));

    // The invokables pass straight to the engine and leave the properties.
    manager->setFrameRate(rate + 1);
    EXPECT_EQ(paint->getFrameRate(), rate + 1);
    EXPECT_EQ(manager->frameRate(), rate);
    manager->setTouguangtaiState(!manager->getTouguangtaiState());
    manager->setTouguangtaiOpacity(0.5f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->getTouguangtaiOpacity() == 0.5f; }, kWaitMs));
    EXPECT_FLOAT_EQ(manager->touguangtaiOpacity(), 0.375f);

    orv::app::CommonSettingManager::instance()->setGifPreviewCount(savedCount);
    orv::app::CommonSettingManager::instance()->setTouguangtaiOpacity(savedOpacity);
}

// Playback: a drag play leaves running alone; release stops the engine's
// playback before it empties the rows.
TEST_F(AnimManagerTest, ReleaseDuringPlaybackStopsTheEngineFirst)
{
    ASSERT_TRUE(orv::test::PulseServer::instance().started()) << orv::test::PulseServer::instance().error().toStdString();
    manager->addFrame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineIds().size() == 2; }, kWaitMs));
    ASSERT_TRUE(initAndSettle());

    manager->startPlay(0.0, 0.2, 0.1, true);
    EXPECT_FALSE(manager->running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !paint->isPlayingGif(); }, kWaitMs));

    QSignalSpy running(manager, &AnimationManager::runningChanged);
    manager->startPlay(0.0, 10.0, 0.1, false);
    EXPECT_TRUE(manager->running());
    ASSERT_TRUE(paint->isPlayingGif());
    QSignalSpy cover(manager, &AnimationManager::coverFrameIndexChanged);
    bool stoppedBeforeRowsWent = false;
    QObject watcher; // the connections end with the test
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, &watcher,
                     [&] { stoppedBeforeRowsWent = !paint->isPlayingGif(); });
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, &watcher,
                     [&] { stoppedBeforeRowsWent = !paint->isPlayingGif(); });
    manager->release();
    EXPECT_TRUE(stoppedBeforeRowsWent);
    EXPECT_FALSE(paint->isPlayingGif());
    EXPECT_FALSE(manager->running());
    EXPECT_FALSE(manager->working());
    EXPECT_EQ(model->count(), 0);
    EXPECT_EQ(manager->coverFrameIndex(), -1);
    EXPECT_GE(cover.count(), 1);
    // A set the engine still had on its way is not applied after release.
    ASSERT_TRUE(answersDelivered());
    QCoreApplication::processEvents();
    EXPECT_EQ(model->count(), 0);
}

// --- Sound ---

// An imported file becomes a clip on its row with its waveform; the clip's
// edits go through the engine and the rows follow.
TEST_F(AnimManagerTest, AnImportedSoundShowsOnItsRow)
{
    ModeSwitch env(QByteArray("0"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(makeTone(tone, 2.0));
    ASSERT_TRUE(initAndSettle());
    ASSERT_GT(manager->frameRate(), 0);
    EXPECT_FALSE(manager->hasAudio());

    QSignalSpy audio(manager, &AnimationManager::audioFrameDataChanged);
    manager->addAudioSlice(0.5, tone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->audioModel1()->count() == 1; }, kWaitMs));
    EXPECT_GE(audio.count(), 1);
    EXPECT_TRUE(manager->hasAudio());
    for (int track = 1; track < AnimationManager::kAudioTracks; ++track)
        EXPECT_EQ(manager->audioModels().at(track)->count(), 0) << track;
    AudioModel* clip = manager->audioModel1()->get(0);
    IOrvAudioTrackSlice* slice = clip->slice();
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(slice->getTrackIndex(), 0);
    EXPECT_EQ(clip->name(), QStringLiteral("tone"));
    EXPECT_EQ(clip->realPosition(), AudioModel::secondsToPixels(0.5, manager->frameRate()));
    EXPECT_NEAR(clip->duration(), 2.0, 0.1);
    EXPECT_EQ(clip->width(), AudioModel::secondsToPixels(slice->getDuration(), manager->frameRate()));
    EXPECT_GT(clip->waveModel()->count(), 0);
    EXPECT_GT(clip->maxWaveValue(), 0.0f);
    EXPECT_EQ(clip->parent(), manager->audioModel1());
    EXPECT_EQ(clip->isNew(), paint->getNewAudioTrackSlices().contains(slice));

    // Moved by the panel to row 4 at 54 px (one frame), committed in seconds;
    // the panel shows the clip there at once through a copy.
    clip->setRealPosition(54);
    manager->moveAudioTrackSlice(clip, 3);
    manager->copyAudioModel(3, clip);
    ASSERT_EQ(manager->audioModel4()->count(), 1);
    AudioModel* copy = manager->audioModel4()->get(0);
    EXPECT_NE(copy, clip);
    EXPECT_EQ(copy->slice(), slice);
    EXPECT_EQ(copy->name(), clip->name());
    EXPECT_EQ(copy->realPosition(), 54);
    EXPECT_EQ(copy->width(), clip->width());
    ASSERT_TRUE(QTest::qWaitFor([&] { return slice->getTrackIndex() == 3; }, kWaitMs));
    EXPECT_DOUBLE_EQ(slice->getStartTime(), 1.0 / manager->frameRate());
    manager->updateAudioFrame();
    EXPECT_EQ(manager->audioModel1()->count(), 0);
    ASSERT_EQ(manager->audioModel4()->count(), 1);
    clip = manager->audioModel4()->get(0);
    EXPECT_EQ(clip->realPosition(), 54);

    // A new name reaches the slice; the same name again sends nothing.
    QSignalSpy renamed(clip, &AudioModel::nameChanged);
    clip->setName(QStringLiteral("beep"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return slice->getAudioName() == QStringLiteral("beep"); }, kWaitMs));
    EXPECT_EQ(renamed.count(), 1);
    // The engine's report rebuilds the row with the new name.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        AudioModel* shown = manager->audioModel4()->count() == 1 ? manager->audioModel4()->get(0) : nullptr;
        return shown && shown->name() == QStringLiteral("beep");
    }, kWaitMs));
    clip = manager->audioModel4()->get(0);
    // A volume write goes to the slice at once.
    clip->setVolume(0.25);
    EXPECT_DOUBLE_EQ(slice->getVolume(), 0.25);

    // Only six rows exist: a slice the engine puts on a seventh is left out, with a warning.
    {
        LogCapture log;
        paint->moveAudioTrackSlice(slice, 6, 1.0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return slice->getTrackIndex() == 6; }, kWaitMs));
        manager->updateAudioFrame();
        for (AudioListModel* track : manager->audioModels())
            EXPECT_EQ(track->count(), 0);
        EXPECT_TRUE(manager->hasAudio());
        EXPECT_TRUE(LogCapture::has(QStringLiteral("audio track 6")));
        AudioModel spare(slice);
        manager->copyAudioModel(6, &spare);
        manager->copyAudioModel(-1, &spare);
        for (AudioListModel* track : manager->audioModels())
            EXPECT_EQ(track->count(), 0);
    }
    // The panel cannot send a slice there itself.
    paint->moveAudioTrackSlice(slice, 2, 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slice->getTrackIndex() == 2; }, kWaitMs));
    manager->updateAudioFrame();
    ASSERT_EQ(manager->audioModel3()->count(), 1);
    manager->moveAudioTrackSlice(manager->audioModel3()->get(0), 6);
    manager->moveAudioTrackSlice(manager->audioModel3()->get(0), -1);
    ASSERT_TRUE(answersDelivered());
    EXPECT_EQ(slice->getTrackIndex(), 2);

    // Deleting the slice empties the rows once the engine reports it.
    paint->moveAudioTrackSlice(slice, 1, 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slice->getTrackIndex() == 1; }, kWaitMs));
    manager->updateAudioFrame();
    ASSERT_EQ(manager->audioModel2()->count(), 1);
    manager->deleteAudioSlice(manager->audioModel2()->get(0));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        manager->updateAudioFrame();
        return !manager->hasAudio();
    }, kWaitMs));
    for (AudioListModel* track : manager->audioModels())
        EXPECT_EQ(track->count(), 0);
}

// --- Without a view ---

class AnimManagerNoViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = AnimationManager::instance();
        ASSERT_EQ(orv::app::currentPaintView(), nullptr);
    }
    AnimationManager* manager = nullptr;
};

TEST_F(AnimManagerNoViewTest, CommandsWithoutAViewChangeOnlyTheirFlags)
{
    const quint64 generation = manager->refreshGeneration();
    QSignalSpy working(manager, &AnimationManager::workingChanged);
    QSignalSpy rate(manager, &AnimationManager::frameRateChanged);
    manager->init();
    EXPECT_EQ(manager->refreshGeneration(), generation + 1);
    EXPECT_FALSE(manager->working());
    EXPECT_EQ(rate.count(), 0);
    EXPECT_FALSE(manager->v2Installed());

    working.clear();
    manager->addFrame();
    ASSERT_EQ(working.count(), 2);
    EXPECT_FALSE(manager->working());
    working.clear();
    manager->deleteFrame(0);
    EXPECT_EQ(working.count(), 2);
    EXPECT_FALSE(manager->working());

    manager->writeRunning(true);
    manager->stop();
    EXPECT_FALSE(manager->running());
    manager->startPlay(0, 1, 0.1, true);
    EXPECT_FALSE(manager->running());
    EXPECT_EQ(manager->getFrameRate(), 0);
    EXPECT_FALSE(manager->getTouguangtaiState());

    // A refresh asked for without a view ends at once.
    manager->updateFrame();
    EXPECT_FALSE(manager->working());
    EXPECT_FALSE(manager->refreshInFlight());
}

TEST_F(AnimManagerNoViewTest, QmlWritesAnnounceOnlyChanges)
{
    QSignalSpy count(manager, &AnimationManager::countChanged);
    QSignalSpy audio(manager, &AnimationManager::hasAudioChanged);
    const int savedCount = manager->count();
    manager->writeCount(savedCount + 1);
    manager->writeCount(savedCount + 1);
    EXPECT_EQ(count.count(), 1);
    manager->writeHasAudio(!manager->hasAudio());
    manager->writeHasAudio(manager->hasAudio());
    EXPECT_EQ(audio.count(), 1);
    manager->writeCount(savedCount);
    manager->writeHasAudio(false);
    // The QML property table: the fifteen properties, the models read-only.
    const QMetaObject* meta = manager->metaObject();
    for (const char* name : {"count", "coverFrameIndex", "touguangtaiOpacity", "gifPreviewCount", "frameRate",
                             "running", "working", "hasAudio"}) {
        const QMetaProperty p = meta->property(meta->indexOfProperty(name));
        EXPECT_TRUE(p.isWritable()) << name;
        EXPECT_TRUE(p.hasNotifySignal()) << name;
    }
    for (const char* name : {"model", "audioModel1", "audioModel6"}) {
        const QMetaProperty p = meta->property(meta->indexOfProperty(name));
        EXPECT_TRUE(p.isReadable()) << name;
        EXPECT_TRUE(p.hasNotifySignal()) << name;
    }
    EXPECT_EQ(manager->audioModels().size(), 6);
    EXPECT_EQ(manager->model()->parent(), manager);
    EXPECT_EQ(manager->audioModel3(), manager->audioModels().at(2));
}

} // namespace animation_manager_test
