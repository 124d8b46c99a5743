// The draft's part files: saving the records, the record setters, pending
// files of an older save, deleting a draft and the animation file readers.
#include "drafts_test_support.h"

#include "AnimDataManager.h"
#include "BackgroundPaper.h"
#include "EnginePaths.h"
#include "LayerAction.pb.h"
#include "api/OrvEngine.h"
#include "common/FileHelper.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace {

using orv::test::DraftsTest;
using orv::test::readRecord;

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

google::protobuf::Any packed(const google::protobuf::Message& record)
{
    google::protobuf::Any any;
    any.PackFrom(record);
    return any;
}

// An opaque timeline handle: the animation side is not part of these tests.
std::shared_ptr<AnimController> fakeTimeline()
{
    static int token = 0;
    return std::shared_ptr<AnimController>(reinterpret_cast<AnimController*>(&token), [](AnimController*) {});
}

class DrawInfoTest : public DraftsTest {
protected:
    void TearDown() override
    {
        drawInfoServices() = {};
        DraftsTest::TearDown();
    }

    // A stored draft with its folder holding the given files.
    std::unique_ptr<DraftEntity> storedDraft(const QList<std::pair<QString, QByteArray>>& files = {})
    {
        const QString id = DraftEntity::newDraftId();
        makeDraftFolder(id, files);
        ExportDraftInfo info;
        info.set_foldername(id.toStdString());
        info.set_title("drawn");
        info.set_paintver(49);
        return std::unique_ptr<DraftEntity>(
            DraftEntity::fromDatabase(id, QByteArray::fromStdString(info.SerializeAsString())));
    }

    void breakDraftTable() { ASSERT_TRUE(QSqlQuery(openOwnConnection()).exec(QStringLiteral("drop table tb_draft"))); }
};

TEST_F(DrawInfoTest, ACompleteSaveWritesEveryRecordAndMovesTheSavedTimesToTheSnapshots)
{
    std::unique_ptr<DraftEntity> draft = storedDraft();
    SaveStorageData ssd;
    ssd.exportInfo = draft->infoSnapshot();
    ssd.exportInfo.set_canvaswidth(640);
    ssd.drawData.set_bgcolor(7);
    ssd.drawData.set_v2data(true);
    (*ssd.brushData.mutable_brushinfos())["b1"].set_brushcount(3);
    ssd.audioData = std::make_unique<AudioData>();
    ssd.audioData->add_audiotracksliceinfos()->set_uid("s1");
    ssd.animData = std::make_unique<AnimData>();
    ssd.animData->set_framerate(12);
    ssd.draftModifiedAt = 100;
    ssd.audioModifiedAt = 90;
    ssd.sqlIoError = true;
    draft->draftModifiedAt = 150; // edited while the save ran

    EXPECT_EQ(draft->save(&ssd), 0);
    EXPECT_FALSE(ssd.sqlIoError);
    EXPECT_EQ(draft->draftSavedAt.load(), 100);
    EXPECT_EQ(draft->audioSavedAt.load(), 90);
    EXPECT_LT(draft->draftSavedAt.load(), draft->draftModifiedAt.load()); // still due

    EXPECT_EQ(readRecord<ExportDraftInfo>(draft->getFilePath("info")).canvaswidth(), 640);
    EXPECT_EQ(readRecord<DrawData>(draft->getFilePath("paint_as.dat")).bgcolor(), 7);
    EXPECT_EQ(readRecord<BrushData>(draft->getFilePath("brush_as.dat")).brushinfos().at("b1").brushcount(), 3);
    EXPECT_EQ(readRecord<AudioData>(draft->getFilePath("audio.dat")).audiotracksliceinfos(0).uid(), "s1");
    EXPECT_EQ(readRecord<AnimData>(draft->getFilePath("anim.dat")).framerate(), 12);
    EXPECT_EQ(QFileInfo(draft->getFilePath("personal.dat")).size(), 0); // an empty record is an empty file
    EXPECT_EQ(entriesOf(draft->getPath()), (QStringList{"anim.dat", "audio.dat", "brush_as.dat", "info",
                                                        "paint_as.dat", "personal.dat"}));
    const QList<DraftEntity*> rows = db->getDrafts();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->getId(), draft->getId());
    qDeleteAll(rows);

    // A snapshot without audio leaves the audio times alone.
    SaveStorageData next;
    next.exportInfo = ssd.exportInfo;
    next.drawData.set_v2data(true);
    next.draftModifiedAt = 150;
    EXPECT_EQ(draft->save(&next), 0);
    EXPECT_EQ(draft->draftSavedAt.load(), 150);
    EXPECT_EQ(draft->audioSavedAt.load(), 90);
}

TEST_F(DrawInfoTest, AFailedDatabaseRowGivesItsBitAndKeepsTheDraftDue)
{
    std::unique_ptr<DraftEntity> draft = storedDraft();
    breakDraftTable();
    SaveStorageData ssd;
    ssd.exportInfo = draft->infoSnapshot();
    ssd.drawData.set_bgcolor(3);
    ssd.draftModifiedAt = 100;
    EXPECT_EQ(draft->save(&ssd), DrawInfo::kDatabaseFailed);
    EXPECT_FALSE(ssd.sqlIoError); // not a disk fault
    EXPECT_EQ(draft->draftSavedAt.load(), 0);
    EXPECT_EQ(readRecord<DrawData>(draft->getFilePath("paint_as.dat")).bgcolor(), 3);

    // A DrawInfo that is no stored draft has no row to store.
    DrawInfo bare;
    bare.folderPath = draft->getPath();
    EXPECT_EQ(bare.save(&ssd), DrawInfo::kDatabaseFailed);
}

TEST_F(DrawInfoTest, RecordSettersChangeOnlyWhatTheySay)
{
    std::unique_ptr<DraftEntity> draft = storedDraft();
    draft->setCanvasSize(800, 600, 80, 60, 3, false, true);
    EXPECT_EQ(draft->autoDrawData.canvaswidth(), 800);
    EXPECT_EQ(draft->autoDrawData.canvasratetype(), DrawData::NINE_SIXTEEN);
    EXPECT_EQ(draft->exportInfo.canvaswidth(), 0);
    EXPECT_FALSE(draft->autoDrawData.pixelcanvas());
    draft->setCanvasSize(1024, 768, 100, 75, 7, true, true);
    EXPECT_EQ(draft->exportInfo.canvaswidth(), 1024);
    EXPECT_EQ(draft->exportInfo.initcanvasheight(), 768);
    EXPECT_EQ(draft->exportInfo.coverwidth(), 100);
    EXPECT_EQ(draft->exportInfo.ratetype(), 7);
    EXPECT_EQ(draft->exportInfo.initratetype(), 7);
    EXPECT_TRUE(draft->autoDrawData.pixelcanvas());
    EXPECT_EQ(draft->autoDrawData.initcanvaswidth(), 1024);
    EXPECT_EQ(draft->autoDrawData.initratetype(), DrawData::SELF_DEFINE);

    draft->setBgPaper(backgroundPaperByIndex(3));
    ASSERT_TRUE(draft->bgPaper);
    EXPECT_EQ(draft->autoDrawData.bgpaperdata().index(), 3);
    draft->setBgPaper(backgroundPaperByIndex(0));
    EXPECT_FALSE(draft->bgPaper);
    EXPECT_FALSE(draft->autoDrawData.has_bgpaperdata());

    Brush first;
    first.set_name("first");
    Brush second;
    second.set_name("second");
    draft->addBrushIfAbsent("b", first);
    draft->addBrushIfAbsent("b", second);
    ASSERT_TRUE(DrawInfo::findBrush(&draft->autoBrushData, "b"));
    EXPECT_EQ(DrawInfo::findBrush(&draft->autoBrushData, "b")->name(), "first");
    EXPECT_EQ(DrawInfo::findBrush(&draft->autoBrushData, "absent"), nullptr);
    EXPECT_EQ(DrawInfo::findBrush(nullptr, "b"), nullptr);
    (*draft->brushData.mutable_brushinfos())["bare"].set_brushcount(2);
    ASSERT_TRUE(DrawInfo::findBrush(&draft->brushData, "bare"));
    EXPECT_TRUE(draft->brushData.brushinfos().at("bare").has_brush());

    AudioData audio;
    audio.add_audiotracksliceinfos()->set_uid("new");
    now = 1700000001234;
    draft->setAudioData(&audio);
    ASSERT_TRUE(draft->audioData);
    EXPECT_EQ(draft->audioData->audiotracksliceinfos(0).uid(), "new");
    EXPECT_EQ(audio.audiotracksliceinfos_size(), 0); // it took the old, empty content
    EXPECT_EQ(draft->audioModifiedAt.load(), 1700000001234);
    EXPECT_EQ(draft->draftModifiedAt.load(), 1700000001234);
}

TEST_F(DrawInfoTest, OnlyDrawnLinesCountAsStrokesAndOnlyEnvelopedOnesPerUser)
{
    PaintMsg stroke;
    stroke.set_userid(8);
    *stroke.mutable_msg() = packed(DrawLine());
    PaintMsg other;
    other.set_userid(8);
    *other.mutable_msg() = packed(MirrorInfo());
    struct Case {
        const char* name;
        google::protobuf::Any action;
        bool stroke;
        int countedFor8;
    } cases[] = {
        {"stroke in an envelope", packed(stroke), true, 1},
        {"bare stroke", packed(DrawLine()), true, 0},
        {"other edit in an envelope", packed(other), false, 0},
        {"other edit", packed(MirrorInfo()), false, 0},
    };
    for (const Case& c : cases) {
        QMap<int32_t, int32_t> counts;
        EXPECT_EQ(DrawInfo::countStrokeAction(c.action, &counts), c.stroke) << c.name;
        EXPECT_EQ(counts.value(8), c.countedFor8) << c.name;
        EXPECT_EQ(DrawInfo::countStrokeAction(c.action, nullptr), c.stroke) << c.name;
    }
    QMap<int32_t, int32_t> counts{{8, 4}};
    DrawInfo::countStrokeAction(packed(stroke), &counts);
    EXPECT_EQ(counts.value(8), 5);
}

TEST_F(DrawInfoTest, FoldersAreMadeOnDemandAndAnimationFilesLookedUpOnce)
{
    std::unique_ptr<DraftEntity> draft = storedDraft();
    EXPECT_FALSE(draft->hasLayerFiles());
    EXPECT_TRUE(QFileInfo(draft->getLayersDirPath()).isDir());
    EXPECT_TRUE(QFileInfo(draft->getPhotosDirPath()).isDir());
    const QString textures = draft->getTexturesDirPath();
    EXPECT_EQ(textures, draft->getFilePath("textures"));
    EXPECT_TRUE(QFileInfo(textures).isDir());
    const QString folder = draft->folderPath;
    draft->folderPath = root() + "/elsewhere";
    EXPECT_EQ(draft->getTexturesDirPath(), textures);
    draft->folderPath = folder;
    QFile(draft->getFilePath("layers/a")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(draft->hasLayerFiles());

    EXPECT_FALSE(draft->hasAnimData());
    QFile anim(draft->getFilePath("anim.dat"));
    ASSERT_TRUE(anim.open(QIODevice::WriteOnly));
    anim.write("x");
    anim.close();
    EXPECT_FALSE(draft->hasAnimData()); // the answer of the first look stands
    draft->animController = fakeTimeline();
    EXPECT_TRUE(draft->hasAnimData());
}

TEST_F(DrawInfoTest, TheDraftLogIsAppendedAndReplacedWhole)
{
    OrvEngine::setApp(462, QStringLiteral("3.4.6"));
    std::unique_ptr<DraftEntity> draft = storedDraft();
    now = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)).toMSecsSinceEpoch();
    draft->addDraftLog("NEW_DRAFT", "[type=1][draftId=x]");
    ASSERT_EQ(draft->draftLog.actions_size(), 1);
    const DraftAction& entry = draft->draftLog.actions(0);
    EXPECT_EQ(entry.platform(), "pc");
    EXPECT_EQ(entry.appver(), "3.4.6(462)");
    EXPECT_EQ(entry.key(), "NEW_DRAFT");
    EXPECT_EQ(entry.value(), "[2024-05-06 07:08:09][type=1][draftId=x]");

    ASSERT_TRUE(draft->saveDraftLog());
    EXPECT_EQ(readRecord<DraftLog>(draft->getFilePath("draft_log.dat")).actions_size(), 1);
    EXPECT_FALSE(QFileInfo::exists(draft->getFilePath("draft_log_tmp.dat")));
    draft->addDraftLog("SAVE", "again");
    ASSERT_TRUE(draft->saveDraftLog());
    EXPECT_EQ(readRecord<DraftLog>(draft->getFilePath("draft_log.dat")).actions_size(), 2);
}

// Pending files of the older two-phase save, by the flags its "helper" file
// holds.
TEST_F(DrawInfoTest, PendingFilesAreCompletedOrDiscardedByTheHelperFlags)
{
    const QStringList pending{"paintTmp.dat", "brushTmp.dat", "paintTmp_as.dat", "brushTmp_as.dat", "animTmp.dat"};
    struct Case {
        const char* name;
        const char* helper; // null: no helper file
        QStringList emptyPending;
        // What each target holds afterwards: "new" (moved), "old" or "" (missing).
        QMap<QString, QString> targets;
        QStringList pendingLeft;
        bool helperReset; // the flags are written back cleared
    } cases[] = {
        {"no helper", nullptr, {}, {{"paint.dat", "old"}, {"paint_as.dat", "old"}, {"anim.dat", "old"}}, {}, false},
        {"flags clear", R"({"tmpValid":false,"ver":1})", {}, {{"paint.dat", "old"}, {"paint_as.dat", "old"}}, {},
         false},
        {"main pair, version 1", R"({"tmpValid":true,"ver":1})", {},
         {{"paint.dat", "new"}, {"brush.dat", "new"}, {"anim.dat", "new"}, {"paint_as.dat", "old"},
          {"brush_as.dat", ""}},
         {},
         true},
        {"main pair, version 0 takes the auto-save pair too", R"({"tmpValid":true,"ver":0})", {},
         {{"paint.dat", "new"}, {"paint_as.dat", "new"}, {"brush_as.dat", "new"}, {"anim.dat", "new"}},
         {},
         true},
        {"auto-save pair alone keeps the animation file for it", R"({"tmpAutoValid":true})", {},
         {{"paint.dat", "old"}, {"brush.dat", ""}, {"paint_as.dat", "new"}, {"brush_as.dat", "new"},
          {"anim.dat", "new"}},
         {},
         true},
        {"empty pending files stay where they are", R"({"tmpValid":true,"ver":1})", {"paintTmp.dat"},
         {{"paint.dat", "old"}, {"brush.dat", "new"}},
         {"paintTmp.dat"},
         true},
    };
    for (const Case& c : cases) {
        QList<std::pair<QString, QByteArray>> files{{"paint.dat", "old"}, {"paint_as.dat", "old"}, {"anim.dat", "old"}};
        for (const QString& name : pending)
            files << std::pair{name, c.emptyPending.contains(name) ? QByteArray() : QByteArray("new")};
        if (c.helper)
            files << std::pair{QStringLiteral("helper"), QByteArray(c.helper)};
        std::unique_ptr<DraftEntity> draft = storedDraft(files);
        EXPECT_TRUE(draft->recoverTmpFiles()) << c.name;
        for (auto it = c.targets.cbegin(); it != c.targets.cend(); ++it) {
            const QString path = draft->getFilePath(it.key());
            EXPECT_EQ(QFileInfo::exists(path), !it.value().isEmpty()) << c.name << " " << it.key().toStdString();
            if (!it.value().isEmpty())
                EXPECT_EQ(FileHelper::readAll(path), it.value().toUtf8()) << c.name << " " << it.key().toStdString();
        }
        for (const QString& name : pending)
            EXPECT_EQ(QFileInfo::exists(draft->getFilePath(name)), c.pendingLeft.contains(name))
                << c.name << " " << name.toStdString();
        if (c.helperReset) {
            const QJsonObject helper = QJsonDocument::fromJson(FileHelper::readAll(draft->getFilePath("helper"))).object();
            EXPECT_FALSE(helper["tmpValid"].toBool()) << c.name;
            EXPECT_FALSE(helper["tmpAutoValid"].toBool()) << c.name;
            EXPECT_EQ(helper["ver"].toInt(), QJsonDocument::fromJson(c.helper)["ver"].toInt()) << c.name;
        } else if (c.helper) {
            EXPECT_EQ(FileHelper::readAll(draft->getFilePath("helper")), QByteArray(c.helper)) << c.name;
        }
    }
}

TEST_F(DrawInfoTest, ARecoveredInfoReplacesTheRecordOnlyWhenItParses)
{
    ExportDraftInfo recovered;
    recovered.set_title("recovered");
    const QByteArray bytes = QByteArray::fromStdString(recovered.SerializeAsString());
    std::unique_ptr<DraftEntity> draft =
        storedDraft({{"tmp_info", bytes}, {"info", "old"}, {"helper", R"({"tmpAutoValid":true})"}});
    EXPECT_TRUE(draft->recoverTmpFiles());
    EXPECT_EQ(draft->getName(), QStringLiteral("recovered"));
    EXPECT_FALSE(QFileInfo::exists(draft->getFilePath("tmp_info")));

    QByteArray damaged = bytes;
    damaged[0] = char(damaged[0] ^ 0x04); // an invalid wire type
    ASSERT_FALSE(ExportDraftInfo().ParseFromArray(damaged.constData(), int(damaged.size())));
    std::unique_ptr<DraftEntity> other = storedDraft({{"tmp_info", damaged}, {"helper", R"({"tmpAutoValid":true})"}});
    EXPECT_TRUE(other->recoverTmpFiles());
    EXPECT_EQ(other->getName(), QStringLiteral("drawn"));
    EXPECT_EQ(other->unreadableParts, QStringList{"info"});
    EXPECT_EQ(FileHelper::readAll(other->getFilePath("info")), damaged); // kept for a look, not deleted
}

TEST_F(DrawInfoTest, ARecoveryThatCannotFinishLeavesEverythingForTheNextOpen)
{
    // A helper that is no JSON object touches nothing.
    std::unique_ptr<DraftEntity> draft = storedDraft({{"helper", "[true]"}, {"paintTmp.dat", "new"}});
    EXPECT_FALSE(draft->recoverTmpFiles());
    EXPECT_EQ(entriesOf(draft->getPath()), (QStringList{"helper", "paintTmp.dat"}));
    EXPECT_EQ(draft->unreadableParts, QStringList{"helper"});

    // A move that fails stops at once, flags kept.
    const QByteArray helper = R"({"tmpValid":true,"ver":0})";
    std::unique_ptr<DraftEntity> blocked =
        storedDraft({{"helper", helper}, {"paintTmp.dat", "new"}, {"brushTmp.dat", "new"}, {"paintTmp_as.dat", "new"}});
    QDir().mkpath(blocked->getFilePath("brush.dat/inside")); // a folder where the file would go
    EXPECT_FALSE(blocked->recoverTmpFiles());
    EXPECT_EQ(FileHelper::readAll(blocked->getFilePath("paint.dat")), "new");
    EXPECT_TRUE(QFileInfo::exists(blocked->getFilePath("brushTmp.dat")));
    EXPECT_TRUE(QFileInfo::exists(blocked->getFilePath("paintTmp_as.dat")));
    EXPECT_EQ(FileHelper::readAll(blocked->getFilePath("helper")), helper);
}

TEST_F(DrawInfoTest, DeletingADraftStaysInsideTheDraftsFolder)
{
    struct Case {
        const char* name;
        QString folder; // relative to the work root
        bool deleted;
    } cases[] = {
        {"a draft folder", "drafts/OrvinaPRO_0123456789abcdef", true},
        {"too short a name", "drafts/short", false},
        {"outside drafts", "elsewhere/OrvinaPRO_0123456789abcdef", false},
        {"a sibling sharing the prefix", "drafts-other/OrvinaPRO_0123456789abcdef", false},
        {"climbing out", "drafts/../outside/OrvinaPRO_0123456789abcdef", false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<DraftEntity> draft = storedDraft();
        const QString folder = root() + "/" + c.folder;
        QDir().mkpath(folder + "/layers");
        draft->folderPath = folder;
        const QString refs = root() + "/references/" + draft->getId();
        const QString log = root() + "/cache2/draftLog/" + draft->getId();
        QDir().mkpath(refs);
        QDir().mkpath(log);
        draft->deleteFolder();
        EXPECT_EQ(QFileInfo::exists(folder), !c.deleted) << c.name;
        EXPECT_FALSE(QFileInfo::exists(refs)) << c.name;
        EXPECT_FALSE(QFileInfo::exists(log)) << c.name;
    }

    // An id that is no plain folder name names no side folder.
    std::unique_ptr<DraftEntity> draft = storedDraft();
    QDir().mkpath(root() + "/keep");
    draft->editInfo([](ExportDraftInfo& info) { info.set_foldername("../keep"); });
    draft->deleteFolder();
    EXPECT_TRUE(QFileInfo::exists(root() + "/keep"));
    EXPECT_FALSE(QFileInfo::exists(draft->getPath())); // the folder itself lies inside drafts
}

TEST_F(DrawInfoTest, AnimationFileReadersTellMissingFromDamaged)
{
    const QString folder = root() + "/anim";
    QDir().mkpath(folder);
    AnimData stored;
    stored.set_framerate(12);
    stored.set_firsttrackid(std::string(64, 't'));
    (*stored.mutable_layerandrootidmap())["l"] = "r";
    const QByteArray whole = QByteArray::fromStdString(stored.SerializeAsString());
    const QByteArray cut = whole.left(whole.size() - 3);
    auto file = [&](const char* name, const QByteArray& bytes) {
        QFile f(folder + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString good = file("good", whole);
    const QString truncated = file("cut", cut);
    const QString missing = folder + "/missing";
    QDir().mkpath(folder + "/folder");

    struct Case {
        const char* name;
        QString path;
        bool restored;
        bool lenient;
        int mapSize;
    } cases[] = {
        {"whole", good, true, true, 1},
        {"truncated", truncated, false, true, 0},
        {"missing", missing, false, false, 0},
        {"a folder", folder + "/folder", false, false, 0},
    };
    AnimDataManager reader;
    for (const Case& c : cases) {
        AnimData a;
        EXPECT_EQ(reader.restoreAnimData(c.path, &a), c.restored) << c.name;
        AnimData b;
        EXPECT_EQ(reader.readAnimDataLenient(c.path, &b), c.lenient) << c.name;
        EXPECT_EQ(reader.getAnimDataLayerAndRootMap(c.path).size(), c.mapSize) << c.name;
    }
    AnimData partial;
    EXPECT_TRUE(reader.readAnimDataLenient(truncated, &partial));
    EXPECT_EQ(partial.framerate(), 12); // what came before the cut
}

} // namespace
