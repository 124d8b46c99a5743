// Opening drafts into a real view: stored drafts built with the storage code
// in a temporary work root, new blank drafts, and the failures an opening
// reports.
#include "draft_open_fixture.h"
#include "zstd_frames.h"

#include "AnimServices.h"
#include "DrawInfo.h"
#include "LayerAction.pb.h"

namespace {

TEST_F(DraftOpenTest, AStoredDraftOpensWithEveryLayerMaskAndRecord)
{
    const std::vector<StoredLayer> layers = richDraft();
    DraftEntity* draft = storeDraft(QStringLiteral("rich"), layers);
    ASSERT_NE(draft, nullptr);
    ASSERT_TRUE(open(draft));
    EXPECT_EQ(errorText(), QString());
    EXPECT_TRUE(view->draftLoaded);
    EXPECT_FALSE(view->dataCorrupted);
    EXPECT_EQ(view->canvasWidth, kW);
    EXPECT_EQ(view->canvasHeight, kH);
    // The render settings come from the loaded records.
    ASSERT_TRUE(view->draftSettings.has_value());
    EXPECT_EQ(view->draftSettings->createVer, 49);
    EXPECT_EQ(view->draftSettings->bgColor, 0xFFFFFFFFu);
    EXPECT_FALSE(view->draftSettings->bgIsHide);

    for (const StoredLayer& stored : layers) {
        const QString id = QString::fromStdString(stored.record.id());
        LayerOrGroupItem* item = itemById(id);
        ASSERT_NE(item, nullptr) << stored.record.name();
        if (!stored.pixels.isEmpty())
            EXPECT_EQ(canvasBytes(item, false), stored.pixels) << stored.record.name();
        if (!stored.mask.isEmpty())
            EXPECT_EQ(canvasBytes(item, true), stored.mask) << stored.record.name() << " mask";
        LayerInfo opened;
        QString parentId;
        runOnRenderThread(view, [&] {
            opened = item->getLayerInfo();
            parentId = item->getParentId();
        });
        std::string difference;
        google::protobuf::util::MessageDifferencer differ;
        differ.ReportDifferencesToString(&difference);
        EXPECT_TRUE(differ.Compare(stored.record, opened)) << stored.record.name() << ": " << difference;
        EXPECT_EQ(parentId, QString::fromStdString(stored.record.parentid())) << stored.record.name();
    }
    // Nothing restored counts as an edit.
    bool anyModified = true;
    runOnRenderThread(view, [&] {
        anyModified = false;
        view->context->layerManager->preorderTraversal(-1, [&](int, LayerOrGroupItem* item) {
            if (item->isLayer())
                anyModified = anyModified || item->layer->isCanvasModified(false) || item->layer->isCanvasModified(true);
            return true;
        }, false);
    });
    EXPECT_FALSE(anyModified);

    const QByteArray frame = orv::test::composeFrame(view, kW, kH);
    ASSERT_EQ(frame.size(), kW * kH * 4);
    const int y = 20; // GL row; the blue channel varies with it
    const int b = 20 & 7;
    // Over the white background: multiply at half opacity gives (255 + c) / 2.
    const std::array<int, 4> white{255, 255, 255, 255};
    expectNear(compositeAt(frame, 8, y), {200, 10, 10 ^ b, 255}, "plain layer");
    expectNear(compositeAt(frame, 20, y), {(255 + 10) / 2, (255 + 180) / 2, (255 + (10 ^ b)) / 2, 255},
               "multiply at half opacity");
    expectNear(compositeAt(frame, 28, y), white, "hidden by the layer mask");
    expectNear(compositeAt(frame, 34, y), {10, 10, 200 ^ b, 255}, "clipping base");
    expectNear(compositeAt(frame, 38, y), {250, 250, 250 ^ b, 255}, "clipped over its base");
    expectNear(compositeAt(frame, 44, y), white, "hidden by the group mask");
    expectNear(compositeAt(frame, 52, y), white, "hidden layer");
    expectNear(compositeAt(frame, 60, y), {10, 250, 250 ^ b, 255}, "locked layer");
}

TEST_F(DraftOpenTest, OpeningWiresTheDraftHooks)
{
    DraftEntity* draft = storeDraft(QStringLiteral("hooks"), {richDraft().front()});
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded);
    bool checked = false;
    runOnRenderThread(view, [&] {
        for (const orv::seams::Seam& seam : orv::seams::kSeams) {
            if (seam.installer == orv::seams::kDraftOpener)
                EXPECT_TRUE(orv::seams::isInstalled(*view, seam.name)) << std::string(seam.name);
        }
        checked = true;
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(view->context->autoSaveManager->undoDataDir(), orv::undo::getDraftUndoRedoDirPath(draft));
    EXPECT_FALSE(orv::undo::getDraftUndoRedoDirPath(draft).isEmpty());
    EXPECT_EQ(view->draftKind, 2);
    EXPECT_EQ(view->canvasRateType, 7);

    // "orvrefer://" names resolve inside the draft's own reference folder.
    const FileHelper::PathResolver resolve = FileHelper::recordPathResolver();
    ASSERT_NE(resolve, nullptr);
    const QString folder = QDir::cleanPath(orv::paths::referencesDir() + "/" + draft->getId());
    EXPECT_EQ(resolve(QStringLiteral("orvrefer://a.png")), folder + "/a.png");
    EXPECT_EQ(resolve(QStringLiteral("orvrefer://../x.png")), QString());
    EXPECT_EQ(resolve(QStringLiteral("orvrefer://../../drafts/x")), QString());
    EXPECT_EQ(resolve(QStringLiteral("/plain/path")), QStringLiteral("/plain/path"));

    // The statistics of the open draft follow its layers.
    EXPECT_EQ(view->openDraftData, &draft->autoDrawData);
    EXPECT_EQ(view->openDraftInfo, &draft->exportInfo);
}

// A layer or mask file whose frame table reads but whose second section
// does not unpack opens as a file read section by section does: the first
// section's rows, and above them what the canvas holds without a file
// (nothing on a layer, all revealed on a mask), with the layers skipped told.
TEST_F(DraftOpenTest, AFileWhoseSecondSectionDoesNotUnpackOpensItsFirstSection)
{
    struct Case {
        const char* name;
        int layer; // in richDraft()
        bool mask;
    };
    int round = 0;
    for (const Case c : {Case{"layer", 0, false}, Case{"mask", 2, true}}) {
        SCOPED_TRACE(c.name);
        if (round++ > 0) {
            // A view of its own: the draft's ids are taken in this one.
            freshView();
            ASSERT_FALSE(HasFatalFailure());
        }
        const std::vector<StoredLayer> layers = richDraft();
        DraftEntity* draft = storeDraft(QStringLiteral("garbled%1").arg(c.name), layers);
        const QString id = QString::fromStdString(layers[size_t(c.layer)].record.id());
        QFile file(draft->getFilePath("layers/" + id + (c.mask ? "_m" : "")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Garbage after the first block header of the second section's frame.
        ASSERT_EQ(orv::test::garbleFirstBlockOfFrame(bytes, 1), QString());
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();

        ASSERT_TRUE(open(draft));
        EXPECT_EQ(errorText(), QString());
        EXPECT_TRUE(view->draftLoaded);
        EXPECT_TRUE(QTest::qWaitFor([&] { return callback.calls().count("showInfo:" + kSomeSkipped) == round; },
                                    10000));
        const StoredLayer& stored = layers[size_t(c.layer)];
        QByteArray expected = c.mask ? stored.mask : stored.pixels;
        const qsizetype lower = qsizetype(kW) * (kH / 2) * (c.mask ? 1 : 4);
        std::fill(expected.begin() + lower, expected.end(), char(c.mask ? 255 : 0));
        EXPECT_EQ(canvasBytes(itemById(id), c.mask), expected);
        EXPECT_EQ(canvasBytes(itemById(hexId(5)), false), layers[4].pixels);
    }
}

TEST_F(DraftOpenTest, ADamagedLayerFileIsSkippedAndNoFileChanges)
{
    const std::vector<StoredLayer> layers = richDraft();
    DraftEntity* draft = storeDraft(QStringLiteral("damaged"), layers);
    // Cut the clipping base's file in the middle of its second section.
    const QString damaged = draft->getFilePath("layers/" + hexId(4));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() - 10));
    file.close();
    const auto before = folderState(draft->folderPath);

    ASSERT_TRUE(open(draft));
    EXPECT_EQ(errorText(), QString());
    EXPECT_TRUE(view->draftLoaded);
    EXPECT_TRUE(told("showInfo:" + kSomeSkipped));
    // The other layers opened whole.
    EXPECT_EQ(canvasBytes(itemById(hexId(1)), false), layers[0].pixels);
    EXPECT_EQ(canvasBytes(itemById(hexId(5)), false), layers[4].pixels);
    EXPECT_EQ(canvasBytes(itemById(hexId(3)), true), layers[2].mask);
    EXPECT_NE(itemById(hexId(4)), nullptr);
    EXPECT_EQ(folderState(draft->folderPath), before);
}

TEST_F(DraftOpenTest, EveryLayerFileDamagedFailsTheOpeningAndKeepsTheFiles)
{
    const std::vector<StoredLayer> layers{richDraft()[0], richDraft()[5]};
    DraftEntity* draft = storeDraft(QStringLiteral("alldamaged"), layers);
    for (const StoredLayer& layer : layers) {
        // A current file of another canvas size.
        const QString path = draft->getFilePath("layers/" + QString::fromStdString(layer.record.id()));
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(writeLayerFile(path, QByteArray(kW * 2 * kH * 4, 1), 4, false, kW * 2, kH));
    }
    const auto before = folderState(draft->folderPath);
    ASSERT_TRUE(open(draft));
    EXPECT_EQ(errorText(), kLayersCorrupted);
    EXPECT_FALSE(view->draftLoaded);
    EXPECT_FALSE(view->dataCorrupted);
    EXPECT_TRUE(told(QStringLiteral("showInfo:图层数据损坏")));
    EXPECT_EQ(folderState(draft->folderPath), before);
}

// The view that failed on damaged layers opens the next draft with that
// draft's layers alone: the failed draft's layer objects go with its
// opening, not with the view.
TEST_F(DraftOpenTest, AViewThatFailedOnDamagedLayersOpensTheNextDraftWithItsLayersAlone)
{
    const std::vector<StoredLayer> damagedLayers{richDraft()[0], richDraft()[5]};
    DraftEntity* damaged = storeDraft(QStringLiteral("damagedfirst"), damagedLayers);
    for (const StoredLayer& layer : damagedLayers) {
        const QString path = damaged->getFilePath("layers/" + QString::fromStdString(layer.record.id()));
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(writeLayerFile(path, QByteArray(kW * 2 * kH * 4, 1), 4, false, kW * 2, kH));
    }
    ASSERT_TRUE(open(damaged));
    ASSERT_EQ(errorText(), kLayersCorrupted);
    ASSERT_FALSE(view->draftLoaded);

    const StoredLayer locked = richDraft()[6];
    DraftEntity* next = storeDraft(QStringLiteral("goodnext"), {locked});
    view->context->errorMessage.clear();
    ASSERT_TRUE(open(next));
    EXPECT_EQ(errorText(), QString());
    EXPECT_TRUE(view->draftLoaded);
    EXPECT_EQ(layerCount(), 1);
    EXPECT_EQ(itemById(hexId(1)), nullptr);
    EXPECT_EQ(itemById(hexId(6)), nullptr);
    ASSERT_NE(itemById(hexId(7)), nullptr);
    EXPECT_EQ(canvasBytes(itemById(hexId(7)), false), locked.pixels);
}

// Recorded edits in both record pairs: the main pair's move into pdata.dat
// once an opening succeeds; the auto-save pair's redo-undo edits are folded
// in memory.
void addRecordedEdits(const QString& folder, DrawData& record)
{
    for (int i = 0; i < 3; ++i) {
        AddLayerAction edit;
        edit.set_layerid("edit" + std::to_string(i));
        record.add_allactions()->PackFrom(edit);
    }
    AddLayerAction pending;
    pending.set_layerid("pending");
    record.add_redoundoactions()->PackFrom(pending);
    DrawData main = record;
    main.clear_redoundoactions();
    EXPECT_TRUE(FileHelper::writeToFile(folder + "/paint.dat", &main));
}

// An opening writes nothing while nobody changes anything: with edits
// pending in both record pairs, a failed opening leaves every file byte for
// byte, and one that succeeds writes only the move of the main pair's edits
// into pdata.dat, through the journal, leaving none of its files behind.
TEST_F(DraftOpenTest, AnOpeningWritesOnlyTheMoveOfEditsAndAFailedOneNothing)
{
    const auto withEdits = [](const QString& name) {
        return [name](ExportDraftInfo&, DrawData& record) {
            addRecordedEdits(QDir(orv::paths::draftsDir()).filePath(name), record);
        };
    };
    const std::vector<StoredLayer> damagedLayers{richDraft()[0]};
    DraftEntity* damaged = storeDraft(QStringLiteral("editsdamaged"), damagedLayers, withEdits("editsdamaged"));
    const QString damagedFile = damaged->getFilePath("layers/" + hexId(1));
    ASSERT_TRUE(QFile::remove(damagedFile));
    ASSERT_TRUE(writeLayerFile(damagedFile, QByteArray(kW * 2 * kH * 4, 1), 4, false, kW * 2, kH));
    const auto beforeFailure = folderState(damaged->folderPath);
    ASSERT_TRUE(open(damaged));
    ASSERT_EQ(errorText(), kLayersCorrupted);
    EXPECT_EQ(folderState(damaged->folderPath), beforeFailure);

    DraftEntity* good = storeDraft(QStringLiteral("editsgood"), {richDraft()[0]}, withEdits("editsgood"));
    const auto before = folderState(good->folderPath);
    view->context->errorMessage.clear();
    ASSERT_TRUE(open(good));
    ASSERT_EQ(errorText(), QString());
    ASSERT_TRUE(view->draftLoaded);
    auto after = folderState(good->folderPath);
    const QString pdata = good->getFilePath("pdata.dat");
    const QString paint = good->getFilePath("paint.dat");
    const QString brush = good->getFilePath("brush.dat");
    EXPECT_EQ(after.count(pdata), 1u);
    EXPECT_NE(after[paint], before.at(paint));
    for (const QString& moved : {pdata, paint, brush})
        after.erase(moved);
    auto unchanged = before;
    unchanged.erase(paint);
    EXPECT_EQ(after, unchanged);
    // In memory, the pending edits joined the others.
    EXPECT_EQ(good->autoDrawData.allactions_size(), 4);
    EXPECT_EQ(good->autoDrawData.redoundoactions_size(), 0);
}

struct FailureCase {
    const char* name;
    std::function<void(ExportDraftInfo&, DrawData&)> edit;
    std::function<void(DraftEntity&)> damage;
    int64_t failingReservation; // 0: none fails; -1: the canvas blocks
    QString error;
    QString alert;
    bool corrupted;
    bool noLayers = false;
};

TEST_F(DraftOpenTest, FailedOpeningsSayWhyAndKeepTheFiles)
{
    const auto garbageRecords = [](DraftEntity& d) {
        QFile file(d.getFilePath("paint_as.dat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("\xff\xff\xff\xff not a record");
    };
    const auto wide = [](ExportDraftInfo& info, DrawData& record) {
        info.set_canvaswidth(6001);
        record.set_canvaswidth(6001);
    };
    const auto widePixel = [](ExportDraftInfo& info, DrawData& record) {
        info.set_canvaswidth(1100);
        record.set_canvaswidth(1100);
        record.set_pixelcanvas(true);
    };
    const std::vector<FailureCase> cases{
        {"records unreadable", {}, garbageRecords, 0, kDataCorrupted, {}, true},
        {"wider than the maximum side", wide, {}, 0, kSizeUnsupported, kSizeUnsupported, false},
        {"pixel canvas above 1024", widePixel, {}, 0, kSizeUnsupported, kSizeUnsupported, false},
        {"first probe", {}, {}, 204800, QStringLiteral("内存不足-1, 加载草稿失败!"), {}, false},
        {"second probe", {}, {}, 1048576, QStringLiteral("内存不足-2, 加载草稿失败!"), {}, false},
        {"third probe", {}, {}, 10485760, QStringLiteral("内存不足-3, 加载草稿失败!"), {}, false},
        {"canvas blocks", {}, {}, -1, QStringLiteral("内存不足-3, 加载草稿失败!"), {}, false},
        {"no layer record and no canvas set-up in the history", {}, {}, 0, kDataCorrupted, {}, true, true},
    };
    int n = 0;
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<StoredLayer> layers = c.noLayers ? std::vector<StoredLayer>{} : std::vector{richDraft().front()};
        DraftEntity* draft = storeDraft(QStringLiteral("failure%1").arg(n++), layers, c.edit);
        if (c.damage)
            c.damage(*draft);
        const int64_t canvasBlock = int64_t(draft->getCanvasWidth()) * draft->getCanvasHeight() * 4;
        const int64_t failing = c.failingReservation == -1 ? canvasBlock : c.failingReservation;
        OrvGLView::reserveMemory = [failing](int64_t size, int) { return size != failing; };
        const auto before = folderState(draft->folderPath);
        view->context->errorMessage.clear();
        view->draftLoaded = false;
        view->dataCorrupted = false;

        ASSERT_TRUE(open(draft));
        EXPECT_EQ(errorText(), c.error);
        EXPECT_FALSE(view->draftLoaded);
        EXPECT_EQ(view->dataCorrupted.load(), c.corrupted);
        if (!c.alert.isEmpty())
            EXPECT_TRUE(told("showAlert:" + c.alert));
        EXPECT_EQ(folderState(draft->folderPath), before);
    }
}

TEST_F(DraftOpenTest, NewBlankDraftsStartWithTheirLayers)
{
    struct Case {
        const char* name;
        bool wiggly;
        bool anim;
        int layers;
    };
    const Case cases[] = {{"ordinary", false, false, 1}, {"wiggly", true, false, 3}, {"animation", false, true, 1}};
    // The timeline's services, as the engine library installs them; an
    // animation draft starts with one frame of one layer.
    const DrawInfoServices savedServices = drawInfoServices();
    installAnimServices();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto frames = std::make_shared<orv::test::FakeFrameModel>();
        // Each kind in a view of its own.
        host.reset();
        host = std::make_unique<orv::test::ViewHostItem>(&callback);
        host->setParentItem(window()->contentItem());
        host->setSize(window()->size());
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->view() != nullptr; }, 10000));
        view = host->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->asyncThread.load() != 0; }, 10000));
        ASSERT_TRUE(runOnRenderThread(view, [&] { view->installLegacyFrameModel(frames); }));

        NewDraftParams params;
        params.width = kW;
        params.height = kH;
        params.wigglyDraw = c.wiggly;
        params.isAnimDraft = c.anim;
        drafts.emplace_back(DraftEntity::createNew(params));
        DraftEntity* draft = drafts.back().get();
        ASSERT_NE(draft, nullptr);
        draft->autoDrawData.set_bgcolor(int32_t(0xFF336699u));
        ASSERT_TRUE(open(draft));
        EXPECT_TRUE(view->draftLoaded) << errorText().toStdString();
        EXPECT_EQ(layerCount(), c.layers);
        // Saved at once: the records are on disk (the save's own outcome,
        // such as a missing engine database, is the saver's to report).
        EXPECT_TRUE(QFileInfo(draft->getFilePath("paint_as.dat")).isFile());
        EXPECT_EQ(view->canvasWidth, kW);
        ASSERT_TRUE(view->draftSettings.has_value());
        EXPECT_EQ(view->draftSettings->bgColor, 0xFF336699u);
        EXPECT_EQ(uint32_t(draft->autoDrawData.bgcolor()), 0xFF336699u);
        EXPECT_EQ(draft->autoDrawData.wigglydraw(), c.wiggly);
        // A wiggly draft shows its layers as one legacy frame each.
        EXPECT_EQ(frames->frameCount(), c.wiggly ? 3 : 0);
        runOnRenderThread(view, [&] { view->installLegacyFrameModel(nullptr); });
    }
    drawInfoServices() = savedServices;
}

TEST_F(DraftOpenTest, APsdDraftOfAMissingFileSaysTheFileCannotBeRead)
{
    NewDraftParams params;
    params.createFromPsd = root.filePath("picture.psd");
    drafts.emplace_back(DraftEntity::createNew(params));
    DraftEntity* draft = drafts.back().get();
    ASSERT_NE(draft, nullptr);
    ASSERT_TRUE(open(draft));
    EXPECT_TRUE(errorText().startsWith(QStringLiteral("读取目标文件失败！"))) << errorText().toStdString();
    EXPECT_GT(errorText().size(), QStringLiteral("读取目标文件失败！").size());
    EXPECT_FALSE(view->draftLoaded);
    EXPECT_EQ(layerCount(), 0);
}

TEST_F(DraftOpenTest, ARenderStepThatDoesNotRunEndsTheOpeningWithAMessage)
{
    DraftEntity* draft = storeDraft(QStringLiteral("stalled"), {richDraft().front()});
    view->context->glWaitTimeoutMs = 1000;
    PaintContext* c = view->context;
    c->draft = draft;
    draft->paintContext = c;
    auto done = std::make_shared<std::atomic<bool>>(false);
    OrvGLView* v = view;
    queueGate();
    c->ioThread->post([v, done] {
        v->initDraft_called_by_iothread();
        *done = true;
    });
    const bool ended = spinWait([&] { return done->load(); }, kOpenWaitMs);
    releaseGate();
    ASSERT_TRUE(ended);
    EXPECT_EQ(errorText(), QStringLiteral("画布准备未完成, 加载草稿失败!"));
    EXPECT_FALSE(view->draftLoaded);
    // The step given up never runs later.
    int items = -1;
    ASSERT_TRUE(runOnRenderThread(view, [&] { items = int(c->layerManager->getItems(0, true).size()); }));
    EXPECT_EQ(items, 0);
    EXPECT_FALSE(view->draftLoaded);
}

TEST_F(DraftOpenTest, OlderRecordsAreMigratedNumberedAndFlipped)
{
    StoredLayer first{layerRecord(hexId(11), "first", 0), columns(0, 8, 50, 60, 70), {}};
    StoredLayer named{layerRecord(hexId(12), "", 0), {}, {}};
    named.record.set_name(std::string("kept\0dropped", 12));
    StoredLayer flipped{layerRecord(hexId(13), "flipped", 0), columns(0, 8, 90, 20, 30), {}};
    flipped.record.set_flipx(true);
    StoredLayer group{layerRecord(hexId(14), "group", 0), {}, {}};
    group.record.set_isgroup(true);
    StoredLayer wrongSize{layerRecord(hexId(15), "wrong size", 0), {}, {}};

    // The flipped layer's file is stored without the flip.
    flipped.record.set_flipx(false);
    DraftEntity* draft = storeDraft(QStringLiteral("older"), {first, named, flipped, group, wrongSize},
                                    [&](ExportDraftInfo&, DrawData& record) {
                                        MpLayers& tree = (*record.mutable_mplayers())[0];
                                        tree.mutable_layers(2)->set_flipx(true);
                                        // One flat list, as older drafts kept it.
                                        *record.mutable_layers() = tree.layers();
                                        record.clear_mplayers();
                                        (*record.mutable_layergroupstate())[hexId(14).toStdString()] = true;
                                        // Sizes and statistics kept only in the info record.
                                        record.set_initcanvaswidth(0);
                                        record.set_initcanvasheight(0);
                                        record.set_canvasratetype(DrawData::Unknown);
                                        record.set_layercount(5);
                                        record.mutable_gifallframedata()->set_frameintervaltime(0.03f);
                                    });
    ASSERT_TRUE(writeLayerFile(draft->getFilePath("layers/" + hexId(15)), QByteArray(8 * 8 * 4, 7), 4, false, 8, 8));
    ASSERT_TRUE(open(draft));
    EXPECT_EQ(errorText(), QString());
    EXPECT_TRUE(view->draftLoaded);
    EXPECT_TRUE(told("showInfo:" + kSomeSkipped));

    const DrawData& record = draft->autoDrawData;
    EXPECT_EQ(record.layers_size(), 0);
    const int64_t memory = int64_t(kW) * kH * 5 * 4;
    const ExportDraftInfo info = draft->infoSnapshot();
    EXPECT_EQ(info.layercount(), 5);
    EXPECT_EQ(info.maxlayercount(), 5);
    EXPECT_EQ(info.finalmem(), memory);
    EXPECT_EQ(info.maxmem(), memory);
    EXPECT_EQ(info.maxcanvassize(), kW);
    EXPECT_EQ(record.initcanvaswidth(), kW);
    EXPECT_EQ(record.initcanvasheight(), kH);
    EXPECT_EQ(record.canvasratetype(), DrawData::SELF_DEFINE);
    EXPECT_EQ(record.maxlayercount(), 5);
    EXPECT_EQ(record.finalmem(), memory);
    EXPECT_EQ(record.gifallframedata().framerate(), 24);
    ASSERT_EQ(record.mplayers().count(0), 1u);
    const MpLayers& tree = record.mplayers().at(0);
    ASSERT_EQ(tree.layers_size(), 5);
    EXPECT_EQ(tree.layers(0).layerno(), 1);
    EXPECT_EQ(tree.layers(1).layerno(), 2);
    EXPECT_EQ(tree.layers(1).name(), "kept");
    EXPECT_EQ(tree.layers(2).layerno(), 3);
    EXPECT_EQ(tree.layers(3).layerno(), 0) << "groups take no number";
    EXPECT_EQ(tree.layers(4).layerno(), 4);

    LayerOrGroupItem* namedItem = itemById(hexId(12));
    LayerOrGroupItem* groupItem = itemById(hexId(14));
    ASSERT_NE(namedItem, nullptr);
    ASSERT_NE(groupItem, nullptr);
    QString name;
    bool expanded = false;
    runOnRenderThread(view, [&] {
        name = namedItem->getName();
        expanded = groupItem->getIsExpanded();
    });
    EXPECT_EQ(name, QStringLiteral("kept"));
    EXPECT_TRUE(expanded);

    // Mirrored once: the columns [0, 8) land at [56, 64).
    EXPECT_EQ(canvasBytes(itemById(hexId(11)), false), first.pixels);
    const QByteArray mirrored = canvasBytes(itemById(hexId(13)), false);
    QByteArray expected(kW * kH * 4, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            std::memcpy(expected.data() + (y * kW + x) * 4, flipped.pixels.constData() + (y * kW + (kW - 1 - x)) * 4, 4);
    EXPECT_EQ(mirrored, expected);
    EXPECT_EQ(canvasBytes(itemById(hexId(15)), false), QByteArray(kW * kH * 4, 0));
}

} // namespace
