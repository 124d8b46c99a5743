#include "node_host_item.h"
#include "view_fixture.h"

#include "DraftEntity.h"
#include "DraftRuntime.h"
#include "EnginePaths.h"
#include "Layer.h"
#include "PaintParams.h"
#include "OrvReferImages.h"
#include "OrvCanvasThumbRender.h"
#include "PaintContext.h"
#include "test_env.h"
#include "ViewTransform.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>

using orv::test::NodeHostItem;
using orv::test::runOnRenderThread;
using orv::test::ViewTest;

namespace {

TEST(ReferPacking, TwoPicturesGrowTheBinOnceAndStack)
{
    QList<QRect> rects;
    QSize board;
    ASSERT_TRUE(OrvReferImages::calculatePackingPositions({{100, 100}, {50, 50}}, rects, board, 5000));
    ASSERT_EQ(rects.size(), 2);
    EXPECT_EQ(rects[0], QRect(0, 0, 100, 100));
    EXPECT_EQ(rects[1], QRect(0, 100, 50, 50));
    EXPECT_EQ(board, QSize(100, 150));
}

TEST(ReferPacking, ManyPicturesNeverOverlapAndEmptySizesStayEmpty)
{
    const QList<QSize> sizes{{120, 40}, {0, 30}, {33, 77}, {64, 64}, {10, 200}, {90, 15}, {45, 45}};
    QList<QRect> rects;
    QSize board;
    ASSERT_TRUE(OrvReferImages::calculatePackingPositions(sizes, rects, board, 5000));
    ASSERT_EQ(rects.size(), sizes.size());
    EXPECT_TRUE(rects[1].isEmpty());
    for (int i = 0; i < rects.size(); ++i) {
        if (sizes[i].isEmpty())
            continue;
        EXPECT_EQ(rects[i].size(), sizes[i]);
        EXPECT_TRUE(QRect(QPoint(0, 0), board).contains(rects[i])) << i;
        for (int j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(rects[i].intersects(rects[j])) << i << " " << j;
    }
    ASSERT_TRUE(OrvReferImages::calculatePackingPositions({{0, 0}}, rects, board, 5000));
    EXPECT_TRUE(rects.isEmpty());
    EXPECT_EQ(board, QSize(0, 0));
    // Beyond ten times the maximum side the layout gives up.
    EXPECT_FALSE(OrvReferImages::calculatePackingPositions({{900, 10}, {10, 900}}, rects, board, 50));
}

class ReferImagesNodeTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        orv::paths::setWorkRoot(orv::test::workDir() + "/refer-root");
        orv::drafts::setGlobalIoPoster([this](int64_t, orv::drafts::Job) { ++stores; });
        draft.editInfo([](ExportDraftInfo& info) { info.set_foldername("OrvinaPRO_0123456789abcdef0123456789abcdef"); });
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            view->context->draft = &draft;
            // A ready view has a composite layer.
            view->context->params->mainLayer = Layer::create(view->context, false);
            view->context->params->mainLayer->resize(16, 16, 0);
            view->draftLoaded = true;
            view->draftReady = true;
        }));
        item = std::make_unique<NodeHostItem>([] { return new OrvReferImages(); });
        item->setParentItem(window()->contentItem());
        item->setPosition(QPointF(0, 0));
        item->setSize(QSizeF(200, 120));
        ASSERT_TRUE(QTest::qWaitFor([&] { return item->node() != nullptr; }, 10000));
        board = static_cast<OrvReferImages*>(item->node());
        OrvReferImages::links().onReferImagesAdded = [this](int asked, int added, int entries, int loaded) {
            report = {asked, added, entries, loaded};
            ++reports;
        };
    }
    void TearDown() override
    {
        OrvReferImages::links() = {};
        item.reset();
        waitForFrame();
        runOnRenderThread(view, [&] { view->context->draft = nullptr; });
        orv::drafts::setGlobalIoPoster({});
        ViewTest::TearDown();
    }
    QString picture(const QString& name, int w, int h, QRgb colour)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = sources.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    QString referFolder() const
    {
        return QDir(orv::paths::referencesDir()).filePath("OrvinaPRO_0123456789abcdef0123456789abcdef");
    }
    void addAndWait(const QStringList& paths)
    {
        const int before = reports.load();
        board->addImages(paths);
        if (paths.isEmpty()) // no report: wait for the job behind it
            ASSERT_TRUE(runOnRenderThread(view, [] {}));
        else
            ASSERT_TRUE(QTest::qWaitFor([&] { return reports.load() > before; }, 10000));
    }

    QTemporaryDir sources;
    DraftEntity draft;
    std::unique_ptr<NodeHostItem> item;
    OrvReferImages* board = nullptr;
    std::atomic<int> stores{0};
    std::atomic<int> reports{0};
    std::array<int, 4> report{};
};

TEST_F(ReferImagesNodeTest, PicturesAreCopiedIntoTheDraftAndPacked)
{
    const QString a = picture("a.png", 100, 100, 0xffff0000u);
    const QString b = picture("b b.png", 50, 50, 0xff0000ffu);
    QFile corrupt(sources.filePath("corrupt.png"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("\x89PNG\r\n\x1a\nnot really a picture");
    corrupt.close();
    const QString huge = picture("huge.png", OrvReferImages::kMaxSide + 1, 2, 0xff00ff00u);

    addAndWait({QUrl::fromLocalFile(a).toString(), QUrl::fromLocalFile(b).toString(), corrupt.fileName(), huge,
                sources.filePath("missing.png")});
    EXPECT_EQ(report, (std::array<int, 4>{5, 2, 2, 2}));

    const QStringList stored = draft.getReferInfo().referImages;
    ASSERT_EQ(stored.size(), 2);
    const QStringList copies = QDir(referFolder()).entryList(QDir::Files);
    EXPECT_EQ(copies.size(), 2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(stored[i].startsWith("orvrefer://"));
        const QString name = stored[i].mid(11);
        EXPECT_TRUE(copies.contains(name));
        QFile copy(QDir(referFolder()).filePath(name));
        QFile source(i == 0 ? a : b);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), source.readAll());
    }
    EXPECT_GE(stores.load(), 1);
    EXPECT_EQ(board->boardSize(), QSize(100, 150));
    const QList<OrvReferImages::Entry> entries = board->entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].rect, QRect(0, 0, 100, 100));
    EXPECT_EQ(entries[1].rect, QRect(0, 100, 50, 50));
    // Fitted: 150 is more than 90 % of 120.
    float scale = 0;
    runOnRenderThread(view, [&] { scale = board->getScale(); });
    EXPECT_NEAR(scale, 108.0 / 150.0, 1e-4);

    // The board is drawn: the red picture where the board's top-left part is.
    runOnRenderThread(view, [] {});
    ASSERT_TRUE(waitForFrame());
    QPointF redAt;
    runOnRenderThread(view, [&] { redAt = board->boardToNode({50, 50}); });
    const QRgb shown = grab().pixel(redAt.toPoint());
    EXPECT_GT(qRed(shown), 200) << std::hex << shown;
    EXPECT_LT(qBlue(shown), 50) << std::hex << shown;
}

TEST_F(ReferImagesNodeTest, StoredNamesNeverLeaveTheReferenceFolder)
{
    const QString outside = picture("outside.png", 20, 20, 0xff00ff00u);
    QDir().mkpath(referFolder());
    // A copy of it one folder up, reachable by "..".
    ASSERT_TRUE(QFile::copy(outside, QDir(orv::paths::referencesDir()).filePath("escape.png")));
    {
        std::lock_guard<std::mutex> lock(draft.infoMutex);
        draft.referInfo.referImages = {outside, "orvrefer://../escape.png", "orvrefer://" + outside};
    }
    addAndWait({});
    EXPECT_TRUE(board->entries().isEmpty());
    // A host path given as "orvrefer://" resolves inside the references folder only.
    addAndWait({"orvrefer://../../../" + outside});
    EXPECT_TRUE(board->entries().isEmpty());
    EXPECT_EQ(report[1], 0);
}

TEST_F(ReferImagesNodeTest, ScaleLimitsAndClearing)
{
    addAndWait({picture("a.png", 40, 30, 0xffff0000u)});
    float scale = 0, rotate = 0;
    runOnRenderThread(view, [&] {
        board->setScale(1000);
        scale = board->getScale();
        board->setRotate(30);
        rotate = board->getRotate();
        board->fitView(3);
    });
    EXPECT_NEAR(scale, 100, 1e-3);
    EXPECT_NEAR(rotate, 30, 1e-5);
    runOnRenderThread(view, [&] {
        // Small enough to stay at scale 1.
        EXPECT_NEAR(board->getScale(), 1, 1e-5);
        EXPECT_EQ(board->getRotate(), 0);
        // A wheel step that would pass 100 is ignored.
        board->setScale(95);
        OrvThumbInput hover;
        hover.action = 8;
        hover.pointCount = 1;
        hover.points[0] = QPointF(100, 60);
        board->handleInput(hover);
        OrvThumbInput wheel;
        wheel.action = 10;
        wheel.wheelDelta = 120;
        board->handleInput(wheel);
        EXPECT_NEAR(board->getScale(), 95, 1e-3);
        wheel.wheelDelta = -240;
        board->handleInput(wheel);
        EXPECT_NEAR(board->getScale(), 95 * 0.81, 1e-3);
    });
    board->clearMemoryImages();
    ASSERT_TRUE(QTest::qWaitFor([&] { return board->entries().isEmpty(); }, 10000));
    EXPECT_TRUE(QDir(referFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(draft.getReferInfo().referImages.isEmpty());
}

} // namespace
