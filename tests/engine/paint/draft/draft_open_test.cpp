// Opening drafts into a real view: stored drafts built with the storage code
// in a temporary work root, new blank drafts, and the failures an opening
// reports.
#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "UndoCacheFolders.h"
#include "ViewSeams.h"
#include "common/DraftIOHelpder.h"
#include "common/FileHelper.h"
#include "common/TaskQueueThread.h"
#include "frames_fake_model_test.h"
#include "view_fixture.h"

#include <google/protobuf/util/message_differencer.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using orv::test::runOnRenderThread;

constexpr int kW = 64;
constexpr int kH = 48;
constexpr int kOpenWaitMs = 60000;

const QString kDataCorrupted = QStringLiteral("草稿数据损坏, 加载草稿错误!");
const QString kLayersCorrupted = QStringLiteral("图层数据损坏, 加载草稿错误!");
const QString kSomeSkipped = QStringLiteral("加载草稿时，部分图层数据损坏，已跳过！");
const QString kSizeUnsupported = QStringLiteral("系统不支持当前草稿尺寸");

QString hexId(int n)
{
    return QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('0'));
}

// A layer's stored pixels as the GL reads them back: rows bottom-up,
// premultiplied RGBA; painted across the columns [x0, x1) with a colour that
// varies by row so that a flipped or shifted upload shows.
QByteArray columns(int x0, int x1, uint8_t r, uint8_t g, uint8_t b)
{
    QByteArray bytes(kW * kH * 4, 0);
    for (int y = 0; y < kH; ++y) {
        for (int x = x0; x < x1; ++x) {
            uint8_t* p = reinterpret_cast<uint8_t*>(bytes.data()) + (y * kW + x) * 4;
            p[0] = r;
            p[1] = g;
            p[2] = uint8_t(b ^ (y & 7));
            p[3] = 255;
        }
    }
    return bytes;
}

// A mask: 255 except across the columns [x0, x1).
QByteArray maskHiding(int x0, int x1)
{
    QByteArray bytes(kW * kH, char(255));
    for (int y = 0; y < kH; ++y)
        for (int x = x0; x < x1; ++x)
            bytes[y * kW + x] = char(y & 3);
    return bytes;
}

// Writes a layer pixel file with the storage code, in two sections.
bool writeLayerFile(const QString& path, const QByteArray& full, int bytesPerPixel, bool flipX = false,
                    int width = kW, int height = kH)
{
    DraftIOHelpder io;
    if (!io.openForWrite(path, DraftIOHelpder::kCurrentVersion, width, height, true, flipX, false))
        return false;
    const int lower = height / 2;
    const int64_t lowerBytes = int64_t(width) * lower * bytesPerPixel;
    bool ok = io.writeNextSection(full.constData(), lowerBytes, 0, 0, width, lower) == 0;
    ok = io.writeNextSection(full.constData() + lowerBytes, full.size() - lowerBytes, 0, lower, width, height - lower)
            == 0
        && ok;
    io.setContentRect(std::nullopt);
    io.finishWrite();
    return ok;
}

LayerInfo layerRecord(const QString& id, const char* name, int no)
{
    LayerInfo r;
    r.set_id(id.toStdString());
    r.set_name(name);
    r.set_opacity(1.0f);
    r.set_visible(true);
    r.set_layerno(no);
    return r;
}

struct StoredLayer {
    LayerInfo record;
    QByteArray pixels; // empty for groups
    QByteArray mask;   // empty without a mask
};

// Every file of a folder with its bytes' hash.
std::map<QString, QByteArray> folderState(const QString& folder)
{
    std::map<QString, QByteArray> state;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            state[path] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return state;
}

class DraftOpenTest : public orv::test::ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_TRUE(root.isValid());
        orv::paths::setWorkRoot(root.path());
        orv::paths::createWorkFolders();
        savedReserve = OrvGLView::reserveMemory;
    }
    void TearDown() override
    {
        ViewTest::TearDown();
        OrvGLView::reserveMemory = savedReserve;
        drafts.clear();
    }

    // A draft folder with the records and layer files; stored (open kind 2).
    DraftEntity* storeDraft(const QString& name, const std::vector<StoredLayer>& layers,
                            const std::function<void(ExportDraftInfo&, DrawData&)>& edit = {})
    {
        const QString folder = QDir(orv::paths::draftsDir()).filePath(name);
        QDir().mkpath(folder + "/layers");
        ExportDraftInfo info;
        info.set_canvaswidth(kW);
        info.set_canvasheight(kH);
        info.set_initcanvaswidth(kW);
        info.set_initcanvasheight(kH);
        info.set_ratetype(7);
        info.set_paintver(49);
        info.set_compresslayerdata(false);
        DrawData record;
        record.set_v2data(true);
        record.set_canvaswidth(kW);
        record.set_canvasheight(kH);
        record.set_initcanvaswidth(kW);
        record.set_initcanvasheight(kH);
        record.set_canvasratetype(DrawData::SELF_DEFINE);
        record.set_bgishide(false);
        record.set_bgcolor(int32_t(0xFFFFFFFFu));
        record.set_createver(49);
        record.set_layercount(int32_t(layers.size()));
        MpLayers& tree = (*record.mutable_mplayers())[0];
        for (const StoredLayer& layer : layers) {
            *tree.add_layers() = layer.record;
            const QString id = QString::fromStdString(layer.record.id());
            if (!layer.pixels.isEmpty())
                EXPECT_TRUE(writeLayerFile(folder + "/layers/" + id, layer.pixels, 4, layer.record.flipx()));
            if (!layer.mask.isEmpty())
                EXPECT_TRUE(writeLayerFile(folder + "/layers/" + id + "_m", layer.mask, 1));
        }
        if (!layers.empty())
            record.set_activelayer(layers.back().record.id());
        if (edit)
            edit(info, record);
        EXPECT_TRUE(FileHelper::writeToFile(folder + "/paint_as.dat", &record));
        drafts.emplace_back(DraftEntity::fromFolderInfo(name, info));
        return drafts.back().get();
    }

    // Opens the draft on the view's IO thread, as the view interface does.
    bool open(DraftEntity* draft)
    {
        PaintContext* c = view->context;
        c->draft = draft;
        draft->paintContext = c;
        auto done = std::make_shared<std::atomic<bool>>(false);
        OrvGLView* v = view;
        c->ioThread->post([v, done] {
            v->initDraft_called_by_iothread();
            *done = true;
        });
        return QTest::qWaitFor([&] { return done->load(); }, kOpenWaitMs);
    }

    QString errorText() const { return view->context->errorMessage; }

    QByteArray canvasBytes(LayerOrGroupItem* item, bool mask)
    {
        QByteArray bytes;
        runOnRenderThread(view, [&] {
            OrvCanvas* canvas = item->isGroup() ? item->getGroupMaskCanvas() : item->getLayerCanvas(mask);
            if (!canvas)
                return;
            QByteArray data(kW * kH * (mask || item->isGroup() ? 1 : 4), 0);
            if (canvas->getTextureData(data.data(), data.size(), 0, 0, kW, kH))
                bytes = data;
        });
        return bytes;
    }

    LayerOrGroupItem* itemById(const QString& id)
    {
        LayerOrGroupItem* item = nullptr;
        runOnRenderThread(view, [&] { item = view->context->layerManager->getItemById(0, id, false); });
        return item;
    }

    int layerCount()
    {
        int count = -1;
        runOnRenderThread(view, [&] { count = int(view->context->layerManager->getLayers(0).size()); });
        return count;
    }

    bool told(const QString& line)
    {
        return QTest::qWaitFor([&] { return callback.calls().contains(line); }, 10000);
    }

    QTemporaryDir root;
    std::vector<std::unique_ptr<DraftEntity>> drafts;
    std::function<bool(int64_t, int)> savedReserve;
};

// The draft of the main cases, bottom to top: a layer; a group with a mask
// holding a multiply layer at half opacity with a layer mask and a clipping
// chain; a hidden layer; a locked layer.
std::vector<StoredLayer> richDraft()
{
    std::vector<StoredLayer> layers;
    StoredLayer red{layerRecord(hexId(1), "red", 1), columns(0, 16, 200, 10, 10), {}};
    layers.push_back(red);

    StoredLayer group{layerRecord(hexId(2), "group", 0), {}, maskHiding(40, 64)};
    group.record.set_isgroup(true);
    group.record.set_maskcreated(true);
    group.record.set_blendmodel(LayerInfo::GROUP_NORMAL);
    group.record.set_isexpanded(false);
    layers.push_back(group);

    StoredLayer multiply{layerRecord(hexId(3), "multiply", 2), columns(16, 32, 10, 180, 10), maskHiding(24, 32)};
    multiply.record.set_parentid(hexId(2).toStdString());
    multiply.record.set_blendmodel(LayerInfo::MULTIPLY);
    multiply.record.set_opacity(0.5f);
    multiply.record.set_maskcreated(true);
    layers.push_back(multiply);

    StoredLayer base{layerRecord(hexId(4), "base", 3), columns(32, 40, 10, 10, 200), {}};
    base.record.set_parentid(hexId(2).toStdString());
    base.record.set_clipmasktype(LayerInfo::MASK_BOTTOM);
    base.record.set_clipmaskgroupid(1);
    layers.push_back(base);

    StoredLayer clipped{layerRecord(hexId(5), "clipped", 4), columns(36, 48, 250, 250, 250), {}};
    clipped.record.set_parentid(hexId(2).toStdString());
    clipped.record.set_clipmasktype(LayerInfo::MASK_TOP);
    clipped.record.set_clipmaskgroupid(1);
    layers.push_back(clipped);

    StoredLayer hidden{layerRecord(hexId(6), "hidden", 5), columns(48, 56, 250, 250, 10), {}};
    hidden.record.set_visible(false);
    layers.push_back(hidden);

    StoredLayer locked{layerRecord(hexId(7), "locked", 6), columns(56, 64, 10, 250, 250), {}};
    locked.record.set_islock(true);
    layers.push_back(locked);
    return layers;
}

// Premultiplied RGBA of the composite at column x of GL row y.
std::array<int, 4> compositeAt(const QByteArray& frame, int x, int y)
{
    const auto* p = reinterpret_cast<const uint8_t*>(frame.constData()) + (y * kW + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void expectNear(const std::array<int, 4>& actual, const std::array<int, 4>& expected, const char* where)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[size_t(i)], expected[size_t(i)], 3) << where << " channel " << i;
}

TEST_F(DraftOpenTest, AStoredDraftOpensWithEveryLayerMaskAndRecord)
{
    const std::vector<StoredLayer> layers = richDraft();
    DraftEntity* draft = storeDraft(QStringLiteral("rich"), layers);
    ASSERT_NE(draft, nullptr);
    ASSERT_TRUE(open(draft));
    EXPECT_EQ(errorText(), QString());
    EXPECT_TRUE(view->draftLoaded);
    EXPECT_FALSE(view->dataCorrupted);
    EXPECT_EQ(view->canvasWidth, kW);
    EXPECT_EQ(view->canvasHeight, kH);
    // The render settings come from the loaded records.
    ASSERT_TRUE(view->draftSettings.has_value());
    EXPECT_EQ(view->draftSettings->createVer, 49);
    EXPECT_EQ(view->draftSettings->bgColor, 0xFFFFFFFFu);
    EXPECT_FALSE(view->draftSettings->bgIsHide);

    for (const StoredLayer& stored : layers) {
        const QString id = QString::fromStdString(stored.record.id());
        LayerOrGroupItem* item = itemById(id);
        ASSERT_NE(item, nullptr) << stored.record.name();
        if (!stored.pixels.isEmpty())
            EXPECT_EQ(canvasBytes(item, false), stored.pixels) << stored.record.name();
        if (!stored.mask.isEmpty())
            EXPECT_EQ(canvasBytes(item, true), stored.mask) << stored.record.name() << " mask";
        LayerInfo opened;
        QString parentId;
        runOnRenderThread(view, [&] {
            opened = item->getLayerInfo();
            parentId = item->getParentId();
        });
        std::string difference;
        google::protobuf::util::MessageDifferencer differ;
        differ.ReportDifferencesToString(&difference);
        EXPECT_TRUE(differ.Compare(stored.record, opened)) << stored.record.name() << ": " << difference;
        EXPECT_EQ(parentId, QString::fromStdString(stored.record.parentid())) << stored.record.name();
    }
    // Nothing restored counts as an edit.
    bool anyModified = true;
    runOnRenderThread(view, [&] {
        anyModified = false;
        view->context->layerManager->preorderTraversal(-1, [&](int, LayerOrGroupItem* item) {
            if (item->isLayer())
                anyModified = anyModified || item->layer->isCanvasModified(false) || item->layer->isCanvasModified(true);
            return true;
        }, false);
    });
    EXPECT_FALSE(anyModified);

    const QByteArray frame = orv::test::composeFrame(view, kW, kH);
    ASSERT_EQ(frame.size(), kW * kH * 4);
    const int y = 20; // GL row; the blue channel varies with it
    const int b = 20 & 7;
    // Over the white background: multiply at half opacity gives (255 + c) / 2.
    const std::array<int, 4> white{255, 255, 255, 255};
    expectNear(compositeAt(frame, 8, y), {200, 10, 10 ^ b, 255}, "plain layer");
    expectNear(compositeAt(frame, 20, y), {(255 + 10) / 2, (255 + 180) / 2, (255 + (10 ^ b)) / 2, 255},
               "multiply at half opacity");
    expectNear(compositeAt(frame, 28, y), white, "hidden by the layer mask");
    expectNear(compositeAt(frame, 34, y), {10, 10, 200 ^ b, 255}, "clipping base");
    expectNear(compositeAt(frame, 38, y), {250, 250, 250 ^ b, 255}, "clipped over its base");
    expectNear(compositeAt(frame, 44, y), white, "hidden by the group mask");
    expectNear(compositeAt(frame, 52, y), white, "hidden layer");
    expectNear(compositeAt(frame, 60, y), {10, 250, 250 ^ b, 255}, "locked layer");
}

TEST_F(DraftOpenTest, OpeningWiresTheDraftHooks)
{
    DraftEntity* draft = storeDraft(QStringLiteral("hooks"), {richDraft().front()});
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded);
    bool checked = false;
    runOnRenderThread(view, [&] {
        for (const orv::seams::Seam& seam : orv::seams::kSeams) {
            if (seam.installer == orv::seams::kDraftOpener)
                EXPECT_TRUE(orv::seams::isInstalled(*view, seam.name)) << std::string(seam.name);
        }
        checked = true;
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(view->context->autoSaveManager->undoDataDir(), orv::undo::getDraftUndoRedoDirPath(draft));
    EXPECT_FALSE(orv::undo::getDraftUndoRedoDirPath(draft).isEmpty());
    EXPECT_EQ(view->draftKind, 2);
    EXPECT_EQ(view->canvasRateType, 7);

    // "orvrefer://" names resolve inside the draft's own reference folder.
    const FileHelper::PathResolver resolve = FileHelper::recordPathResolver();
    ASSERT_NE(resolve, nullptr);
    const QString folder = QDir::cleanPath(orv::paths::referencesDir() + "/" + draft->getId());
    EXPECT_EQ(resolve(QStringLiteral("orvrefer://a.png")), folder + "/a.png");
    EXPECT_EQ(resolve(QStringLiteral("orvrefer://../x.png")), QString());
    EXPECT_EQ(resolve(QStringLiteral("orvrefer://../../drafts/x")), QString());
    EXPECT_EQ(resolve(QStringLiteral("/plain/path")), QStringLiteral("/plain/path"));

    // The statistics of the open draft follow its layers.
    EXPECT_EQ(view->openDraftData, &draft->autoDrawData);
    EXPECT_EQ(view->openDraftInfo, &draft->exportInfo);
}

TEST_F(DraftOpenTest, ADamagedLayerFileIsSkippedAndNoFileChanges)
{
    const std::vector<StoredLayer> layers = richDraft();
    DraftEntity* draft = storeDraft(QStringLiteral("damaged"), layers);
    // Cut the clipping base's file in the middle of its second section.
    const QString damaged = draft->getFilePath("layers/" + hexId(4));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() - 10));
    file.close();
    const auto before = folderState(draft->folderPath);

    ASSERT_TRUE(open(draft));
    EXPECT_EQ(errorText(), QString());
    EXPECT_TRUE(view->draftLoaded);
    EXPECT_TRUE(told("showInfo:" + kSomeSkipped));
    // The other layers opened whole.
    EXPECT_EQ(canvasBytes(itemById(hexId(1)), false), layers[0].pixels);
    EXPECT_EQ(canvasBytes(itemById(hexId(5)), false), layers[4].pixels);
    EXPECT_EQ(canvasBytes(itemById(hexId(3)), true), layers[2].mask);
    EXPECT_NE(itemById(hexId(4)), nullptr);
    EXPECT_EQ(folderState(draft->folderPath), before);
}

TEST_F(DraftOpenTest, EveryLayerFileDamagedFailsTheOpeningAndKeepsTheFiles)
{
    const std::vector<StoredLayer> layers{richDraft()[0], richDraft()[5]};
    DraftEntity* draft = storeDraft(QStringLiteral("alldamaged"), layers);
    for (const StoredLayer& layer : layers) {
        // A current file of another canvas size.
        const QString path = draft->getFilePath("layers/" + QString::fromStdString(layer.record.id()));
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(writeLayerFile(path, QByteArray(kW * 2 * kH * 4, 1), 4, false, kW * 2, kH));
    }
    const auto before = folderState(draft->folderPath);
    ASSERT_TRUE(open(draft));
    EXPECT_EQ(errorText(), kLayersCorrupted);
    EXPECT_FALSE(view->draftLoaded);
    EXPECT_FALSE(view->dataCorrupted);
    EXPECT_TRUE(told(QStringLiteral("showInfo:图层数据损坏")));
    EXPECT_EQ(folderState(draft->folderPath), before);
}

struct FailureCase {
    const char* name;
    std::function<void(ExportDraftInfo&, DrawData&)> edit;
    std::function<void(DraftEntity&)> damage;
    int64_t failingReservation; // 0: none fails; -1: the canvas blocks
    QString error;
    QString alert;
    bool corrupted;
    bool noLayers = false;
};

TEST_F(DraftOpenTest, FailedOpeningsSayWhyAndKeepTheFiles)
{
    const auto garbageRecords = [](DraftEntity& d) {
        QFile file(d.getFilePath("paint_as.dat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("\xff\xff\xff\xff not a record");
    };
    const auto wide = [](ExportDraftInfo& info, DrawData& record) {
        info.set_canvaswidth(6001);
        record.set_canvaswidth(6001);
    };
    const auto widePixel = [](ExportDraftInfo& info, DrawData& record) {
        info.set_canvaswidth(1100);
        record.set_canvaswidth(1100);
        record.set_pixelcanvas(true);
    };
    const std::vector<FailureCase> cases{
        {"records unreadable", {}, garbageRecords, 0, kDataCorrupted, {}, true},
        {"wider than the maximum side", wide, {}, 0, kSizeUnsupported, kSizeUnsupported, false},
        {"pixel canvas above 1024", widePixel, {}, 0, kSizeUnsupported, kSizeUnsupported, false},
        {"first probe", {}, {}, 204800, QStringLiteral("内存不足-1, 加载草稿失败!"), {}, false},
        {"second probe", {}, {}, 1048576, QStringLiteral("内存不足-2, 加载草稿失败!"), {}, false},
        {"third probe", {}, {}, 10485760, QStringLiteral("内存不足-3, 加载草稿失败!"), {}, false},
        {"canvas blocks", {}, {}, -1, QStringLiteral("内存不足-3, 加载草稿失败!"), {}, false},
        {"no layer record and no canvas set-up in the history", {}, {}, 0, kDataCorrupted, {}, true, true},
        // Auto-saved drafts are rebuilt by replay, which the engine lacks.
        {"auto-saved draft", [](ExportDraftInfo& info, DrawData&) { info.set_isautosave(true); }, {}, 0,
         QStringLiteral("暂不支持重建自动保存的草稿, 加载草稿失败!"), {}, false},
    };
    int n = 0;
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<StoredLayer> layers = c.noLayers ? std::vector<StoredLayer>{} : std::vector{richDraft().front()};
        DraftEntity* draft = storeDraft(QStringLiteral("failure%1").arg(n++), layers, c.edit);
        if (c.damage)
            c.damage(*draft);
        const int64_t canvasBlock = int64_t(draft->getCanvasWidth()) * draft->getCanvasHeight() * 4;
        const int64_t failing = c.failingReservation == -1 ? canvasBlock : c.failingReservation;
        OrvGLView::reserveMemory = [failing](int64_t size, int) { return size != failing; };
        const auto before = folderState(draft->folderPath);
        view->context->errorMessage.clear();
        view->draftLoaded = false;
        view->dataCorrupted = false;

        ASSERT_TRUE(open(draft));
        EXPECT_EQ(errorText(), c.error);
        EXPECT_FALSE(view->draftLoaded);
        EXPECT_EQ(view->dataCorrupted.load(), c.corrupted);
        if (!c.alert.isEmpty())
            EXPECT_TRUE(told("showAlert:" + c.alert));
        EXPECT_EQ(folderState(draft->folderPath), before);
    }
}

TEST_F(DraftOpenTest, NewBlankDraftsStartWithTheirLayers)
{
    struct Case {
        const char* name;
        bool wiggly;
        bool anim;
        int layers;
    };
    const Case cases[] = {{"ordinary", false, false, 1}, {"wiggly", true, false, 3}, {"animation", false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto frames = std::make_shared<orv::test::FakeFrameModel>();
        // Each kind in a view of its own.
        host.reset();
        host = std::make_unique<orv::test::ViewHostItem>(&callback);
        host->setParentItem(window()->contentItem());
        host->setSize(window()->size());
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->view() != nullptr; }, 10000));
        view = host->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->asyncThread.load() != 0; }, 10000));
        ASSERT_TRUE(runOnRenderThread(view, [&] { view->installLegacyFrameModel(frames); }));

        NewDraftParams params;
        params.width = kW;
        params.height = kH;
        params.wigglyDraw = c.wiggly;
        params.isAnimDraft = c.anim;
        drafts.emplace_back(DraftEntity::createNew(params));
        DraftEntity* draft = drafts.back().get();
        ASSERT_NE(draft, nullptr);
        draft->autoDrawData.set_bgcolor(int32_t(0xFF336699u));
        ASSERT_TRUE(open(draft));
        EXPECT_TRUE(view->draftLoaded) << errorText().toStdString();
        EXPECT_EQ(layerCount(), c.layers);
        // Saved at once: the records are on disk (the save's own outcome,
        // such as a missing engine database, is the saver's to report).
        EXPECT_TRUE(QFileInfo(draft->getFilePath("paint_as.dat")).isFile());
        EXPECT_EQ(view->canvasWidth, kW);
        ASSERT_TRUE(view->draftSettings.has_value());
        EXPECT_EQ(view->draftSettings->bgColor, 0xFF336699u);
        EXPECT_EQ(uint32_t(draft->autoDrawData.bgcolor()), 0xFF336699u);
        EXPECT_EQ(draft->autoDrawData.wigglydraw(), c.wiggly);
        // A wiggly draft shows its layers as one legacy frame each.
        EXPECT_EQ(frames->frameCount(), c.wiggly ? 3 : 0);
        runOnRenderThread(view, [&] { view->installLegacyFrameModel(nullptr); });
    }
}

TEST_F(DraftOpenTest, APsdDraftSaysThatPsdFilesCannotBeOpened)
{
    NewDraftParams params;
    params.createFromPsd = root.filePath("picture.psd");
    drafts.emplace_back(DraftEntity::createNew(params));
    DraftEntity* draft = drafts.back().get();
    ASSERT_NE(draft, nullptr);
    ASSERT_TRUE(open(draft));
    EXPECT_EQ(errorText(), QStringLiteral("暂不支持打开PSD文件, 加载草稿失败!"));
    EXPECT_FALSE(view->draftLoaded);
    EXPECT_EQ(layerCount(), 0);
}

TEST_F(DraftOpenTest, ARenderStepThatDoesNotRunEndsTheOpeningWithAMessage)
{
    DraftEntity* draft = storeDraft(QStringLiteral("stalled"), {richDraft().front()});
    view->context->glWaitTimeoutMs = 1000;
    PaintContext* c = view->context;
    c->draft = draft;
    draft->paintContext = c;
    auto done = std::make_shared<std::atomic<bool>>(false);
    OrvGLView* v = view;
    queueGate();
    c->ioThread->post([v, done] {
        v->initDraft_called_by_iothread();
        *done = true;
    });
    const bool ended = spinWait([&] { return done->load(); }, kOpenWaitMs);
    releaseGate();
    ASSERT_TRUE(ended);
    EXPECT_EQ(errorText(), QStringLiteral("画布准备未完成, 加载草稿失败!"));
    EXPECT_FALSE(view->draftLoaded);
    // The step given up never runs later.
    int items = -1;
    ASSERT_TRUE(runOnRenderThread(view, [&] { items = int(c->layerManager->getItems(0, true).size()); }));
    EXPECT_EQ(items, 0);
    EXPECT_FALSE(view->draftLoaded);
}

TEST_F(DraftOpenTest, OlderRecordsAreMigratedNumberedAndFlipped)
{
    StoredLayer first{layerRecord(hexId(11), "first", 0), columns(0, 8, 50, 60, 70), {}};
    StoredLayer named{layerRecord(hexId(12), "", 0), {}, {}};
    named.record.set_name(std::string("kept\0dropped", 12));
    StoredLayer flipped{layerRecord(hexId(13), "flipped", 0), columns(0, 8, 90, 20, 30), {}};
    flipped.record.set_flipx(true);
    StoredLayer group{layerRecord(hexId(14), "group", 0), {}, {}};
    group.record.set_isgroup(true);
    StoredLayer wrongSize{layerRecord(hexId(15), "wrong size", 0), {}, {}};

    // The flipped layer's file is stored without the flip.
    flipped.record.set_flipx(false);
    DraftEntity* draft = storeDraft(QStringLiteral("older"), {first, named, flipped, group, wrongSize},
                                    [&](ExportDraftInfo&, DrawData& record) {
                                        MpLayers& tree = (*record.mutable_mplayers())[0];
                                        tree.mutable_layers(2)->set_flipx(true);
                                        // One flat list, as older drafts kept it.
                                        *record.mutable_layers() = tree.layers();
                                        record.clear_mplayers();
                                        (*record.mutable_layergroupstate())[hexId(14).toStdString()] = true;
                                        // Sizes and statistics kept only in the info record.
                                        record.set_initcanvaswidth(0);
                                        record.set_initcanvasheight(0);
                                        record.set_canvasratetype(DrawData::Unknown);
                                        record.set_layercount(5);
                                        record.mutable_gifallframedata()->set_frameintervaltime(0.03f);
                                    });
    ASSERT_TRUE(writeLayerFile(draft->getFilePath("layers/" + hexId(15)), QByteArray(8 * 8 * 4, 7), 4, false, 8, 8));
    ASSERT_TRUE(open(draft));
    EXPECT_EQ(errorText(), QString());
    EXPECT_TRUE(view->draftLoaded);
    EXPECT_TRUE(told("showInfo:" + kSomeSkipped));

    const DrawData& record = draft->autoDrawData;
    EXPECT_EQ(record.layers_size(), 0);
    const int64_t memory = int64_t(kW) * kH * 5 * 4;
    const ExportDraftInfo info = draft->infoSnapshot();
    EXPECT_EQ(info.layercount(), 5);
    EXPECT_EQ(info.maxlayercount(), 5);
    EXPECT_EQ(info.finalmem(), memory);
    EXPECT_EQ(info.maxmem(), memory);
    EXPECT_EQ(info.maxcanvassize(), kW);
    EXPECT_EQ(record.initcanvaswidth(), kW);
    EXPECT_EQ(record.initcanvasheight(), kH);
    EXPECT_EQ(record.canvasratetype(), DrawData::SELF_DEFINE);
    EXPECT_EQ(record.maxlayercount(), 5);
    EXPECT_EQ(record.finalmem(), memory);
    EXPECT_EQ(record.gifallframedata().framerate(), 24);
    ASSERT_EQ(record.mplayers().count(0), 1u);
    const MpLayers& tree = record.mplayers().at(0);
    ASSERT_EQ(tree.layers_size(), 5);
    EXPECT_EQ(tree.layers(0).layerno(), 1);
    EXPECT_EQ(tree.layers(1).layerno(), 2);
    EXPECT_EQ(tree.layers(1).name(), "kept");
    EXPECT_EQ(tree.layers(2).layerno(), 3);
    EXPECT_EQ(tree.layers(3).layerno(), 0) << "groups take no number";
    EXPECT_EQ(tree.layers(4).layerno(), 4);

    LayerOrGroupItem* namedItem = itemById(hexId(12));
    LayerOrGroupItem* groupItem = itemById(hexId(14));
    ASSERT_NE(namedItem, nullptr);
    ASSERT_NE(groupItem, nullptr);
    QString name;
    bool expanded = false;
    runOnRenderThread(view, [&] {
        name = namedItem->getName();
        expanded = groupItem->getIsExpanded();
    });
    EXPECT_EQ(name, QStringLiteral("kept"));
    EXPECT_TRUE(expanded);

    // Mirrored once: the columns [0, 8) land at [56, 64).
    EXPECT_EQ(canvasBytes(itemById(hexId(11)), false), first.pixels);
    const QByteArray mirrored = canvasBytes(itemById(hexId(13)), false);
    QByteArray expected(kW * kH * 4, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            std::memcpy(expected.data() + (y * kW + x) * 4, flipped.pixels.constData() + (y * kW + (kW - 1 - x)) * 4, 4);
    EXPECT_EQ(mirrored, expected);
    EXPECT_EQ(canvasBytes(itemById(hexId(15)), false), QByteArray(kW * kH * 4, 0));
}

} // namespace
