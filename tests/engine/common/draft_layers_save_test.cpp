// Saving the GPU canvases of a draft into its layer pixel files, read back
// from Mesa: round trips of every format and size, the save of a whole draft
// with its verification, deletions and pruning, and the failures that must
// keep a layer's existing file.
#include "ActionFragment.h"
#include "ActionManager.h"
#include "DraftEntity.h"
#include "FileHelper.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "LayerItemRegistry.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "DrawInfo.h"
#include "SaveDraftLayersDataUtil.h"
#include "TaskQueueThread.h"
#include "file_test_util.h"
#include "layer_file_test_util.h"
#include "layer_test_support.h"
#include "pdata_test_util.h"
#include "shader_test_support.h"

#include <gtest/gtest.h>

#include <QDir>

#include <malloc.h>

#include <chrono>
#include <thread>
#include <cmath>
#include <future>
#include <memory>

using namespace orv::test;

namespace {
constexpr int kSide = 16;

class DraftLayersSaveTest : public ShaderGLTest {
protected:
    void SetUp() override
    {
        ShaderGLTest::SetUp();
        harness = std::make_unique<LayerTreeHarness>();
        entity.folderPath = freshDir("gl-draft");
        harness->context->draft = &entity;
        util = std::make_unique<SaveDraftLayersDataUtil>(harness->context.get());
        layers = entity.getLayersDirPath();
    }
    void TearDown() override
    {
        waitForIo();
        util.reset();
        delete selection;
        selection = nullptr;
        harness.reset();
    }

    // The IO thread has run every job posted so far.
    void waitForIo()
    {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> ran = done->get_future();
        harness->context->ioThread->post([done] { done->set_value(); });
        ASSERT_EQ(ran.wait_for(std::chrono::seconds(120)), std::future_status::ready);
    }

    // Noise in the canvas rect (y down); the rest left as it is.
    static void paint(OrvCanvas* canvas, const OrvRect& rect, uint64_t seed)
    {
        const int w = int(rect.right - rect.left);
        const int h = int(rect.bottom - rect.top);
        Picture block(w, h, canvas->isR8() ? 1 : 4);
        fillNoise(block, 0, 0, w, h, seed);
        if (!canvas->isR8()) {
            for (int i = 3; i < block.size(); i += 4)
                block.bytes[size_t(i)] |= 1; // every pixel counts
        }
        ASSERT_TRUE(canvas->setTextureData(block.bytes.data(), block.size(), int(rect.left),
                                           canvas->height() - int(rect.bottom), w, h));
    }
    LayerOrGroupItem* paintedLayer(const QString& id, const OrvRect& rect, uint64_t seed)
    {
        LayerOrGroupItem* item = harness->layer(id);
        paint(item->getLayerCanvas(false), rect, seed);
        item->layer->setContentRect(rect);
        item->getLayerCanvas(false)->setModified(true);
        return item;
    }
    QString file(const QString& name) const { return layers + '/' + name; }
    QStringList files() const
    {
        QStringList names = QDir(layers).entryList(QDir::Files);
        names.sort();
        return names;
    }
    SaveLayerDataResult saveAll(bool incremental = false, const std::atomic<int>* cancel = nullptr)
    {
        OrvRect selectionRect;
        const SaveLayerDataResult result =
            util->saveDraftLayers_run_on_gl_thread(selection, selectionRect, kSide, kSide, cancel, incremental);
        waitForIo();
        return result;
    }

    std::unique_ptr<LayerTreeHarness> harness;
    DraftEntity entity;
    std::unique_ptr<SaveDraftLayersDataUtil> util;
    QString layers;
    Layer* selection = nullptr;
};

// Layers of both stored formats, empty, full and with a small content rect,
// at one pixel and at the largest canvas the engine allows.
TEST_F(DraftLayersSaveTest, EveryStoredFormatAndSizeRoundTripsByteForByte)
{
    // A picture of the largest size is 144 MB, and a fresh block of that
    // size takes seconds to fault in on a virtual machine: the large blocks
    // of the test and of the saver come from the heap, each case reusing
    // the pages of the one before.
    struct LargeBlocksReused {
        LargeBlocksReused()
        {
            mallopt(M_MMAP_THRESHOLD, 256 << 20);
            mallopt(M_TRIM_THRESHOLD, 1 << 30);
        }
        ~LargeBlocksReused()
        {
            mallopt(M_MMAP_THRESHOLD, 128 << 10);
            mallopt(M_TRIM_THRESHOLD, 128 << 10);
            malloc_trim(0);
        }
    } reused;
    enum Content { Empty, Full, Small };
    struct Case {
        int format;
        int side;
        Content content;
    };
    std::vector<Case> cases;
    for (int format : {RGBA8, R8})
        for (int side : {1, 6000})
            for (Content content : {Empty, Full, Small})
                cases.push_back({format, side, content});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " side " << c.side << " content " << c.content);
        const bool mask = c.format == R8;
        const int bpp = mask ? 1 : 4;
        auto canvas = std::make_unique<OrvCanvas>(harness->context.get());
        canvas->isMask = mask;
        ASSERT_TRUE(canvas->resize(c.side, c.side, c.format));

        // The source in GL rows: masks reveal all where nothing is drawn.
        Picture source(c.side, c.side, bpp, mask ? 255 : 0);
        OrvRect rect(0, 0, float(c.side), float(c.side)); // y down
        if (c.content == Full) {
            fillNoise(source, 0, 0, c.side, c.side, 5);
        } else if (c.content == Small) {
            rect = c.side == 1 ? OrvRect(0, 0, 1, 1) : OrvRect(1234, 2345, 1301, 2398);
            fillNoise(source, int(rect.left), c.side - int(rect.bottom), int(rect.right - rect.left),
                      int(rect.bottom - rect.top), 6);
        }
        ASSERT_TRUE(canvas->setTextureData(source.bytes.data(), source.size(), 0, 0, c.side, c.side));
        LayerInfo record;
        record.set_id("layer");
        record.set_flipx(true);

        const int64_t budget = SaveDraftLayersDataUtil::stripByteBudget(c.side, c.side);
        ASSERT_EQ(util->saveDraftLayer_run_on_gl_thread(&record, canvas.get(), file("layer"), rect, budget, !mask,
                                                        nullptr),
                  0);
        EXPECT_FALSE(canvas->isModified());
        waitForIo();

        const Loaded loaded = loadLayerFile(file("layer"), bpp);
        ASSERT_TRUE(loaded.ok) << loaded.why.toStdString();
        const int w = int(rect.right - rect.left);
        const int h = int(rect.bottom - rect.top);
        const int64_t strips = (int64_t(bpp) * w * h + budget - 1) / budget;
        EXPECT_EQ(loaded.sections, strips);
        // The stored block, byte for byte; nothing else.
        Picture expected(c.side, c.side, bpp);
        const int y0 = c.side - int(rect.bottom);
        for (int row = y0; row < y0 + h; ++row)
            std::memcpy(expected.at(int(rect.left), row), source.at(int(rect.left), row), size_t(w) * bpp);
        EXPECT_TRUE(loaded.picture.bytes == expected.bytes);

        DraftIOHelpder io;
        ASSERT_EQ(io.openForRead(file("layer")), "orv");
        EXPECT_EQ(io.width(), c.side);
        EXPECT_EQ(io.height(), c.side);
        EXPECT_TRUE(io.flipX());
        EXPECT_FALSE(io.flipY());
        // Layers carry the bounds of what counts; masks carry none.
        const std::optional<OrvRect> opaque = mask ? std::nullopt
                                                   : computeOpaqueRect(RGBA8, source.bytes.data(), 0, 0, c.side,
                                                                       c.side);
        if (!opaque) {
            EXPECT_TRUE(io.contentRect().isEmpty());
        } else {
            EXPECT_EQ(io.contentRect().left, opaque->left);
            EXPECT_EQ(io.contentRect().right, opaque->right);
            EXPECT_EQ(io.contentRect().top, c.side - opaque->top);
            EXPECT_EQ(io.contentRect().bottom, c.side - opaque->bottom);
        }
    }
}

TEST_F(DraftLayersSaveTest, FormatsTheFileCannotHoldAreRefusedAndTheOldFileStays)
{
    writeFile(file("wide"), "old");
    for (int format : {RGBA16F, RG32F}) {
        SCOPED_TRACE(format);
        auto canvas = std::make_unique<OrvCanvas>(harness->context.get());
        ASSERT_TRUE(canvas->resize(8, 8, format));
        canvas->setModified(true);
        EXPECT_EQ(util->saveDraftLayer_run_on_gl_thread(nullptr, canvas.get(), file("wide"), OrvRect(0, 0, 8, 8),
                                                        256, true, nullptr),
                  3);
        EXPECT_TRUE(canvas->isModified());
    }
    waitForIo();
    EXPECT_EQ(readFile(file("wide")), "old");
}

TEST_F(DraftLayersSaveTest, CancelAndEmptyBlocks)
{
    LayerOrGroupItem* item = paintedLayer("L", OrvRect(0, 0, 8, 8), 1);
    OrvCanvas* canvas = item->getLayerCanvas(false);
    std::atomic<int> cancel{1};
    EXPECT_EQ(util->saveDraftLayer_run_on_gl_thread(&item->getLayerInfo(), canvas, file("L"), OrvRect(0, 0, 8, 8),
                                                    64, true, &cancel),
              0);
    EXPECT_TRUE(canvas->isModified());

    // Cancelled while a strip is read back.
    cancel = 0;
    util->faultSeams.readBack = [&cancel](const OrvCanvas&) {
        cancel = 1;
        return true;
    };
    EXPECT_EQ(util->saveDraftLayer_run_on_gl_thread(&item->getLayerInfo(), canvas, file("L"), OrvRect(0, 0, 8, 8),
                                                    64, true, &cancel),
              1);
    EXPECT_TRUE(canvas->isModified());
    util->faultSeams.readBack = {};

    for (const OrvRect& rect : {OrvRect(3, 3, 3, 9), OrvRect(2, 5, 9, 5), OrvRect(20, 20, 30, 30)})
        EXPECT_EQ(util->saveDraftLayer_run_on_gl_thread(nullptr, canvas, file("L"), rect, 64, true, nullptr), 2);
    waitForIo();
    EXPECT_FALSE(QFileInfo::exists(file("L")));
}

TEST_F(DraftLayersSaveTest, SavingADraftWritesChangedCanvasesAndDeletesEmptyOnes)
{
    LayerOrGroupItem* drawn = paintedLayer("L1", OrvRect(2, 3, 10, 12), 1);
    ASSERT_TRUE(drawn->layer->createMask());
    const uint8_t hidden[4] = {0, 0, 0, 0};
    drawn->getLayerCanvas(true)->setTextureData(hidden, 4, 1, 1, 2, 2);
    // GL rows and columns 0..3.
    drawn->layer->setCanvasContentRect(OrvRect(0, kSide - 4, 4, kSide), true);

    // Empty rect over an existing file, nothing on the GPU: the file goes.
    LayerOrGroupItem* cleared = harness->layer("L2");
    cleared->getLayerCanvas(false)->setModified(true);
    writeFile(file("L2"), "stale pixels");
    // Empty rect over an existing file, pixels on the GPU: the rect is found
    // again and the canvas saved.
    LayerOrGroupItem* lost = paintedLayer("L3", OrvRect(4, 4, 6, 7), 3);
    lost->layer->setContentRect(OrvRect());
    writeFile(file("L3"), "old pixels");
    harness->group("G1");
    writeFile(file("G1_m"), "mask of a group without one");
    writeFile(file("L2_m"), "mask of a layer without one");

    const SaveLayerDataResult result = saveAll();
    EXPECT_EQ(result.toSave, 4);
    EXPECT_EQ(result.saved, 3);
    EXPECT_EQ(result.failed, 0);
    EXPECT_FALSE(result.incomplete);
    EXPECT_GE(result.deleted, 4);
    EXPECT_EQ(files(), QStringList({"L1", "L1_m", "L3"}));
    for (LayerOrGroupItem* item : {drawn, cleared, lost})
        EXPECT_FALSE(item->getLayerCanvas(false)->isModified());
    EXPECT_FALSE(drawn->getLayerCanvas(true)->isModified());

    Loaded l3 = loadLayerFile(file("L3"), 4);
    ASSERT_TRUE(l3.ok);
    EXPECT_EQ(l3.contentRect.left, 4);
    EXPECT_EQ(l3.contentRect.top, 4);
    EXPECT_EQ(l3.contentRect.right, 6);
    EXPECT_EQ(l3.contentRect.bottom, 7);
    Loaded mask = loadLayerFile(file("L1_m"), 1);
    ASSERT_TRUE(mask.ok);
    EXPECT_EQ(*mask.picture.at(0, 0), 255);
    EXPECT_EQ(*mask.picture.at(3, 3), 255);
    EXPECT_EQ(*mask.picture.at(1, 1), 0);
    EXPECT_EQ(*mask.picture.at(2, 2), 0);
}

TEST_F(DraftLayersSaveTest, AFailedReadBackKeepsTheLayersFile)
{
    struct Case {
        const char* name;
        bool emptyRect; // the failure hits the verification read
    };
    for (const Case& c : {Case{"strip read", false}, Case{"verification read", true}}) {
        SCOPED_TRACE(c.name);
        util->knownLayerFiles.clear(); // as in a view that just opened the draft
        LayerOrGroupItem* item = paintedLayer(c.emptyRect ? "V" : "S", OrvRect(1, 1, 5, 5), 2);
        const QString id = item->getId();
        if (c.emptyRect)
            item->layer->setContentRect(OrvRect());
        writeFile(file(id), "good old pixels");
        writeFile(file("unused"), "pruned only after a complete save");
        util->faultSeams.readBack = [](const OrvCanvas&) { return false; };

        const SaveLayerDataResult result = saveAll();
        EXPECT_EQ(result.failed, 1);
        EXPECT_EQ(result.lastError, 3);
        EXPECT_EQ(result.saved, 0);
        EXPECT_EQ(readFile(file(id)), "good old pixels");
        EXPECT_TRUE(item->getLayerCanvas(false)->isModified());
        EXPECT_TRUE(QFileInfo::exists(file("unused")));

        // The next save, with the pixels readable, writes the layer.
        util->faultSeams.readBack = {};
        const SaveLayerDataResult again = saveAll();
        EXPECT_EQ(again.failed, 0);
        EXPECT_TRUE(loadLayerFile(file(id), 4).ok);
        EXPECT_FALSE(QFileInfo::exists(file("unused")));
        harness->manager->deleteItem(item);
        saveAll();
    }
}

// The write is on its way while the strips are read back: a read-back that
// fails or is cancelled after the first strips leaves the old file whole and
// no "_tmp" file, and is told by its code alone, not as a failed write.
TEST_F(DraftLayersSaveTest, AReadBackStoppingAfterItsFirstStripsKeepsTheOldFile)
{
    struct Case {
        const char* name;
        int stopAt; // the read-back of this strip (from 0) fails or is cancelled
        bool cancel;
        int code;
    };
    for (const Case& c : {Case{"second strip fails", 1, false, 3}, Case{"last strip fails", 3, false, 3},
                          Case{"cancelled at the third", 2, true, 1}}) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("P%1").arg(c.stopAt);
        LayerOrGroupItem* item = paintedLayer(id, OrvRect(0, 0, 8, 8), 6);
        OrvCanvas* canvas = item->getLayerCanvas(false);
        writeFile(file(id), "good old pixels");
        std::atomic<int> cancel{0};
        int reads = 0;
        util->faultSeams.readBack = [&](const OrvCanvas&) {
            if (reads++ != c.stopAt)
                return true;
            if (c.cancel)
                cancel = 1;
            return c.cancel;
        };
        // 64 bytes a strip: four strips of two columns.
        EXPECT_EQ(util->saveDraftLayer_run_on_gl_thread(&item->getLayerInfo(), canvas, file(id),
                                                        OrvRect(0, 0, 8, 8), 64, true, &cancel),
                  c.code);
        util->faultSeams.readBack = {};
        EXPECT_EQ(reads, c.stopAt + 1);
        waitForIo();
        EXPECT_EQ(util->flushFileJobs(), 0);
        EXPECT_EQ(readFile(file(id)), "good old pixels");
        EXPECT_FALSE(QFileInfo::exists(file(id + "_tmp")));
        EXPECT_TRUE(canvas->isModified());
        EXPECT_FALSE(harness->view.jobNames.contains("saveDraftLayer-io-fail"));

        // The next save writes the layer.
        EXPECT_EQ(util->saveDraftLayer_run_on_gl_thread(&item->getLayerInfo(), canvas, file(id),
                                                        OrvRect(0, 0, 8, 8), 64, true, nullptr),
                  0);
        waitForIo();
        const Loaded loaded = loadLayerFile(file(id), 4);
        EXPECT_TRUE(loaded.ok) << loaded.why.toStdString();
        EXPECT_EQ(loaded.sections, 4);
        EXPECT_FALSE(canvas->isModified());
        harness->manager->deleteItem(item);
    }
}

TEST_F(DraftLayersSaveTest, AFailedWriteKeepsTheOldFileAndMarksTheCanvasAgain)
{
    LayerOrGroupItem* item = paintedLayer("L1", OrvRect(0, 0, 16, 16), 4);
    writeFile(file("L1"), "old pixels");
    util->faultSeams.section = [](const QString&, int index) { return index == 0 ? 3 : 0; };
    const SaveLayerDataResult result = saveAll();
    EXPECT_EQ(result.saved, 1); // the read-back went well; the write failed later
    EXPECT_EQ(readFile(file("L1")), "old pixels");
    EXPECT_FALSE(item->getLayerCanvas(false)->isModified());
    ASSERT_TRUE(harness->view.jobNames.contains("saveDraftLayer-io-fail"));
    harness->view.runJobs();
    EXPECT_TRUE(item->getLayerCanvas(false)->isModified());

    util->faultSeams.section = {};
    saveAll();
    EXPECT_TRUE(loadLayerFile(file("L1"), 4).ok);
    EXPECT_FALSE(QFileInfo::exists(file("L1_tmp")));
}

TEST_F(DraftLayersSaveTest, IncrementalSavesOneCanvasPerCall)
{
    LayerOrGroupItem* a = paintedLayer("A", OrvRect(0, 0, 4, 4), 1);
    LayerOrGroupItem* b = paintedLayer("B", OrvRect(4, 4, 8, 8), 2);
    SaveLayerDataResult result = saveAll(true);
    EXPECT_EQ(result.toSave, 2);
    EXPECT_EQ(result.saved, 1);
    EXPECT_TRUE(result.incomplete);
    EXPECT_NE(a->getLayerCanvas(false)->isModified(), b->getLayerCanvas(false)->isModified());
    result = saveAll(true);
    EXPECT_EQ(result.saved, 1);
    EXPECT_FALSE(result.incomplete);
    EXPECT_EQ(files(), QStringList({"A", "B"}));
}

TEST_F(DraftLayersSaveTest, ACancelledSaveKeepsEverythingForLater)
{
    LayerOrGroupItem* a = paintedLayer("A", OrvRect(0, 0, 4, 4), 1);
    writeFile(file("stray"), "x");
    const std::atomic<int> cancel{1};
    const SaveLayerDataResult result = saveAll(false, &cancel);
    EXPECT_EQ(result.saved, 0);
    EXPECT_TRUE(result.incomplete);
    EXPECT_TRUE(a->getLayerCanvas(false)->isModified());
    EXPECT_TRUE(QFileInfo::exists(file("stray")));
}

TEST_F(DraftLayersSaveTest, FilesOfDeletedLayersArePrunedUnlessTheFrameClipboardHoldsThem)
{
    paintedLayer("A", OrvRect(0, 0, 4, 4), 1);
    LayerOrGroupItem* b = paintedLayer("B", OrvRect(0, 0, 4, 4), 2);
    LayerOrGroupItem* c = paintedLayer("C", OrvRect(0, 0, 4, 4), 3);
    writeFile(file("foreign"), "present when the view opened");
    saveAll();
    EXPECT_EQ(files(), QStringList({"A", "B", "C"}));

    util->frameClipboardHoldsLayerFile = [](const QString& name) { return name == "C"; };
    harness->manager->deleteItem(b);
    harness->manager->deleteItem(c);
    saveAll();
    EXPECT_EQ(files(), QStringList({"A", "C"}));
}

TEST_F(DraftLayersSaveTest, TheSelectionFileFollowsTheSelection)
{
    selection = Layer::create(harness->context.get(), false);
    selection->setId("sellayer");
    ASSERT_TRUE(selection->resize(kSide, kSide, RGBA8));
    paint(selection->getCanvas(false), OrvRect(3, 3, 9, 9), 7);
    selection->getCanvas(false)->setModified(true);

    OrvRect rect(3, 3, 40, 9); // clipped in place to the canvas
    SaveLayerDataResult result = util->saveDraftLayers_run_on_gl_thread(selection, rect, kSide, kSide, nullptr, false);
    waitForIo();
    EXPECT_EQ(result.saved, 1);
    EXPECT_EQ(rect.right, kSide);
    EXPECT_TRUE(loadLayerFile(file("sellayer"), 4).ok);

    selection->getCanvas(false)->setModified(true);
    OrvRect none;
    result = util->saveDraftLayers_run_on_gl_thread(selection, none, kSide, kSide, nullptr, false);
    waitForIo();
    EXPECT_EQ(result.deleted, 1);
    EXPECT_FALSE(selection->getCanvas(false)->isModified());
    EXPECT_FALSE(QFileInfo::exists(file("sellayer")));
}

TEST_F(DraftLayersSaveTest, LayerIdsThatLeaveTheFolderAreRefused)
{
    LayerOrGroupItem* item = paintedLayer("../escape", OrvRect(0, 0, 4, 4), 1);
    const SaveLayerDataResult result = saveAll();
    EXPECT_EQ(result.failed, 1);
    EXPECT_TRUE(item->getLayerCanvas(false)->isModified());
    EXPECT_FALSE(QFileInfo::exists(entity.folderPath + "/escape"));
}
TEST_F(DraftLayersSaveTest, TheUndoListIsReadOnTheRenderThread)
{
    ActionManager actions(harness->context.get());
    harness->context->actionManager = &actions;
    PlacePhotoAction photo;
    photo.set_imagepath("undo.png");
    photo.set_type(1);
    ActionFragment fragment(nullptr, 1, std::make_unique<google::protobuf::Any>(wrapped(packed(photo))));
    actions.keys[3].undo.push_back(&fragment);
    const QStringList expected{entity.folderPath + "/photos/undo.png"};

    QStringList type0;
    QStringList type1;
    util->collectReferencedFiles(3, type0, type1);
    EXPECT_TRUE(type0.isEmpty());
    EXPECT_EQ(type1, expected);

    // On the IO thread the list is borrowed from the render thread.
    QStringList fromIo;
    harness->context->ioThread->post([&] {
        QStringList unused;
        util->collectReferencedFiles(3, unused, fromIo);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (harness->view.runJobs() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    waitForIo();
    EXPECT_EQ(fromIo, expected);
    harness->context->actionManager = nullptr;
}

TEST_F(DraftLayersSaveTest, AViewsStorageObjectPutsAParkedDraftBack)
{
    // The fixture's own storage object looks for broken swaps on the IO
    // thread; it must be done before this one breaks off, or it drops the
    // new swap's note while the swap is still under way.
    waitForIo();
    const QString draft = freshDir("parked-draft");
    writeFile(draft + "/paint_as.dat", "keep me");
    const QString copy = DraftRestorePoint::folder() + "/restore_point";
    QDir().mkpath(copy);
    ASSERT_FALSE(replaceFolder(copy, draft, [](FolderSwapStep step) {
        return step == FolderSwapStep::MoveSourceIn ? FolderSwapFault::Die : FolderSwapFault::None;
    }));
    ASSERT_FALSE(QFileInfo::exists(draft));
    util = std::make_unique<SaveDraftLayersDataUtil>(harness->context.get());
    waitForIo();
    EXPECT_EQ(readFile(draft + "/paint_as.dat"), "keep me");
    FileHelper::deletePath(copy);
}
} // namespace

// --- Preparing a save snapshot and the draft's action queries ---

namespace {
class PrepareSaveTest : public DraftLayersSaveTest {
protected:
    void SetUp() override
    {
        DraftLayersSaveTest::SetUp();
        PaintContext* c = harness->context.get();
        params = std::make_unique<PaintParams>(c);
        params->canvasWidth = 1000;
        params->canvasHeight = 500;
        c->params = params.get();
        actions = std::make_unique<ActionManager>(c);
        c->actionManager = actions.get();
        entity.paintContext = c;
        util->prepareLinks.isViewReady = [this] { return ready; };
        harness->layer("a");
        harness->layer("b");
    }
    void TearDown() override
    {
        PaintContext* c = harness->context.get();
        c->actionManager = nullptr;
        c->params = nullptr;
        entity.paintContext = nullptr;
        actions.reset();
        params.reset();
        fragments.clear();
        DraftLayersSaveTest::TearDown();
    }
    std::unique_ptr<SaveStorageData> prepare(int coverW, int coverH, bool touch, bool reopen = false)
    {
        return util->prepareSaveStorageData(coverW, coverH, false, true, false, touch, reopen);
    }
    // A fragment numbered n whose action is named "n<n>".
    ActionFragment* fragment(int n)
    {
        auto action = std::make_unique<google::protobuf::Any>();
        action->set_type_url("n" + std::to_string(n));
        fragments.push_back(std::make_unique<ActionFragment>(nullptr, n, std::move(action)));
        return fragments.back().get();
    }

    bool ready = true;
    std::unique_ptr<PaintParams> params;
    std::unique_ptr<ActionManager> actions;
    std::vector<std::unique_ptr<ActionFragment>> fragments;
};
} // namespace

TEST_F(PrepareSaveTest, TheSnapshotCarriesThisSavesFactsAndKeepsAStoredCoverForNoSize)
{
    entity.exportInfo.set_coverwidth(320);
    entity.exportInfo.set_coverheight(160);
    entity.exportInfo.set_syncpos(9);
    entity.exportInfo.set_isautosave(true);
    entity.exportInfo.set_paintver(50);
    entity.autoDrawData.set_maxlayercount(120);
    entity.autoDrawData.set_maxmem(77);
    entity.autoDrawData.set_finalmem(66);
    entity.autoDrawData.set_maxcanvassize(6000);

    struct Case {
        int w, h;
        int storedW, storedH;
    };
    for (const Case& c : {Case{-1, -1, 320, 160}, Case{0, 40, 320, 160}, Case{40, 0, 320, 160},
                          Case{30, 20, 30, 20}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        std::unique_ptr<SaveStorageData> ssd = prepare(c.w, c.h, false);
        ASSERT_NE(ssd, nullptr);
        const ExportDraftInfo& info = ssd->exportInfo;
        EXPECT_EQ(info.coverwidth(), c.storedW);
        EXPECT_EQ(info.coverheight(), c.storedH);
        EXPECT_FALSE(info.isautosave());
        EXPECT_EQ(info.paintver(), 49);
        EXPECT_EQ(info.canvaswidth(), 1000);
        EXPECT_EQ(info.canvasheight(), 500);
        EXPECT_EQ(info.layercount(), 2);
        EXPECT_EQ(info.maxlayercount(), 120);
        EXPECT_EQ(info.maxmem(), 77);
        EXPECT_EQ(info.finalmem(), 66);
        EXPECT_EQ(info.maxcanvassize(), 6000);
        EXPECT_EQ(info.lastsavesynpos(), 9);
        EXPECT_EQ(ssd->drawData.canvaswidth(), 1000);
        EXPECT_EQ(ssd->drawData.canvasheight(), 500);
        EXPECT_FALSE(ssd->drawData.has_afundoredo4reopen());
    }
}

TEST_F(PrepareSaveTest, OnlyATouchingSaveMovesAStoredModificationTime)
{
    entity.exportInfo.set_modifytime(0);
    ASSERT_NE(prepare(-1, -1, false), nullptr);
    const int64_t first = entity.exportInfo.modifytime();
    EXPECT_GT(first, 0);
    entity.exportInfo.set_modifytime(first - 5000);
    ASSERT_NE(prepare(-1, -1, false), nullptr);
    EXPECT_EQ(entity.exportInfo.modifytime(), first - 5000);
    ASSERT_NE(prepare(-1, -1, true), nullptr);
    EXPECT_GE(entity.exportInfo.modifytime(), first);
}

TEST_F(PrepareSaveTest, FragmentsOfEveryKeyComeOutByActionNumber)
{
    actions->keys[0].undo = {fragment(1), fragment(4)};
    actions->keys[1].undo = {fragment(3)};
    actions->keys[1].notUndoable = {fragment(2)};
    actions->keys[1].redo = {fragment(5)}; // redo steps are not part of the record
    std::unique_ptr<SaveStorageData> ssd = prepare(-1, -1, false);
    ASSERT_NE(ssd, nullptr);
    std::vector<std::string> order;
    for (const auto& action : ssd->drawData.redoundoactions())
        order.push_back(action.type_url());
    EXPECT_EQ(order, (std::vector<std::string>{"n1", "n2", "n3", "n4"}));
}

TEST_F(PrepareSaveTest, ANotReadyViewGetsNoSnapshotAndChangesNothing)
{
    ready = false;
    entity.exportInfo.set_paintver(50);
    EXPECT_EQ(prepare(30, 20, true), nullptr);
    EXPECT_EQ(entity.exportInfo.paintver(), 50);
    EXPECT_EQ(entity.exportInfo.coverwidth(), 0);
    util->prepareLinks = {};
    EXPECT_EQ(prepare(30, 20, true), nullptr);
}

TEST_F(PrepareSaveTest, AudioSlicesAreSyncedOnlyWhenThereIsAudio)
{
    int synced = 0;
    bool slices = false;
    util->prepareLinks.syncAudioDataToDraft = [&synced] { ++synced; };
    util->prepareLinks.hasAudioSlices = [&slices] { return slices; };
    ASSERT_NE(prepare(-1, -1, false), nullptr);
    EXPECT_EQ(synced, 0);
    slices = true;
    ASSERT_NE(prepare(-1, -1, false), nullptr);
    EXPECT_EQ(synced, 1);
    slices = false;
    entity.audioData = std::make_unique<AudioData>();
    ASSERT_NE(prepare(-1, -1, false), nullptr);
    EXPECT_EQ(synced, 2);
}

TEST_F(PrepareSaveTest, TheActionQueriesReadTheDraftsRecords)
{
    EXPECT_EQ(util->countDrawLines(), 0);
    EXPECT_FALSE(util->startsWithCanvasInit());
    *entity.drawData.add_allactions() = stroke("pen");
    *entity.autoDrawData.add_redoundoactions() = stroke("pen");
    EXPECT_EQ(util->countDrawLines(), 2);
    entity.autoDrawData.set_drawlinecount(7);
    EXPECT_EQ(util->countDrawLines(), 7);
    *entity.autoDrawData.add_allactions() = canvasInit();
    EXPECT_TRUE(util->startsWithCanvasInit());

    harness->context->draft = nullptr;
    EXPECT_EQ(util->countDrawLines(), 0);
    EXPECT_FALSE(util->startsWithCanvasInit());
    harness->context->draft = &entity;
}
