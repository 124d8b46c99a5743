// Rebuilding a frame's layer group with its pixels from the records and the
// layer files of a saved draft, on a real view.
#include "view_fixture.h"

#include "AutoSaveManager.h"
#include "Database.h"
#include "DraftEntity.h"
#include "DrawModel.pb.h"
#include "EnginePaths.h"
#include "Layer.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "TaskQueueThread.h"
#include "test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <memory>

using orv::test::runOnRenderThread;
using orv::test::ViewTest;

namespace {

constexpr uint32_t kRestoreRed = 0xFFE01030u;
constexpr uint32_t kRestoreBlue = 0xFF1040D0u;
constexpr uint32_t kRestoreMaskGrey = 0xFF606060u;

// A view with a kW x kH draft open on a fresh work root: a group with two
// layers, the lower filled red and the upper blue in its left half, with a
// grey mask.
class AnimRestoreTest : public ViewTest {
protected:
    static constexpr int kW = 32;
    static constexpr int kH = 20;

    void SetUp() override
    {
        ViewTest::SetUp();
        root = std::make_unique<QTemporaryDir>(orv::test::workDir() + QStringLiteral("/anim-restore-XXXXXX"));
        ASSERT_TRUE(root->isValid());
        orv::paths::setWorkRootPath(root->path());
        orv::paths::createWorkFolders();
        Database::getInstance()->onInit();
        draft = std::make_unique<DraftEntity>();
        const QString id = QStringLiteral("OrvinaPRO_00112233445566778899aabbccddeeff");
        draft->folderPath = orv::paths::draftsDir() + QLatin1Char('/') + id;
        ASSERT_TRUE(QDir().mkpath(draft->folderPath));
        draft->exportInfo.set_foldername(id.toStdString());
        draft->openMode = 2;
        const QString undoDir = root->path() + QStringLiteral("/Cache2/UndoRedo/") + id;
        ASSERT_TRUE(QDir().mkpath(undoDir));
        bool opened = false;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            PaintContext* c = view->context;
            c->autoSaveManager->setUndoDataDir(undoDir);
            ASSERT_TRUE(view->setCanvasTargetsSize(kW, kH));
            LayerManager* layers = c->layerManager;
            group = layers->createGroup(NewGroupParams());
            ASSERT_NE(group, nullptr);
            NewLayerParams l;
            l.parent = group;
            LayerOrGroupItem* low = layers->createLayer(l);
            l.withMask = true;
            LayerOrGroupItem* high = layers->createLayer(l);
            ASSERT_TRUE(low && high);
            ASSERT_NE(high->getLayerCanvas(true), nullptr);
            high->getLayerCanvas(true)->fillColor(kRestoreMaskGrey);
            high->getLayerCanvas(true)->setContentRect(OrvRect(0, 0, float(kW), float(kH)), true);
            groupId = group->getId();
            lowId = low->getId();
            highId = high->getId();
            low->getLayerCanvas(false)->fillColor(kRestoreRed);
            low->layer->setContentRect(OrvRect(0, 0, float(kW), float(kH)));
            QImage half(kW / 2, kH, QImage::Format_RGBA8888);
            half.fill(QColor::fromRgba(kRestoreBlue));
            ASSERT_TRUE(high->getLayerCanvas(false)->setTextureData(half.constBits(), half.sizeInBytes(), 0, 0,
                                                                    half.width(), half.height()));
            high->layer->setContentRect(OrvRect(0, 0, float(kW / 2), float(kH)));
            orv::test::readyDraftForBrush(view, low, kW, kH);
            draft->paintContext = c;
            c->draft = draft.get();
            opened = true;
        }));
        ASSERT_TRUE(opened);
    }
    void TearDown() override
    {
        if (view) {
            runOnRenderThread(view, [this] { view->context->draft = nullptr; });
            ioIdle();
        }
        draft.reset();
        ViewTest::TearDown();
    }

    bool ioIdle()
    {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> ran = done->get_future();
        view->context->ioThread->post([done] { done->set_value(); });
        return QTest::qWaitFor([&] { return ran.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                               30000);
    }
    // The program's full save on the IO thread, with the layer files.
    bool fullSave()
    {
        const orv::test::FullSaveAnswer answer = orv::test::fullSaveOnIOThread(view, false, true, true, 60000);
        EXPECT_TRUE(answer.answered);
        return answer.saved;
    }
    // Render thread: the item's pixels, top-down.
    QImage pixelsOf(LayerOrGroupItem* item)
    {
        return view->getTextureDataToImage(item->getLayerCanvas(false), 0, 0, kW, kH, true);
    }
    // Render thread: the mask plane, one byte a pixel; empty without a mask.
    static QByteArray maskBytesOf(LayerOrGroupItem* item)
    {
        OrvCanvas* mask = item->getLayerCanvas(true);
        QByteArray bytes(kW * kH, '\0');
        if (!mask || !mask->isR8() || !mask->getTextureData(bytes.data(), bytes.size(), 0, 0, kW, kH))
            return {};
        return bytes;
    }

    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<DraftEntity> draft;
    LayerOrGroupItem* group = nullptr;
    QString groupId;
    QString lowId;
    QString highId;
};

} // namespace

TEST_F(AnimRestoreTest, AGroupIsRebuiltWithItsLayersAndTheirPixelsFromTheSavedFiles)
{
    ASSERT_TRUE(fullSave());
    for (const QString& id : {lowId, highId})
        ASSERT_TRUE(QFileInfo(draft->getLayersDirPath() + QLatin1Char('/') + id).isFile()) << id.toStdString();

    LayerInfo record;
    QImage lowBefore;
    QImage highBefore;
    QByteArray maskBefore;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        LayerManager* layers = view->context->layerManager;
        lowBefore = pixelsOf(layers->getItemById(0, lowId, false));
        highBefore = pixelsOf(layers->getItemById(0, highId, false));
        maskBefore = maskBytesOf(layers->getItemById(0, highId, false));
        // The frame's record: the group with its layers nested, bottom first.
        record = group->getLayerInfo();
        record.clear_children();
        for (LayerOrGroupItem* child : group->children) {
            LayerInfo nested = child->getLayerInfo();
            nested.set_parentid(record.id());
            nested.set_layerno(0);
            *record.add_children() = nested;
        }
        layers->deleteItem(group);
        group = nullptr;
        ASSERT_EQ(layers->getItemById(0, groupId, false), nullptr);
        ASSERT_EQ(layers->getItemById(0, lowId, false), nullptr);
    }));
    ASSERT_EQ(record.children_size(), 2);

    QStringList childIds;
    QString parentOfGroup = QStringLiteral("unset");
    QImage lowAfter;
    QImage highAfter;
    QByteArray maskAfter;
    int lowNumber = -1;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->restoreLayerFromInfo(&record);
        LayerManager* layers = view->context->layerManager;
        LayerOrGroupItem* rebuilt = layers->getItemById(0, groupId, false);
        ASSERT_NE(rebuilt, nullptr);
        ASSERT_TRUE(rebuilt->isGroup());
        parentOfGroup = rebuilt->parent == layers->getRootItem(0) ? QString() : QStringLiteral("elsewhere");
        for (LayerOrGroupItem* child : rebuilt->children)
            childIds << child->getId();
        LayerOrGroupItem* low = layers->getItemById(0, lowId, false);
        LayerOrGroupItem* high = layers->getItemById(0, highId, false);
        ASSERT_TRUE(low && high);
        lowAfter = pixelsOf(low);
        highAfter = pixelsOf(high);
        maskAfter = maskBytesOf(high);
        lowNumber = low->getLayerInfo().layerno();
    }));
    EXPECT_EQ(childIds, (QStringList{lowId, highId}));
    EXPECT_TRUE(parentOfGroup.isEmpty());
    // A record without a layer number gets 1.
    EXPECT_EQ(lowNumber, 1);
    ASSERT_EQ(lowAfter.size(), lowBefore.size());
    EXPECT_EQ(lowAfter, lowBefore);
    EXPECT_EQ(highAfter, highBefore);
    // The pictures are the painted ones, not two empty canvases.
    EXPECT_EQ(lowAfter.pixel(kW - 1, kH / 2), QColor::fromRgba(kRestoreRed).rgba());
    EXPECT_EQ(highAfter.pixel(1, kH / 2), QColor::fromRgba(kRestoreBlue).rgba());
    EXPECT_EQ(qAlpha(highAfter.pixel(kW - 2, kH / 2)), 0);
    // The mask plane comes back from its own file.
    ASSERT_EQ(maskBefore.size(), kW * kH);
    EXPECT_EQ(uchar(maskBefore.at(kW * kH / 2)), qRed(kRestoreMaskGrey));
    EXPECT_EQ(maskAfter, maskBefore);
}
