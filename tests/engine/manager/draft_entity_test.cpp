#include "drafts_test_support.h"

#include "EnginePaths.h"
#include "LayerAction.pb.h"
#include "common/FileHelper.h"
#include "mutation.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

using orv::test::DraftsTest;
using orv::test::blankParams;

class DraftEntityTest : public DraftsTest {
protected:
    void SetUp() override
    {
        DraftsTest::SetUp();
        draftLoadServices().isCurrentPaintContext = [](const PaintContext*) { return true; };
    }

    // A stored draft folder with the given records, opened as mode 2.
    std::unique_ptr<DraftEntity> draftWith(int paintVer, const QList<std::pair<QString, QByteArray>>& files)
    {
        const QString id = DraftEntity::newDraftId();
        makeDraftFolder(id, files);
        ExportDraftInfo info;
        info.set_foldername(id.toStdString());
        info.set_paintver(paintVer);
        return std::unique_ptr<DraftEntity>(DraftEntity::fromDatabase(id, QByteArray::fromStdString(info.SerializeAsString())));
    }

    static QByteArray bytesOf(const google::protobuf::MessageLite& record)
    {
        return QByteArray::fromStdString(record.SerializeAsString());
    }
};

DrawData recordWithActions(int bgColor)
{
    DrawData d;
    d.set_bgcolor(bgColor);
    d.set_ppi(150);
    d.set_touguangtaion(true);
    d.set_touguangtaiopacity(0.25f);
    d.add_allactions()->set_type_url("a");
    d.add_layers()->set_id("layer1");
    return d;
}

TEST_F(DraftEntityTest, ANewDraftHasAFreshIdAnEmptyFolderAndItsSize)
{
    std::unique_ptr<DraftEntity> draft(DraftEntity::createNew(blankParams(QString(), 1200, 900)));
    ASSERT_TRUE(draft);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^OrvinaPRO_[0-9a-f]{32}$")).match(draft->getId()).hasMatch());
    EXPECT_EQ(draft->getName(), QStringLiteral("未命名画布"));
    EXPECT_EQ(draft->getPath(), draftsDir() + QLatin1Char('/') + draft->getId());
    EXPECT_TRUE(QFileInfo(draft->getPath()).isDir());
    EXPECT_TRUE(QDir(draft->getPath()).isEmpty());
    EXPECT_EQ(draft->openMode, 1);
    EXPECT_TRUE(draft->isNewDraft);
    EXPECT_EQ(draft->getCreateTime(), now.load());
    EXPECT_EQ(draft->getModifyTime(), now.load());
    EXPECT_EQ(draft->getCanvasWidth(), 1200);
    EXPECT_EQ(draft->getCoverHeight(), 900);
    EXPECT_EQ(draft->autoDrawData.canvaswidth(), 1200);
    EXPECT_EQ(draft->getColorSpace(), QStringLiteral("sRGB_IEC61966-2-1"));
    EXPECT_EQ(draft->getPpi(), 300);
    EXPECT_EQ(draft->autoDrawData.bgcolor(), -1);
    EXPECT_EQ(draft->drawData.createver(), 49);
    EXPECT_EQ(draft->infoSnapshot().paintver(), 49);
    EXPECT_EQ(draft->getCoverPath(), draft->getPath() + QStringLiteral("/cover"));
    EXPECT_EQ(draft->getOrigin(), qMakePair(-1, QString()));
}

TEST_F(DraftEntityTest, ADraftFromAFileKeepsSizesZeroAndAnAbsoluteSourcePath)
{
    NewDraftParams p = blankParams(QStringLiteral("from psd"), 500, 500);
    p.createFromPsd = QStringLiteral("file:///home/u/my%20art.psd");
    p.createFromImages = {QStringLiteral("/ignored.png")};
    std::unique_ptr<DraftEntity> fromPsd(DraftEntity::createNew(p));
    ASSERT_TRUE(fromPsd);
    EXPECT_EQ(fromPsd->createFromPsdPath, QStringLiteral("/home/u/my art.psd"));
    EXPECT_TRUE(fromPsd->createFromImagePath.isEmpty());
    EXPECT_EQ(fromPsd->getCanvasWidth(), 0);
    EXPECT_EQ(fromPsd->getCoverWidth(), 0);
    EXPECT_EQ(fromPsd->autoDrawData.canvaswidth(), 0);

    NewDraftParams images = blankParams(QStringLiteral("from image"));
    images.createFromImages = {QStringLiteral("orvrefer://pics/a.png"), QStringLiteral("/b.png")};
    std::unique_ptr<DraftEntity> fromImage(DraftEntity::createNew(images));
    ASSERT_TRUE(fromImage);
    EXPECT_EQ(fromImage->createFromImagePath, root() + QStringLiteral("/references/pics/a.png"));
}

TEST_F(DraftEntityTest, GettersFillDefaultsAndSizesAreSixtyFourBit)
{
    std::unique_ptr<DraftEntity> draft = draftWith(49, {});
    draft->editInfo([](ExportDraftInfo& info) { info.set_createtime("not a number"); });
    EXPECT_EQ(draft->getCreateTime(), 0);
    EXPECT_EQ(draft->autoDrawData.ppi(), 0);
    EXPECT_EQ(draft->getPpi(), 300);
    EXPECT_EQ(draft->autoDrawData.ppi(), 300);

    // A sparse file takes no room but has the size a real one would.
    const qint64 threeGiB = qint64(3) << 30;
    QFile big(draft->getFilePath(QStringLiteral("layers/huge")));
    QDir().mkpath(draft->getFilePath(QStringLiteral("layers")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(threeGiB));
    big.close();
    QFile small(draft->getFilePath(QStringLiteral("info")));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write("12345");
    small.close();
    EXPECT_EQ(draft->getSize(), threeGiB + 5);
}

TEST_F(DraftEntityTest, TheParentFolderFallsBackToRootOrRecycleBin)
{
    std::unique_ptr<DraftEntity> draft = draftWith(49, {});
    OrvFolder* root = manager->getRootFolder();
    OrvFolder* bin = manager->getRecyclebinRoot();
    draft->editInfo([](ExportDraftInfo& info) { info.set_parentfolderid("gone"); });
    EXPECT_EQ(draft->getParentFolder(), root);
    draft->editInfo([](ExportDraftInfo& info) { info.set_recycletime(5); });
    EXPECT_EQ(draft->getParentFolder(), bin);
    OrvFolder* folder = manager->createFolder(QStringLiteral("f"), nullptr);
    ASSERT_TRUE(folder);
    draft->editInfo([folder](ExportDraftInfo& info) { info.set_parentfolderid(folder->id().toStdString()); });
    EXPECT_EQ(draft->getParentFolder(), folder);
}

TEST_F(DraftEntityTest, ACloneGetsANewIdAndACopyName)
{
    std::unique_ptr<DraftEntity> source = draftWith(49, {{QStringLiteral("paint_as.dat"), "AS"},
                                                         {QStringLiteral("layers/l1"), "L"}});
    source->editInfo([](ExportDraftInfo& info) {
        info.set_title("Sky");
        info.set_recycletime(99);
        info.set_canvaswidth(321);
    });
    ASSERT_TRUE(source->saveInfo());

    std::unique_ptr<DraftEntity> copy(DraftEntity::cloneDraft(source.get(), QString()));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->getId(), source->getId());
    EXPECT_EQ(copy->getName(), QStringLiteral("Sky-副本"));
    EXPECT_EQ(copy->getRecycleTime(), 0);
    EXPECT_EQ(copy->getCanvasWidth(), 321);
    EXPECT_TRUE(copy->infoSnapshot().isexternal());
    EXPECT_TRUE(QFileInfo(copy->getFilePath(QStringLiteral("layers/l1"))).isFile());
    ExportDraftInfo written;
    ASSERT_TRUE(written.ParseFromString(FileHelper::readAll(copy->getFilePath(QStringLiteral("info"))).toStdString()));
    EXPECT_EQ(QString::fromStdString(written.foldername()), copy->getId());

    source->editInfo([](ExportDraftInfo& info) { info.clear_title(); });
    std::unique_ptr<DraftEntity> untitled(DraftEntity::cloneDraft(source.get(), QString()));
    ASSERT_TRUE(untitled);
    EXPECT_EQ(untitled->getName(), QStringLiteral("副本"));
    std::unique_ptr<DraftEntity> named(DraftEntity::cloneDraft(source.get(), QStringLiteral("Mine")));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->getName(), QStringLiteral("Mine"));

    // A source without its folder gives no copy and leaves nothing behind.
    const QStringList before = QDir(draftsDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    FileHelper::deletePath(source->getPath());
    EXPECT_EQ(DraftEntity::cloneDraft(source.get(), QString()), nullptr);
    EXPECT_EQ(QDir(draftsDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), before.size() - 1);
}

// The layer files the caller writes itself are left out of a clone, and
// only those: the records, a file of the same name elsewhere and the other
// layer files are copied.
TEST_F(DraftEntityTest, ACloneLeavesOutTheLayerFilesItsCallerWrites)
{
    std::unique_ptr<DraftEntity> source = draftWith(49, {{QStringLiteral("paint_as.dat"), "AS"},
                                                         {QStringLiteral("pdata.dat"), "PD"},
                                                         {QStringLiteral("l1"), "top"},
                                                         {QStringLiteral("layers/l1"), "L1"},
                                                         {QStringLiteral("layers/l1_m"), "M1"},
                                                         {QStringLiteral("layers/l2"), "L2"},
                                                         {QStringLiteral("layers/sub/l2"), "S2"}});
    const struct {
        const char* name;
        QSet<QString> leftOut;
        QStringList copied;
        QStringList absent;
    } rows[] = {
        {"nothing left out", {},
         {"paint_as.dat", "pdata.dat", "l1", "layers/l1", "layers/l1_m", "layers/l2", "layers/sub/l2"}, {}},
        {"one layer and its mask", {"l1", "l1_m"},
         {"paint_as.dat", "pdata.dat", "l1", "layers/l2", "layers/sub/l2"}, {"layers/l1", "layers/l1_m"}},
        {"a name no file has", {"l9"}, {"paint_as.dat", "layers/l1", "layers/l1_m", "layers/l2"}, {"layers/l9"}},
        {"a folder in the layers", {"sub", "l2"}, {"pdata.dat", "layers/l1", "layers/l1_m"},
         {"layers/l2", "layers/sub"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<DraftEntity> copy(DraftEntity::cloneDraft(source.get(), QString(), row.leftOut));
        ASSERT_TRUE(copy);
        for (const QString& name : row.copied)
            EXPECT_EQ(FileHelper::readAll(copy->getFilePath(name)), FileHelper::readAll(source->getFilePath(name)))
                << name.toStdString();
        for (const QString& name : row.absent)
            EXPECT_FALSE(QFileInfo::exists(copy->getFilePath(name))) << name.toStdString();
    }
}

TEST_F(DraftEntityTest, AFolderInfoWithOldTimesGetsTheCurrentTime)
{
    makeDraftFolder(QStringLiteral("adopted"), {});
    for (const char* createTime : {"0", "abc", "1420070399999"}) {
        ExportDraftInfo info;
        info.set_createtime(createTime);
        info.set_modifytime(0);
        info.set_recycletime(12);
        std::unique_ptr<DraftEntity> draft(DraftEntity::fromFolderInfo(QStringLiteral("adopted"), info));
        ASSERT_TRUE(draft);
        EXPECT_EQ(draft->getModifyTime(), now.load()) << createTime;
        EXPECT_EQ(draft->getCreateTime(), now.load()) << createTime;
        EXPECT_EQ(draft->getRecycleTime(), 0);
        EXPECT_EQ(draft->openMode, 2);
        EXPECT_TRUE(QFileInfo(draft->getFilePath(QStringLiteral("info"))).isFile());
    }
    ExportDraftInfo recent;
    recent.set_createtime("1500000000000");
    recent.set_modifytime(1500000000001);
    std::unique_ptr<DraftEntity> kept(DraftEntity::fromFolderInfo(QStringLiteral("adopted"), recent));
    EXPECT_EQ(kept->getCreateTime(), 1500000000000);
    EXPECT_EQ(kept->getModifyTime(), 1500000000001);

    for (const char* bad : {"..", "a/b", ""})
        EXPECT_EQ(DraftEntity::fromFolderInfo(QString::fromUtf8(bad), recent), nullptr) << bad;
}

TEST_F(DraftEntityTest, LoadingFollowsWhichRecordFilesThereAre)
{
    DrawData main = recordWithActions(5);
    DrawData autoSaved;
    autoSaved.set_bgcolor(9);
    autoSaved.set_v2data(true);

    struct Case {
        const char* name;
        int paintVer;
        bool withMain;
        bool withAuto;
        bool loads;
        int autoBg; // what the auto-save record holds afterwards
    } cases[] = {
        {"only auto-save, old version", 46, false, true, false, 0},
        {"only auto-save", 47, false, true, true, 9},
        {"only main", 49, true, false, true, 5},
        {"both", 49, true, true, true, 9},
        {"none", 49, false, false, false, 0},
    };
    for (const Case& c : cases) {
        QList<std::pair<QString, QByteArray>> files;
        if (c.withMain)
            files << std::pair{QStringLiteral("paint.dat"), bytesOf(main)};
        if (c.withAuto)
            files << std::pair{QStringLiteral("paint_as.dat"), bytesOf(autoSaved)};
        std::unique_ptr<DraftEntity> draft = draftWith(c.paintVer, files);
        EXPECT_EQ(draft->load(false), c.loads) << c.name;
        EXPECT_EQ(draft->autoDrawData.bgcolor(), c.autoBg) << c.name;
        if (c.withMain && !c.withAuto) {
            // Filled from the main record without its actions and layers.
            EXPECT_EQ(draft->autoDrawData.allactions_size(), 0);
            EXPECT_EQ(draft->autoDrawData.layers_size(), 0);
            EXPECT_EQ(draft->getPpi(), 150);
            EXPECT_TRUE(draft->isTouguangtaiOn());
            EXPECT_EQ(draft->drawData.allactions_size(), 1);
        }
    }
}

TEST_F(DraftEntityTest, ASharedCopyOpensOnlyForReplay)
{
    QByteArray shared = bytesOf(recordWithActions(3)) + QByteArray("orvpubdraft");
    std::unique_ptr<DraftEntity> draft = draftWith(49, {{QStringLiteral("paint.dat"), shared}});
    EXPECT_FALSE(draft->load(false));
    EXPECT_EQ(draft->drawData.bgcolor(), 0);
    draft->openMode = 3;
    EXPECT_TRUE(draft->load(true));
    EXPECT_EQ(draft->drawData.bgcolor(), 3);
    EXPECT_TRUE(draft->loadAllowPublished);
}

TEST_F(DraftEntityTest, AnInterruptedMoveOfActionsStopsTheLoad)
{
    std::unique_ptr<DraftEntity> draft = draftWith(49, {{QStringLiteral("paint.dat"), bytesOf(recordWithActions(1))},
                                                        {QStringLiteral("paint.dat.pdata-transaction"), "10"}});
    EXPECT_FALSE(draft->load(false)); // nobody to complete the journal
    EXPECT_EQ(draft->drawData.bgcolor(), -1); // nothing read

    QStringList asked;
    draftLoadServices().recoverPdataJournal = [&](const QString& paint, const QString&, const QString&) {
        asked << QFileInfo(paint).fileName();
        return asked.size() < 2;
    };
    EXPECT_FALSE(draft->load(false)); // the auto-save journal fails
    EXPECT_EQ(asked, (QStringList{QStringLiteral("paint.dat"), QStringLiteral("paint_as.dat")}));

    int moved = 0;
    draftLoadServices().recoverPdataJournal = [](const QString&, const QString&, const QString&) { return true; };
    draftLoadServices().addPaintDataToPDATA = [&moved](DraftEntity&, bool autoSave) {
        moved += autoSave ? 10 : 1;
        return true;
    };
    draftLoadServices().countDrawLines = [](DraftEntity&) { return int64_t(42); };
    EXPECT_TRUE(draft->load(false));
    // The load writes nothing; the opening that succeeded moves the edits.
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(draft->getLineCount(), 42);
    draft->flushLoadedEdits();
    EXPECT_EQ(moved, 1);
    draft->flushLoadedEdits();
    EXPECT_EQ(moved, 1);

    draftLoadServices().isCurrentPaintContext = [](const PaintContext*) { return false; };
    EXPECT_FALSE(draft->load(false));
}

// The stroke count the load took is taken again after the opening's flush
// only when the flush changed the record or pdata.dat: a flush that moved
// nothing leaves the count as it was, without walking pdata.dat again.
TEST_F(DraftEntityTest, TheStrokeCountIsTakenAgainOnlyAfterAFlushThatChangedSomething)
{
    const struct {
        const char* name;
        bool mainChanged;
        bool autoChanged;
        int counts; // load and flush together
        int64_t lines;
    } rows[] = {{"nothing moved", false, false, 1, 42}, {"main record moved", true, false, 2, 43},
                {"auto-save record moved", false, true, 2, 43}, {"both moved", true, true, 2, 43}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<DraftEntity> draft = draftWith(49, {{QStringLiteral("paint.dat"), bytesOf(recordWithActions(1))},
                                                            {QStringLiteral("paint_as.dat"), bytesOf(recordWithActions(2))}});
        int counted = 0;
        draftLoadServices().addPaintDataToPDATA = [&row](DraftEntity&, bool autoSave) {
            return autoSave ? row.autoChanged : row.mainChanged;
        };
        draftLoadServices().countDrawLines = [&counted](DraftEntity&) { return int64_t(42 + counted++); };
        ASSERT_TRUE(draft->load(false));
        EXPECT_EQ(draft->getLineCount(), 42);
        draft->flushLoadedEdits();
        EXPECT_EQ(counted, row.counts);
        EXPECT_EQ(draft->getLineCount(), row.lines);
    }
}

TEST_F(DraftEntityTest, AnimationFilesMakeAnAnimationDraft)
{
    std::unique_ptr<DraftEntity> draft = draftWith(49, {{QStringLiteral("animTmp.dat"), ""}});
    EXPECT_TRUE(draft->isAnimPro());
    std::unique_ptr<DraftEntity> plain = draftWith(49, {});
    EXPECT_FALSE(plain->isAnimPro());
}

TEST_F(DraftEntityTest, SafeCopiesReplaceTheTargetOnlyWhenComplete)
{
    const QString folder = root() + QStringLiteral("/copies");
    QDir().mkpath(folder);
    const QString empty = folder + QStringLiteral("/empty");
    const QString target = folder + QStringLiteral("/target");
    QFile(empty).open(QIODevice::WriteOnly);
    {
        QFile t(target);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("old");
    }
    EXPECT_FALSE(DraftEntity::copyFileSafely(folder + QStringLiteral("/missing"), target));
    EXPECT_EQ(FileHelper::readAll(target), QByteArray("old"));
    EXPECT_FALSE(DraftEntity::copyFileSafely(folder, target)); // a folder cannot be read
    EXPECT_EQ(FileHelper::readAll(target), QByteArray("old"));

    EXPECT_TRUE(DraftEntity::copyFileSafely(empty, folder + QStringLiteral("/fresh")));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/fresh")).isFile());
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/fresh")).size(), 0);

    QByteArray big(3 * 1048576 + 17, Qt::Uninitialized);
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 31);
    {
        QFile s(folder + QStringLiteral("/big"));
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write(big);
    }
    EXPECT_TRUE(DraftEntity::copyFileSafely(folder + QStringLiteral("/big"), target));
    EXPECT_EQ(FileHelper::readAll(target), big);
}

TEST_F(DraftEntityTest, CopyingRecordInfoLeavesListsAndMergesMaps)
{
    DrawData from = recordWithActions(11);
    (*from.mutable_mplayers())[1].add_layers()->set_id("from1");
    (*from.mutable_receivenumbers())[1] = 10;
    (*from.mutable_layergroupstate())["g"] = true;
    from.add_transferactions()->set_type_url("t");
    from.set_v2data(true);
    from.set_drawlinecount(77);
    from.mutable_mirrorinfo()->set_sectioncount(4);

    DrawData to;
    to.add_allactions()->set_type_url("kept");
    (*to.mutable_mplayers())[1].add_layers()->set_id("to1");
    (*to.mutable_mplayers())[2].add_layers()->set_id("to2");
    (*to.mutable_receivenumbers())[2] = 20;
    (*to.mutable_layergroupstate())["old"] = true;
    to.set_drawlinecount(5);

    DraftEntity::copyDrawDataInfo(from, to);
    EXPECT_EQ(to.bgcolor(), 11);
    EXPECT_EQ(to.allactions_size(), 1);
    EXPECT_EQ(to.allactions(0).type_url(), "kept");
    EXPECT_EQ(to.layers_size(), 0);
    EXPECT_FALSE(to.v2data());
    EXPECT_EQ(to.drawlinecount(), 5);
    EXPECT_EQ(to.mplayers().at(1).layers(0).id(), "from1");
    EXPECT_EQ(to.mplayers().at(2).layers(0).id(), "to2");
    EXPECT_EQ(to.receivenumbers().at(2), 20);
    EXPECT_EQ(to.layergroupstate().size(), 1u);
    EXPECT_EQ(to.transferactions_size(), 1);
    EXPECT_TRUE(to.has_bgpaperdata());
    EXPECT_TRUE(to.has_d3info());
    EXPECT_EQ(to.mirrorinfo().sectioncount(), 4);
}

TEST_F(DraftEntityTest, ReferenceSettingsComeBackAfterARestart)
{
    std::unique_ptr<DraftEntity> draft = draftWith(49, {});
    EXPECT_FALSE(draft->getReferInfo().openRefer);
    {
        std::lock_guard<std::mutex> lock(draft->infoMutex);
        draft->referInfo.referImages = {QStringLiteral("orvrefer://x"), QStringLiteral("a\"b")};
        draft->referInfo.referImageHoriFlip = true;
    }
    draft->setReferOpen(true, true);
    EXPECT_EQ(runJobs(0), 1);

    std::unique_ptr<DraftEntity> again(DraftEntity::fromDatabase(draft->getId(), draft->infoToBytes()));
    ASSERT_TRUE(again);
    again->load(false); // no records, but the settings are read first
    const ReferInfo info = again->getReferInfo();
    EXPECT_TRUE(info.openRefer);
    EXPECT_TRUE(info.switchImage);
    EXPECT_TRUE(info.referImageHoriFlip);
    EXPECT_FALSE(info.referCanvasNoColor);
    EXPECT_EQ(info.referImages, (QStringList{QStringLiteral("orvrefer://x"), QStringLiteral("a\"b")}));

    // Stored text that is no object changes nothing.
    db->setKeyValue(draft->getId() + QStringLiteral("_refer_info"), QStringLiteral("[1,2]"));
    std::unique_ptr<DraftEntity> third(DraftEntity::fromDatabase(draft->getId(), draft->infoToBytes()));
    third->readReferInfoFromDatabase();
    EXPECT_FALSE(third->getReferInfo().openRefer);
}

TEST_F(DraftEntityTest, RenamingStoresTheTitleInFileAndDatabase)
{
    DraftEntity* draft = storeSavedDraft(QStringLiteral("before"));
    draft->setName(QString());
    EXPECT_EQ(draft->getName(), QStringLiteral("before"));
    draft->setName(QStringLiteral("after"));
    ExportDraftInfo written;
    ASSERT_TRUE(written.ParseFromString(FileHelper::readAll(draft->getFilePath(QStringLiteral("info"))).toStdString()));
    EXPECT_EQ(written.title(), "after");
    const QList<DraftEntity*> rows = db->getDrafts();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->getName(), QStringLiteral("after"));
    qDeleteAll(rows);
    delete draft;
}

// Mutants of the records a saved draft keeps, each in its place in an
// otherwise whole folder: the load reads the record, or names it among the
// unreadable parts and leaves it as it is.
TEST_F(DraftEntityTest, MutatedRecordsAreReadOrNamedUnreadable)
{
    namespace mutation = orv::test::mutation;
    DrawData record;
    record.set_v2data(true);
    record.set_canvaswidth(640);
    record.set_canvasheight(480);
    record.set_createver(49);
    MpLayers& tree = (*record.mutable_mplayers())[0];
    for (int i = 0; i < 4; ++i) {
        LayerInfo* layer = tree.add_layers();
        layer->set_id("layer" + std::to_string(i));
        layer->set_name("Layer " + std::to_string(i));
        layer->set_opacity(0.5f);
        layer->set_isgroup(i == 0);
        if (i > 0)
            layer->set_parentid("layer0");
    }
    for (int i = 0; i < 6; ++i) {
        AddLayerAction edit;
        edit.set_layerid("edit" + std::to_string(i));
        record.add_allactions()->PackFrom(edit);
        record.add_redoundoactions()->PackFrom(edit);
    }
    BrushData brushes;
    (*brushes.mutable_brushinfos())["pen"].set_brushcount(3);
    const QByteArray paint = bytesOf(record);
    const QByteArray brush = bytesOf(brushes);

    mutation::Limits limits;
    limits.mutantsPerSeed = 300;
    for (const char* part : {"paint_as.dat", "brush_as.dat", "paint.dat"}) {
        const QString name = QLatin1String(part);
        const QByteArray seed = name.startsWith(QLatin1String("brush")) ? brush : paint;
        mutation::run(std::string("record ") + part, {seed}, [&](const QByteArray& bytes) {
            QList<std::pair<QString, QByteArray>> files{{QStringLiteral("paint_as.dat"), paint},
                                                        {QStringLiteral("brush_as.dat"), brush}};
            for (auto& [file, content] : files) {
                if (file == name)
                    content = bytes;
            }
            if (name == QLatin1String("paint.dat"))
                files.append({name, bytes});
            std::unique_ptr<DraftEntity> draft = draftWith(49, files);
            const bool loaded = draft->load(false);
            const QByteArray after = FileHelper::readAll(draft->getFilePath(name));
            const bool named = draft->unreadableParts.contains(name);
            FileHelper::deletePath(draft->getPath());
            if (after != bytes)
                return mutation::Answer::unclear(QStringLiteral("the load changed the part"));
            if (named || !loaded)
                return mutation::Answer::refuse(named ? name + QStringLiteral(" unreadable") : QStringLiteral("no record pair read"));
            return mutation::Answer::accept();
        }, limits);
    }
}

} // namespace
