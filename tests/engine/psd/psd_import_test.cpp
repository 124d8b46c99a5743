// PSD files opened as new drafts in a real view: the layer tree, names,
// blend modes, opacity, visibility, clipping and pixels, and the files that
// must be refused with their message and no draft.
#include "ColorSpaceManager.h"
#include "DraftEntity.h"
#include "Database.h"
#include "EnginePaths.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "common/TaskQueueThread.h"
#include "psd_test_bytes.h"
#include "view_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using orv::test::runOnRenderThread;

QByteArray psdPlane(int w, int h, int value)
{
    return QByteArray(w * h, char(value));
}

class PsdImportTest : public orv::test::ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_TRUE(root.isValid());
        orv::paths::setWorkRoot(root.path());
        orv::paths::createWorkFolders();
        Database::getInstance()->onInit();
    }
    void TearDown() override
    {
        ViewTest::TearDown();
        drafts.clear();
    }

    DraftEntity* openPsd(const QByteArray& bytes)
    {
        const QString path = root.filePath(QStringLiteral("poster.final.psd"));
        EXPECT_TRUE(writePsdTestFile(path, bytes));
        NewDraftParams params;
        params.createFromPsd = path;
        drafts.emplace_back(DraftEntity::createNew(params));
        DraftEntity* draft = drafts.back().get();
        PaintContext* c = view->context;
        c->draft = draft;
        draft->paintContext = c;
        auto done = std::make_shared<std::atomic<bool>>(false);
        OrvGLView* v = view;
        c->ioThread->post([v, done] {
            v->initDraft_called_by_iothread();
            *done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done->load(); }, 120000));
        return draft;
    }

    QString errorText() const { return view->context->errorMessage; }

    struct Seen {
        QString name;
        bool group;
        QString parentName;
        int blend;
        float opacity;
        bool visible;
        int clip;
    };
    QList<Seen> tree()
    {
        QList<Seen> out;
        runOnRenderThread(view, [&] {
            for (LayerOrGroupItem* item : view->context->layerManager->getItems(0, true)) {
                const LayerInfo& info = item->getLayerInfo();
                LayerOrGroupItem* parent = item->getParentGroup();
                out.append({item->getName(), item->isGroup(),
                            parent && !parent->isRoot() ? parent->getName() : QString(), int(info.blendmodel()),
                            info.opacity(), info.visible(), int(info.clipmasktype())});
            }
        });
        return out;
    }

    uint32_t pixel(const QString& name, int x, int y)
    {
        uint32_t value = 0;
        runOnRenderThread(view, [&] {
            for (LayerOrGroupItem* item : view->context->layerManager->getItems(0, false))
                if (item->getName() == name)
                    value = item->layer->getCanvas(false)->pixelAt(x, y, false);
        });
        return value;
    }

    QTemporaryDir root;
    std::vector<std::unique_ptr<DraftEntity>> drafts;
};

} // namespace

TEST_F(PsdImportTest, LayersAndGroupsArriveWithTheirPropertiesAndPixels)
{
    const int w = 20, h = 16;
    PsdTestLayer divider;
    divider.name = QStringLiteral("</Layer group>");
    divider.dividerType = 3;
    PsdTestLayer red; // inside the group, a 4 x 4 square at (2, 3)
    red.top = 3;
    red.left = 2;
    red.bottom = 7;
    red.right = 6;
    red.name = QStringLiteral("红色图层");
    red.channels = {{0, psdPlane(4, 4, 255)}, {1, psdPlane(4, 4, 0)}, {2, psdPlane(4, 4, 0)}, {-1, psdPlane(4, 4, 255)}};
    PsdTestLayer folder;
    folder.name = QStringLiteral("组一");
    folder.dividerType = 1;
    folder.blendKey = "pass";
    folder.opacity = 128;
    PsdTestLayer blue; // above the group, hidden, multiply, clipped onto the group
    blue.right = w;
    blue.bottom = h;
    blue.name = QStringLiteral("blue");
    blue.blendKey = "mul ";
    blue.flags = 2;
    blue.clipping = 1;
    blue.opacity = 51;
    blue.channels = {{0, psdPlane(w, h, 0)}, {1, psdPlane(w, h, 0)}, {2, psdPlane(w, h, 255)}, {-1, psdPlane(w, h, 128)}};

    DraftEntity* draft = openPsd(psdTestFile(w, h, {divider, red, folder, blue}));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    EXPECT_EQ(view->canvasWidth, w);
    EXPECT_EQ(view->canvasHeight, h);
    EXPECT_EQ(QString::fromStdString(draft->exportInfo.title()), QStringLiteral("poster"));

    const QList<Seen> items = tree();
    QString listed;
    for (const Seen& s : items)
        listed += s.name + (s.group ? "(group)" : "") + " in " + s.parentName + "; ";
    for (const auto& [key, entry] : draft->autoDrawData.mplayers())
        for (const LayerInfo& r : entry.layers())
            listed += QString("\n%1 %2 id=%3 parent=%4 group=%5").arg(key).arg(QString::fromStdString(r.name()), QString::fromStdString(r.id()), QString::fromStdString(r.parentid())).arg(r.isgroup());
    ASSERT_EQ(items.size(), 3) << listed.toStdString();
    QMap<QString, Seen> byName;
    for (const Seen& s : items)
        byName.insert(s.name, s);
    ASSERT_TRUE(byName.contains(QStringLiteral("组一")));
    ASSERT_TRUE(byName.contains(QStringLiteral("红色图层")));
    ASSERT_TRUE(byName.contains(QStringLiteral("blue")));
    const Seen group = byName.value(QStringLiteral("组一"));
    EXPECT_TRUE(group.group);
    EXPECT_EQ(group.blend, int(LayerInfo::PASS_THROUGH));
    EXPECT_NEAR(group.opacity, 128 / 255.0f, 1e-4);
    const Seen redSeen = byName.value(QStringLiteral("红色图层"));
    EXPECT_EQ(redSeen.parentName, QStringLiteral("组一"));
    EXPECT_TRUE(redSeen.visible);
    const Seen blueSeen = byName.value(QStringLiteral("blue"));
    EXPECT_TRUE(blueSeen.parentName.isEmpty());
    EXPECT_EQ(blueSeen.blend, int(LayerInfo::MULTIPLY));
    EXPECT_FALSE(blueSeen.visible);
    EXPECT_NEAR(blueSeen.opacity, 0.2f, 1e-4);
    EXPECT_EQ(blueSeen.clip, int(LayerInfo::MASK_TOP));

    // Pixels, premultiplied as the canvas holds them; outside the square
    // the red layer is empty.
    EXPECT_EQ(pixel(QStringLiteral("红色图层"), 2, 3), pixel(QStringLiteral("红色图层"), 5, 6));
    EXPECT_NE(pixel(QStringLiteral("红色图层"), 2, 3), 0u);
    EXPECT_EQ(pixel(QStringLiteral("红色图层"), 0, 0), 0u);
    EXPECT_EQ(pixel(QStringLiteral("红色图层"), 6, 3), 0u);
}

TEST_F(PsdImportTest, HostileFilesAreRefusedWithTheirMessageAndNoDraft)
{
    const int w = 20, h = 16;
    PsdTestLayer plain;
    plain.right = w;
    plain.bottom = h;
    plain.name = QStringLiteral("p");
    plain.channels = {{0, psdPlane(w, h, 1)}, {1, psdPlane(w, h, 2)}, {2, psdPlane(w, h, 3)}};
    const QByteArray good = psdTestFile(w, h, {plain});

    PsdTestLayer huge = plain; // 20000 x 20000 promised, a few bytes given
    huge.right = 20000;
    huge.bottom = 20000;
    PsdTestLayer folderFirst;
    folderFirst.name = QStringLiteral("f");
    folderFirst.dividerType = 1;

    // An RLE composite whose first row overruns its width.
    PsdBytes overrun;
    overrun.raw(psdHeaderBytes(w, h, 3, 3)).u32(0).u32(0).u32(0).u16(1);
    for (int i = 0; i < 3 * h; ++i)
        overrun.u16(2);
    for (int i = 0; i < 3 * h; ++i)
        overrun.list({0x81, 0x00}); // a run of 128 bytes into a row of 20
    // A record whose extra data reaches past the end of the file.
    QByteArray pastEnd = good;
    {
        // The extra data length follows the record's fixed 4 x 4 + 2 + 3 x 6 + 12 bytes.
        const int at = 26 + 4 + 4 + 4 + 4 + 2 + 16 + 2 + 3 * 6 + 12;
        pastEnd[at] = char(0x7F);
    }
    QByteArray manyChannels = good;
    manyChannels[26 + 4 + 4 + 4 + 4 + 2 + 16] = 0;
    manyChannels[26 + 4 + 4 + 4 + 4 + 2 + 16 + 1] = 57;

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    const Case cases[] = {
        {"cut in the header", good.left(20), "不支持的画布宽度"},
        {"cut after the header", good.left(26), "PSD合成图数据不完整"},
        {"cut in the layer records", good.left(60), "图层数据读取错误，1"},
        {"cut in the channel data", good.left(good.size() - 4 * w * h - 100), "PSD图层数据不完整"},
        {"cut in the composite", good.left(good.size() - 10), "PSD合成图数据不完整"},
        {"extra data past the end", pastEnd, "图层数据读取错误，1"},
        {"57 channels in a record", manyChannels, "图层数据读取错误，1"},
        {"huge layer", psdTestFile(w, h, {huge}), "PSD图层数据不完整"},
        {"56 composite channels", psdHeaderBytes(w, h, 56) + QByteArray(14, '\0'), "PSD合成图数据不完整"},
        {"overrunning PackBits row", overrun.bytes, "PSD行压缩数据不完整或越界"},
        {"folder without a group", psdTestFile(w, h, {folderFirst, plain}), "图层组结构解析错误"},
        {"16-bit", psdHeaderBytes(w, h, 4, 3, 16), "不支持的通道深度"},
        {"grayscale", psdHeaderBytes(w, h, 3, 1), "不支持的颜色模式"},
        {"cmyk cut in the composite", psdHeaderBytes(w, h, 5, 4) + QByteArray(14, '\0'), "PSD合成图数据不完整"},
    };
    const QString spaceBefore = ColorSpaceManager::getInstance()->currentColorSpaceName();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DraftEntity* draft = openPsd(c.bytes);
        EXPECT_EQ(errorText(), QString::fromUtf8(c.message));
        EXPECT_FALSE(view->draftLoaded);
        EXPECT_TRUE(tree().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(draft->getFilePath(QStringLiteral("paint_as.dat"))));
        // A failed import leaves the working colour space as it found it.
        EXPECT_EQ(ColorSpaceManager::getInstance()->currentColorSpaceName(), spaceBefore);
    }
}

TEST_F(PsdImportTest, AFileOverOneGibibyteIsRefusedBeforeItsHeaderIsRead)
{
    const QString path = root.filePath(QStringLiteral("big.psd"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(psdHeaderBytes(20, 16));
        // Sparse: the size says 1 GiB + 1 without writing it.
        ASSERT_TRUE(f.resize(1073741825));
    }
    NewDraftParams params;
    params.createFromPsd = path;
    drafts.emplace_back(DraftEntity::createNew(params));
    DraftEntity* draft = drafts.back().get();
    PaintContext* c = view->context;
    c->draft = draft;
    draft->paintContext = c;
    auto done = std::make_shared<std::atomic<bool>>(false);
    OrvGLView* v = view;
    c->ioThread->post([v, done] {
        v->initDraft_called_by_iothread();
        *done = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->load(); }, 120000));
    EXPECT_EQ(errorText(), QStringLiteral("PSD文件太大，读取失败！"));
    EXPECT_FALSE(view->draftLoaded);
}
