// The export records of layers, groups and the background, and their pixels
// and masks read back from the GPU.
#include "psd_export_fixture.h"

#include "OrvMemBlocks.h"
#include "PSDLayer.h"

namespace {

class PsdLayerRecordTest : public PsdExportTest {
protected:
    void SetUp() override
    {
        PsdExportTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<StoredLayer> layers = richDraft();
        layers.back().record.set_islockalpha(true);
        openStored(QStringLiteral("psdlayer"), layers);
        ASSERT_FALSE(captureCanvas().isNull());
        ASSERT_NE(scratch(), nullptr);
    }

    Layer* layerOf(int n)
    {
        LayerOrGroupItem* item = itemById(hexId(n));
        return item ? item->layer : nullptr;
    }
    LayerGroup* groupOf(int n)
    {
        LayerOrGroupItem* item = itemById(hexId(n));
        return item ? item->group : nullptr;
    }

    std::unique_ptr<PSDLayer> recordOf(int n, const OrvRect& rect = OrvRect(0, 0, kW, kH))
    {
        std::unique_ptr<PSDLayer> record;
        Layer* layer = layerOf(n);
        runOnRenderThread(view, [&] { record = PSDLayer::fromLayer(view->context, layer, rect); });
        return record;
    }
};

TEST_F(PsdLayerRecordTest, LayerRecordsCarryTheLayersProperties)
{
    struct Case {
        int id;
        int opacity;
        bool clipping;
        int visible;
        int lockAlpha;
        int blend;
        bool mask;
    };
    const Case cases[] = {
        {1, 255, false, 1, 0, LayerInfo::NORMAL, false},   // red
        {3, 127, false, 1, 0, LayerInfo::MULTIPLY, true},  // half opacity, masked
        {4, 255, false, 1, 0, LayerInfo::NORMAL, false},   // clipping base
        {5, 255, true, 1, 0, LayerInfo::NORMAL, false},    // clipped top
        {6, 255, false, 0, 0, LayerInfo::NORMAL, false},   // hidden
        {7, 255, false, 1, 1, LayerInfo::NORMAL, false},   // alpha locked
    };
    for (const Case& c : cases) {
        std::unique_ptr<PSDLayer> record = recordOf(c.id, OrvRect(0, 0, kW, kH));
        ASSERT_NE(record, nullptr);
        SCOPED_TRACE(c.id);
        EXPECT_EQ(record->opacity, c.opacity);
        EXPECT_EQ(record->clipping, c.clipping);
        EXPECT_EQ(record->visible, c.visible);
        EXPECT_EQ(record->transparencyProtected, c.lockAlpha);
        EXPECT_EQ(record->blendMode(), c.blend);
        EXPECT_EQ(record->hasMask(), c.mask);
        EXPECT_EQ(record->isMaskDisabled(), !c.mask);
        EXPECT_EQ(record->width, kW);
        EXPECT_EQ(record->height, kH);
        EXPECT_EQ(record->dividerType, PSDLayer::kDividerNone);
    }
}

TEST_F(PsdLayerRecordTest, LayerPixelsComeBackBottomRowFirst)
{
    std::unique_ptr<PSDLayer> whole = recordOf(1);
    std::unique_ptr<PSDLayer> part = recordOf(1, OrvRect(10, 5, 30, 20));
    QByteArray wholeBytes, partBytes;
    ASSERT_TRUE(onIoThread([&] {
        wholeBytes = whole->getTextureData(scratch());
        partBytes = part->getTextureData(scratch());
    }));
    const QByteArray expected = columns(0, 16, 200, 10, 10);
    EXPECT_EQ(wholeBytes, expected);
    EXPECT_EQ(partBytes, glBlock(expected, 4, 10, 5, 30, 20));
}

TEST_F(PsdLayerRecordTest, BackgroundRecordRepeatsItsFillColour)
{
    std::unique_ptr<PSDLayer> background = PSDLayer::createBackground(view->context, OrvRect(0, 0, 5, 3), 0xFFFF0000u);
    EXPECT_EQ(background->name, QStringLiteral("背景"));
    EXPECT_EQ(background->opacity, 255);
    EXPECT_EQ(background->visible, 1);
    EXPECT_EQ(background->blendMode(), LayerInfo::NORMAL);
    EXPECT_FALSE(background->hasMask());
    QByteArray bytes;
    ASSERT_TRUE(onIoThread([&] { bytes = background->getTextureData(scratch()); }));
    ASSERT_EQ(bytes.size(), 5 * 3 * 4);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(bytes.mid(i * 4, 4), QByteArray::fromHex("ff0000ff")) << i;
}

TEST_F(PsdLayerRecordTest, GroupMarkersTakeTheGroupsStateOnlyOnFolders)
{
    LayerGroup* group = groupOf(2);
    ASSERT_NE(group, nullptr);
    std::unique_ptr<PSDLayer> folder, divider;
    runOnRenderThread(view, [&] {
        group->info.set_opacity(0.5f);
        group->info.set_visible(false);
        folder = PSDLayer::createGroupRecord(view->context, PSDLayer::kDividerClosedFolder, group,
                                             QStringLiteral("group"), true);
        divider = PSDLayer::createGroupRecord(view->context, PSDLayer::kDividerBounding, group,
                                              QStringLiteral("</Layer group>"), true);
    });
    EXPECT_EQ(folder->group, group);
    EXPECT_EQ(folder->opacity, 127);
    EXPECT_EQ(folder->visible, 0);
    EXPECT_TRUE(folder->clipping);
    EXPECT_EQ(folder->blendMode(), LayerInfo::GROUP_NORMAL);
    EXPECT_TRUE(folder->hasMask()); // the group's mask
    EXPECT_EQ(divider->group, nullptr);
    EXPECT_EQ(divider->opacity, 255);
    EXPECT_EQ(divider->visible, 1);
    EXPECT_TRUE(divider->clipping);
    EXPECT_EQ(divider->dividerType, PSDLayer::kDividerBounding);
    EXPECT_EQ(divider->blendMode(), LayerInfo::NORMAL);
    EXPECT_FALSE(divider->hasMask());
    // Group markers are fully transparent over their rectangle.
    divider->setRect(OrvRect(0, 0, 4, 2));
    QByteArray bytes;
    ASSERT_TRUE(onIoThread([&] { bytes = divider->getTextureData(scratch()); }));
    EXPECT_EQ(bytes, QByteArray(4 * 2 * 4, '\0'));
}

TEST_F(PsdLayerRecordTest, MaskBytesAreTheMaskCanvasOverItsContentRect)
{
    std::unique_ptr<PSDLayer> masked = recordOf(3);
    const OrvRect rect = masked->maskRect();
    ASSERT_FALSE(rect.isEmpty());
    qint64 size = 0;
    char* block = nullptr;
    ASSERT_TRUE(onIoThread([&] { block = masked->getLayerMaskTextureData_PC_MemBuffer(size); }));
    ASSERT_NE(block, nullptr);
    const QByteArray bytes(block, qsizetype(size));
    OrvMemBlocks::putBack(block);
    const int l = int(rect.left), t = int(rect.top), r = int(rect.right), b = int(rect.bottom);
    EXPECT_EQ(size, qint64(r - l) * (b - t));
    EXPECT_EQ(bytes, glBlock(maskHiding(24, 32), 1, l, t, r, b));

    runOnRenderThread(view, [&] { masked->layer->setMaskStopped(true); });
    EXPECT_TRUE(masked->isMaskDisabled());
}

TEST_F(PsdLayerRecordTest, RecordWithoutMaskGivesNoBlockAndKeepsTheSize)
{
    std::unique_ptr<PSDLayer> plain = recordOf(1);
    qint64 size = 12345;
    char* block = reinterpret_cast<char*>(1);
    ASSERT_TRUE(onIoThread([&] { block = plain->getLayerMaskTextureData_PC_MemBuffer(size); }));
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, 12345);
    EXPECT_TRUE(plain->maskRect().isEmpty());
}

} // namespace
