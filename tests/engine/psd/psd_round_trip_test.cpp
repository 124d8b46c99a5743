// A draft written as a PSD file through the view's export slot and opened
// again as a new draft from that file: the same layer tree, the same layer
// and mask pixels.
#include "draft_open_fixture.h"

#include "ExportParams.h"
#include "OrvPaintView.h"
#include "PaintEngine.h"
#include "fake_services.h"
#include "paint_host_item.h"
#include "psd_test_bytes.h"
#include "quiet_host.h"

#include <QMutex>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kRoundTripWaitMs = 120000;

// The host's side: the opening, export and closing answers, in order.
class RoundTripHost : public orv::test::QuietHost {
public:
    void onInitDraft(const InitDraftResult& result) override { record(QStringLiteral("open:%1 %2").arg(result.code).arg(result.message)); }
    void onExportCompleted(bool ok, const QString& error, const QString& format, const QString& path) override
    {
        record(QStringLiteral("export:%1 %2 %3 %4").arg(ok ? "true" : "false", error, format, path));
    }
    void onCloseOver(bool ok, const QString& message) override
    {
        record(QStringLiteral("close:%1 %2").arg(ok ? "true" : "false", message));
    }
    QStringList linesOf(const QString& kind) const
    {
        QMutexLocker lock(&m_mutex);
        QStringList out;
        for (const QString& line : m_lines)
            if (line.startsWith(kind + QLatin1Char(':')))
                out << line;
        return out;
    }

private:
    void record(const QString& line)
    {
        QMutexLocker lock(&m_mutex);
        m_lines << line;
    }
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// One item of the layer tree as a user sees it, with its pixels.
struct RoundTripItem {
    QString name;
    bool group = false;
    QString parentName;
    bool visible = true;
    float opacity = 1.0f;
    int blend = 0;
    int clip = 0;
    bool lockAlpha = false;
    bool expanded = false;
    bool maskCreated = false;
    bool maskStopped = false;
    QByteArray pixels; // premultiplied RGBA as the canvas holds it; empty for groups
    QByteArray mask;   // one byte a pixel; empty without a mask
};

// Premultiplied pixels whose alpha runs through every level, with colours
// up to it, over the columns [x0, x1).
QByteArray roundTripSoftPixels(int x0, int x1, int seed)
{
    QByteArray bytes(kW * kH * 4, 0);
    for (int y = 0; y < kH; ++y) {
        for (int x = x0; x < x1; ++x) {
            uchar* p = reinterpret_cast<uchar*>(bytes.data()) + (y * kW + x) * 4;
            const int a = (x * 5 + y * 7 + seed) % 256;
            p[0] = uchar(a * ((x * 37 + y * 11 + seed) % 256) / 255);
            p[1] = uchar(a * ((x * 13 + y * 71) % 256) / 255);
            p[2] = uchar(a * ((x * 3 + seed) % 256) / 255);
            p[3] = uchar(a);
        }
    }
    return bytes;
}

// A mask with every level across the columns [x0, x1), 255 elsewhere.
QByteArray roundTripGradientMask(int x0, int x1)
{
    QByteArray bytes(kW * kH, char(255));
    for (int y = 0; y < kH; ++y)
        for (int x = x0; x < x1; ++x)
            bytes[y * kW + x] = char((x * 9 + y * 5) % 256);
    return bytes;
}

StoredLayer roundTripLayer(int n, const char* name, const char* parent, const QByteArray& pixels)
{
    StoredLayer layer{layerRecord(hexId(n), name, n), pixels, {}};
    if (parent)
        layer.record.set_parentid(parent);
    return layer;
}

StoredLayer roundTripGroup(int n, const char* name, const char* parent, bool expanded, LayerInfo::BlendMode mode)
{
    StoredLayer group{layerRecord(hexId(n), name, 0), {}, {}};
    group.record.set_isgroup(true);
    group.record.set_blendmodel(mode);
    group.record.set_isexpanded(expanded);
    if (parent)
        group.record.set_parentid(parent);
    return group;
}

// Bottom to top: a soft layer; an open pass-through group at 60 % holding a
// screen layer with a soft mask and locked transparency, a closed group with
// a mask around a clipping chain of three (multiply base, overlay middle,
// a soft difference top at half opacity), and a hidden hard-light layer;
// then a locked layer with a switched-off mask and a layer at 30 %.
std::vector<StoredLayer> roundTripDraft()
{
    const std::string outer = hexId(2).toStdString(), inner = hexId(4).toStdString();
    std::vector<StoredLayer> layers;
    layers.push_back(roundTripLayer(1, "柔光底层", nullptr, roundTripSoftPixels(0, kW, 3)));

    StoredLayer outerGroup = roundTripGroup(2, "外组", nullptr, true, LayerInfo::PASS_THROUGH);
    outerGroup.record.set_opacity(0.6f);
    layers.push_back(outerGroup);

    StoredLayer screen = roundTripLayer(3, "图层甲", outer.c_str(), columns(0, 16, 200, 40, 90));
    screen.record.set_blendmodel(LayerInfo::SCREEN);
    screen.record.set_opacity(0.8f);
    screen.record.set_islockalpha(true);
    screen.mask = roundTripGradientMask(0, 24);
    screen.record.set_maskcreated(true);
    layers.push_back(screen);

    StoredLayer innerGroup = roundTripGroup(4, "内组", outer.c_str(), false, LayerInfo::GROUP_NORMAL);
    innerGroup.mask = maskHiding(40, 64);
    innerGroup.record.set_maskcreated(true);
    layers.push_back(innerGroup);

    StoredLayer base = roundTripLayer(5, "base", inner.c_str(), columns(16, 40, 10, 180, 10));
    base.record.set_blendmodel(LayerInfo::MULTIPLY);
    base.record.set_clipmasktype(LayerInfo::MASK_BOTTOM);
    base.record.set_clipmaskgroupid(1);
    layers.push_back(base);

    StoredLayer middle = roundTripLayer(6, "clip middle", inner.c_str(), columns(20, 30, 240, 200, 10));
    middle.record.set_blendmodel(LayerInfo::OVERLAY);
    middle.record.set_clipmasktype(LayerInfo::MASK_MIDDLE);
    middle.record.set_clipmaskgroupid(1);
    layers.push_back(middle);

    StoredLayer top = roundTripLayer(7, "clip top", inner.c_str(), roundTripSoftPixels(8, 48, 91));
    top.record.set_blendmodel(LayerInfo::DIFFERENCE);
    top.record.set_opacity(0.5f);
    top.record.set_clipmasktype(LayerInfo::MASK_TOP);
    top.record.set_clipmaskgroupid(1);
    layers.push_back(top);

    StoredLayer hidden = roundTripLayer(8, "hidden", outer.c_str(), columns(48, 56, 250, 250, 10));
    hidden.record.set_visible(false);
    hidden.record.set_blendmodel(LayerInfo::HARD_LIGHT);
    layers.push_back(hidden);

    StoredLayer locked = roundTripLayer(9, "锁定图层", nullptr, columns(56, 64, 10, 250, 250));
    locked.record.set_islock(true);
    locked.mask = maskHiding(56, 60);
    locked.record.set_maskcreated(true);
    locked.record.set_maskstopped(true);
    layers.push_back(locked);

    StoredLayer faint = roundTripLayer(10, "最上面", nullptr, columns(4, 60, 90, 90, 250));
    faint.record.set_opacity(0.3f);
    layers.push_back(faint);
    return layers;
}


class PsdRoundTripTest : public orv::test::PaintInterfaceTest {
protected:
    void SetUp() override
    {
        savedLibrary = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &brushes; };
        PaintEngine::getInstance()->brushByKey.clear();
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;
        ASSERT_TRUE(root.isValid());
        orv::paths::setWorkRoot(root.path());
        orv::paths::createWorkFolders();
        Database::getInstance()->onInit();
        QuickTest::SetUp();
        ASSERT_TRUE(startView(&answers));
    }
    void TearDown() override
    {
        dropView();
        QuickTest::TearDown();
        drafts.clear();
        engineServices().brushLibrary = savedLibrary;
        PaintEngine::getInstance()->brushByKey.clear();
    }

    // Opens the draft through the view interface; the host's answer.
    QString openThroughView(DraftEntity* draft)
    {
        const int before = int(answers.linesOf(QStringLiteral("open")).size());
        if (!paint->openDraft(draft))
            return QStringLiteral("refused");
        if (!QTest::qWaitFor([&] { return answers.linesOf(QStringLiteral("open")).size() > before; }, kRoundTripWaitMs))
            return QStringLiteral("no answer");
        return answers.linesOf(QStringLiteral("open")).at(before);
    }

    // Closes the open draft, as the host does, and lets the window drop the
    // view; a view without a loaded draft is only dropped.
    void dropView()
    {
        if (!paint || !glView->draftLoaded) {
            stopView();
            return;
        }
        const int before = int(answers.linesOf(QStringLiteral("close")).size());
        paint->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers.linesOf(QStringLiteral("close")).size() > before; },
                                    kRoundTripWaitMs));
        host.reset();
        glView = nullptr;
        paint = nullptr;
    }

    // A draft folder with the records and layer files, background hidden;
    // stored (open kind 2).
    DraftEntity* storeRoundTripDraft(const QString& name, const std::vector<StoredLayer>& layers)
    {
        const ExportDraftInfo info = writeStoredDraftFolder(name, layers, [](ExportDraftInfo&, DrawData& record) {
            record.set_bgishide(true);
        });
        drafts.emplace_back(DraftEntity::fromFolderInfo(name, info));
        return drafts.back().get();
    }

    // The open draft's tree, pre-order, with every layer's and mask's pixels.
    std::vector<RoundTripItem> treeOfView()
    {
        std::vector<RoundTripItem> out;
        EXPECT_TRUE(onRender([&] {
            for (LayerOrGroupItem* item : glView->context->layerManager->getItems(0, true)) {
                const LayerInfo& info = item->getLayerInfo();
                LayerOrGroupItem* parent = item->getParentGroup();
                RoundTripItem seen;
                seen.name = item->getName();
                seen.group = item->isGroup();
                seen.parentName = parent && !parent->isRoot() ? parent->getName() : QString();
                seen.visible = info.visible();
                seen.opacity = info.opacity();
                seen.blend = int(info.blendmodel());
                seen.clip = int(info.clipmasktype());
                seen.lockAlpha = info.islockalpha();
                seen.expanded = info.isexpanded();
                seen.maskCreated = info.maskcreated();
                seen.maskStopped = info.maskstopped();
                const auto read = [](OrvCanvas* canvas, int bpp) {
                    QByteArray data(qsizetype(kW) * kH * bpp, 0);
                    return canvas && canvas->getTextureData(data.data(), data.size(), 0, 0, kW, kH) ? data
                                                                                                     : QByteArray();
                };
                if (!seen.group)
                    seen.pixels = read(item->getLayerCanvas(false), 4);
                if (seen.maskCreated)
                    seen.mask = read(seen.group ? item->getGroupMaskCanvas() : item->getLayerCanvas(true), 1);
                out.push_back(seen);
            }
        }));
        return out;
    }

    RoundTripHost answers;
    Brush brush;
    FakeBrushWraper pen;
    FakeBrushLibrary brushes;
    std::function<BrushLibrary*()> savedLibrary;
    QTemporaryDir root;
    std::vector<std::unique_ptr<DraftEntity>> drafts;
};

} // namespace

TEST_F(PsdRoundTripTest, ADraftExportedAsPsdAndImportedAgainKeepsItsTreeAndPixels)
{
    const std::vector<StoredLayer> layers = roundTripDraft();
    DraftEntity* original = storeRoundTripDraft(QStringLiteral("round-trip"), layers);
    ASSERT_EQ(openThroughView(original), QStringLiteral("open:0 "));
    const std::vector<RoundTripItem> before = treeOfView();
    ASSERT_EQ(before.size(), layers.size());
    // The draft opened as stored: the soft pixels, the gradient mask, the
    // clipping chain, the switched-off mask and the closed inner group.
    EXPECT_EQ(psdFirstPixelDifference(before[0].pixels, layers[0].pixels, kW, 4), std::string());
    EXPECT_EQ(psdFirstPixelDifference(before[2].mask, layers[2].mask, kW, 1), std::string());
    QStringList shape;
    for (const RoundTripItem& item : before)
        shape << QStringLiteral("%1<%2 clip%3 mask%4%5%6").arg(item.name, item.parentName).arg(item.clip)
                     .arg(int(item.maskCreated)).arg(item.maskStopped ? " off" : "").arg(item.expanded ? " open" : "");
    EXPECT_EQ(shape.join(QLatin1String("; ")).toStdString(),
              "柔光底层< clip0 mask0; 外组< clip0 mask0 open; 图层甲<外组 clip0 mask1; 内组<外组 clip0 mask1; "
              "base<内组 clip3 mask0; clip middle<内组 clip2 mask0; clip top<内组 clip1 mask0; "
              "hidden<外组 clip0 mask0; 锁定图层< clip0 mask1 off; 最上面< clip0 mask0");

    const QString target = QDir(root.path()).filePath(QStringLiteral("往返.psd"));
    ExportParams params;
    params.format = QStringLiteral("PSD");
    params.path = target;
    params.scale = 1.0f;
    paint->exportAs(params);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.linesOf(QStringLiteral("export")).isEmpty(); }, kRoundTripWaitMs));
    ASSERT_EQ(answers.linesOf(QStringLiteral("export")).constFirst(),
              QStringLiteral("export:true  PSD ") + target);
    ASSERT_TRUE(QFileInfo::exists(target));

    // The file opens as a new draft in a fresh view, as the home screen
    // imports it.
    dropView();
    ASSERT_TRUE(startView(&answers));
    NewDraftParams fromPsd;
    fromPsd.createFromPsd = target;
    drafts.emplace_back(DraftEntity::createNew(fromPsd));
    ASSERT_NE(drafts.back(), nullptr);
    ASSERT_EQ(openThroughView(drafts.back().get()), QStringLiteral("open:0 "));
    const std::vector<RoundTripItem> after = treeOfView();

    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        const RoundTripItem& b = before[i];
        const RoundTripItem& a = after[i];
        SCOPED_TRACE(b.name.toStdString());
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.group, b.group);
        EXPECT_EQ(a.parentName, b.parentName);
        EXPECT_EQ(a.visible, b.visible);
        // The file holds opacity in whole levels of 255, the level below
        // when it falls between two.
        EXPECT_LE(std::fabs(a.opacity - b.opacity), 1.0f / 255.0f + 1e-5f) << a.opacity << " " << b.opacity;
        EXPECT_EQ(a.blend, b.blend);
        EXPECT_EQ(a.clip, b.clip);
        EXPECT_EQ(a.lockAlpha, b.lockAlpha);
        if (b.group) {
            EXPECT_EQ(a.expanded, b.expanded);
        }
        EXPECT_EQ(a.maskCreated, b.maskCreated);
        EXPECT_EQ(a.maskStopped, b.maskStopped);
        EXPECT_EQ(psdFirstPixelDifference(a.pixels, b.pixels, kW, 4), std::string());
        EXPECT_EQ(psdFirstPixelDifference(a.mask, b.mask, kW, 1), std::string());
    }
}
