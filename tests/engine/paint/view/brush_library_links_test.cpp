// The view's own links to the brush library, in a real view made by the
// engine's factory: a committed stroke raises its brush's use record and the
// close job's link stores the records; with a stand-in library (whose brush
// objects the view must not look into) every link answers as if there were
// no library.
#include "BrushManager.h"
#include "BrushPreloadManager.h"
#include "DraftEntity.h"
#include "EngineServices.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvBrushPreview.h"
#include "OrvGLView.h"
#include "OrvGLView_brushHooks.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "fake_services.h"
#include "paint_host_item.h"
#include "quick_fixture.h"
#include "stroke_test_brush.h"
#include "view_test_support.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>

namespace {

// The engine database's key-value rows, in memory.
struct MemoryRows {
    std::mutex mutex;
    QHash<QString, QString> rows;

    BrushPreloadManager::Store store()
    {
        BrushPreloadManager::Store s;
        s.get = [this](const QString& key) {
            std::lock_guard<std::mutex> lock(mutex);
            return rows.value(key);
        };
        s.set = [this](const QString& key, const QString& value) {
            std::lock_guard<std::mutex> lock(mutex);
            rows.insert(key, value);
        };
        s.remove = [this](const QString& key) {
            std::lock_guard<std::mutex> lock(mutex);
            rows.remove(key);
        };
        return s;
    }
    QString value(const QString& key)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return rows.value(key);
    }
};

class BrushLibraryLinksTest : public orv::test::PaintInterfaceTest {
protected:
    static constexpr int kW = 48;
    static constexpr int kH = 32;

    void SetUp() override
    {
        QuickTest::SetUp();
        m_saved = engineServices();
        m_savedInstaller = orv::view::brushHookInstaller();
        m_savedPreview = OrvBrushPreview::links();
        engineServices().brushLibrary = [this] { return &library; };
        orv::view::brushHookInstaller() = [](BrushViewHooks, std::function<void(const QString&)>) {};
        brush = orv::test::roundBrush(6);
        brush.set_id("links-pen");
        brush.set_color(int32_t(0xFF2040C0u));
        pen.brush = &brush;
        library.firstOfType[1] = &pen;

        preload = std::make_unique<BrushPreloadManager>(BrushPreloadSettings{});
        preload->store() = rows.store();
        preload->clock = [] { return int64_t(1700000000000); };
        PaintEngine::getInstance()->brushPreloadManager = preload.get();

        ASSERT_TRUE(startView(&host));
        view = static_cast<OrvPaintView*>(paint);
        openDraft();
        PaintEngine::getInstance()->brushByKey[0] = engineWrapper(&pen);
    }
    void TearDown() override
    {
        if (glView)
            stopView();
        PaintEngine::getInstance()->brushByKey.clear();
        PaintEngine::getInstance()->brushPreloadManager = nullptr;
        OrvBrushPreview::links() = m_savedPreview;
        orv::view::brushHookInstaller() = m_savedInstaller;
        engineServices() = m_saved;
        QuickTest::TearDown();
    }

    void openDraft()
    {
        ASSERT_TRUE(onRender([&] { orv::test::openBrushDraft(view, kW, kH, draft); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isReadyAndInited(); }, kViewWaitMs));
    }

    uint64_t useCount(const QString& id, int type)
    {
        const BrushUsageRecords records = preload->liveRecordsCopy();
        return records.value(BrushPreloadManager::makeRecordKey(id, type)).useCount;
    }

    orv::test::RecordingCallback host;
    DraftEntity draft;
    OrvPaintView* view = nullptr;
    FakeBrushLibrary library;
    Brush brush;
    FakeBrushWraper pen;
    MemoryRows rows;
    std::unique_ptr<BrushPreloadManager> preload;

private:
    EngineServices m_saved;
    orv::view::BrushHookInstaller m_savedInstaller;
    BrushPreviewLinks m_savedPreview;
};

TEST_F(BrushLibraryLinksTest, EachCommittedStrokeRaisesItsBrushsUseRecord)
{
    ASSERT_EQ(useCount(QStringLiteral("links-pen"), 1), 0u);
    ASSERT_TRUE(onRender([&] { orv::test::penStrokeOn(view, 8, 40, 16, 6); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return useCount(QStringLiteral("links-pen"), 1) == 1; }, kViewWaitMs));
    ASSERT_TRUE(onRender([&] { orv::test::penStrokeOn(view, 8, 40, 24, 6); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return useCount(QStringLiteral("links-pen"), 1) == 2; }, kViewWaitMs));
    // Only the drawn brush and kind were recorded.
    EXPECT_EQ(preload->liveRecordsCopy().size(), 1);
}

TEST_F(BrushLibraryLinksTest, TheCloseJobsLinkStoresTheUseRecords)
{
    ASSERT_TRUE(onRender([&] { orv::test::penStrokeOn(view, 8, 40, 16, 6); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return useCount(QStringLiteral("links-pen"), 1) == 1; }, kViewWaitMs));
    ASSERT_TRUE(view->draftLinks.storeBrushUsage);
    view->draftLinks.storeBrushUsage();

    const QString text = rows.value(QString::fromLatin1(BrushPreloadManager::kUsageKey));
    const QJsonArray records = QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("records")).toArray();
    ASSERT_EQ(records.size(), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("links-pen"))) << text.toStdString();
}

TEST_F(BrushLibraryLinksTest, WithAStandInLibraryTheLinksAnswerAsWithoutALibrary)
{
    const std::string before = brush.SerializeAsString();
    bool checked = false;
    ASSERT_TRUE(onRender([&] {
        EXPECT_EQ(orv::view::engineBrushManager(), nullptr);
        ASSERT_TRUE(view->selectionBrushSource && view->aaBrushHider && view->toolBrushLookup.currentId
                    && view->toolBrushLookup.byId);
        EXPECT_EQ(view->selectionBrushSource(), nullptr);
        EXPECT_TRUE(view->toolBrushLookup.currentId(1).isEmpty());
        EXPECT_EQ(view->toolBrushLookup.byId(QStringLiteral("links-pen"), 1), nullptr);
        view->aaBrushHider();
        // The pen preview falls back to the current key's record.
        const BrushPreviewLinks& links = OrvBrushPreview::links();
        ASSERT_TRUE(links.lastSetBrush && links.managerStrokeBrush);
        const PreviewBrush shown = links.lastSetBrush();
        EXPECT_EQ(shown.brush, &brush);
        EXPECT_EQ(shown.changedMs, 0);
        EXPECT_EQ(links.managerStrokeBrush(), nullptr);
        checked = true;
    }));
    EXPECT_TRUE(checked);
    // The stand-in's brush objects are left as they were.
    EXPECT_EQ(pen.brush, &brush);
    EXPECT_EQ(brush.SerializeAsString(), before);
}

} // namespace
