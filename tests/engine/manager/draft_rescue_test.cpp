// The rescue copy of a damaged draft, built from its layer pixel files only,
// and the reference-image settings kept in the engine database.
#include "drafts_test_support.h"

#include "api/OrvEngine.h"
#include "common/DraftIOHelpder.h"
#include "common/FileHelper.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using orv::test::bytesOf;
using orv::test::DraftsTest;
using orv::test::readRecord;

// Every file below the folder, relative to it.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    FileHelper::collectPaths(folder, nullptr, &files);
    for (QString& file : files)
        file = QDir(folder).relativeFilePath(file);
    files.sort();
    return files;
}

// A layer pixel file holding only its header.
void writeLayerFile(const QString& path, int width, int height)
{
    DraftIOHelpder writer;
    ASSERT_TRUE(writer.openForWrite(path, DraftIOHelpder::kCurrentVersion, width, height, false, false, false));
    writer.finishWrite();
}

class DraftRescueTest : public DraftsTest {
protected:
    void TearDown() override
    {
        OrvEngine::setUser(0, 0, QString(), QString());
        DraftsTest::TearDown();
    }

    // A stored draft with the given info record and files.
    std::unique_ptr<DraftEntity> source(ExportDraftInfo info, const QList<std::pair<QString, QByteArray>>& files)
    {
        const QString id = DraftEntity::newDraftId();
        makeDraftFolder(id, files);
        info.set_foldername(id.toStdString());
        return std::unique_ptr<DraftEntity>(DraftEntity::fromDatabase(id, bytesOf(info)));
    }

    static ExportDraftInfo sizedInfo()
    {
        ExportDraftInfo info;
        info.set_title("Sky");
        info.set_canvaswidth(300);
        info.set_canvasheight(200);
        info.set_ratetype(3);
        info.set_userid(42);
        info.set_painttime(99);
        info.set_recycletime(123);
        info.set_isautosave(true);
        info.set_parentfolderid("parent");
        info.set_createtime("1600000000000");
        return info;
    }
};

TEST_F(DraftRescueTest, ARescueCopiesTheLayersAndListsOneLayerPerLayerFile)
{
    std::unique_ptr<DraftEntity> damaged = source(sizedInfo(), {{"layers/a", "pixels a"},
                                                                {"layers/a_m", "mask of a"},
                                                                {"layers/sellayer", "selection"},
                                                                {"layers/z", "pixels z"},
                                                                {"cover", "jpeg"},
                                                                {"paint.dat", "damaged"},
                                                                {"brush.dat", "b"},
                                                                {"pdata.dat", "p"}});
    const QStringList sourceFiles = filesUnder(damaged->getPath());

    std::unique_ptr<DraftEntity> rescued(damaged->rescue());
    ASSERT_TRUE(rescued);
    EXPECT_NE(rescued->getId(), damaged->getId());
    EXPECT_EQ(rescued->getPath(), draftsDir() + "/" + rescued->getId());
    EXPECT_EQ(rescued->openMode, 2);
    EXPECT_EQ(filesUnder(rescued->getPath()), (QStringList{"cover", "info", "layers/a", "layers/a_m",
                                                           "layers/sellayer", "layers/z", "paint_as.dat"}));
    EXPECT_EQ(FileHelper::readAll(rescued->getFilePath("layers/z")), "pixels z");
    EXPECT_EQ(FileHelper::readAll(rescued->getFilePath("cover")), "jpeg");
    EXPECT_EQ(filesUnder(damaged->getPath()), sourceFiles);

    // Every info value stays but the id, the external flag, the recycle
    // time, the auto-save flag and the title.
    ExportDraftInfo expected = sizedInfo();
    expected.set_foldername(rescued->getId().toStdString());
    expected.set_isexternal(true);
    expected.set_recycletime(0);
    expected.set_isautosave(false);
    expected.set_title("Sky-修复");
    EXPECT_EQ(readRecord<ExportDraftInfo>(rescued->getFilePath("info")).DebugString(), expected.DebugString());
    EXPECT_EQ(rescued->infoSnapshot().DebugString(), expected.DebugString());

    const DrawData record = readRecord<DrawData>(rescued->getFilePath("paint_as.dat"));
    EXPECT_TRUE(record.v2data());
    EXPECT_EQ(record.bgcolor(), -1);
    EXPECT_FALSE(record.bgishide());
    ASSERT_EQ(record.mplayers_size(), 1);
    const auto& layers = record.mplayers().at(0).layers();
    ASSERT_EQ(layers.size(), 2);
    EXPECT_EQ(layers[0].id(), "a");
    EXPECT_EQ(layers[0].name(), "图层1");
    EXPECT_TRUE(layers[0].maskcreated());
    EXPECT_FLOAT_EQ(layers[0].opacity(), 1.0f);
    EXPECT_TRUE(layers[0].visible());
    EXPECT_EQ(layers[1].id(), "z");
    EXPECT_EQ(layers[1].name(), "图层4"); // numbered by place among all files
    EXPECT_FALSE(layers[1].maskcreated());
}

TEST_F(DraftRescueTest, ADraftWithoutCanvasSizeTakesItFromItsFirstSizedLayerFile)
{
    OrvEngine::setUser(77, 0, QString(), QString());
    struct Case {
        const char* name;
        QList<std::pair<QString, QSize>> layerFiles; // an empty size: not a layer pixel file
        QSize expected;
    } cases[] = {
        {"the first sized file", {{"a", QSize()}, {"b", QSize(640, 480)}, {"c", QSize(100, 100)}}, QSize(640, 480)},
        {"masks are no layer files", {{"a_m", QSize(50, 50)}, {"b", QSize(0, 20)}}, QSize(0, 20)},
        {"no file with a size", {{"a", QSize()}, {"b", QSize(0, 0)}}, QSize(0, 0)},
    };
    for (const Case& c : cases) {
        ExportDraftInfo info = sizedInfo();
        info.set_canvaswidth(0);
        std::unique_ptr<DraftEntity> damaged = source(info, {});
        QDir().mkpath(damaged->getFilePath("layers"));
        for (const auto& [file, size] : c.layerFiles) {
            const QString path = damaged->getFilePath("layers/" + file);
            if (size.isValid())
                writeLayerFile(path, size.width(), size.height());
            else
                ASSERT_TRUE(FileHelper::writeBytes(path, "garbage", 7)) << c.name;
        }
        now = 1700000005000;
        std::unique_ptr<DraftEntity> rescued(damaged->rescue());
        ASSERT_TRUE(rescued) << c.name;
        const ExportDraftInfo got = readRecord<ExportDraftInfo>(rescued->getFilePath("info"));
        EXPECT_EQ(got.canvaswidth(), c.expected.width()) << c.name;
        EXPECT_EQ(got.canvasheight(), c.expected.height()) << c.name;
        EXPECT_EQ(got.title(), "修复草稿") << c.name;
        EXPECT_EQ(got.createtime(), "1700000005000") << c.name;
        EXPECT_EQ(got.modifytime(), 1700000005000) << c.name;
        EXPECT_EQ(got.painttime(), 0) << c.name;
        EXPECT_EQ(got.userid(), 77) << c.name;
        EXPECT_EQ(got.ownerid(), 77) << c.name;
        EXPECT_EQ(got.ratetype(), 7) << c.name;
        EXPECT_EQ(got.initratetype(), 7) << c.name;
        EXPECT_EQ(got.paintver(), 49) << c.name;
        EXPECT_EQ(got.compresslayertype(), 2) << c.name;
        EXPECT_TRUE(got.compresslayerdata()) << c.name;
        EXPECT_TRUE(got.hassetpiccount()) << c.name;
        EXPECT_EQ(got.foldername(), rescued->getId().toStdString()) << c.name;
        EXPECT_EQ(got.parentfolderid(), "parent") << c.name; // not a value of a new draft
    }
}

TEST_F(DraftRescueTest, ARescueThatCannotCopyTheLayersLeavesNoFolder)
{
    std::unique_ptr<DraftEntity> withoutLayers = source(sizedInfo(), {{"paint_as.dat", "x"}});
    std::unique_ptr<DraftEntity> layersAFile = source(sizedInfo(), {{"layers", "not a folder"}});
    const QStringList drafts = QDir(draftsDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(withoutLayers->rescue(), nullptr);
    EXPECT_EQ(layersAFile->rescue(), nullptr);
    EXPECT_EQ(QDir(draftsDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), drafts);
}

TEST_F(DraftRescueTest, TheManagerStoresARescuedDraftBesideTheDamagedOne)
{
    DraftManager::services() = DraftManager::defaultServices();
    NewDraftParams params = orv::test::blankParams("broken", 64, 48);
    OrvDraft* damaged = manager->createDraft(&params, nullptr);
    ASSERT_TRUE(damaged);
    QDir().mkpath(damaged->getPath() + "/layers");
    writeLayerFile(damaged->getPath() + "/layers/one", 64, 48);

    OrvDraft* rescued = manager->rescueDraft(damaged);
    ASSERT_TRUE(rescued);
    EXPECT_EQ(rescued->getName(), QStringLiteral("broken-修复"));
    EXPECT_EQ(manager->getDraftById(rescued->getId()), rescued);
    bool stored = false;
    for (DraftEntity* row : db->getDrafts()) {
        stored = stored || row->getId() == rescued->getId();
        delete row;
    }
    EXPECT_TRUE(stored);
}

TEST_F(DraftRescueTest, ReferenceImagesLiveInTheDraftsOwnFolder)
{
    std::unique_ptr<DraftEntity> draft = source(sizedInfo(), {});
    const QString folder = root() + "/references/" + draft->getId();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(draft->getReferImagePath(QString()), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(draft->getReferImagePath("pic.png"), folder + "/pic.png");
    EXPECT_EQ(draft->getReferImagePath("../other/pic.png"), QString());
    EXPECT_EQ(draft->getReferImagePath("/etc/passwd"), QString());
}

TEST_F(DraftRescueTest, StoredReferenceSettingsAreReadLeniently)
{
    struct Case {
        const char* name;
        const char* stored; // null: never stored
        bool openRefer;
        bool referCanvasNoColor;
        QStringList images;
    } cases[] = {
        {"never stored", nullptr, false, false, {}},
        {"without images", R"({"openRefer":true,"referCanvasNoColor":true})", true, true, {}},
        {"values of the wrong kind", R"({"openRefer":"yes","referCanvasNoColor":1,"referImages":["a","b"]})", false,
         false, {"a", "b"}},
        {"not an object", R"(["openRefer"])", false, false, {}},
        {"an empty object", "{}", false, false, {}},
        {"not JSON", "openRefer=true", false, false, {}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<DraftEntity> draft = source(sizedInfo(), {});
        if (c.stored)
            db->setKeyValue(draft->getId() + "_refer_info", QString::fromUtf8(c.stored));
        draft->readReferInfoFromDatabase();
        const ReferInfo info = draft->getReferInfo();
        EXPECT_EQ(info.openRefer, c.openRefer) << c.name;
        EXPECT_EQ(info.referCanvasNoColor, c.referCanvasNoColor) << c.name;
        EXPECT_FALSE(info.switchImage || info.referCanvasHoriFlip || info.referImageNoColor
                     || info.referImageallowRot || info.referImageHoriFlip)
            << c.name;
        EXPECT_EQ(info.referImages, c.images) << c.name;
    }

    // Settings that hold images already are not read over.
    std::unique_ptr<DraftEntity> draft = source(sizedInfo(), {});
    db->setKeyValue(draft->getId() + "_refer_info", R"({"openRefer":true,"referImages":["stored"]})");
    draft->referInfo.referImages = {"held"};
    draft->readReferInfoFromDatabase();
    EXPECT_FALSE(draft->getReferInfo().openRefer);
    EXPECT_EQ(draft->getReferInfo().referImages, QStringList{"held"});
}

TEST_F(DraftRescueTest, SettingsAreStoredAsCompactJsonOnTheGlobalIoThread)
{
    std::unique_ptr<DraftEntity> draft = source(sizedInfo(), {});
    draft->referInfo.referImages = {"orvrefer://one", "two"};
    draft->referInfo.referImageallowRot = true;
    draft->setReferOpen(true, false);
    const QString key = draft->getId() + "_refer_info";
    EXPECT_EQ(db->getKeyValue(key), QString()); // not until the IO thread runs
    ASSERT_EQ(runJobs(0), 1);
    const QString text = db->getKeyValue(key);
    EXPECT_FALSE(text.contains(' ') || text.contains('\n')) << text.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    EXPECT_EQ(o.keys(), (QStringList{"openRefer", "referCanvasHoriFlip", "referCanvasNoColor", "referImageHoriFlip",
                                     "referImageNoColor", "referImageallowRot", "referImages", "switchImage"}));
    EXPECT_TRUE(o["openRefer"].toBool());
    EXPECT_TRUE(o["referImageallowRot"].toBool());
    EXPECT_FALSE(o["switchImage"].toBool());
    EXPECT_EQ(o["referImages"].toVariant().toStringList(), (QStringList{"orvrefer://one", "two"}));
}

} // namespace
