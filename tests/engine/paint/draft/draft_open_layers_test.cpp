// Opening drafts of many layers, whose files are read ahead on worker
// threads: every layer and mask comes back with the pixels it was stored
// with, and a cancelled opening stops early and changes no file.
#include "draft_open_fixture.h"

#include "DraftOpenTimes.h"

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
// of its own, and one whose file is missing.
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

TEST_F(DraftOpenTest, TheFirstFrameAfterAnOpeningIsMarked)
{
    DraftEntity* draft = storeDraft(QStringLiteral("frame"), {richDraft().front()});
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded);
    // The view asks for its first frame itself, without the host.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->openTimes->firstFrameNs() > 0; }, kOpenWaitMs));
    EXPECT_GE(view->openTimes->firstFrameNs(), view->openTimes->loadedNs());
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
    // opening can take at most one more step before it sees the cancel.
    ASSERT_TRUE(QTest::qWaitFor([&] { return v->openTimes->total(DraftOpenTimes::Upload) > 0 || *done; },
                                kOpenWaitMs));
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

} // namespace
