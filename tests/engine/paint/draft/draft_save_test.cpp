// Saving the open draft from a real view: the full save on the IO thread,
// the synchronous save, the auto-save tick's gates driven by an injected
// clock, bounded waits for the render thread, and a process killed in the
// middle of saves.
#include "view_fixture.h"

#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "Database.h"
#include "DraftEntity.h"
#include "DrawInfo.h"
#include "EnginePaths.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "PaintContext.h"
#include "SaveDraftLayersDataUtil.h"
#include "TaskQueueThread.h"
#include "draft_kill_fixture.h"
#include "platform/machine_facts.h"
#include "test_env.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <memory>
#include <thread>
#include <sys/types.h>

using orv::test::runOnRenderThread;
using orv::test::ViewTest;

namespace {
constexpr int64_t kT0 = 1700000000000LL;

bool ioThreadIdle(PaintContext* context)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ran = done->get_future();
    context->ioThread->post([done] { done->set_value(); });
    return QTest::qWaitFor([&] { return ran.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                           30000);
}

class DraftSaveTest : public ViewTest {
protected:
    static constexpr int kW = 64;
    static constexpr int kH = 48;

    void SetUp() override
    {
        ViewTest::SetUp();
        root = std::make_unique<QTemporaryDir>(orv::test::workDir() + QStringLiteral("/draft-save-XXXXXX"));
        ASSERT_TRUE(root->isValid());
        orv::paths::setWorkRootPath(root->path());
        orv::paths::createWorkFolders();
        Database::getInstance()->onInit();
        draft = std::make_unique<DraftEntity>();
        const QString id = QStringLiteral("OrvinaPRO_0123456789abcdef0123456789ABCDEF");
        draft->folderPath = orv::paths::draftsDir() + QLatin1Char('/') + id;
        ASSERT_TRUE(QDir().mkpath(draft->folderPath));
        draft->exportInfo.set_foldername(id.toStdString());
        draft->openMode = 2;
        undoDir = root->path() + QStringLiteral("/Cache2/UndoRedo/") + id;
        ASSERT_TRUE(QDir().mkpath(undoDir));
        ASSERT_TRUE(runOnRenderThread(view, [this] { openCanvas(); }));
        ASSERT_TRUE(opened);
    }
    void TearDown() override
    {
        if (view) {
            runOnRenderThread(view, [this] {
                view->lastModifiedAt = 0;
                view->saveClockMs = {};
                view->saveSteadyClockNs = {};
                view->saveLinks = {};
                view->installAutoSaveHooks(); // drop hooks a test installed
                view->context->layersDataUtil->faultSeams = {};
                view->context->draft = nullptr;
            });
            ioThreadIdle(view->context);
        }
        draft.reset();
        ViewTest::TearDown();
    }

    // Render thread: a canvas with one filled layer and the draft open.
    void openCanvas()
    {
        PaintContext* c = view->context;
        c->autoSaveManager->setUndoDataDir(undoDir);
        if (!view->setCanvasTargetsSize(kW, kH))
            return;
        NewLayerParams p;
        p.key = 0;
        item = c->layerManager->createLayer(p);
        if (!item)
            return;
        item->getLayerCanvas(false)->fillColor(0xFF336699u);
        item->layer->setContentRect(OrvRect(0, 0, float(kW), float(kH)));
        orv::test::readyDraftForBrush(view, item, kW, kH);
        draft->paintContext = c;
        c->draft = draft.get();
        opened = true;
    }

    // The full save on the IO thread, serving frames while it runs.
    bool fullSave(bool keepCompression, bool withCoverAndLayers, bool commit, int timeoutMs = 60000)
    {
        const orv::test::FullSaveAnswer answer =
            orv::test::fullSaveOnIOThread(view, keepCompression, withCoverAndLayers, commit, timeoutMs);
        EXPECT_TRUE(answer.answered);
        return answer.saved;
    }
    QString errorText()
    {
        QString text;
        runOnRenderThread(view, [&] { text = view->context->errorMessage; });
        return text;
    }
    QString layerFile() const
    {
        return draft->folderPath + QStringLiteral("/layers/") + item->getId();
    }

    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<DraftEntity> draft;
    QString undoDir;
    LayerOrGroupItem* item = nullptr;
    bool opened = false;
};

} // namespace

namespace {
ExportDraftInfo readInfo(const QString& folder)
{
    ExportDraftInfo info;
    QFile file(folder + QStringLiteral("/info"));
    if (file.open(QIODevice::ReadOnly))
        info.ParseFromString(file.readAll().toStdString());
    return info;
}

// Loads the folder's records as the opener does: info first, then the parts.
bool loadDraft(DraftEntity& draft, const QString& folder)
{
    draft.folderPath = folder;
    if (!draft.recoverTmpFiles())
        return false;
    draft.exportInfo = readInfo(folder);
    DraftLoadServices& services = draftLoadServices();
    const DraftLoadServices saved = services;
    services.isCurrentPaintContext = [](const PaintContext*) { return true; };
    const bool loaded = draft.load(false);
    services = saved;
    return loaded;
}
} // namespace

TEST_F(DraftSaveTest, AFullSaveWritesRecordsCoverAndLayersThatLoadAgain)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->copyAfterSave = false;
        view->copyTitle = QStringLiteral("kept only for one save");
    }));
    EXPECT_TRUE(fullSave(false, true, true));
    EXPECT_TRUE(errorText().isEmpty());
    ASSERT_TRUE(ioThreadIdle(view->context));
    for (const char* name : {"info", "paint_as.dat", "brush_as.dat", "personal.dat"})
        EXPECT_TRUE(QFileInfo(draft->getFilePath(QLatin1String(name))).isFile()) << name;
    EXPECT_TRUE(QFileInfo(layerFile()).isFile());
    QImage cover(draft->getCoverPath(), "JPEG");
    EXPECT_FALSE(cover.isNull());
    EXPECT_TRUE(view->copyTitle.isEmpty());
    int lastAction = -1;
    ASSERT_TRUE(runOnRenderThread(view, [&] { lastAction = view->context->actionManager->getLastActionNumber(); }));
    EXPECT_EQ(view->lastSavedActionNumber.load(), lastAction);

    DraftEntity reread;
    ASSERT_TRUE(loadDraft(reread, draft->folderPath));
    EXPECT_TRUE(reread.unreadableParts.isEmpty());
    EXPECT_EQ(reread.autoDrawData.canvaswidth(), kW);
    EXPECT_EQ(reread.autoDrawData.canvasheight(), kH);
    EXPECT_EQ(reread.exportInfo.canvaswidth(), kW);
    EXPECT_EQ(reread.exportInfo.canvasheight(), kH);
    EXPECT_EQ(reread.exportInfo.paintver(), DrawInfo::kPaintVer);
}

TEST_F(DraftSaveTest, ACoverThatCannotBeWrittenDoesNotFailTheSave)
{
    ASSERT_TRUE(QDir().mkpath(draft->getCoverPath() + QStringLiteral("/blocker")));
    EXPECT_TRUE(fullSave(false, true, true));
    EXPECT_TRUE(errorText().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return callback.calls().contains(QStringLiteral("showInfo:封面图保存失败！"));
    }, 10000));
    ASSERT_TRUE(ioThreadIdle(view->context));
    EXPECT_TRUE(QFileInfo(layerFile()).isFile());
    bool coverSaved = true;
    ASSERT_TRUE(runOnRenderThread(view, [&] { coverSaved = draft->autoDrawData.coversaved(); }));
    EXPECT_FALSE(coverSaved); // the next full save touches the modification time again
}

TEST_F(DraftSaveTest, ARecordWriteThatFailsTwiceFailsTheSaveWithItsText)
{
    // A folder where the auto-save record belongs: no file can replace it.
    ASSERT_TRUE(QDir().mkpath(draft->getFilePath(QStringLiteral("paint_as.dat")) + QStringLiteral("/blocker")));
    EXPECT_FALSE(fullSave(false, true, true));
    const QString expected = QStringLiteral("数据写入草稿文件失败! errorCode=%1 请立即联系官方解决!")
                                 .arg(DrawInfo::kAutoDrawFailed);
    EXPECT_EQ(errorText(), expected);
}

TEST_F(DraftSaveTest, ALayerSaveErrorFailsTheFullSaveWithItsText)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->context->layersDataUtil->faultSeams.readBack = [](const OrvCanvas&) { return false; };
    }));
    EXPECT_FALSE(fullSave(false, true, true));
    EXPECT_TRUE(errorText().startsWith(QStringLiteral("图层数据保存失败，errorCode=")));
    ASSERT_TRUE(runOnRenderThread(view, [&] { view->context->layersDataUtil->faultSeams.readBack = {}; }));
    EXPECT_TRUE(fullSave(false, true, true));
    EXPECT_TRUE(errorText().isEmpty());
}

// The machine as it is, with a disk that has the room given left.
class LowDiskFacts : public orv::platform::MachineFacts {
public:
    explicit LowDiskFacts(quint64 room) : m_room(room) { orv::platform::setMachineFacts(this); }
    ~LowDiskFacts() override { orv::platform::setMachineFacts(nullptr); }
    bool globalMemoryStatus(orv::platform::MemoryStatus* out) const override { return m_real.globalMemoryStatus(out); }
    bool systemTimes(orv::platform::SystemTimes* out) const override { return m_real.systemTimes(out); }
    bool diskFreeSpace(const QString& path, orv::platform::DiskSpace* out) const override
    {
        if (!m_real.diskFreeSpace(path, out))
            return false;
        out->freeToCaller = out->totalFree = m_room;
        return true;
    }
    int windowsBuildNumber() const override { return m_real.windowsBuildNumber(); }
    QString processorName() const override { return m_real.processorName(); }
    orv::platform::AdapterMemory adapterMemory() const override { return m_real.adapterMemory(); }
    bool monitorFacts(orv::platform::MonitorFacts* out) const override { return m_real.monitorFacts(out); }

private:
    orv::platform::MachineFacts& m_real = orv::platform::machineFacts();
    const quint64 m_room;
};

// A save whose writes fail on a full disk says that the disk is full and
// how much room is still needed, whichever write failed, instead of an
// error code: the same words each time, which the host shows once.
TEST_F(DraftSaveTest, WritesThatFailOnAFullDiskSayHowMuchRoomIsNeeded)
{
    EXPECT_TRUE(fullSave(false, true, true));
    ASSERT_TRUE(ioThreadIdle(view->context));
    const QString full = QStringLiteral("您当前磁盘(%1)空间不足，还需要约724 MB可用空间，请清理磁盘后再试！")
                             .arg(QStorageInfo(orv::paths::getWorkRootPath()).rootPath());
    const LowDiskFacts facts(quint64(300) << 20);

    // A layer file that cannot be written.
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        item->getLayerCanvas(false)->fillColor(0xFF00AA00u);
        item->getLayerCanvas(false)->setModified(true);
        view->context->layersDataUtil->faultSeams.section = [](const QString&, int) { return 5; };
    }));
    EXPECT_FALSE(fullSave(false, true, true));
    EXPECT_EQ(errorText(), full);
    ASSERT_TRUE(ioThreadIdle(view->context));
    ASSERT_TRUE(runOnRenderThread(view, [&] { view->context->layersDataUtil->faultSeams = {}; }));

    // The document record that cannot be written.
    const QString record = draft->getFilePath(QStringLiteral("paint_as.dat"));
    ASSERT_TRUE(QFile::remove(record));
    ASSERT_TRUE(QDir().mkpath(record + QStringLiteral("/blocker")));
    EXPECT_FALSE(fullSave(false, true, true));
    EXPECT_EQ(errorText(), full);
    ASSERT_TRUE(QDir(record).removeRecursively());
}

TEST_F(DraftSaveTest, ALayerFileWriteThatFailsFailsTheSaveAndKeepsTheOldFile)
{
    EXPECT_TRUE(fullSave(false, true, true));
    ASSERT_TRUE(ioThreadIdle(view->context));
    QFile before(layerFile());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = before.readAll();
    before.close();

    // New pixels make the layer due again; its file write then fails.
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        item->getLayerCanvas(false)->fillColor(0xFF00AA00u);
        item->getLayerCanvas(false)->setModified(true);
        view->context->layersDataUtil->faultSeams.section = [](const QString&, int) { return 5; };
    }));
    EXPECT_FALSE(fullSave(false, true, true));
    EXPECT_EQ(errorText(), QStringLiteral("图层数据保存失败，errorCode=4"));
    ASSERT_TRUE(ioThreadIdle(view->context));
    QFile after(layerFile());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), oldBytes);

    // The canvas was marked due again: the next save writes it.
    ASSERT_TRUE(runOnRenderThread(view, [&] { view->context->layersDataUtil->faultSeams.section = {}; }));
    EXPECT_TRUE(fullSave(false, true, true));
    ASSERT_TRUE(ioThreadIdle(view->context));
    QFile last(layerFile());
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    EXPECT_NE(last.readAll(), oldBytes);
}

// The IO thread, waiting on the render thread's save of the layers, writes
// each layer's file while the next layer is read back, not after them all.
TEST_F(DraftSaveTest, AFullSaveWritesEachLayerWhileTheNextIsReadBack)
{
    LayerOrGroupItem* second = nullptr;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        NewLayerParams p;
        p.key = 0;
        second = view->context->layerManager->createLayer(p);
        ASSERT_NE(second, nullptr);
        second->getLayerCanvas(false)->fillColor(0xFF112233u);
        second->layer->setContentRect(OrvRect(0, 0, float(kW), float(kH)));
    }));
    ASSERT_TRUE(fullSave(false, true, true));
    ASSERT_TRUE(ioThreadIdle(view->context));
    const QStringList files = {layerFile(), draft->folderPath + QStringLiteral("/layers/") + second->getId()};
    std::vector<QByteArray> before;
    for (const QString& path : files)
        before.push_back(orv::test::readFile(path));
    ASSERT_FALSE(before[0].isEmpty());
    ASSERT_FALSE(before[1].isEmpty());

    // New pixels in both; the read-back of the second layer to be read
    // waits for the first one's new file.
    std::atomic<int> readBacks{0};
    std::atomic<bool> writtenMeanwhile{false};
    const auto aLayerFileChanged = [&] {
        for (int i = 0; i < int(files.size()); ++i) {
            if (orv::test::readFile(files[i]) != before[size_t(i)])
                return true;
        }
        return false;
    };
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        for (LayerOrGroupItem* layer : {item, second}) {
            layer->getLayerCanvas(false)->fillColor(0xFF00AA00u);
            layer->getLayerCanvas(false)->setModified(true);
        }
        view->context->layersDataUtil->faultSeams.readBack = [&](const OrvCanvas&) {
            if (readBacks.fetch_add(1) != 1)
                return true;
            // No event loop here: this is inside the render thread's job.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!aLayerFileChanged() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            writtenMeanwhile = aLayerFileChanged();
            return true;
        };
    }));
    EXPECT_TRUE(fullSave(false, true, true)) << errorText().toStdString();
    EXPECT_EQ(readBacks.load(), 2);
    EXPECT_TRUE(writtenMeanwhile.load());
    ASSERT_TRUE(ioThreadIdle(view->context));
    for (int i = 0; i < int(files.size()); ++i)
        EXPECT_NE(orv::test::readFile(files[i]), before[size_t(i)]) << files[i].toStdString();
}

TEST_F(DraftSaveTest, AReplayThatHasNotCompletedRefusesTheSaveWithAnEmptyText)
{
    std::atomic<bool> fast{false};
    std::atomic<int> state{1};
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->saveLinks.hasReplay = [] { return true; };
        view->saveLinks.replaySetFastMode = [&fast](bool on) { fast = on; };
        view->saveLinks.replayState = [&state] { return state.load(); };
    }));
    EXPECT_FALSE(fullSave(false, true, true));
    EXPECT_TRUE(fast);
    EXPECT_TRUE(errorText().isEmpty());
    state = 3;
    EXPECT_TRUE(fullSave(false, true, true));
    ASSERT_TRUE(runOnRenderThread(view, [&] { view->saveLinks = {}; }));
}

TEST_F(DraftSaveTest, ASaveWithoutFramesFailsInBoundedTimeAndItsJobNeverRuns)
{
    // A gate holds the render thread as a hidden window would: no job runs.
    view->context->glWaitTimeoutMs = 200;
    queueGate();
    auto result = std::make_shared<std::promise<bool>>();
    std::future<bool> answer = result->get_future();
    view->context->ioThread->post([this, result] { result->set_value(view->saveDraft_called_by_iothread(false, true, true)); });
    ASSERT_TRUE(spinWait([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
    EXPECT_FALSE(answer.get());
    const int64_t modifiedBefore = draft->exportInfo.modifytime();
    releaseGate();
    view->context->glWaitTimeoutMs = 120000;
    // The given-up snapshot job must not run once frames resume.
    ASSERT_TRUE(runOnRenderThread(view, [] {}));
    EXPECT_EQ(draft->exportInfo.modifytime(), modifiedBefore);
    EXPECT_FALSE(QFileInfo::exists(draft->getFilePath(QStringLiteral("paint_as.dat"))));
    EXPECT_FALSE(errorText().isEmpty());
}

TEST_F(DraftSaveTest, TheSynchronousSaveRefusesWhileBusyAndReportsAFailedRecordWrite)
{
    bool answer = true;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->pointerDown = true;
        answer = view->saveAllDataSync(false);
        view->pointerDown = false;
    }));
    EXPECT_FALSE(answer);
    ASSERT_TRUE(runOnRenderThread(view, [&] { answer = view->saveAllDataSync(false); }));
    EXPECT_TRUE(answer);
    EXPECT_TRUE(QFileInfo(draft->getFilePath(QStringLiteral("paint_as.dat"))).isFile());

    ASSERT_TRUE(QFile::remove(draft->getFilePath(QStringLiteral("paint_as.dat"))));
    ASSERT_TRUE(QDir().mkpath(draft->getFilePath(QStringLiteral("paint_as.dat")) + QStringLiteral("/blocker")));
    ASSERT_TRUE(runOnRenderThread(view, [&] { answer = view->saveAllDataSync(false); }));
    EXPECT_FALSE(answer);
}

TEST_F(DraftSaveTest, TheResizeSaveWritesRecordsOnlyAfterEveryLayerWasSaved)
{
    // The resize path reaches the save through the link the view installed.
    ASSERT_TRUE(bool(view->resizeLinks.saveCanvasSizeChange));
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->context->layersDataUtil->faultSeams.readBack = [](const OrvCanvas&) { return false; };
        item->getLayerCanvas(false)->setModified(true);
        view->resizeDirty = true;
        view->resizeLinks.saveCanvasSizeChange();
        EXPECT_FALSE(view->resizeDirty);
    }));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return callback.calls().contains(QStringLiteral("showAlert:调整尺寸后的图层保存失败，请重试保存后再导出草稿。"));
    }, 10000));
    ASSERT_TRUE(ioThreadIdle(view->context));
    EXPECT_FALSE(QFileInfo::exists(draft->getFilePath(QStringLiteral("paint_as.dat"))));

    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->context->layersDataUtil->faultSeams.readBack = {};
        item->getLayerCanvas(false)->setModified(true);
        view->resizeLinks.saveCanvasSizeChange();
    }));
    ASSERT_TRUE(ioThreadIdle(view->context));
    ASSERT_TRUE(ioThreadIdle(view->context));
    EXPECT_TRUE(QFileInfo(draft->getFilePath(QStringLiteral("paint_as.dat"))).isFile());
    EXPECT_TRUE(QFileInfo(layerFile()).isFile());
}

TEST_F(DraftSaveTest, OnlyAStoredDraftOfPaintVersion50IsResavedAs49)
{
    struct Case {
        int openMode;
        int paintVer;
        int expected;
    };
    for (const Case& c : {Case{2, 50, 49}, Case{1, 50, 50}, Case{3, 50, 50}, Case{2, 48, 48}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.openMode << " ver " << c.paintVer);
        bool pending = false;
        int paintVer = 0;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            AutoSaveManager::ViewHooks hooks;
            hooks.isCurrentView = [] { return false; }; // the snapshot stays pending
            view->context->autoSaveManager->setViewHooks(hooks);
            draft->openMode = c.openMode;
            draft->exportInfo.set_paintver(c.paintVer);
            view->saveCompatibleDraftVersion();
            paintVer = draft->exportInfo.paintver();
            pending = view->context->autoSaveManager->hasPendingAutoSave();
            view->lastModifiedAt = 0;
        }));
        EXPECT_EQ(paintVer, c.expected);
        if (c.expected == 49)
            EXPECT_TRUE(pending);
    }
}

namespace {
// One tick's inputs, as offsets from now (0: unset).
struct TickCase {
    const char* name;
    int64_t sinceOpen = 100000;
    int64_t sinceEdit = 20000;  // 0: never edited
    int64_t sinceProto = 30000;
    int64_t sinceLayerAttempt = 30000;
    int64_t sinceUndoRedoMs = 100000;
    bool draftDirty = false;
    bool pointerDown = false;
    int tool = TOOL_ID_Brush;
    bool saving = false;
    bool recordPass = true;
    bool layerPass = true;
};
} // namespace

TEST_F(DraftSaveTest, TheAutoSaveTickRunsItsPassesOnlyThroughTheirGates)
{
    std::vector<TickCase> cases = {
        {"edited_and_quiet"},
        {"never_edited", 100000, 0, 30000, 30000, 100000, true, false, TOOL_ID_Brush, false, false, false},
        {"within_10s_of_open", 9000, 8000, 30000, 30000, 100000, true, false, TOOL_ID_Brush, false, false, false},
        {"pointer_down", 100000, 20000, 30000, 30000, 100000, false, true, TOOL_ID_Brush, false, false, false},
        {"saving", 100000, 20000, 30000, 30000, 100000, false, false, TOOL_ID_Brush, true, false, false},
        {"undo_1s_ago", 100000, 20000, 30000, 30000, 1000, false, false, TOOL_ID_Brush, false, false, false},
        {"undo_4s_ago", 100000, 20000, 30000, 30000, 4000, false, false, TOOL_ID_Brush, false, true, true},
        // Records due after 10 s, or 5 s while draft-level data is dirty.
        {"records_not_due", 100000, 6000, 7000, 30000, 100000, false, false, TOOL_ID_Brush, false, false, true},
        {"records_due_dirty", 100000, 6000, 7000, 30000, 100000, true, false, TOOL_ID_Brush, false, true, true},
        // Still editing: records only once the last pass is over 60 s old.
        {"editing_59s", 100000, 100, 59000, 1000, 100000, false, false, TOOL_ID_Brush, false, false, false},
        {"editing_61s", 100000, 100, 61000, 1000, 100000, false, false, TOOL_ID_Brush, false, true, false},
        // Layers wait for 2 s without edits.
        {"layers_1s_quiet", 100000, 1000, 1500, 30000, 100000, false, false, TOOL_ID_Brush, false, false, false},
        {"layers_3s_quiet", 100000, 3000, 4000, 30000, 100000, false, false, TOOL_ID_Brush, false, false, true},
    };
    for (int tool : {TOOL_ID_Pot, TOOL_ID_Filter, TOOL_ID_Select, TOOL_ID_Shape, TOOL_ID_Liquefy,
                     TOOL_ID_GradientFill, TOOL_ID_Deform_Layer, TOOL_ID_Change_Canvas, TOOL_ID_Change_Image}) {
        TickCase c{"gated_tool"};
        c.tool = tool;
        c.recordPass = c.layerPass = false;
        cases.push_back(c);
    }

    std::atomic<int> layerPasses{0};
    AutoSaveManager::ViewHooks hooks;
    hooks.isCurrentView = [] { return false; }; // snapshots stay pending, nothing written
    hooks.layerPass = [&layerPasses](const std::atomic<int>*) {
        ++layerPasses;
        return SaveLayerDataResult{};
    };
    const int64_t now = kT0 + 1000000;
    for (const TickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " tool " << c.tool);
        bool record = false;
        bool layer = false;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            view->context->autoSaveManager->setViewHooks(hooks);
            view->saveClockMs = [] { return now; };
            view->saveSteadyClockNs = [] { return int64_t(1000) * 1000000000LL; };
            view->openedAt = now - c.sinceOpen;
            view->lastModifiedAt = c.sinceEdit ? now - c.sinceEdit : 0;
            view->lastProtoSaveAt = now - c.sinceProto;
            view->lastLayerSaveAttemptAt = now - c.sinceLayerAttempt;
            view->lastLayerSavedAt = 0;
            view->layerSaveIntervalMs = view->shortSaveIntervalMs;
            view->mLastUndoRedoNano = int64_t(1000) * 1000000000LL - c.sinceUndoRedoMs * 1000000LL;
            draft->draftModifiedAt = c.draftDirty ? now : 0;
            draft->draftSavedAt = c.draftDirty ? now - 1 : 0;
            view->pointerDown = c.pointerDown;
            view->currentToolId = c.tool;
            view->mSaving = c.saving;
            const int before = layerPasses.load();
            view->autoSaveDraftImpl();
            record = view->lastProtoSaveAt.load() == now;
            layer = layerPasses.load() != before;
            view->pointerDown = false;
            view->currentToolId = TOOL_ID_Brush;
            view->mSaving = false;
            view->lastModifiedAt = 0; // the background tick stays idle between cases
        }));
        EXPECT_EQ(record, c.recordPass);
        EXPECT_EQ(layer, c.layerPass);
    }
}

TEST_F(DraftSaveTest, FirstEditWaitsAFullIntervalAndLayerPassesRepeatByTheirResult)
{
    std::atomic<int> passes{0};
    std::atomic<bool> failNext{true};
    AutoSaveManager::ViewHooks hooks;
    hooks.isCurrentView = [] { return false; };
    hooks.layerPass = [&](const std::atomic<int>*) {
        ++passes;
        SaveLayerDataResult r;
        r.failed = failNext.exchange(false) ? 1 : 0;
        return r;
    };
    int64_t now = kT0;
    std::vector<std::pair<int64_t, int>> seen; // (clock, passes so far)
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        PaintContext* c = view->context;
        c->autoSaveManager->setViewHooks(hooks);
        view->saveClockMs = [&now] { return now; };
        view->openedAt = kT0 - 20000;
        view->lastModifiedAt = 0;
        view->lastProtoSaveAt = 0;
        view->lastLayerSaveAttemptAt = 0;
        view->lastLayerSavedAt = 0;
        view->mLastUndoRedoNano = 0;
        draft->draftModifiedAt = 0;
        draft->draftSavedAt = 0;
        view->markModified(); // first edit at T0
        EXPECT_EQ(view->lastProtoSaveAt.load(), kT0 - 1);
        EXPECT_EQ(view->lastLayerSaveAttemptAt.load(), kT0 - 1);

        auto tickAt = [&](int64_t t) {
            now = t;
            view->autoSaveDraftImpl();
            return view->lastProtoSaveAt.load() == t;
        };
        // Records: due 10 s after the first edit, not before.
        EXPECT_FALSE(tickAt(kT0 + 9999));
        EXPECT_EQ(passes.load(), 1); // layers: 5 s interval from the first edit's stamp
        EXPECT_TRUE(tickAt(kT0 + 10000));
        // The first layer pass failed: due again 5 s later, not sooner.
        const int64_t failedAt = kT0 + 9999;
        tickAt(failedAt + 4999);
        EXPECT_EQ(passes.load(), 1);
        tickAt(failedAt + 5001);
        EXPECT_EQ(passes.load(), 2); // complete
        const int64_t completeAt = failedAt + 5001;
        EXPECT_EQ(view->lastLayerSavedAt.load(), completeAt);
        // A new edit is saved no sooner than 10 s after the complete pass.
        now = completeAt + 1000;
        view->markModified();
        tickAt(completeAt + 9999);
        EXPECT_EQ(passes.load(), 2);
        tickAt(completeAt + 10001);
        EXPECT_EQ(passes.load(), 3);
        view->lastModifiedAt = 0;
        view->saveClockMs = {};
    }));
}

TEST_F(DraftSaveTest, AutoSaveWritesIntoTheDraftAndUndoFoldersAsNamed)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        const int64_t now = kT0 + 100000;
        view->installAutoSaveHooks(); // the production hooks
        view->saveClockMs = [] { return now; };
        view->openedAt = now - 60000;
        view->lastModifiedAt = now - 20000;
        view->lastProtoSaveAt = now - 30000;
        view->lastLayerSaveAttemptAt = now - 30000;
        view->lastLayerSavedAt = 0;
        view->mLastUndoRedoNano = 0;
        view->autoSaveDraftImpl();
        view->lastModifiedAt = 0;
    }));
    ASSERT_TRUE(ioThreadIdle(view->context));
    ASSERT_TRUE(ioThreadIdle(view->context));
    // The draft folder and the undo folder carry capitals; nothing may land
    // in a lower-case twin.
    EXPECT_TRUE(QFileInfo(draft->getFilePath(QStringLiteral("paint_as.dat"))).isFile());
    EXPECT_TRUE(QFileInfo(layerFile()).isFile());
    EXPECT_FALSE(QFileInfo::exists(draft->folderPath.toLower()));
    EXPECT_TRUE(view->context->autoSaveManager->saveData_writeAsync(nullptr, undoDir + QStringLiteral("/7.dat"),
                                                                     QByteArray(64, 'u')));
    ASSERT_TRUE(ioThreadIdle(view->context));
    EXPECT_TRUE(QFileInfo(undoDir + QStringLiteral("/7.dat")).isFile());
    EXPECT_FALSE(QFileInfo::exists(undoDir.toLower()));
}

TEST_F(DraftSaveTest, AnAutoSaveLayerWriteThatFailsIsShownOnceAndTriedAgainWithoutANewEdit)
{
    const QString alert = QStringLiteral(
        "showAlert:自动保存数据写入草稿文件失败! errorCode=128 请尝试手动保存并联系官方解决!");
    const int64_t editAt = kT0 + 100000;
    int64_t now = editAt + 20000;
    // One tick, in the render thread, after the clock moved on (there, so
    // that the view's own ticks see the new time only afterwards), with the
    // file writes failing or not.
    auto tick = [&](int64_t advanceMs, bool failWrites) {
        return runOnRenderThread(view, [&, advanceMs, failWrites] {
            SaveDraftLayersDataUtil* saver = view->context->layersDataUtil;
            if (failWrites)
                saver->faultSeams.section = [](const QString&, int) { return 5; };
            else
                saver->faultSeams.section = {};
            now += advanceMs;
            view->autoSaveDraftImpl();
        });
    };
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->installAutoSaveHooks(); // the production hooks
        view->saveClockMs = [&now] { return now; };
        view->openedAt = editAt - 60000;
        view->lastModifiedAt = editAt;
        view->lastProtoSaveAt = now; // the record pass is not due
        view->lastLayerSaveAttemptAt = editAt - 30000;
        view->lastLayerSavedAt = 0;
        view->mLastUndoRedoNano = 0;
        draft->draftModifiedAt = 0;
        draft->draftSavedAt = 0;
        item->getLayerCanvas(false)->setModified(true);
    }));
    ASSERT_TRUE(tick(0, true));
    ASSERT_TRUE(ioThreadIdle(view->context));
    EXPECT_TRUE(QTest::qWaitFor([&] { return callback.calls().contains(alert); }, 10000));
    EXPECT_FALSE(QFileInfo::exists(layerFile()));

    // Due again after the short interval, with no edit since; failing once
    // more shows nothing new.
    const int64_t interval = view->shortSaveIntervalMs + 1;
    ASSERT_TRUE(tick(interval, true));
    ASSERT_TRUE(ioThreadIdle(view->context));
    EXPECT_FALSE(QFileInfo::exists(layerFile()));
    ASSERT_TRUE(tick(interval, false));
    ASSERT_TRUE(ioThreadIdle(view->context));
    EXPECT_TRUE(QFileInfo(layerFile()).isFile());
    EXPECT_EQ(view->lastModifiedAt.load(), editAt);
    ASSERT_TRUE(orv::test::drainAsyncThread(view));
    ASSERT_TRUE(orv::test::drainHostPosts(view));
    EXPECT_EQ(callback.calls().count(alert), 1);
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->lastModifiedAt = 0;
        view->saveClockMs = {};
    }));
}

TEST(DraftKill, ADraftKilledInTheMiddleOfSavesHoldsAWholeSaveEveryTime)
{
    QTemporaryDir dir(orv::test::workDir() + QStringLiteral("/draft-kill-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/OrvinaPRO_Kill");
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::shared_ptr<SaveBufferCache> cache = SaveBufferCache::create();
    int completed = 1;
    int cutShort = 0; // kills that left a temporary file behind
    ASSERT_TRUE(orv::test::kill::saveRound(folder, completed, cache));

    QRandomGenerator random(20261214);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(testing::Message() << "kill " << round << " after save " << completed);
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(orv::test::builtFile(ORV_DRAFT_KILL_CHILD), {folder, QString::number(completed + 1)});
        ASSERT_TRUE(child.waitForStarted(30000));
        ASSERT_TRUE(child.waitForReadyRead(30000));
        // Let it run into a random part of some save: a random number of
        // output lines, then a random number of bytes written.
        const int lines = int(random.bounded(3));
        QByteArray out;
        while (out.count('\n') < 1 + lines && child.state() == QProcess::Running) {
            if (!child.waitForReadyRead(30000))
                break;
            out += child.readAllStandardOutput();
        }
        const QString layers = folder + QStringLiteral("/layers");
        const qint64 until = random.bounded(200000);
        // Whether the bytes arrive before the random deadline does not matter.
        (void)QTest::qWaitFor([&] {
            qint64 written = 0;
            for (const QFileInfo& f : QDir(layers).entryInfoList(QDir::Files))
                if (f.fileName().endsWith(QStringLiteral("_tmp")))
                    written += f.size();
            return written >= until;
        }, int(random.bounded(50)));
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(30000));
        out += child.readAllStandardOutput();
        ASSERT_FALSE(out.contains("failed")) << out.constData();
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("done "))
                completed = std::max(completed, line.mid(5).toInt());

        // Every file holds the last complete save or the one being written.
        // Leftovers of the write the kill cut short.
        const QStringList everything = QDir(folder).entryList(QDir::Files) + QDir(layers).entryList(QDir::Files);
        if (std::any_of(everything.begin(), everything.end(), [](const QString& name) {
                return name.endsWith(QStringLiteral("_tmp"))
                    || (name.contains(QLatin1Char('.')) && !name.endsWith(QStringLiteral(".dat")));
            }))
            ++cutShort;

        DraftEntity loaded;
        ASSERT_TRUE(loadDraft(loaded, folder));
        EXPECT_TRUE(loaded.unreadableParts.isEmpty()) << loaded.unreadableParts.join(' ').toStdString();
        const ExportDraftInfo& info = loaded.exportInfo;
        const int title = QString::fromStdString(info.title()).mid(6).toInt();
        EXPECT_TRUE(title == completed || title == completed + 1) << title;
        EXPECT_EQ(info.painttime(), title);
        // The info and the document record come from one and the same save.
        EXPECT_EQ(loaded.autoDrawData.drawlinecount(), title);
        const std::optional<int> pixels = orv::test::kill::layerRound(folder, completed, completed + 1);
        EXPECT_TRUE(pixels.has_value());
    }
    EXPECT_GT(completed, 1);
    RecordProperty("killsLeavingATemporaryFile", cutShort);
}
