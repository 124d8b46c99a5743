// PSD files opened as new drafts in a real view: the layer tree, names,
// blend modes, opacity, visibility, clipping and pixels, and the files that
// must be refused with their message and no draft.
#include "AssertsManager.h"
#include "ColorSpaceManager.h"
#include "DraftEntity.h"
#include "Database.h"
#include "EnginePaths.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerIds.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvEngine.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "common/FileHelper.h"
#include "common/GpuHelper.h"
#include "common/TaskQueueThread.h"
#include "draftlayers/LayerFilePrefetch.h"
#include "gimp_console.h"
#include "mutation.h"
#include "platform/machine_facts.h"
#include "psd_test_bytes.h"
#include "test_env.h"
#include "test_files.h"
#include "view_fixture.h"

#include <sys/resource.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/field_comparator.h>
#include <google/protobuf/util/message_differencer.h>

#include <QtEndian>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <zlib.h>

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
        spaceAtStart = ColorSpaceManager::getInstance()->currentColorSpaceName();
        ASSERT_TRUE(root.isValid());
        orv::paths::setWorkRoot(root.path());
        orv::paths::createWorkFolders();
        Database::getInstance()->onInit();
    }
    void TearDown() override
    {
        ViewTest::TearDown();
        drafts.clear();
        // A successful import keeps the file's colour space for its canvas;
        // the next test starts from the one this test found.
        ColorSpaceManager::getInstance()->setColorSpace(spaceAtStart);
    }

    DraftEntity* openPsd(const QByteArray& bytes)
    {
        const QString path = root.filePath(QStringLiteral("poster.final.psd"));
        EXPECT_TRUE(writePsdTestFile(path, bytes));
        return openPsdFile(path);
    }
    DraftEntity* openPsdFile(const QString& path)
    {
        DraftEntity* draft = attachPsdDraft(path);
        EXPECT_TRUE(waitOpened(postOpening()));
        return draft;
    }
    // A new draft made from the PSD at path, given to the view's context.
    DraftEntity* attachPsdDraft(const QString& path)
    {
        NewDraftParams params;
        params.createFromPsd = path;
        drafts.emplace_back(DraftEntity::createNew(params));
        DraftEntity* draft = drafts.back().get();
        view->context->draft = draft;
        draft->paintContext = view->context;
        return draft;
    }
    // Posts the view's opening job and then `after` on the IO thread; the
    // flag turns true once both ran.
    std::shared_ptr<std::atomic<bool>> postOpening(std::function<void()> after = {})
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        OrvGLView* v = view;
        view->context->ioThread->post([v, done, after] {
            v->initDraft_called_by_iothread();
            if (after)
                after();
            *done = true;
        });
        return done;
    }
    static bool waitOpened(const std::shared_ptr<std::atomic<bool>>& done)
    {
        return QTest::qWaitFor([&] { return done->load(); }, 120000);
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
        bool mask = false;
        bool expanded = false;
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
                            info.opacity(), info.visible(), int(info.clipmasktype()), info.maskcreated(),
                            info.isexpanded()});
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

    // The pixels of the index-th item of the tree (pre-order), canvas rows
    // top first: RGBA as the canvas holds them, or one byte a pixel of its mask.
    QByteArray itemPixels(int index, bool mask)
    {
        QByteArray out;
        const int w = view->canvasWidth, h = view->canvasHeight;
        runOnRenderThread(view, [&] {
            const auto items = view->context->layerManager->getItems(0, true);
            if (index >= items.size() || !items[index]->layer)
                return;
            OrvCanvas* canvas = items[index]->layer->getCanvas(mask);
            const QByteArray glRows = canvas ? canvas->readPixelsChunked(0, 0, w, h, std::function<bool()>()) : QByteArray();
            if (glRows.isEmpty())
                return;
            const qsizetype row = glRows.size() / h;
            for (int y = h - 1; y >= 0; --y)
                out.append(glRows.mid(y * row, row));
        });
        return out;
    }

    // Compares the opened draft with psd-tools' reading of the same file
    // (the fixture script's description in dir): order, names, groups,
    // visibility, opacity, blend modes, clipping, masks and, with pixels,
    // every layer's and mask's pixels.
    void expectDraftMatchesPeer(const QString& dir, bool pixels);

    QTemporaryDir root;
    QString spaceAtStart;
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
    // A group holding a layer, cut in the grouped layer's channel data.
    PsdTestLayer closeGroup;
    closeGroup.name = QStringLiteral("</Layer group>");
    closeGroup.dividerType = 3;
    PsdTestLayer openGroup;
    openGroup.name = QStringLiteral("g");
    openGroup.dividerType = 1;
    const QByteArray grouped = psdTestFile(w, h, {closeGroup, plain, openGroup});
    QByteArray manyChannels = good;
    manyChannels[26 + 4 + 4 + 4 + 4 + 2 + 16] = 0;
    manyChannels[26 + 4 + 4 + 4 + 4 + 2 + 16 + 1] = 57;
    // Single bytes of a record: its blend signature starts 8 bytes past its
    // channel info, the filler 11 bytes past the blend signature.
    const auto changed = [](QByteArray bytes, int record, int offset, const QByteArray& with) {
        qsizetype at = -1;
        for (int i = 0; i <= record; ++i)
            at = bytes.indexOf("8BIMnorm", at + 1);
        bytes.replace(at + offset, with.size(), with);
        return bytes;
    };
    const QByteArray twoLayers = psdTestFile(w, h, {plain, plain});
    // The first channel id sits 2 bytes after the rectangle of 16.
    const auto channelId = [&good](int id) {
        QByteArray bytes = good;
        bytes[26 + 4 + 4 + 4 + 4 + 2 + 16 + 2] = char((id >> 8) & 0xFF);
        bytes[26 + 4 + 4 + 4 + 4 + 2 + 16 + 3] = char(id & 0xFF);
        return bytes;
    };

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    const Case cases[] = {
        {"cut in the header", good.left(20), "不支持的颜色模式"},
        {"cut after the header", good.left(26), "PSD合成图数据不完整"},
        {"cut in the layer records", good.left(60), "图层数据读取错误，1"},
        {"cut in the channel data", good.left(good.size() - 4 * w * h - 100), "PSD图层数据不完整"},
        {"cut in the composite", good.left(good.size() - 10), "PSD合成图数据不完整"},
        {"cut in a grouped layer's channels", grouped.left(grouped.size() - 4 * w * h - 100), "PSD图层数据不完整"},
        {"extra data past the end", pastEnd, "图层数据读取错误，1"},
        {"57 channels in a record", manyChannels, "图层数据读取错误，1"},
        {"filler byte not zero", changed(good, 0, 11, psdBytesOf({1})), "图层数据读取错误，1"},
        {"blend signature 8B64", changed(good, 0, 0, "8B64"), "图层数据读取错误，1"},
        {"second record's filler", changed(twoLayers, 1, 11, psdBytesOf({1})), "图层数据读取错误，2"},
        {"second record's blend signature", changed(twoLayers, 1, 0, "MIB8"), "图层数据读取错误，2"},
        {"channel id 56", channelId(56), "图层数据读取错误，1"},
        {"channel id -4", channelId(-4), "图层数据读取错误，1"},
        {"huge layer", psdTestFile(w, h, {huge}), "PSD图层数据不完整"},
        {"56 composite channels", psdHeaderBytes(w, h, 56) + QByteArray(14, '\0'), "PSD合成图数据不完整"},
        {"overrunning PackBits row", overrun.bytes, "PSD行压缩数据不完整或越界"},
        {"folder without a group", psdTestFile(w, h, {folderFirst, plain}), "图层组结构解析错误"},
        {"16-bit", psdHeaderBytes(w, h, 4, 3, 16), "不支持的通道深度"},
        {"grayscale", psdHeaderBytes(w, h, 3, 1), "不支持的颜色模式"},
        {"one-channel grayscale", psdHeaderBytes(w, h, 1, 1), "不支持的颜色模式"},
        {"cmyk cut in the composite", psdHeaderBytes(w, h, 5, 4) + QByteArray(14, '\0'), "PSD合成图数据不完整"},
        {"zip composite", psdHeaderBytes(w, h) + QByteArray(12, '\0') + psdBytesOf({0, 2}), "不支持的压缩方式"},
    };
    // Not the space an RGB import switches to, so a missing restore shows.
    ColorSpaceManager::getInstance()->setColorSpace(QString::fromLatin1(ColorSpaceManager::kDisplayP3Name));
    const QString spaceBefore = ColorSpaceManager::getInstance()->currentColorSpaceName();
    const auto liveItems = [this] {
        return LayerItemRegistry::getLiveLayerItems(view->context).size();
    };
    const auto liveBefore = liveItems();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DraftEntity* draft = openPsd(c.bytes);
        EXPECT_EQ(errorText(), QString::fromUtf8(c.message));
        EXPECT_FALSE(view->draftLoaded);
        EXPECT_TRUE(tree().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(draft->getFilePath(QStringLiteral("paint_as.dat"))));
        // A failed import leaves the working colour space as it found it.
        EXPECT_EQ(ColorSpaceManager::getInstance()->currentColorSpaceName(), spaceBefore);
        // Nothing the failed import built stays registered, groups' layers included.
        EXPECT_EQ(liveItems(), liveBefore);
    }
}

// Mutants of the tests' own files: each import ends with a draft or with a
// message, and a failed one leaves no draft and no layer registered.
TEST_F(PsdImportTest, MutantsOfOurOwnFilesImportOrFailWithAMessage)
{
    namespace mutation = orv::test::mutation;
    const int w = 20, h = 16;
    PsdTestLayer plain;
    plain.right = w;
    plain.bottom = h;
    plain.name = QStringLiteral("p");
    plain.channels = {{0, psdPlane(w, h, 1)}, {1, psdPlane(w, h, 2)}, {2, psdPlane(w, h, 3)}, {-1, psdPlane(w, h, 9)}};
    PsdTestLayer closeGroup;
    closeGroup.name = QStringLiteral("</Layer group>");
    closeGroup.dividerType = 3;
    PsdTestLayer openGroup;
    openGroup.name = QStringLiteral("g");
    openGroup.dividerType = 1;
    const auto liveItems = [this] { return LayerItemRegistry::getLiveLayerItems(view->context).size(); };
    const auto liveBefore = liveItems();
    mutation::Limits limits;
    limits.mutantsPerSeed = 100;
    limits.deadlineMs = 60000;
    mutation::run("psd", {psdTestFile(w, h, {plain}), psdTestFile(w, h, {closeGroup, plain, openGroup})},
                  [&](const QByteArray& bytes) {
        view->context->errorMessage.clear();
        view->draftLoaded = false;
        DraftEntity* draft = openPsd(bytes);
        const QString error = errorText();
        const bool loaded = view->draftLoaded;
        const bool stored = QFileInfo::exists(draft->getFilePath(QStringLiteral("paint_as.dat")));
        runOnRenderThread(view, [&] { view->context->layerManager->clear(true); });
        const auto live = liveItems();
        FileHelper::deletePath(draft->getPath());
        orv::test::freeDraftsButTheViews(view, drafts);
        if (loaded && error.isEmpty())
            return mutation::Answer::accept();
        if (error.isEmpty())
            return mutation::Answer::unclear(QStringLiteral("neither opened nor refused"));
        if (stored || live != liveBefore)
            return mutation::Answer::unclear(QStringLiteral("\"%1\" left %2").arg(error, stored ? QStringLiteral("a draft") : QStringLiteral("layers")));
        return mutation::Answer::refuse(error);
    }, limits);
}

TEST_F(PsdImportTest, PlanesOfAnUnreadableCompressionCostNothingAndReadAsTransparent)
{
    // A few bytes promise four ZIP planes of almost 2^29 pixels each; the
    // reader skips them without making room for what they claim.
    const int w = 20, h = 16;
    PsdTestLayer zip;
    zip.right = 23170;
    zip.bottom = 23170;
    zip.name = QStringLiteral("zip");
    zip.compression = 2;
    zip.channels = {{-1, QByteArray("\x78\x9c", 2)}, {0, QByteArray("\x78\x9c", 2)},
                    {1, QByteArray("\x78\x9c", 2)}, {2, QByteArray("\x78\x9c", 2)}};
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    openPsd(psdTestFile(w, h, {zip}));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_TRUE(errorText().isEmpty()) << errorText().toStdString();
    ASSERT_TRUE(view->draftLoaded);
    const QList<Seen> items = tree();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].name, QStringLiteral("zip"));
    EXPECT_EQ(pixel(QStringLiteral("zip"), 3, 3), 0u);
    // ru_maxrss is in KiB; the four planes would have been over 2 GiB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 512L * 1024);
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
    attachPsdDraft(path);
    ASSERT_TRUE(waitOpened(postOpening()));
    EXPECT_EQ(errorText(), QStringLiteral("PSD文件太大，读取失败！"));
    EXPECT_FALSE(view->draftLoaded);
}

namespace {

// Runs the peer fixture script kept beside these tests; false (with its
// output) when it fails or does not end within the deadline.
bool runPsdPeerScript(const QStringList& args, QString* output,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(orv::test::python3Program(),
                  QStringList{orv::test::sourceDir() + QStringLiteral("/tests/engine/psd/psd_peer_fixtures.py")} + args);
    const bool ended = process.waitForFinished(600000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    *output = QString::fromUtf8(process.readAll());
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

struct PsdPeerItem {
    bool group = false;
    QString name;
    int parent = -1;
    bool visible = true;
    int opacity = 255;
    QByteArray key;
    int clipping = 0;
    bool mask = false;
};

QList<PsdPeerItem> readPsdPeerTree(const QString& dir)
{
    QList<PsdPeerItem> items;
    QFile file(dir + QStringLiteral("/tree.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return items;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 9)
            continue;
        items.append({f[1] == QStringLiteral("group"), f[2], f[3].toInt(), f[4] == QStringLiteral("1"), f[5].toInt(),
                      f[6].toLatin1(), f[7].toInt(), f[8] == QStringLiteral("1")});
    }
    return items;
}

// The layer modes the fixtures use, by their PSD key; a group's "norm" is
// the group's own normal mode.
int psdPeerBlendMode(const QByteArray& key, bool group)
{
    static const QMap<QByteArray, int> modes = {
        {"norm", LayerInfo::NORMAL},     {"mul ", LayerInfo::MULTIPLY},   {"scrn", LayerInfo::SCREEN},
        {"over", LayerInfo::OVERLAY},    {"diff", LayerInfo::DIFFERENCE}, {"hLit", LayerInfo::HARD_LIGHT},
        {"pass", LayerInfo::PASS_THROUGH}};
    if (group && key == "norm")
        return LayerInfo::GROUP_NORMAL;
    return modes.value(key, -1);
}

// Clipping roles from the clipping bytes of the siblings, bottom to top:
// a clipped item is the top of its run unless the next one is clipped too,
// and the unclipped item under a run is its base.
QList<int> psdPeerClipTypes(const QList<PsdPeerItem>& items)
{
    QList<int> types(items.size(), LayerInfo::Mask_NONE);
    for (int i = 0; i < items.size(); ++i) {
        int above = -1;
        for (int j = i + 1; j < items.size(); ++j) {
            if (items[j].parent == items[i].parent) {
                above = j;
                break;
            }
        }
        const bool aboveClipped = above >= 0 && items[above].clipping == 1;
        if (items[i].clipping == 1)
            types[i] = aboveClipped ? LayerInfo::MASK_MIDDLE : LayerInfo::MASK_TOP;
        else if (aboveClipped)
            types[i] = LayerInfo::MASK_BOTTOM;
    }
    return types;
}


} // namespace

void PsdImportTest::expectDraftMatchesPeer(const QString& dir, bool pixels)
{
    const QList<PsdPeerItem> expected = readPsdPeerTree(dir);
    ASSERT_FALSE(expected.isEmpty());
    const QList<Seen> items = tree();
    ASSERT_EQ(items.size(), expected.size());
    const QList<int> clips = psdPeerClipTypes(expected);
    const int w = view->canvasWidth, h = view->canvasHeight;
    for (int i = 0; i < expected.size(); ++i) {
        const PsdPeerItem& e = expected[i];
        const Seen& s = items[i];
        SCOPED_TRACE(e.name.toStdString());
        EXPECT_EQ(s.name, e.name);
        EXPECT_EQ(s.group, e.group);
        EXPECT_EQ(s.parentName, e.parent >= 0 ? expected[e.parent].name : QString());
        EXPECT_EQ(s.visible, e.visible);
        EXPECT_NEAR(s.opacity, e.opacity / 255.0f, 1e-4);
        EXPECT_EQ(s.blend, psdPeerBlendMode(e.key, e.group)) << e.key.constData();
        EXPECT_EQ(s.clip, clips[i]);
        EXPECT_EQ(s.mask, e.mask);
        if (!pixels)
            continue;
        if (!e.group) {
            const QByteArray straight = orv::test::readFile(dir + QStringLiteral("/%1.rgba").arg(i));
            ASSERT_EQ(straight.size(), qsizetype(w) * h * 4);
            // The canvas holds premultiplied pixels.
            const QImage premultiplied =
                QImage(reinterpret_cast<const uchar*>(straight.constData()), w, h, w * 4, QImage::Format_RGBA8888)
                    .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
            const QByteArray want(reinterpret_cast<const char*>(premultiplied.constBits()), qsizetype(w) * h * 4);
            EXPECT_EQ(psdFirstPixelDifference(itemPixels(i, false), want, w, 4), std::string());
        }
        if (e.mask) {
            const QByteArray want = orv::test::readFile(dir + QStringLiteral("/%1.mask").arg(i));
            EXPECT_EQ(psdFirstPixelDifference(itemPixels(i, true), want, w, 1), std::string());
        }
    }
}

TEST_F(PsdImportTest, AGimpFileArrivesWithItsNestedGroupsModesMasksAndPixels)
{
    const QString psd = root.filePath(QStringLiteral("gimp.psd"));
    const QString dir = root.filePath(QStringLiteral("gimp"));
    QString output;
    // GIMP writes the file through its PSD plug-in.
    const orv::test::GimpFolder gimp({QStringLiteral("file-psd")});
    ASSERT_TRUE(gimp.isValid());
    ASSERT_TRUE(runPsdPeerScript({QStringLiteral("gimp"), psd}, &output, gimp.environment())) << output.toStdString();
    ASSERT_TRUE(runPsdPeerScript({QStringLiteral("describe"), psd, dir}, &output)) << output.toStdString();
    openPsdFile(psd);
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    expectDraftMatchesPeer(dir, true);
}

TEST_F(PsdImportTest, PsdToolsRecordsArriveWithClippingMasksOfEveryLengthAndCroppedPixels)
{
    // Masks of 20 bytes, 28 (with parameters, inverted, default colour 255)
    // and 36 (a real user mask of its own rectangle); a layer past the left
    // edge; a closed nested group; names in GBK and "luni".
    const QString psd = root.filePath(QStringLiteral("records.psd"));
    const QString dir = root.filePath(QStringLiteral("records"));
    QString output;
    ASSERT_TRUE(runPsdPeerScript({QStringLiteral("records"), psd}, &output)) << output.toStdString();
    ASSERT_TRUE(runPsdPeerScript({QStringLiteral("describe"), psd, dir}, &output)) << output.toStdString();
    DraftEntity* draft = openPsdFile(psd);
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    expectDraftMatchesPeer(dir, true);

    const QList<Seen> items = tree();
    ASSERT_EQ(items.size(), 8);
    EXPECT_TRUE(items[1].expanded);  // an open folder
    EXPECT_FALSE(items[5].expanded); // a closed one
    std::lock_guard<std::mutex> lock(draft->infoMutex);
    EXPECT_EQ(draft->autoDrawData.colorspace(), ColorSpaceManager::kSrgbName);
}

TEST_F(PsdImportTest, AFileWithoutLayerRecordsBecomesOneLayerHoldingItsComposite)
{
    const QString psd = root.filePath(QStringLiteral("flat.psd"));
    const QString dir = root.filePath(QStringLiteral("flat"));
    QString output;
    ASSERT_TRUE(runPsdPeerScript({QStringLiteral("flat"), psd}, &output)) << output.toStdString();
    ASSERT_TRUE(runPsdPeerScript({QStringLiteral("describe"), psd, dir}, &output)) << output.toStdString();
    DraftEntity* draft = openPsdFile(psd);
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    const QList<Seen> items = tree();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].name, QStringLiteral("背景"));
    EXPECT_TRUE(items[0].visible);
    EXPECT_FLOAT_EQ(items[0].opacity, 1.0f);
    EXPECT_EQ(items[0].blend, int(LayerInfo::NORMAL));
    const QByteArray composite = orv::test::readFile(dir + QStringLiteral("/composite.rgba"));
    EXPECT_EQ(psdFirstPixelDifference(itemPixels(0, false), composite, view->canvasWidth, 4), std::string());
    std::lock_guard<std::mutex> lock(draft->infoMutex);
    EXPECT_EQ(draft->autoDrawData.maxlayercount(), 1);
}

TEST_F(PsdImportTest, ACmykFileArrivesInTheCmykSpaceWithItsInksConverted)
{
    const QString psd = root.filePath(QStringLiteral("cmyk.psd"));
    const QString dir = root.filePath(QStringLiteral("cmyk"));
    QString output;
    ASSERT_TRUE(runPsdPeerScript({QStringLiteral("cmyk"), psd}, &output)) << output.toStdString();
    ASSERT_TRUE(runPsdPeerScript({QStringLiteral("describe"), psd, dir}, &output)) << output.toStdString();
    DraftEntity* draft = openPsdFile(psd);
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    expectDraftMatchesPeer(dir, false);
    {
        std::lock_guard<std::mutex> lock(draft->infoMutex);
        EXPECT_EQ(draft->autoDrawData.colorspace(), ColorSpaceManager::kCmykName);
    }
    EXPECT_EQ(ColorSpaceManager::getInstance()->currentColorSpaceName(), QString::fromLatin1(ColorSpaceManager::kCmykName));

    // The top layer holds the inks 9, 99, 199, 0 as stored (0 is full ink):
    // the colour manager gets them as percentages of ink, 255 - v of 255.
    const QList<float> inks = {(255 - 9) * 100.0f / 255, (255 - 99) * 100.0f / 255, (255 - 199) * 100.0f / 255,
                               100.0f};
    const QList<float> rgb = ColorSpaceManager::getInstance()->cmykToRgba(inks);
    ASSERT_EQ(rgb.size(), 4);
    const QByteArray top = itemPixels(7, false);
    const int w = view->canvasWidth;
    ASSERT_EQ(top.size(), qsizetype(w) * view->canvasHeight * 4);
    for (const QPoint& p : {QPoint(3, 12), QPoint(8, 17)}) {
        const uchar* px = reinterpret_cast<const uchar*>(top.constData()) + (qsizetype(p.y()) * w + p.x()) * 4;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(int(px[c]), int(qBound(0.0f, rgb[c], 1.0f) * 255)) << p.x() << "," << p.y() << " channel " << c;
        EXPECT_EQ(int(px[3]), 255);
    }
    // Outside the layer's rectangle nothing.
    EXPECT_EQ(int(uchar(top[(qsizetype(11) * w + 3) * 4 + 3])), 0);
}

TEST_F(PsdImportTest, AnImportRecordsItsHistoryCoverAndTheProfilesColourSpace)
{
    const int w = 20, h = 16;
    auto layer = [](const char* name, int left) {
        PsdTestLayer l;
        l.name = QString::fromLatin1(name);
        l.left = left;
        l.top = 1;
        l.right = left + 2;
        l.bottom = 3;
        l.channels = {{0, psdPlane(2, 2, 9)}, {1, psdPlane(2, 2, 8)}, {2, psdPlane(2, 2, 7)}};
        return l;
    };
    auto marker = [](const char* name, int type) {
        PsdTestLayer l;
        l.name = QString::fromLatin1(name);
        l.dividerType = type;
        return l;
    };
    // Bottom to top: group A holding a1, group B (holding b1) and a2; then c.
    const QList<PsdTestLayer> records = {marker("</Layer group>", 3), layer("a1", 0), marker("</Layer group>", 3),
                                         layer("b1", 2), marker("B", 1), layer("a2", 4), marker("A", 1),
                                         layer("c", 6)};
    const QByteArray icc = AssertsManager::read(QStringLiteral("cms/rgb/Display P3"));
    ASSERT_FALSE(icc.isEmpty());
    PsdBytes resources;
    resources.text("8BIM").u16(1039).u16(0).u32(icc.size()).raw(icc);
    if (icc.size() % 2)
        resources.u8(0);
    const QList<QByteArray> composite = {psdPlane(w, h, 10), psdPlane(w, h, 200), psdPlane(w, h, 90),
                                         psdPlane(w, h, 255)};

    DraftEntity* draft = openPsd(psdTestFile(w, h, records, composite, resources.bytes));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();

    QMap<QString, QString> nameOf;
    QMap<QString, QString> belowOf; // by name: the neighbour below named when created
    {
        std::lock_guard<std::mutex> lock(draft->infoMutex);
        const DrawData& record = draft->autoDrawData;
        EXPECT_EQ(record.colorspace(), ColorSpaceManager::kDisplayP3Name);
        EXPECT_TRUE(record.bgishide());
        // No resolution block; four layers of 20 x 16 pixels.
        EXPECT_EQ(record.ppi(), 0);
        EXPECT_EQ(record.maxlayercount(), 4);
        EXPECT_EQ(record.maxmem(), 4 * w * h * 4);
        EXPECT_EQ(record.finalmem(), 4 * w * h * 4);
        EXPECT_EQ(record.maxcanvassize(), w);
        for (const auto& [key, entry] : record.mplayers())
            for (const LayerInfo& info : entry.layers())
                nameOf.insert(QString::fromStdString(info.id()), QString::fromStdString(info.name()));
        ASSERT_GE(record.allactions_size(), 2);
        InitCanvasAction init;
        ASSERT_TRUE(record.allactions(0).UnpackTo(&init));
        EXPECT_FALSE(init.touguangtaion());
        EXPECT_FALSE(init.bghide());
        EXPECT_EQ(init.bgcolor(), -1);
        PaintMsg hide;
        ASSERT_TRUE(record.allactions(1).UnpackTo(&hide));
        EXPECT_EQ(hide.key(), 0);
        EXPECT_EQ(hide.frameid(), 0);
        ChangeBgVisibleActionV2 visible;
        ASSERT_TRUE(hide.msg().UnpackTo(&visible));
        EXPECT_FALSE(visible.isvisible());
        for (int i = 2; i < record.allactions_size(); ++i) {
            PaintMsg msg;
            ASSERT_TRUE(record.allactions(i).UnpackTo(&msg));
            AddLayerAction addLayer;
            AddGroupAction addGroup;
            if (msg.msg().UnpackTo(&addLayer))
                belowOf.insert(QString::fromStdString(addLayer.layerid()), QString::fromStdString(addLayer.srclayerid()));
            else if (msg.msg().UnpackTo(&addGroup))
                belowOf.insert(QString::fromStdString(addGroup.groupid()), QString::fromStdString(addGroup.srcid()));
        }
    }
    const ExportDraftInfo info = draft->infoSnapshot();
    EXPECT_EQ(QString::fromStdString(info.title()), QStringLiteral("poster"));
    EXPECT_EQ(info.maxmem(), 4 * w * h * 4);
    EXPECT_EQ(info.piccount(), 4);
    QMap<QString, QString> below;
    for (auto it = belowOf.cbegin(); it != belowOf.cend(); ++it)
        below.insert(nameOf.value(it.key(), it.key()), it.value().isEmpty() ? QString() : nameOf.value(it.value(), it.value()));
    const QMap<QString, QString> expected = {{"A", ""}, {"a1", ""}, {"B", "a1"}, {"b1", ""}, {"a2", "B"}, {"c", "A"}};
    EXPECT_EQ(below, expected);

    // The composite is the cover picture, at the canvas size.
    QImage cover(draft->getCoverPath());
    ASSERT_FALSE(cover.isNull());
    EXPECT_EQ(cover.size(), QSize(w, h));
    const QColor centre = cover.pixelColor(w / 2, h / 2);
    EXPECT_NEAR(centre.red(), 10, 4);
    EXPECT_NEAR(centre.green(), 200, 4);
    EXPECT_NEAR(centre.blue(), 90, 4);
}

TEST_F(PsdImportTest, AStoppedImportEndsWithoutAMessageADraftOrItsColourSpace)
{
    const int w = 20, h = 16;
    PsdTestLayer plain;
    plain.right = w;
    plain.bottom = h;
    plain.name = QStringLiteral("p");
    plain.channels = {{0, psdPlane(w, h, 1)}, {1, psdPlane(w, h, 2)}, {2, psdPlane(w, h, 3)}};
    const QString path = root.filePath(QStringLiteral("stopped.psd"));
    ASSERT_TRUE(writePsdTestFile(path, psdTestFile(w, h, {plain})));
    const QString spaceBefore = ColorSpaceManager::getInstance()->currentColorSpaceName();

    DraftEntity* draft = attachPsdDraft(path);
    PaintContext* c = view->context;
    // The user stops the task while the opening job waits for the render
    // thread: the import sees the flag at its next check.
    queueGate();
    const auto done = postOpening();
    c->cancelLoad = true;
    releaseGate();
    ASSERT_TRUE(waitOpened(done));
    c->cancelLoad = false;
    EXPECT_TRUE(errorText().isEmpty()) << errorText().toStdString();
    EXPECT_FALSE(view->draftLoaded);
    EXPECT_TRUE(tree().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(draft->getFilePath(QStringLiteral("paint_as.dat"))));
    EXPECT_EQ(ColorSpaceManager::getInstance()->currentColorSpaceName(), spaceBefore);
}

TEST_F(PsdImportTest, TheOpeningHasLoggedTheNewDraftWhenItReturns)
{
    // Whoever waited for the opening may let the draft go at once: nothing
    // the opening leaves queued may still reach it. So the draft's log holds
    // its entry when the opening job returns, before anything queued after
    // it runs on the same thread.
    const int w = 20, h = 16;
    PsdTestLayer plain;
    plain.right = w;
    plain.bottom = h;
    plain.name = QStringLiteral("p");
    plain.channels = {{0, psdPlane(w, h, 1)}, {1, psdPlane(w, h, 2)}, {2, psdPlane(w, h, 3)}};
    const QString path = root.filePath(QStringLiteral("logged.psd"));
    ASSERT_TRUE(writePsdTestFile(path, psdTestFile(w, h, {plain})));
    DraftEntity* draft = attachPsdDraft(path);
    auto entries = std::make_shared<QStringList>();
    // Read right after the opening returns, on its own thread.
    ASSERT_TRUE(waitOpened(postOpening([draft, entries] {
        DraftLog log;
        const QByteArray bytes = orv::test::readFile(draft->getFilePath(QStringLiteral("draft_log.dat")));
        if (log.ParseFromArray(bytes.constData(), int(bytes.size())))
            for (const DraftAction& action : log.actions())
                *entries << QString::fromStdString(action.key() + " " + action.value());
    })));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    ASSERT_EQ(entries->size(), 1) << entries->join('\n').toStdString();
    EXPECT_TRUE(entries->constFirst().startsWith(QStringLiteral("NEW_DRAFT [")));
    EXPECT_TRUE(entries->constFirst().endsWith(QStringLiteral("[type=psd][draftId=%1]").arg(draft->getId())))
        << entries->constFirst().toStdString();
}

namespace {

struct PsdTestMask {
    int top = 0, left = 0, bottom = 0, right = 0;
    int defaultColor = 0;
    int flags = 0;
};

// A record as appendPsdLayerRecord lays it out, with a 20-byte mask in place
// of its empty mask data when one is given.
QByteArray psdRecordWithMask(const PsdTestLayer& l, const std::optional<PsdTestMask>& mask)
{
    PsdBytes b;
    appendPsdLayerRecord(b, l);
    QByteArray bytes = b.bytes;
    if (!mask)
        return bytes;
    const int extraAt = 16 + 2 + 6 * int(l.channels.size()) + 12;
    PsdBytes m;
    m.u32(20).u32(mask->top).u32(mask->left).u32(mask->bottom).u32(mask->right);
    m.u8(mask->defaultColor).u8(mask->flags).zeros(2);
    bytes.replace(extraAt + 4, 4, m.bytes);
    const quint32 extra = qFromBigEndian<quint32>(bytes.constData() + extraAt) + 20;
    qToBigEndian<quint32>(extra, bytes.data() + extraAt);
    return bytes;
}

// psdTestFile with masks: an RGB file, raw channels, a white composite.
QByteArray psdTestFileWithMasks(int w, int h, const QList<QPair<PsdTestLayer, std::optional<PsdTestMask>>>& layers)
{
    QList<PsdTestLayer> plain;
    QList<QByteArray> records;
    for (const auto& [l, mask] : layers) {
        plain.append(l);
        records.append(psdRecordWithMask(l, mask));
    }
    return psdTestFileOfRecords(w, h, plain, records);
}

using ProtoMessage = google::protobuf::Message;

// The draft's recorded actions after the two every import starts with,
// unpacked from their envelopes, which carry the engine's user and key 0.
std::vector<std::unique_ptr<ProtoMessage>> importedActions(DraftEntity* draft)
{
    std::vector<std::unique_ptr<ProtoMessage>> out;
    std::lock_guard<std::mutex> lock(draft->infoMutex);
    const DrawData& record = draft->autoDrawData;
    for (int i = 2; i < record.allactions_size(); ++i) {
        PaintMsg envelope;
        EXPECT_TRUE(record.allactions(i).UnpackTo(&envelope)) << i;
        EXPECT_EQ(envelope.userid(), PaintEngine::currentUserId());
        EXPECT_EQ(envelope.key(), 0);
        const std::string& url = envelope.msg().type_url();
        const std::string type = url.substr(url.rfind('/') + 1);
        const auto* descriptor = google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(type);
        if (!descriptor) {
            ADD_FAILURE() << "unknown action " << type;
            continue;
        }
        std::unique_ptr<ProtoMessage> action(
            google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
        EXPECT_TRUE(envelope.msg().UnpackTo(action.get())) << type;
        out.push_back(std::move(action));
    }
    return out;
}

// Takes the image paths out of the placements, in order, so that the rest
// of each action can be compared with what the file says.
QStringList takeImagePaths(std::vector<std::unique_ptr<ProtoMessage>>& actions)
{
    QStringList paths;
    for (auto& action : actions) {
        if (auto* place = dynamic_cast<DeformationAction*>(action.get())) {
            paths << QString::fromStdString(place->imagepath());
            place->clear_imagepath();
        }
    }
    return paths;
}

std::string listActions(const std::vector<std::unique_ptr<ProtoMessage>>& actions)
{
    std::string out;
    for (const auto& a : actions)
        out += a->GetDescriptor()->name() + " {" + a->ShortDebugString() + "}\n";
    return out;
}

struct ExpectedAction {
    const char* type;
    QString text; // text format; {name} stands for that item's id
};

void expectActions(const std::vector<std::unique_ptr<ProtoMessage>>& seen, const QList<ExpectedAction>& expected,
                   const QMap<QString, QString>& idOf)
{
    google::protobuf::util::DefaultFieldComparator floats;
    floats.set_float_comparison(google::protobuf::util::DefaultFieldComparator::APPROXIMATE);
    floats.SetDefaultFractionAndMargin(0.0, 1e-4);
    google::protobuf::util::MessageDifferencer differ;
    differ.set_field_comparator(&floats);
    ASSERT_EQ(seen.size(), size_t(expected.size())) << listActions(seen);
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const ProtoMessage& action = *seen[size_t(i)];
        ASSERT_EQ(action.GetDescriptor()->name(), expected[i].type) << listActions(seen);
        QString text = expected[i].text;
        for (auto it = idOf.cbegin(); it != idOf.cend(); ++it)
            text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
        std::unique_ptr<ProtoMessage> want(action.New());
        ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(text.toStdString(), want.get())) << text.toStdString();
        EXPECT_TRUE(differ.Compare(*want, action))
            << expected[i].type << "\n seen:     " << action.ShortDebugString() << "\n expected: " << want->ShortDebugString();
    }
}

// The id of every item of the opened draft by its name.
QMap<QString, QString> idsByName(DraftEntity* draft)
{
    QMap<QString, QString> ids;
    std::lock_guard<std::mutex> lock(draft->infoMutex);
    for (const auto& [key, entry] : draft->autoDrawData.mplayers())
        for (const LayerInfo& info : entry.layers())
            ids.insert(QString::fromStdString(info.name()), QString::fromStdString(info.id()));
    return ids;
}

LayerInfo infoByName(DraftEntity* draft, const QString& name)
{
    std::lock_guard<std::mutex> lock(draft->infoMutex);
    for (const auto& [key, entry] : draft->autoDrawData.mplayers())
        for (const LayerInfo& info : entry.layers())
            if (QString::fromStdString(info.name()) == name)
                return info;
    return LayerInfo();
}

QString fullCanvasPlacement(int w, int h)
{
    return QStringLiteral("points {x: 0 y: 0} points {x: %1 y: 0} points {x: %1 y: %2} points {x: 0 y: %2} "
                          "deforParams {right: %1 bottom: %2 canvasW: %1 canvasH: %2 bmW: %1 bmH: %2 reverseV: true}")
        .arg(w)
        .arg(h);
}

} // namespace

TEST_F(PsdImportTest, EachRecordsActionsArriveInTheDraftsHistoryInOrderWithItsValues)
{
    const int w = 20, h = 16;
    PsdTestLayer divider;
    divider.name = QStringLiteral("</Layer group>");
    divider.dividerType = 3;
    // Inside the group: hidden, transparency locked, screen, half opaque,
    // with a switched-off mask.
    PsdTestLayer a;
    a.name = QStringLiteral("a");
    a.top = 1;
    a.left = 2;
    a.bottom = 5;
    a.right = 8;
    a.flags = 1 | 2;
    a.blendKey = "scrn";
    a.opacity = 128;
    a.channels = {{0, psdPlane(6, 4, 10)}, {1, psdPlane(6, 4, 20)}, {2, psdPlane(6, 4, 30)},
                  {-1, psdPlane(6, 4, 200)}, {-2, psdPlane(4, 2, 77)}};
    const PsdTestMask aMask{2, 3, 4, 7, 0, 2};
    // Clipped onto a, reaching past the left and bottom edges.
    PsdTestLayer b;
    b.name = QStringLiteral("b");
    b.top = 10;
    b.left = -3;
    b.bottom = 18;
    b.right = 5;
    b.clipping = 1;
    b.channels = {{0, psdPlane(8, 8, 5)}, {1, psdPlane(8, 8, 6)}, {2, psdPlane(8, 8, 7)}};
    // A third of the run, one pixel at the corner.
    auto pixelAt = [](const char* name, int x, int y, int clipping) {
        PsdTestLayer l;
        l.name = QString::fromLatin1(name);
        l.left = x;
        l.top = y;
        l.right = x + 1;
        l.bottom = y + 1;
        l.clipping = clipping;
        l.channels = {{0, psdPlane(1, 1, 1)}, {1, psdPlane(1, 1, 2)}, {2, psdPlane(1, 1, 3)}};
        return l;
    };
    const PsdTestLayer b2 = pixelAt("b2", 0, 0, 1);
    // The group: hidden, multiply, opacity 0.8, with a mask of its own.
    PsdTestLayer folder;
    folder.name = QStringLiteral("G");
    folder.dividerType = 1;
    folder.blendKey = "mul ";
    folder.opacity = 204;
    folder.flags = 2;
    folder.channels = {{-2, psdPlane(10, 8, 150)}};
    const PsdTestMask groupMask{0, 0, 8, 10, 255, 0};
    // On top, unnamed, plain.
    PsdTestLayer c;
    c.right = w;
    c.bottom = h;
    c.channels = {{0, psdPlane(w, h, 40)}, {1, psdPlane(w, h, 50)}, {2, psdPlane(w, h, 60)}};
    // A second run at the top level, and a clipping byte of 2, which does
    // not clip.
    const PsdTestLayer d = pixelAt("d", 19, 15, 1);
    const PsdTestLayer e = pixelAt("e", 0, 15, 2);

    const QString path = root.filePath(QStringLiteral("history.psd"));
    ASSERT_TRUE(writePsdTestFile(path, psdTestFileWithMasks(w, h, {{divider, std::nullopt}, {a, aMask},
                                                                  {b, std::nullopt}, {b2, std::nullopt},
                                                                  {folder, groupMask}, {c, std::nullopt},
                                                                  {d, std::nullopt}, {e, std::nullopt}})));
    DraftEntity* draft = openPsdFile(path);
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();

    QMap<QString, QString> idOf = idsByName(draft);
    ASSERT_TRUE(idOf.contains(QStringLiteral("a")) && idOf.contains(QStringLiteral("b"))
                && idOf.contains(QStringLiteral("G")) && idOf.contains(QString()));
    idOf.insert(QStringLiteral("c"), idOf.value(QString()));
    std::vector<std::unique_ptr<ProtoMessage>> actions = importedActions(draft);
    const QStringList images = takeImagePaths(actions);
    const QString full = fullCanvasPlacement(w, h);
    // A one-pixel image is scaled by 16 to fit the canvas.
    const auto onePixel = [](int x, int y) {
        return QStringLiteral("points {x: %1 y: %2} points {x: %3 y: %2} points {x: %3 y: %4} points {x: %1 y: %4} "
                              "deforParams {left: 2 top: 0 right: 18 bottom: 16 canvasW: 20 canvasH: 16 bmW: 16 "
                              "bmH: 16 reverseV: true}")
            .arg(x)
            .arg(y)
            .arg(x + 1)
            .arg(y + 1);
    };
    const QList<ExpectedAction> expected = {
        {"AddGroupAction", "groupId: '{G}' srcId: '' parentId: '' ver: 1"},
        {"ModifyGroupNameAct", "groupId: '{G}' name: 'G'"},
        {"GroupHideShowAction", "groupId: '{G}' isHide: true"},
        {"ChangeGroupOpacityAction", "groupId: '{G}' opacity: 0.8"},
        {"ChangeLayerBlendModelAction", "layerId: '{G}' dstBlendMode: 1"},
        {"AddLayerAction", "layerId: '{a}' srcLayerId: '' parentId: '{G}' ver: 1"},
        {"ModifyLayerNameAct", "layerId: '{a}' name: 'a'"},
        {"HideShowAction", "layerId: '{a}' isHide: true"},
        {"LockLayerAlphaAction", "layerId: '{a}' isLock: true"},
        {"ChangeLayerBlendModelAction", "layerId: '{a}' dstBlendMode: 2"},
        {"DeformationAction",
         "layerId: '{a}' layerOpacity: 0.501961 version: 1 ver: 1 "
         "points {x: 2 y: 1} points {x: 8 y: 1} points {x: 8 y: 5} points {x: 2 y: 5} "
         "deforParams {left: 0 top: 1.333333 right: 20 bottom: 14.666667 canvasW: 20 canvasH: 16 "
         "bmW: 20 bmH: 13.333333 reverseV: true}"},
        {"ChangeLayerOpacityAction", "layerId: '{a}' opacity: 0.501961"},
        {"AddLayerMaskAction", "srcItemId: '{a}'"},
        {"StopLayerMaskAction", "srcLayerId: '{a}' stopped: true"},
        // The mask covers the canvas; its opacity is the layer's times the group's.
        {"DeformationAction", "layerId: '{a}' layerOpacity: 0.401569 version: 3 ver: 1 " + full},
        {"AddLayerAction", "layerId: '{b}' srcLayerId: '{a}' parentId: '{G}' ver: 1"},
        {"ModifyLayerNameAct", "layerId: '{b}' name: 'b'"},
        {"DeformationAction",
         "layerId: '{b}' layerOpacity: 1 version: 1 ver: 1 "
         "points {x: 0 y: 10} points {x: 5 y: 10} points {x: 5 y: 16} points {x: 0 y: 16} "
         "deforParams {left: 3.333333 top: 0 right: 16.666667 bottom: 16 canvasW: 20 canvasH: 16 "
         "bmW: 13.333333 bmH: 16 reverseV: true}"},
        {"AddLayerAction", "layerId: '{b2}' srcLayerId: '{b}' parentId: '{G}' ver: 1"},
        {"ModifyLayerNameAct", "layerId: '{b2}' name: 'b2'"},
        {"DeformationAction", "layerId: '{b2}' layerOpacity: 1 version: 1 ver: 1 " + onePixel(0, 0)},
        {"AddLayerMaskAction", "srcItemId: '{G}'"},
        {"DeformationAction", "layerId: '{G}' layerOpacity: 0.8 version: 3 ver: 1 " + full},
        {"AddLayerAction", "layerId: '{c}' srcLayerId: '{G}' parentId: '' ver: 1"},
        {"DeformationAction", "layerId: '{c}' layerOpacity: 1 version: 1 ver: 1 " + full},
        {"AddLayerAction", "layerId: '{d}' srcLayerId: '{c}' parentId: '' ver: 1"},
        {"ModifyLayerNameAct", "layerId: '{d}' name: 'd'"},
        {"DeformationAction", "layerId: '{d}' layerOpacity: 1 version: 1 ver: 1 " + onePixel(19, 15)},
        {"AddLayerAction", "layerId: '{e}' srcLayerId: '{d}' parentId: '' ver: 1"},
        {"ModifyLayerNameAct", "layerId: '{e}' name: 'e'"},
        {"DeformationAction", "layerId: '{e}' layerOpacity: 1 version: 1 ver: 1 " + onePixel(0, 15)},
        // Once the pixels are in, one action per clipped item, in file order.
        {"ClipMaskAction", "clipMasklayerInfos {layerId: '{a}' newGroupId: 1 newType: MASK_BOTTOM} ver: 1"},
        {"ClipMaskAction", "clipMasklayerInfos {layerId: '{b}' newGroupId: 1 newType: MASK_MIDDLE} ver: 1"},
        {"ClipMaskAction", "clipMasklayerInfos {layerId: '{b2}' newGroupId: 1 newType: MASK_TOP} ver: 1"},
        {"ClipMaskAction", "clipMasklayerInfos {layerId: '{c}' newGroupId: 2 newType: MASK_BOTTOM} ver: 1"},
        {"ClipMaskAction", "clipMasklayerInfos {layerId: '{d}' newGroupId: 2 newType: MASK_TOP} ver: 1"},
    };
    expectActions(actions, expected, idOf);

    // The placements name their copies, kept as the draft's own layer and
    // mask files: each layer's visible pixels; each mask over the canvas,
    // its default colour outside its rectangle.
    ASSERT_EQ(images.size(), 8);
    const QDir photos(draft->getPhotosDirPath());
    struct Png {
        QSize size;
        QList<QPair<QPoint, QColor>> pixels;
    };
    const Png pngs[] = {
        {{6, 4}, {{{0, 0}, QColor(10, 20, 30, 200)}, {{5, 3}, QColor(10, 20, 30, 200)}}},
        {{w, h}, {{{3, 2}, QColor(77, 77, 77)}, {{6, 3}, QColor(77, 77, 77)}, {{7, 2}, QColor(0, 0, 0)},
                  {{3, 4}, QColor(0, 0, 0)}, {{0, 0}, QColor(0, 0, 0)}}},
        {{5, 6}, {{{0, 0}, QColor(5, 6, 7)}, {{4, 5}, QColor(5, 6, 7)}}},
        {{1, 1}, {{{0, 0}, QColor(1, 2, 3)}}},
        {{w, h}, {{{0, 0}, QColor(150, 150, 150)}, {{9, 7}, QColor(150, 150, 150)}, {{10, 7}, QColor(255, 255, 255)},
                  {{19, 15}, QColor(255, 255, 255)}}},
        {{w, h}, {{{0, 0}, QColor(40, 50, 60)}, {{19, 15}, QColor(40, 50, 60)}}},
        {{1, 1}, {{{0, 0}, QColor(1, 2, 3)}}},
        {{1, 1}, {{{0, 0}, QColor(1, 2, 3)}}},
    };
    for (int i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(images[i].toStdString());
        const QImage picture = layerFilePicture(photos.filePath(images[i]));
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), pngs[i].size);
        // The replay draws the very same picture, layer (version 1) or mask (3).
        for (int version : {1, 3}) {
            QString error;
            EXPECT_EQ(view->loadPlacedPicture(images[i], version, false, &error), picture) << error.toStdString();
        }
        // Kept premultiplied: a colour under partial alpha comes back within 1.
        for (const auto& [at, colour] : pngs[i].pixels) {
            const QColor seen = picture.pixelColor(at);
            EXPECT_NEAR(seen.red(), colour.red(), 1) << at.x() << "," << at.y();
            EXPECT_NEAR(seen.green(), colour.green(), 1) << at.x() << "," << at.y();
            EXPECT_NEAR(seen.blue(), colour.blue(), 1) << at.x() << "," << at.y();
            EXPECT_EQ(seen.alpha(), colour.alpha()) << at.x() << "," << at.y();
        }
    }

    // The masks as the opened draft keeps them.
    const LayerInfo aInfo = infoByName(draft, QStringLiteral("a"));
    EXPECT_TRUE(aInfo.maskcreated());
    EXPECT_TRUE(aInfo.maskstopped());
    const LayerInfo gInfo = infoByName(draft, QStringLiteral("G"));
    EXPECT_TRUE(gInfo.maskcreated());
    EXPECT_FALSE(gInfo.maskstopped());
    EXPECT_EQ(infoByName(draft, QStringLiteral("e")).clipmasktype(), LayerInfo::Mask_NONE);
}

TEST_F(PsdImportTest, TextAdjustmentAndSmartObjectLayersKeepWhatTheirChannelsHold)
{
    const QString psd = root.filePath(QStringLiteral("special.psd"));
    const QString dir = root.filePath(QStringLiteral("special"));
    QString output;
    ASSERT_TRUE(runPsdPeerScript({QStringLiteral("special"), psd}, &output)) << output.toStdString();
    ASSERT_TRUE(runPsdPeerScript({QStringLiteral("describe"), psd, dir}, &output)) << output.toStdString();
    // The peer sees the kinds the fixture claims.
    EXPECT_EQ(QString::fromUtf8(orv::test::readFile(dir + QStringLiteral("/kinds.txt"))),
              QStringLiteral("pixel\ntype\nlevels\nsmartobject\n"));

    DraftEntity* draft = openPsdFile(psd);
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    EXPECT_TRUE(errorText().isEmpty()) << errorText().toStdString();
    // Names, order and the pixels of each layer's channels, as psd-tools
    // reads them; the adjustment layer has none and stays empty.
    expectDraftMatchesPeer(dir, true);

    QMap<QString, QString> idOf = idsByName(draft);
    idOf.insert(QStringLiteral("base"), idOf.value(QStringLiteral("底")));
    idOf.insert(QStringLiteral("text"), idOf.value(QStringLiteral("文字 Hi")));
    idOf.insert(QStringLiteral("levels"), idOf.value(QStringLiteral("色阶 1")));
    idOf.insert(QStringLiteral("smart"), idOf.value(QStringLiteral("智能对象")));
    std::vector<std::unique_ptr<ProtoMessage>> actions = importedActions(draft);
    const QStringList images = takeImagePaths(actions);
    const QList<ExpectedAction> expected = {
        {"AddLayerAction", "layerId: '{base}' ver: 1"},
        {"ModifyLayerNameAct", "layerId: '{base}' name: '底'"},
        {"DeformationAction", "layerId: '{base}' layerOpacity: 1 version: 1 ver: 1 " + fullCanvasPlacement(24, 20)},
        {"AddLayerAction", "layerId: '{text}' srcLayerId: '{base}' ver: 1"},
        {"ModifyLayerNameAct", "layerId: '{text}' name: '文字 Hi'"},
        {"DeformationAction",
         "layerId: '{text}' layerOpacity: 0.8 version: 1 ver: 1 "
         "points {x: 3 y: 4} points {x: 17 y: 4} points {x: 17 y: 11} points {x: 3 y: 11} "
         "deforParams {left: 0 top: 4 right: 24 bottom: 16 canvasW: 24 canvasH: 20 bmW: 24 bmH: 12 reverseV: true}"},
        {"ChangeLayerOpacityAction", "layerId: '{text}' opacity: 0.8"},
        // Nothing to place for the adjustment layer.
        {"AddLayerAction", "layerId: '{levels}' srcLayerId: '{text}' ver: 1"},
        {"ModifyLayerNameAct", "layerId: '{levels}' name: '色阶 1'"},
        {"AddLayerAction", "layerId: '{smart}' srcLayerId: '{levels}' ver: 1"},
        {"ModifyLayerNameAct", "layerId: '{smart}' name: '智能对象'"},
        {"DeformationAction",
         "layerId: '{smart}' layerOpacity: 1 version: 1 ver: 1 "
         "points {x: 12 y: 9} points {x: 22 y: 9} points {x: 22 y: 19} points {x: 12 y: 19} "
         "deforParams {left: 2 top: 0 right: 22 bottom: 20 canvasW: 24 canvasH: 20 bmW: 20 bmH: 20 reverseV: true}"},
    };
    expectActions(actions, expected, idOf);
    ASSERT_EQ(images.size(), 3);
    const QDir photos(draft->getPhotosDirPath());
    EXPECT_EQ(layerFilePicture(photos.filePath(images[1])).size(), QSize(14, 7));
    EXPECT_EQ(layerFilePicture(photos.filePath(images[2])).size(), QSize(10, 10));
    // The adjustment layer leaves no copy and no pixel file.
    EXPECT_EQ(photos.entryList(QDir::Files).size(), 3) << photos.entryList(QDir::Files).join(' ').toStdString();
    const QDir layersDir(draft->getLayersDirPath());
    EXPECT_TRUE(QFileInfo::exists(layersDir.filePath(idOf.value(QStringLiteral("text")))));
    EXPECT_FALSE(QFileInfo::exists(layersDir.filePath(idOf.value(QStringLiteral("levels")))));
}

TEST_F(PsdImportTest, TheCompositeOfAFileWithoutLayerRecordsIsRecordedAsOneVisibleOpaqueLayer)
{
    const QString psd = root.filePath(QStringLiteral("flat.psd"));
    QString output;
    ASSERT_TRUE(runPsdPeerScript({QStringLiteral("flat"), psd}, &output)) << output.toStdString();
    DraftEntity* draft = openPsdFile(psd);
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    QMap<QString, QString> idOf = idsByName(draft);
    ASSERT_EQ(idOf.size(), 1);
    idOf.insert(QStringLiteral("bg"), idOf.value(QStringLiteral("背景")));
    std::vector<std::unique_ptr<ProtoMessage>> actions = importedActions(draft);
    const QStringList images = takeImagePaths(actions);
    // No hide or opacity action for it.
    expectActions(actions,
                  {{"AddLayerAction", "layerId: '{bg}' ver: 1"},
                   {"ModifyLayerNameAct", "layerId: '{bg}' name: '背景'"},
                   {"DeformationAction", "layerId: '{bg}' layerOpacity: 1 version: 1 ver: 1 " + fullCanvasPlacement(24, 20)}},
                  idOf);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(layerFilePicture(QDir(draft->getPhotosDirPath()).filePath(images[0])).size(), QSize(24, 20));
}

namespace {

// A device whose adapters report little memory; every other fact is the
// machine's own. The engine keeps the largest adapter figures it has seen,
// so these hold only where nothing larger was measured earlier in the
// process (the run "psd_device_limits" starts with them).
class SmallAdapterFacts : public orv::platform::MachineFacts {
public:
    explicit SmallAdapterFacts(quint64 shared)
        : machine(orv::platform::machineFacts())
        , shared(shared)
    {
        orv::platform::setMachineFacts(this);
    }
    ~SmallAdapterFacts() override { orv::platform::setMachineFacts(nullptr); }

    bool globalMemoryStatus(orv::platform::MemoryStatus* out) const override { return machine.globalMemoryStatus(out); }
    bool systemTimes(orv::platform::SystemTimes* out) const override { return machine.systemTimes(out); }
    bool diskFreeSpace(const QString& path, orv::platform::DiskSpace* out) const override
    {
        return machine.diskFreeSpace(path, out);
    }
    int windowsBuildNumber() const override { return machine.windowsBuildNumber(); }
    QString processorName() const override { return machine.processorName(); }
    orv::platform::AdapterMemory adapterMemory() const override { return {0, shared}; }
    bool monitorFacts(orv::platform::MonitorFacts* out) const override { return machine.monitorFacts(out); }

private:
    orv::platform::MachineFacts& machine;
    quint64 shared;
};

// Installed before the view and its engine measure the adapters.
class PsdImportDeviceLimitTest : public PsdImportTest {
protected:
    // Ten layers of a 100 x 100 canvas.
    static constexpr quint64 kAdapterBytes = 400000;
    SmallAdapterFacts facts{kAdapterBytes};
};

} // namespace

TEST_F(PsdImportDeviceLimitTest, TooManyLayersOrTooLittleVideoMemoryRefuseTheFileBeforeAnyPixelIsWritten)
{
    const quint64 measured = GpuHelper::maxDedicatedVideoMemory() + GpuHelper::maxSharedSystemMemory();
    if (measured != kAdapterBytes)
        GTEST_SKIP() << "adapter figures of " << measured << " bytes were measured earlier in this process";
    const int w = 100, h = 100;
    // Below the floor of 20 layers, which is the device's maximum here.
    ASSERT_EQ(OrvEngine::calcMaxLayerCount(w, h), 20);

    auto layers = [](int count, bool group) {
        QList<PsdTestLayer> records;
        if (group) {
            PsdTestLayer divider;
            divider.name = QStringLiteral("</Layer group>");
            divider.dividerType = 3;
            records << divider;
        }
        for (int i = 0; i < count; ++i) {
            PsdTestLayer l;
            l.name = QStringLiteral("l%1").arg(i);
            l.left = i;
            l.top = i;
            l.right = i + 2;
            l.bottom = i + 2;
            l.channels = {{0, psdPlane(2, 2, 9)}, {1, psdPlane(2, 2, 8)}, {2, psdPlane(2, 2, 7)}};
            records << l;
        }
        if (group) {
            PsdTestLayer folder;
            folder.name = QStringLiteral("g");
            folder.dividerType = 1;
            records << folder;
        }
        return records;
    };
    struct Case {
        const char* name;
        int layers;
        bool group;
        const char* message; // empty: the draft opens
    };
    const Case cases[] = {
        {"eleven layers", 11, false, "psd内容占用存储超过设备显存上限"},
        {"twenty layers", 20, false, "psd内容占用存储超过设备显存上限"},
        {"twenty-one layers", 21, false, "超过了设备最大可用图层数"},
        {"twenty-one layers in a group", 21, true, "超过了设备最大可用图层数"},
        // 10 x 100 x 100 x 4 bytes fill the adapters exactly; groups take no
        // room. Last: the view keeps the draft it opens.
        {"ten layers and a group", 10, true, ""},
    };
    const auto liveItems = [this] { return LayerItemRegistry::getLiveLayerItems(view->context).size(); };
    const auto liveBefore = liveItems();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DraftEntity* draft = openPsd(psdTestFile(w, h, layers(c.layers, c.group)));
        EXPECT_EQ(errorText(), QString::fromUtf8(c.message));
        if (!*c.message) {
            ASSERT_TRUE(view->draftLoaded);
            EXPECT_EQ(tree().size(), c.layers + 1);
            continue;
        }
        EXPECT_FALSE(view->draftLoaded);
        EXPECT_TRUE(tree().isEmpty());
        // The layers the record pass made are gone again.
        EXPECT_EQ(liveItems(), liveBefore);
        // Refused before the pixel pass: no pixel file, no PNG copy.
        EXPECT_TRUE(QDir(draft->getLayersDirPath()).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(QDir(draft->getPhotosDirPath()).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(PsdImportTest, ARecordOfAnUnknownDividerTypeLeavesNoTraceInTheDraft)
{
    const int w = 20, h = 16;
    auto layer = [](const char* name, int dividerType) {
        PsdTestLayer l;
        l.name = QString::fromLatin1(name);
        l.left = 1;
        l.top = 1;
        l.right = 3;
        l.bottom = 3;
        l.dividerType = dividerType;
        l.channels = {{0, psdPlane(2, 2, 9)}, {1, psdPlane(2, 2, 8)}, {2, psdPlane(2, 2, 7)}};
        return l;
    };
    DraftEntity* draft = openPsd(psdTestFile(w, h, {layer("under", -1), layer("odd", 7), layer("over", 0)}));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    QMap<QString, QString> idOf = idsByName(draft);
    ASSERT_EQ(idOf.keys(), QStringList({QStringLiteral("over"), QStringLiteral("under")}));
    std::vector<std::unique_ptr<ProtoMessage>> actions = importedActions(draft);
    takeImagePaths(actions);
    QStringList added;
    for (const auto& action : actions)
        if (const auto* add = dynamic_cast<const AddLayerAction*>(action.get()))
            added << QString::fromStdString(add->layerid()) + QLatin1Char('<') + QString::fromStdString(add->srclayerid());
    // The layer above names the one below it as its neighbour.
    EXPECT_EQ(added.join(' ').toStdString(), (idOf["under"] + "< " + idOf["over"] + '<' + idOf["under"]).toStdString())
        << listActions(actions);
    // Only the two layers have pixel files and PNG copies.
    EXPECT_EQ(QDir(draft->getLayersDirPath()).entryList(QDir::Files).size(), 2)
        << QDir(draft->getLayersDirPath()).entryList(QDir::Files).join(' ').toStdString();
    EXPECT_EQ(QDir(draft->getPhotosDirPath()).entryList(QDir::Files).size(), 2);
}

TEST_F(PsdImportTest, OnlyModesOtherThanEachKindsNormalRecordABlendAction)
{
    const int w = 20, h = 16;
    QList<PsdTestLayer> records;
    // Side by side: a group per folder key, each holding one layer, then
    // layers of their own keys.
    for (const char* key : {"norm", "pass", "mul ", "lddg"}) {
        PsdTestLayer divider;
        divider.name = QStringLiteral("</Layer group>");
        divider.dividerType = 3;
        PsdTestLayer inner;
        inner.name = QStringLiteral("in ") + QString::fromLatin1(key);
        inner.right = 1;
        inner.bottom = 1;
        inner.channels = {{0, psdPlane(1, 1, 1)}, {1, psdPlane(1, 1, 2)}, {2, psdPlane(1, 1, 3)}};
        PsdTestLayer folder;
        folder.name = QStringLiteral("group ") + QString::fromLatin1(key);
        folder.dividerType = 2;
        folder.blendKey = key;
        records << divider << inner << folder;
    }
    for (const char* key : {"norm", "pass", "lddg", "hue ", "Norm"}) {
        PsdTestLayer l;
        l.name = QStringLiteral("layer ") + QString::fromLatin1(key);
        l.right = 1;
        l.bottom = 1;
        l.blendKey = key;
        l.channels = {{0, psdPlane(1, 1, 1)}, {1, psdPlane(1, 1, 2)}, {2, psdPlane(1, 1, 3)}};
        records << l;
    }
    DraftEntity* draft = openPsd(psdTestFile(w, h, records));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    QMap<QString, QString> nameOf;
    const QMap<QString, QString> idOf = idsByName(draft);
    for (auto it = idOf.cbegin(); it != idOf.cend(); ++it)
        nameOf.insert(it.value(), it.key());
    const std::vector<std::unique_ptr<ProtoMessage>> actions = importedActions(draft);
    QStringList blends;
    for (const auto& action : actions)
        if (const auto* blend = dynamic_cast<const ChangeLayerBlendModelAction*>(action.get()))
            blends << QStringLiteral("%1=%2").arg(nameOf.value(QString::fromStdString(blend->layerid()))).arg(blend->dstblendmode());
    // A folder's "norm" is the group's own normal mode; an unknown key
    // ("Norm") leaves a layer normal.
    EXPECT_EQ(blends.join(QStringLiteral(", ")).toStdString(),
              "group pass=28, group mul =1, group lddg=3, layer pass=28, layer lddg=3, layer hue =26");
}

namespace {

// A plane of w x h bytes whose values change along both sides, so that
// each pixel of a layer is told apart.
QByteArray psdGradient(int w, int h, int seed)
{
    QByteArray plane(w * h, '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            plane[y * w + x] = char((seed * 37 + x * 21 + y * 13 + x * y) & 0xFF);
    return plane;
}

// A plane as a ZIP channel stores it: zlib, after each row's bytes became
// differences from their left neighbour when predicted.
QByteArray psdZipPlane(QByteArray plane, int w, bool predicted)
{
    if (predicted) {
        for (qsizetype row = 0; row < plane.size(); row += w)
            for (int x = w - 1; x > 0; --x)
                plane[row + x] = char(uchar(plane[row + x]) - uchar(plane[row + x - 1]));
    }
    uLongf size = compressBound(uLong(plane.size()));
    QByteArray packed(qsizetype(size), '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                        reinterpret_cast<const Bytef*>(plane.constData()), uLong(plane.size()), 6),
              Z_OK);
    packed.resize(qsizetype(size));
    return packed;
}

PsdTestLayer psdPlainLayer(const char* name, int left, int top, int right, int bottom, int seed)
{
    PsdTestLayer l;
    l.name = QString::fromUtf8(name);
    l.left = left;
    l.top = top;
    l.right = right;
    l.bottom = bottom;
    const int w = right - left, h = bottom - top;
    l.channels = {{0, psdGradient(w, h, seed)}, {1, psdGradient(w, h, seed + 1)}, {2, psdGradient(w, h, seed + 2)},
                  {-1, psdGradient(w, h, seed + 3)}};
    return l;
}

} // namespace

// Photoshop writes a mask's density and feather after the real user mask of
// a vector mask. The record reads in that order, and the draft is what
// psd-tools reads in the same file.
TEST_F(PsdImportTest, AMaskWithParametersAndAVectorMaskArrivesAsPsdToolsReadsIt)
{
    const int w = 20, h = 16;
    PsdTestLayer masked = psdPlainLayer("masked", 2, 1, 14, 11, 3);
    // The user mask over (4, 3)-(12, 9), the real user mask over the layer.
    masked.channels.append({-2, psdGradient(8, 6, 40)});
    masked.channels.append({-3, QByteArray(12 * 10, char(255))});
    PsdBytes mask;
    mask.u32(3).u32(4).u32(9).u32(12).u8(0).u8(16);        // rectangle, default colour, parameters applied
    mask.u8(0).u8(255).u32(1).u32(2).u32(11).u32(14);       // real flags, background, rectangle
    mask.u8(0x03).u8(200).raw(QByteArray::fromHex("4004000000000000")); // density 200, feather 2.5
    masked.maskData = mask.bytes;
    const QList<PsdTestLayer> layers{masked, psdPlainLayer("above", 0, 0, 6, 5, 9)};
    const QString psd = root.filePath(QStringLiteral("mask-parameters.psd"));
    ASSERT_TRUE(writePsdTestFile(psd, psdTestFile(w, h, layers)));
    const QString dir = root.filePath(QStringLiteral("mask-parameters"));
    QString output;
    ASSERT_TRUE(runPsdPeerScript({QStringLiteral("describe"), psd, dir}, &output)) << output.toStdString();
    openPsdFile(psd);
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    expectDraftMatchesPeer(dir, true);
}

// Both kinds of ZIP channel decode to what psd-tools reads, and nothing is
// said to be lost.
TEST_F(PsdImportTest, ZipChannelsOfBothKindsDecodeAsPsdToolsReadsThem)
{
    const int w = 20, h = 16;
    PsdTestLayer zip = psdPlainLayer("zip", 1, 2, 13, 12, 5);
    PsdTestLayer predicted = psdPlainLayer("predicted", 6, 3, 19, 15, 11);
    for (auto [layer, kind] : {std::pair<PsdTestLayer*, int>{&zip, 2}, {&predicted, 3}}) {
        for (auto& channel : layer->channels)
            channel.second = psdZipPlane(channel.second, layer->right - layer->left, kind == 3);
        layer->compression = kind;
    }
    const QString psd = root.filePath(QStringLiteral("zip.psd"));
    ASSERT_TRUE(writePsdTestFile(psd, psdTestFile(w, h, {zip, predicted})));
    const QString dir = root.filePath(QStringLiteral("zip"));
    QString output;
    ASSERT_TRUE(runPsdPeerScript({QStringLiteral("describe"), psd, dir}, &output)) << output.toStdString();
    openPsdFile(psd);
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    expectDraftMatchesPeer(dir, true);
    EXPECT_FALSE(callback.calls().join('\n').contains(QStringLiteral("showAlert"))) << callback.calls().join('\n').toStdString();
}

// A channel that cannot be read leaves its layer in the draft, and the
// import says which layer lost which channel: here red in a damaged ZIP
// stream and transparency in a compression no reader knows.
TEST_F(PsdImportTest, AChannelThatCannotBeReadIsNamedAndItsLayerKept)
{
    const int w = 20, h = 16;
    PsdTestLayer lost = psdPlainLayer("缺通道", 0, 0, 8, 8, 2);
    lost.compressions = {2, 0, 0, 7};
    lost.channels[0].second = psdZipPlane(lost.channels[0].second, 8, false).left(9);
    PsdTestLayer whole = psdPlainLayer("whole", 10, 4, 18, 12, 7);
    openPsd(psdTestFile(w, h, {lost, whole}));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    const QList<Seen> items = tree();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(pixel(QStringLiteral("缺通道"), 3, 3), 0u);
    EXPECT_NE(pixel(QStringLiteral("whole"), 12, 6), 0u);
    const QString alerts = callback.calls().filter(QStringLiteral("showAlert:")).join('\n');
    EXPECT_TRUE(alerts.contains(QStringLiteral("PSD图层“缺通道”的红色通道无法读取，已按空白导入"))) << alerts.toStdString();
    EXPECT_TRUE(alerts.contains(QStringLiteral("PSD图层“缺通道”的透明度通道无法读取，已按空白导入"))) << alerts.toStdString();
    EXPECT_FALSE(alerts.contains(QStringLiteral("whole")));
}

// A record whose rectangle ends before it starts (a fill layer with bottom
// -1) is an empty layer, as psd-tools reads it; the records around it keep
// their pixels.
TEST_F(PsdImportTest, ARecordWhoseRectangleEndsBeforeItStartsIsAnEmptyLayer)
{
    const int w = 20, h = 16;
    PsdTestLayer fill;
    fill.name = QStringLiteral("fill");
    fill.bottom = -1;
    fill.right = w;
    fill.channels = {{0, {}}, {1, {}}, {2, {}}, {-1, {}}};
    const QList<PsdTestLayer> layers{psdPlainLayer("below", 1, 1, 9, 9, 4), fill, psdPlainLayer("above", 5, 6, 17, 14, 8)};
    const QString psd = root.filePath(QStringLiteral("degenerate.psd"));
    ASSERT_TRUE(writePsdTestFile(psd, psdTestFile(w, h, layers)));
    const QString dir = root.filePath(QStringLiteral("degenerate"));
    QString output;
    ASSERT_TRUE(runPsdPeerScript({QStringLiteral("describe"), psd, dir}, &output)) << output.toStdString();
    openPsdFile(psd);
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    expectDraftMatchesPeer(dir, true);
    EXPECT_EQ(itemPixels(1, false), QByteArray(w * h * 4, '\0'));
}

// Groups nested as deep as the limit arrive as a chain of groups around
// their layer; one level more and the file is refused, before any pixel is
// stored, with a message naming the limit.
TEST_F(PsdImportTest, GroupsNestedPastTheLimitAreRefusedAndTheLimitItselfOpens)
{
    const int w = 20, h = 16;
    const auto nested = [&](int depth) {
        QList<PsdTestLayer> records;
        PsdTestLayer divider;
        divider.name = QStringLiteral("</Layer group>");
        divider.dividerType = 3;
        for (int i = 0; i < depth; ++i)
            records << divider;
        records << psdPlainLayer("inner", 2, 2, 6, 6, 1);
        for (int i = depth; i > 0; --i) {
            PsdTestLayer folder;
            folder.name = QStringLiteral("g%1").arg(i);
            folder.dividerType = 1;
            records << folder;
        }
        return psdTestFile(w, h, records);
    };
    DraftEntity* tooDeep = openPsd(nested(orv::layers::kMaxGroupNesting + 1));
    EXPECT_EQ(errorText(), QStringLiteral("PSD的图层组嵌套超过64层，无法导入"));
    EXPECT_FALSE(view->draftLoaded);
    EXPECT_TRUE(QDir(tooDeep->getLayersDirPath()).entryList(QDir::Files).isEmpty());

    openPsd(nested(orv::layers::kMaxGroupNesting));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    const QList<Seen> items = tree();
    ASSERT_EQ(items.size(), orv::layers::kMaxGroupNesting + 1);
    for (int i = 0; i < orv::layers::kMaxGroupNesting; ++i) {
        EXPECT_EQ(items[i].name, QStringLiteral("g%1").arg(i + 1));
        EXPECT_EQ(items[i].parentName, i == 0 ? QString() : QStringLiteral("g%1").arg(i));
    }
    EXPECT_EQ(items.last().name, QStringLiteral("inner"));
    EXPECT_EQ(items.last().parentName, QStringLiteral("g%1").arg(orv::layers::kMaxGroupNesting));
}
