// Opening drafts of many layers, whose files are read ahead on worker
// threads: every layer and mask comes back with the pixels it was stored
// (or saved by the view) with, the layers show before the opening ends, and
// a cancelled opening stops early and changes no file.
#include "draft_open_fixture.h"

#include "DraftOpenTimes.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "LayerIds.h"
#include "ViewTransform.h"
#include "stat_calls.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <chrono>
#include <future>

namespace {

constexpr int kManyLayers = 40;

// Pixels of their own for layer n: columns and rows in a pattern that a
// swapped, shifted or flipped upload would show.
QByteArray layerPixels(int n)
{
    QByteArray bytes(kW * kH * 4, 0);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if ((x + y + n) % 5 == 0)
                continue; // transparent
            uint8_t* p = reinterpret_cast<uint8_t*>(bytes.data()) + (y * kW + x) * 4;
            p[0] = uint8_t(n * 6);
            p[1] = uint8_t(x * 3);
            p[2] = uint8_t(y * 5);
            p[3] = 255;
        }
    }
    return bytes;
}

QByteArray maskPixels(int n)
{
    QByteArray bytes(kW * kH, char(255));
    for (int y = 0; y < kH; ++y)
        for (int x = (n * 7) % kW; x < kW; x += 3)
            bytes[y * kW + x] = char((x + n) & 0x7f);
    return bytes;
}

// kManyLayers layers, some in a group with a mask, every fourth with a mask
// of its own (every eighth one switched off), and one whose file is missing.
std::vector<StoredLayer> manyLayers(int missing)
{
    std::vector<StoredLayer> layers;
    StoredLayer group{layerRecord(hexId(1000), "group", 0), {}, maskPixels(99)};
    group.record.set_isgroup(true);
    group.record.set_maskcreated(true);
    group.record.set_blendmodel(LayerInfo::GROUP_NORMAL);
    for (int n = 1; n <= kManyLayers; ++n) {
        if (n == 10)
            layers.push_back(group);
        StoredLayer layer{layerRecord(hexId(n), "layer", n), layerPixels(n), {}};
        if (n >= 10 && n < 20)
            layer.record.set_parentid(hexId(1000).toStdString());
        if (n % 4 == 0) {
            layer.mask = maskPixels(n);
            layer.record.set_maskcreated(true);
            layer.record.set_maskstopped(n % 8 == 0);
        }
        if (n == missing)
            layer.pixels.clear(); // no file written
        layers.push_back(layer);
    }
    return layers;
}

TEST_F(DraftOpenTest, EveryLayerAndMaskOpensWithThePixelsItWasStoredWith)
{
    const int missing = 23;
    const std::vector<StoredLayer> layers = manyLayers(missing);
    DraftEntity* draft = storeDraft(QStringLiteral("many"), layers);
    ASSERT_NE(draft, nullptr);
    ASSERT_TRUE(open(draft));
    EXPECT_EQ(errorText(), QString());
    ASSERT_TRUE(view->draftLoaded);
    EXPECT_EQ(layerCount(), kManyLayers);

    const QByteArray empty(kW * kH * 4, 0);
    for (const StoredLayer& stored : layers) {
        const QString id = QString::fromStdString(stored.record.id());
        LayerOrGroupItem* item = itemById(id);
        ASSERT_NE(item, nullptr) << id.toStdString();
        if (!stored.record.isgroup())
            EXPECT_EQ(canvasBytes(item, false), stored.pixels.isEmpty() ? empty : stored.pixels) << id.toStdString();
        if (!stored.mask.isEmpty())
            EXPECT_EQ(canvasBytes(item, true), stored.mask) << id.toStdString() << " mask";
    }
    // A missing file is no damage.
    EXPECT_FALSE(callback.calls().contains("showInfo:" + kSomeSkipped));
    // The view accounted for the reading and the uploads.
    EXPECT_GT(view->openTimes->total(DraftOpenTimes::Upload), 0);
    EXPECT_GT(view->openTimes->total(DraftOpenTimes::Decompress), 0);
    EXPECT_GT(view->openTimes->loadedNs(), 0);
}

// Layers saved with pixels whose files are gone or empty are told as
// missing. The opening asks the file system about a layer file once, for
// its reading; only of a file that did not read as a layer file does it ask
// once more, whether it is there with bytes.
TEST_F(DraftOpenTest, LayerFilesSavedWithPixelsAreAskedAboutOnceAndTheMissingOnesTold)
{
    enum class File { Whole, Gone, Empty };
    const struct {
        const char* name;
        File file;
        int asked; // at most
    } rows[] = {{"whole", File::Whole, 1}, {"gone", File::Gone, 2}, {"empty", File::Empty, 2}, {"whole too", File::Whole, 1}};
    std::vector<StoredLayer> layers;
    int n = 0;
    for (const auto& row : rows) {
        ++n;
        StoredLayer layer{layerRecord(hexId(n), row.name, n), layerPixels(n), {}};
        layer.record.set_haspixels(true);
        if (row.file == File::Gone)
            layer.pixels.clear(); // no file written
        layers.push_back(layer);
    }
    DraftEntity* draft = storeDraft(QStringLiteral("asked once"), layers);
    ASSERT_NE(draft, nullptr);
    const QDir folder(draft->getLayersDirPath());
    for (int i = 0; i < int(std::size(rows)); ++i) {
        if (rows[i].file == File::Empty)
            ASSERT_TRUE(QFile::resize(folder.filePath(hexId(i + 1)), 0));
    }

    stat_calls::watch(folder.absolutePath() + QLatin1Char('/'));
    ASSERT_TRUE(open(draft));
    const std::map<QString, int> calls = stat_calls::counts();
    stat_calls::watch(QString());
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();

    QStringList missing;
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(rows[i].name);
        const auto it = calls.find(folder.absoluteFilePath(hexId(i + 1)));
        EXPECT_LE(it == calls.end() ? 0 : it->second, rows[i].asked) << "the layer file was asked about again";
        if (rows[i].file != File::Whole)
            missing << QString::fromLatin1(rows[i].name);
    }
    EXPECT_EQ(view->missingLayerFiles, missing);
}

// The layers show before the opening ends; the work textures are sized to
// the canvas but hold no memory until an edit first uses them.
TEST_F(DraftOpenTest, TheLayersShowBeforeTheOpeningEndsAndTheWorkTexturesWaitForTheirFirstUse)
{
    DraftEntity* draft = storeDraft(QStringLiteral("frame"), {richDraft().front()});
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded);
    const DraftOpenTimes& times = *view->openTimes;
    EXPECT_GT(times.shownNs(), 0);
    EXPECT_LT(times.shownNs(), times.loadedNs());
    // The view asks for its first frame itself, without the host.
    ASSERT_TRUE(QTest::qWaitFor([&] { return times.firstFrameNs() > 0; }, kOpenWaitMs));
    EXPECT_GT(times.firstFrameNs(), times.shownNs());
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        PaintParams* params = view->context->params;
        const std::pair<const char*, OrvCanvas*> targets[] = {
            {"workFramebuffer3", params->workFramebuffer3},
            {"stroke", view->strokeCanvas},
            {"stroke mask", view->strokeMaskCanvas},
            {"view canvas", view->viewCanvas},
            {"work layer A", view->workLayerA ? view->workLayerA->getCanvas(false) : nullptr},
            {"work layer B", view->workLayerB ? view->workLayerB->getCanvas(false) : nullptr},
        };
        for (const auto& [name, canvas] : targets) {
            ASSERT_NE(canvas, nullptr) << name;
            EXPECT_TRUE(canvas->hasTexture()) << name;
            EXPECT_EQ(canvas->width(), kW) << name;
            EXPECT_EQ(canvas->height(), kH) << name;
            EXPECT_TRUE(canvas->texture->isLater()) << name << " holds memory before any use";
        }
        // The first use makes the storage, cleared.
        OrvCanvas* stroke = view->strokeCanvas;
        EXPECT_NE(stroke->texture->name(), 0u);
        EXPECT_FALSE(stroke->texture->isLater());
        EXPECT_EQ(stroke->pixelAt(kW / 2, kH / 2, false), 0u);
    }));
}

// The selection and the liquefy grids hold no memory after an opening: they
// wait for their first use. The selection reads as nothing selected all the
// while; one made then is saved and opens again as it was, through a clear
// and its undo, and a cleared one opens empty and waiting again.
TEST_F(DraftOpenTest, TheSelectionWaitsForItsFirstUseAndOpensAgainAsSaved)
{
    DraftEntity* draft = storeDraft(QStringLiteral("selection"), {richDraft().front()});
    const auto reopen = [&] {
        freshView();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(open(draft));
        ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    };
    // The selection's storage, its GL rows, and its bounds.
    struct Selection {
        int64_t storage = -1;
        QByteArray rows;
        OrvRect bounds;
    };
    const auto selection = [&] {
        Selection out;
        EXPECT_TRUE(runOnRenderThread(view, [&] {
            RenderAssist* assist = view->getRenderAssist(0);
            OrvCanvas* canvas = assist->selectionCanvas;
            ASSERT_NE(canvas, nullptr);
            out.storage = canvas->texture->storageBytes();
            out.rows.resize(canvas->getDataSize(nullptr));
            EXPECT_TRUE(canvas->getRectData(out.rows.data(), out.rows.size(), nullptr));
            out.bounds = assist->selectionBounds;
        }));
        return out;
    };
    // Nothing selected: opaque black, every pixel.
    QByteArray nothing(kW * kH * 4, 0);
    for (int i = 3; i < nothing.size(); i += 4)
        nothing[i] = char(255);
    const auto undoOnce = [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->context->actionManager->unSavedActionCount->load() == 0; },
                                    20000));
        bool undone = false;
        ASSERT_TRUE(runOnRenderThread(view, [&] { undone = view->undo(0, false, false, false, false); }));
        ASSERT_TRUE(undone);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->mNormalUndoRedoCount.load() == 0; }, 20000));
    };

    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        RenderAssist* assist = view->getRenderAssist(0);
        for (Layer* grid : {assist->liquefyLayer, assist->liquefyGridLayer1, assist->liquefyGridLayer2}) {
            if (grid)
                EXPECT_EQ(grid->getCanvas(false)->texture->storageBytes(), 0) << "a liquefy grid holds memory";
        }
    }));
    Selection opened = selection();
    EXPECT_EQ(opened.storage, 0) << "the selection holds memory before any use";
    EXPECT_EQ(opened.rows, nothing);

    bool selected = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        selected = view->applySelectionShape(0, 7, 0, OrvGLView::SelectRect, OrvGLView::SelectReplace,
                                             {{4, 3}, {14, 11}}, 16, true, false);
    }));
    ASSERT_TRUE(selected);
    const Selection made = selection();
    ASSERT_NE(made.rows, nothing);
    ASSERT_FALSE(made.bounds.isEmpty());
    ASSERT_TRUE(runOnRenderThread(view, [&] { view->clearSelectionArea(0, 7, false, true, false); }));
    EXPECT_EQ(selection().rows, nothing);
    undoOnce();
    EXPECT_EQ(selection().rows, made.rows);
    saveOnTheIOThread();
    reopen();
    const Selection again = selection();
    EXPECT_EQ(again.rows, made.rows);
    EXPECT_EQ((std::array<float, 4>{again.bounds.left, again.bounds.top, again.bounds.right, again.bounds.bottom}),
              (std::array<float, 4>{made.bounds.left, made.bounds.top, made.bounds.right, made.bounds.bottom}));

    ASSERT_TRUE(runOnRenderThread(view, [&] { view->clearSelectionArea(0, 7, false, true, false); }));
    saveOnTheIOThread();
    reopen();
    const Selection cleared = selection();
    EXPECT_EQ(cleared.storage, 0);
    EXPECT_EQ(cleared.rows, nothing);
    EXPECT_TRUE(cleared.bounds.isEmpty());
}

// The first frame of a canvas that shows at a fraction of its size: what
// reaches the window in that very frame holds every layer in its place.
TEST_F(DraftOpenTest, TheFirstFrameOfAZoomedOutOpeningShowsEveryLayer)
{
    constexpr int kBigW = 1024;
    constexpr int kBigH = 768;
    // Opaque red on the left half at the bottom, opaque blue on the right
    // half above it, on a white background.
    const auto half = [](bool right, uint8_t r, uint8_t b) {
        QByteArray bytes(kBigW * kBigH * 4, 0);
        for (int y = 0; y < kBigH; ++y)
            for (int x = right ? kBigW / 2 : 0; x < (right ? kBigW : kBigW / 2); ++x) {
                uint8_t* p = reinterpret_cast<uint8_t*>(bytes.data()) + (y * kBigW + x) * 4;
                p[0] = r;
                p[2] = b;
                p[3] = 255;
            }
        return bytes;
    };
    const std::vector<StoredLayer> layers = {{layerRecord(hexId(1), "left", 1), {}, {}},
                                             {layerRecord(hexId(2), "right", 2), {}, {}}};
    DraftEntity* draft = storeDraft(QStringLiteral("zoomed"), layers, [](ExportDraftInfo& info, DrawData& record) {
        info.set_canvaswidth(kBigW);
        info.set_canvasheight(kBigH);
        info.set_initcanvaswidth(kBigW);
        info.set_initcanvasheight(kBigH);
        record.set_canvaswidth(kBigW);
        record.set_canvasheight(kBigH);
        record.set_initcanvaswidth(kBigW);
        record.set_initcanvasheight(kBigH);
    });
    ASSERT_NE(draft, nullptr);
    const QString folder = draft->folderPath + "/layers/";
    ASSERT_TRUE(writeLayerFile(folder + hexId(1), half(false, 255, 0), 4, false, kBigW, kBigH));
    ASSERT_TRUE(writeLayerFile(folder + hexId(2), half(true, 0, 255), 4, false, kBigW, kBigH));

    // The window's pixels at the two halves' centres, read on the render
    // thread right after the first frame of the opening was drawn.
    struct Seen {
        std::atomic<bool> taken{false};
        std::array<uint8_t, 4> left{};
        std::array<uint8_t, 4> right{};
    };
    auto seen = std::make_shared<Seen>();
    OrvGLView* v = view;
    const int windowH = window()->height();
    const QMetaObject::Connection watch = QObject::connect(
        window(), &QQuickWindow::afterRendering, window(), [v, seen, windowH] {
            if (seen->taken || v->openTimes->firstFrameNs() == 0)
                return;
            QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
            const auto readAt = [&](float canvasX, float canvasY, std::array<uint8_t, 4>& into) {
                const OrvPoint at = v->context->viewTransform->canvasToView(canvasX, canvasY);
                f->glReadPixels(int(at.x), windowH - 1 - int(at.y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, into.data());
            };
            readAt(kBigW / 4.0f, kBigH / 2.0f, seen->left);
            readAt(kBigW * 3 / 4.0f, kBigH / 2.0f, seen->right);
            seen->taken = true;
        }, Qt::DirectConnection);
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen->taken.load(); }, kOpenWaitMs));
    QObject::disconnect(watch);
    EXPECT_EQ(seen->left, (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(seen->right, (std::array<uint8_t, 4>{0, 0, 255, 255}));
    // The canvas at its own size is composed after: the same pixels.
    ASSERT_TRUE(waitForFrame());
    const QImage later = grab();
    OrvPoint left;
    OrvPoint right;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        left = view->context->viewTransform->canvasToView(kBigW / 4.0f, kBigH / 2.0f);
        right = view->context->viewTransform->canvasToView(kBigW * 3 / 4.0f, kBigH / 2.0f);
    }));
    EXPECT_EQ(later.pixelColor(int(left.x), int(left.y)), QColor(255, 0, 0));
    EXPECT_EQ(later.pixelColor(int(right.x), int(right.y)), QColor(0, 0, 255));
}

// What the view saves, the view opens: every layer and mask painted after
// an opening comes back from a full save with exactly those pixels.
TEST_F(DraftOpenTest, EveryLayerSavedByTheViewOpensWithThePixelsSaved)
{
    const std::vector<StoredLayer> layers = manyLayers(-1);
    DraftEntity* draft = storeDraft(QStringLiteral("saved"), layers);
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    // New pixels everywhere, as painting would leave them.
    std::map<QString, std::pair<QByteArray, QByteArray>> painted;
    for (const StoredLayer& stored : layers) {
        if (stored.record.isgroup())
            continue;
        const QString id = QString::fromStdString(stored.record.id());
        const int n = stored.record.layerno();
        painted[id] = {layerPixels(n + 17), stored.mask.isEmpty() ? QByteArray() : maskPixels(n + 5)};
    }
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        for (const auto& [id, pixels] : painted) {
            LayerOrGroupItem* item = view->context->layerManager->getItemById(0, id, false);
            ASSERT_NE(item, nullptr);
            OrvCanvas* canvas = item->getLayerCanvas(false);
            ASSERT_TRUE(canvas->setTextureData(pixels.first.constData(), pixels.first.size(), 0, 0, kW, kH));
            canvas->setContentRect(OrvRect(0, 0, kW, kH), true);
            if (!pixels.second.isEmpty()) {
                OrvCanvas* mask = item->getLayerCanvas(true);
                ASSERT_TRUE(mask->setTextureData(pixels.second.constData(), pixels.second.size(), 0, 0, kW, kH));
                mask->setModified(true);
            }
        }
    }));
    saveOnTheIOThread();
    ASSERT_FALSE(HasFatalFailure());

    // A view of its own opens the saved draft.
    freshView();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    EXPECT_EQ(layerCount(), kManyLayers);
    for (const auto& [id, pixels] : painted) {
        LayerOrGroupItem* item = itemById(id);
        ASSERT_NE(item, nullptr) << id.toStdString();
        EXPECT_EQ(canvasBytes(item, false), pixels.first) << id.toStdString();
        if (!pixels.second.isEmpty())
            EXPECT_EQ(canvasBytes(item, true), pixels.second) << id.toStdString() << " mask";
    }
}

TEST_F(DraftOpenTest, ACancelledOpeningStopsEarlyAndChangesNoFile)
{
    const std::vector<StoredLayer> layers = manyLayers(-1);
    DraftEntity* draft = storeDraft(QStringLiteral("cancelled"), layers);
    const auto before = folderState(draft->folderPath);
    ASSERT_FALSE(before.empty());

    const auto done = startOpen(draft);
    OrvGLView* v = view;
    PaintContext* c = view->context;
    // Once layers are going up, hold the render thread, cancel, let go: the
    // opening can take at most one more step before it sees the cancel. The
    // layers go up without events served, and the wait serves none, so that
    // the render thread is held while most layers are still to come.
    ASSERT_TRUE(spinWait([&] { return v->openTimes->total(DraftOpenTimes::Upload) > 0 || *done; }, kOpenWaitMs));
    ASSERT_FALSE(done->load()) << "the opening ended before the cancel";
    queueGate();
    c->cancelLoad = true;
    releaseGate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->load(); }, kOpenWaitMs));

    EXPECT_FALSE(view->draftLoaded);
    EXPECT_EQ(errorText(), QString());
    EXPECT_LT(layerCount(), kManyLayers);
    EXPECT_EQ(folderState(draft->folderPath), before);
}

// The user goes back once the layers show but before the opening ended: the
// opening stops, the view shows no draft and no file changed.
TEST_F(DraftOpenTest, ACancelAfterTheLayersShowStopsTheOpeningAndChangesNoFile)
{
    const std::vector<StoredLayer> layers = manyLayers(-1);
    DraftEntity* draft = storeDraft(QStringLiteral("shown"), layers);
    const auto before = folderState(draft->folderPath);

    const auto done = startOpen(draft);
    OrvGLView* v = view;
    PaintContext* c = view->context;
    // Without events served no frame comes: once the layers show, the
    // opening waits for its first frame until the render thread is held.
    ASSERT_TRUE(spinWait([&] { return v->openTimes->shownNs() > 0 || *done; }, kOpenWaitMs));
    ASSERT_FALSE(done->load()) << "the opening ended before the cancel";
    queueGate();
    c->cancelLoad = true;
    releaseGate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->load(); }, kOpenWaitMs));

    EXPECT_FALSE(view->draftLoaded);
    EXPECT_FALSE(view->layersShown);
    EXPECT_EQ(errorText(), QString());
    EXPECT_EQ(folderState(draft->folderPath), before);
}

} // namespace

namespace {

// depth groups, each inside the one before, around one red layer.
std::vector<StoredLayer> nestedGroups(int depth)
{
    std::vector<StoredLayer> layers;
    for (int n = 1; n <= depth; ++n) {
        StoredLayer group{layerRecord(hexId(n), "g", 0), {}, {}};
        group.record.set_isgroup(true);
        group.record.set_blendmodel(LayerInfo::GROUP_NORMAL);
        if (n > 1)
            group.record.set_parentid(hexId(n - 1).toStdString());
        layers.push_back(group);
    }
    StoredLayer red{layerRecord(hexId(depth + 1), "red", 1), columns(0, 8, 200, 10, 10), {}};
    red.record.set_parentid(hexId(depth).toStdString());
    layers.push_back(red);
    return layers;
}

} // namespace

// Groups nested as deep as the limit open, each in its place.
TEST_F(DraftOpenTest, GroupsNestedAsDeepAsTheLimitOpen)
{
    DraftEntity* deepest = storeDraft(QStringLiteral("deepest"), nestedGroups(orv::layers::kMaxGroupNesting));
    ASSERT_TRUE(open(deepest));
    EXPECT_EQ(errorText(), QString());
    ASSERT_TRUE(view->draftLoaded);
    int depth = 0;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        LayerOrGroupItem* layer
            = view->context->layerManager->getItemById(0, hexId(orv::layers::kMaxGroupNesting + 1), false);
        for (LayerOrGroupItem* p = layer ? layer->parent : nullptr; p && !p->isRoot(); p = p->parent)
            ++depth;
    }));
    EXPECT_EQ(depth, orv::layers::kMaxGroupNesting);
    expectNear(compositeAt(orv::test::composeFrame(view, kW, kH), 2, 2), {200, 10, 10, 255}, "inside");
}

// One level past the limit and the draft is refused with a message naming
// the limit, before anything is made; its files stay as they were.
TEST_F(DraftOpenTest, GroupsNestedPastTheLimitAreRefused)
{
    DraftEntity* tooDeep = storeDraft(QStringLiteral("too-deep"), nestedGroups(orv::layers::kMaxGroupNesting + 1));
    const auto before = folderState(tooDeep->folderPath);
    open(tooDeep);
    EXPECT_EQ(errorText(), QStringLiteral("草稿的图层组嵌套超过64层，无法打开"));
    EXPECT_FALSE(view->draftLoaded);
    EXPECT_EQ(layerCount(), 0);
    EXPECT_EQ(folderState(tooDeep->folderPath), before);
}

namespace {

// A layer whose pixels lie in a small rectangle of the canvas (canvas
// pixels, y down), stored as the import stores it: one section of that
// rectangle and the rectangle as its content.
struct SmallLayer {
    StoredLayer stored;
    OrvRect rect;
};

// Premultiplied pixels inside the rectangle only, varying by place and by
// layer, some of them half transparent; GL rows bottom-up.
QByteArray pixelsIn(const OrvRect& rect, int n)
{
    QByteArray bytes(kW * kH * 4, 0);
    for (int y = int(rect.top); y < int(rect.bottom); ++y) {
        for (int x = int(rect.left); x < int(rect.right); ++x) {
            uint8_t* p = reinterpret_cast<uint8_t*>(bytes.data()) + ((kH - 1 - y) * kW + x) * 4;
            const uint8_t a = (x + y + n) % 3 == 0 ? 128 : 255;
            p[0] = uint8_t((n * 40 + x * 5) * a / 255);
            p[1] = uint8_t((y * 7) * a / 255);
            p[2] = uint8_t((255 - n * 30) * a / 255);
            p[3] = a;
        }
    }
    return bytes;
}

bool writeSectionFile(const QString& path, const QByteArray& full, const OrvRect& rect)
{
    const int x = int(rect.left), w = int(rect.right - rect.left), h = int(rect.bottom - rect.top);
    const int y = kH - int(rect.bottom);
    QByteArray section;
    for (int row = y; row < y + h; ++row)
        section.append(full.constData() + (row * kW + x) * 4, w * 4);
    DraftIOHelpder io;
    if (!io.openForWrite(path, DraftIOHelpder::kCurrentVersion, kW, kH, true, false, false))
        return false;
    const bool ok = io.writeNextSection(section.constData(), section.size(), x, y, w, h) == 0;
    io.setContentRect(rect);
    io.finishWrite();
    return ok;
}

// Bottom to top: a plain layer, a multiply layer at half opacity, an empty
// layer, a group with a clipping base and its clipped layer, and a layer
// with a mask of its own.
std::vector<SmallLayer> smallLayers()
{
    std::vector<SmallLayer> layers;
    layers.push_back({{layerRecord(hexId(1), "plain", 1), {}, {}}, OrvRect(4, 4, 14, 12)});
    SmallLayer multiply{{layerRecord(hexId(2), "multiply", 2), {}, {}}, OrvRect(10, 8, 22, 20)};
    multiply.stored.record.set_blendmodel(LayerInfo::MULTIPLY);
    multiply.stored.record.set_opacity(0.5f);
    layers.push_back(multiply);
    layers.push_back({{layerRecord(hexId(3), "empty", 3), {}, {}}, OrvRect()});
    SmallLayer group{{layerRecord(hexId(4), "group", 0), {}, {}}, OrvRect()};
    group.stored.record.set_isgroup(true);
    group.stored.record.set_blendmodel(LayerInfo::GROUP_NORMAL);
    layers.push_back(group);
    SmallLayer base{{layerRecord(hexId(5), "base", 4), {}, {}}, OrvRect(30, 20, 40, 30)};
    base.stored.record.set_parentid(hexId(4).toStdString());
    base.stored.record.set_clipmasktype(LayerInfo::MASK_BOTTOM);
    base.stored.record.set_clipmaskgroupid(1);
    layers.push_back(base);
    SmallLayer clipped{{layerRecord(hexId(6), "clipped", 5), {}, {}}, OrvRect(34, 24, 50, 34)};
    clipped.stored.record.set_parentid(hexId(4).toStdString());
    clipped.stored.record.set_clipmasktype(LayerInfo::MASK_TOP);
    clipped.stored.record.set_clipmaskgroupid(1);
    layers.push_back(clipped);
    SmallLayer masked{{layerRecord(hexId(7), "masked", 6), {}, maskHiding(48, 52)}, OrvRect(44, 30, 56, 40)};
    masked.stored.record.set_maskcreated(true);
    layers.push_back(masked);
    for (SmallLayer& layer : layers) {
        if (!layer.rect.isEmpty())
            layer.stored.pixels = pixelsIn(layer.rect, layer.stored.record.layerno());
    }
    return layers;
}

// The content and a pixel around it, which filtered sampling at its edges
// reads.
int64_t areaBytes(const OrvRect& rect)
{
    return int64_t(rect.right - rect.left + 2) * int64_t(rect.bottom - rect.top + 2) * 4;
}

} // namespace

// Layers whose content is a small part of the canvas open holding textures
// of their content's size (an empty one none), and stay so while they are
// composed, shown as thumbnails, read and saved; an edit grows its layer to
// the canvas, and its undo brings the stored pixels back. Every composite,
// thumbnail and saved file equals the canvas-size textures' own.
TEST_F(DraftOpenTest, SmallLayersOpenAtTheirContentSizeAndComposeAsCanvasSizeLayers)
{
    const std::vector<SmallLayer> layers = smallLayers();
    std::vector<StoredLayer> stored;
    for (const SmallLayer& layer : layers)
        stored.push_back({layer.stored.record, {}, layer.stored.mask});
    DraftEntity* draft = storeDraft(QStringLiteral("small"), stored);
    ASSERT_NE(draft, nullptr);
    for (const SmallLayer& layer : layers) {
        if (!layer.stored.pixels.isEmpty())
            ASSERT_TRUE(writeSectionFile(draft->folderPath + "/layers/" + QString::fromStdString(layer.stored.record.id()),
                                         layer.stored.pixels, layer.rect));
    }
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();

    // Bytes of pixel storage each layer holds now, by name.
    const auto storage = [&] {
        std::map<std::string, int64_t> bytes;
        runOnRenderThread(view, [&] {
            for (const SmallLayer& layer : layers) {
                if (layer.stored.record.isgroup())
                    continue;
                const QString id = QString::fromStdString(layer.stored.record.id());
                LayerOrGroupItem* item = view->context->layerManager->getItemById(0, id, false);
                OrvCanvas* canvas = item ? item->getLayerCanvas(false) : nullptr;
                bytes[layer.stored.record.name()] = canvas && canvas->texture ? canvas->texture->storageBytes() : -1;
            }
        });
        return bytes;
    };
    std::map<std::string, int64_t> small;
    for (const SmallLayer& layer : layers) {
        if (!layer.stored.record.isgroup())
            small[layer.stored.record.name()] = layer.rect.isEmpty() ? 0 : areaBytes(layer.rect);
    }
    EXPECT_EQ(storage(), small);
    const QByteArray empty(kW * kH * 4, 0);
    const auto expectStoredPixels = [&](const char* when) {
        for (const SmallLayer& layer : layers) {
            if (layer.stored.record.isgroup())
                continue;
            LayerOrGroupItem* item = itemById(QString::fromStdString(layer.stored.record.id()));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(canvasBytes(item, false), layer.rect.isEmpty() ? empty : layer.stored.pixels)
                << layer.stored.record.name() << " " << when;
        }
    };
    expectStoredPixels("opened");

    // Composed, shown as thumbnails and saved, the layers keep their size.
    ASSERT_TRUE(waitForFrame());
    const QByteArray composite = orv::test::composeFrame(view, kW, kH);
    ASSERT_EQ(composite.size(), kW * kH * 4);
    EXPECT_NE(composite, empty);
    // A small region, as the view composes one where a stroke changed the
    // canvas, reads the parts where they lie without growing them.
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->context->params->assists.value(0)->updateRect = OrvRect(8, 8, 40, 36);
        view->context->layerManager->composeTrees();
    }));
    EXPECT_EQ(storage(), small);
    const auto thumbnails = [&] {
        std::vector<QImage> images;
        runOnRenderThread(view, [&] {
            for (const SmallLayer& layer : layers) {
                LayerOrGroupItem* item =
                    view->context->layerManager->getItemById(0, QString::fromStdString(layer.stored.record.id()), false);
                if (item && item->isLayer())
                    images.push_back(view->getLayerThumbImage(item, false));
            }
        });
        return images;
    };
    const std::vector<QImage> smallThumbnails = thumbnails();
    ASSERT_EQ(smallThumbnails.size(), layers.size() - 1);
    for (const QImage& image : smallThumbnails)
        EXPECT_FALSE(image.isNull());
    const auto save = [&] {
        ASSERT_TRUE(runOnRenderThread(view, [&] { view->context->layerManager->setAllLayerNeedSave(); }));
        saveOnTheIOThread();
    };
    save();
    EXPECT_EQ(storage(), small);
    expectStoredPixels("saved");

    // An edit grows the layer it changes; its undo brings the stored pixels
    // back and the composite with them.
    const QString plainId = QString::fromStdString(layers.front().stored.record.id());
    ASSERT_TRUE(runOnRenderThread(view, [&] { view->flipCanvas(0, 0, 0, true, plainId, false, 0, true); }));
    EXPECT_EQ(storage()["plain"], int64_t(kW) * kH * 4);
    EXPECT_NE(canvasBytes(itemById(plainId), false), layers.front().stored.pixels);
    EXPECT_NE(orv::test::composeFrame(view, kW, kH), composite);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            bool done = false;
            runOnRenderThread(view, [&] { done = view->undo(0, false, false, false, true); });
            return done;
        },
        kOpenWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvasBytes(itemById(plainId), false) == layers.front().stored.pixels; },
                                kOpenWaitMs));
    EXPECT_EQ(orv::test::composeFrame(view, kW, kH), composite);

    // Canvas-size textures of the same pixels compose and show the same.
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        for (Layer* layer : view->context->layerManager->getLayers(0))
            EXPECT_NE(layer->canvas->texture->name(), 0u);
    }));
    for (const auto& [name, bytes] : storage())
        EXPECT_EQ(bytes, int64_t(kW) * kH * 4) << name;
    EXPECT_EQ(orv::test::composeFrame(view, kW, kH), composite);
    const std::vector<QImage> wholeThumbnails = thumbnails();
    ASSERT_EQ(wholeThumbnails.size(), smallThumbnails.size());
    for (size_t i = 0; i < wholeThumbnails.size(); ++i)
        EXPECT_EQ(wholeThumbnails[i], smallThumbnails[i]) << "thumbnail " << i;

    // What was saved from the small textures opens as stored, small again.
    host.reset();
    host = std::make_unique<orv::test::ViewHostItem>(&callback);
    host->setParentItem(window()->contentItem());
    host->setSize(window()->size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->view() != nullptr; }, 10000));
    view = host->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->asyncThread.load() != 0; }, 10000));
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    expectStoredPixels("reopened");
    EXPECT_EQ(storage(), small);
    EXPECT_EQ(orv::test::composeFrame(view, kW, kH), composite);
}
