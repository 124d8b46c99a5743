#pragma once

// A view that opens stored drafts built with the storage code in a
// temporary work root: the drafts, their layer pixel files and the checks
// the opening and saving tests share.
#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "Database.h"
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
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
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

inline QString hexId(int n)
{
    return QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('0'));
}

// A layer's stored pixels as the GL reads them back: rows bottom-up,
// premultiplied RGBA; painted across the columns [x0, x1) with a colour that
// varies by row so that a flipped or shifted upload shows.
inline QByteArray columns(int x0, int x1, uint8_t r, uint8_t g, uint8_t b)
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
inline QByteArray maskHiding(int x0, int x1)
{
    QByteArray bytes(kW * kH, char(255));
    for (int y = 0; y < kH; ++y)
        for (int x = x0; x < x1; ++x)
            bytes[y * kW + x] = char(y & 3);
    return bytes;
}

// Writes a layer pixel file with the storage code, in two sections.
inline bool writeLayerFile(const QString& path, const QByteArray& full, int bytesPerPixel, bool flipX = false,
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

inline LayerInfo layerRecord(const QString& id, const char* name, int no)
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
inline std::map<QString, QByteArray> folderState(const QString& folder)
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

// Writes the folder of a stored draft (open kind 2) under the drafts folder:
// its records and layer files, background shown; edit changes the records
// before they are written. Answers the draft's info record.
inline ExportDraftInfo writeStoredDraftFolder(const QString& name, const std::vector<StoredLayer>& layers,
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
    return info;
}

class DraftOpenTest : public orv::test::ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_TRUE(root.isValid());
        orv::paths::setWorkRoot(root.path());
        orv::paths::createWorkFolders();
        // New drafts store their row at their first save.
        Database::getInstance()->onInit();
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
        drafts.emplace_back(DraftEntity::fromFolderInfo(name, writeStoredDraftFolder(name, layers, edit)));
        return drafts.back().get();
    }

    // Starts opening the draft on the view's IO thread, as the view
    // interface does; the flag is set when the opening has ended.
    std::shared_ptr<std::atomic<bool>> startOpen(DraftEntity* draft)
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
        return done;
    }

    // Opens the draft and waits for the opening to end.
    bool open(DraftEntity* draft)
    {
        const auto done = startOpen(draft);
        return QTest::qWaitFor([&] { return done->load(); }, kOpenWaitMs);
    }

    QString errorText() const { return view->context->errorMessage; }

    // Saves the open draft on the view's IO thread, as the view interface
    // does, and waits for the answer.
    void saveOnTheIOThread()
    {
        const orv::test::FullSaveAnswer answer = orv::test::fullSaveOnIOThread(view, false, true, false, kOpenWaitMs);
        ASSERT_TRUE(answer.answered);
        ASSERT_TRUE(answer.saved) << errorText().toStdString();
    }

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
inline std::vector<StoredLayer> richDraft()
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
inline std::array<int, 4> compositeAt(const QByteArray& frame, int x, int y)
{
    const auto* p = reinterpret_cast<const uint8_t*>(frame.constData()) + (y * kW + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

inline void expectNear(const std::array<int, 4>& actual, const std::array<int, 4>& expected, const char* where)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[size_t(i)], expected[size_t(i)], 3) << where << " channel " << i;
}

} // namespace
