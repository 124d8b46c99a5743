// Cleaning a draft folder of files nothing names any more, listing the
// photos the draft uses and the record copies for sharing.
#include "AudioAction.pb.h"
#include "DraftEntity.h"
#include "DraftFiles.h"
#include "EnginePaths.h"
#include "file_test_util.h"
#include "pdata_test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <set>

using namespace orv::test;

namespace {
template <class Action>
google::protobuf::Any photoAction(const std::string& name, int type)
{
    Action action;
    action.set_imagepath(name);
    action.set_type(type);
    return packed(action);
}

google::protobuf::Any audioSlice(const char* key, const QString& fileName)
{
    QJsonObject slice{{"audioFileName", fileName}};
    BaseAction action;
    action.set_actiontype(1);
    action.set_actionjson(QJsonDocument(QJsonObject{{key, slice}}).toJson().toStdString());
    return wrapped(packed(action));
}

LayerInfo layerInfo(const std::string& id, bool mask)
{
    LayerInfo info;
    info.set_id(id);
    info.set_maskcreated(mask);
    return info;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

class DraftFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldRoot = orv::paths::getWorkRootPath();
        orv::paths::setWorkRootPath(freshDir("files-root"));
        draftDir = freshDir("draft");
        entity.folderPath = draftDir;
    }
    void TearDown() override { orv::paths::setWorkRootPath(m_oldRoot); }
    void clean(const OrvRect& selection = OrvRect()) { clearNoUseDraftFiles(entity, selection, clipboard); }

    void touch(const QString& folder, const QStringList& names)
    {
        QDir().mkpath(draftDir + '/' + folder);
        for (const QString& name : names)
            writeFile(draftDir + '/' + folder + '/' + name, name.toUtf8());
    }
    QStringList entries(const QString& folder)
    {
        return sorted(QDir(draftDir + '/' + folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
    }
    void writePdata(const std::vector<PaintPDATA>& records, bool cutLast)
    {
        QByteArray bytes;
        for (const PaintPDATA& record : records)
            bytes += pdataRecordBytes(record, record.actions_size(), 0);
        if (cutLast)
            bytes.chop(3);
        writeFile(draftDir + "/pdata.dat", bytes);
    }

    QString draftDir;
    DraftEntity entity;
    LayerFileHeld clipboard;

private:
    QString m_oldRoot;
};

TEST_F(DraftFilesTest, LayerFilesStayWhileTheAutoSaveRecordNamesThem)
{
    struct Case {
        const char* name;
        bool perKeyLists;
        bool selection;
        QStringList kept;
    };
    // The record names L1 and its mask, the group G1 with its child C1 and
    // C1's mask; per key K1. Lmain is only in the main record, L2_m belongs
    // to a layer without a mask.
    const QStringList files{"L1", "L1_m", "G1", "C1", "C1_m", "K1", "Lmain", "L2_m", "sellayer", "L1_tmp"};
    const std::vector<Case> cases{
        {"plain list, no selection", false, false, {"C1", "C1_m", "G1", "L1", "L1_m"}},
        {"plain list, selection", false, true, {"C1", "C1_m", "G1", "L1", "L1_m", "sellayer"}},
        {"per-key lists too", true, false, {"C1", "C1_m", "G1", "K1", "L1", "L1_m"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        entity.autoDrawData.Clear();
        *entity.autoDrawData.add_layers() = layerInfo("L1", true);
        LayerInfo group = layerInfo("G1", false);
        group.set_isgroup(true);
        *group.add_children() = layerInfo("C1", true);
        *entity.autoDrawData.add_layers() = group;
        if (c.perKeyLists)
            *(*entity.autoDrawData.mutable_mplayers())[1].add_layers() = layerInfo("K1", false);
        *entity.drawData.add_layers() = layerInfo("Lmain", false);
        touch("layers", files);
        clean(c.selection ? OrvRect(0, 0, 10, 10) : OrvRect());
        EXPECT_EQ(entries("layers"), sorted(c.kept));
    }
}

TEST_F(DraftFilesTest, ALayerHeldByTheFrameClipboardStays)
{
    *entity.autoDrawData.add_layers() = layerInfo("L1", false);
    touch("layers", {"L1", "cut", "gone"});
    clipboard = [](const QString& name) { return name == "cut"; };
    clean();
    EXPECT_EQ(entries("layers"), QStringList({"L1", "cut"}));
}

TEST_F(DraftFilesTest, PhotosNamedByAnyRecordStay)
{
    *entity.autoDrawData.add_allactions() = wrapped(photoAction<PlacePhotoAction>("auto.png", 0));
    *entity.drawData.add_redoundoactions() = photoAction<DeformationAction>("deform.png", 1);
    ActionFragmentProto* redo = entity.autoDrawData.mutable_afundoredo4reopen()->add_undoactions();
    *redo->add_subactionfragments()->mutable_action() = photoAction<PlacePhotoActionV3>("redo.png", 0);
    *entity.drawData.mutable_afundoredo4reopen()->add_canundoactions()->mutable_action() =
        photoAction<PlacePhotoAction>("undo.png", 0);
    PaintPDATA record;
    *record.add_actions() = wrapped(photoAction<PlacePhotoActionV2>("pdata.png", 1));
    writePdata({record}, false);
    touch("photos", {"auto.png", "deform.png", "redo.png", "undo.png", "pdata.png", "orphan.png"});
    QDir().mkpath(draftDir + "/photos/orphan-folder");

    clean();
    EXPECT_EQ(entries("photos"), sorted({"auto.png", "deform.png", "redo.png", "undo.png", "pdata.png"}));
}

TEST_F(DraftFilesTest, ADamagedPdataKeepsEveryResourceButStillCleansLayers)
{
    PaintPDATA record;
    *record.add_actions() = photoAction<PlacePhotoAction>("old.png", 0);
    writePdata({record, record}, true);
    touch("photos", {"old.png", "orphan.png"});
    touch("textures", {"t.png"});
    touch("layers", {"orphan"});
    clean();
    EXPECT_EQ(entries("photos"), QStringList({"old.png", "orphan.png"}));
    EXPECT_EQ(entries("textures"), QStringList({"t.png"}));
    EXPECT_TRUE(entries("layers").isEmpty());
}

TEST_F(DraftFilesTest, TexturesOfUserBrushesStay)
{
    BrushInfo plain = brushNamed("plain");
    plain.mutable_brush()->set_usetex(true);
    plain.mutable_brush()->set_texpath("/some/where/tex.png");
    plain.mutable_brush()->set_useshape(false);
    plain.mutable_brush()->set_masktexpath("unused-shape.png");
    (*entity.autoBrushData.mutable_brushinfos())["plain"] = plain;

    BrushInfo dual = brushNamed("dual");
    dual.mutable_brush()->set_usedualbrush(true);
    dual.mutable_brush()->mutable_dualbrush()->set_useshape(true);
    dual.mutable_brush()->mutable_dualbrush()->set_masktexpath("dual-shape.png");
    dual.mutable_brush()->set_nousestroke(false);
    dual.mutable_brush()->mutable_strokebrush()->set_usetex(true);
    dual.mutable_brush()->mutable_strokebrush()->set_texpath("stroke.png");
    (*entity.brushData.mutable_brushinfos())["dual"] = dual;

    PaintPDATA record;
    BrushInfo old = brushNamed("old");
    old.mutable_brush()->set_usetex(true);
    old.mutable_brush()->set_texpath("old.png");
    (*record.mutable_brushinfos())["old"] = old;
    writePdata({record}, false);

    touch("textures", {"tex.png", "unused-shape.png", "dual-shape.png", "stroke.png", "old.png", "orphan.png"});
    clean();
    EXPECT_EQ(entries("textures"), sorted({"tex.png", "dual-shape.png", "stroke.png", "old.png"}));
}

TEST_F(DraftFilesTest, AudioFilesAreCleanedOnlyInAnimationDrafts)
{
    *entity.autoDrawData.add_allactions() = audioSlice("newSlice", "new.mp3");
    BaseAction removal;
    removal.set_actiontype(1);
    removal.set_actionjson(R"({"newSlice":{},"oldSlice":{"audioFileName":"old.mp3"}})");
    *entity.autoDrawData.add_allactions() = packed(removal);
    *entity.autoDrawData.add_allactions() = audioSlice("newSlice", "sub/escape.mp3");
    entity.audioData = std::make_unique<AudioData>();
    entity.audioData->add_audiotracksliceinfos()->set_audiofilename("slice.mp3");
    const QStringList files{"new.mp3", "old.mp3", "escape.mp3", "slice.mp3", "orphan.mp3"};
    touch("audios", files);

    clean();
    EXPECT_EQ(entries("audios"), sorted(files));

    // Only whether the draft has a timeline matters here.
    static int timeline;
    entity.animController = std::shared_ptr<AnimController>(std::shared_ptr<void>(),
                                                            reinterpret_cast<AnimController*>(&timeline));
    clean();
    EXPECT_EQ(entries("audios"), sorted({"new.mp3", "old.mp3", "slice.mp3"}));
    entity.animController.reset();
}

TEST_F(DraftFilesTest, ReferencedPhotosByTypeFromRecordsTheUndoListAndPdata)
{
    *entity.autoDrawData.add_allactions() = photoAction<PlacePhotoAction>("a.png", 0);
    *entity.drawData.add_allactions() = wrapped(photoAction<PlacePhotoActionV2>("b.png", 1));
    *entity.drawData.add_allactions() = photoAction<PlacePhotoAction>("../outside.png", 0);
    *entity.drawData.add_allactions() = photoAction<PlacePhotoAction>("other-type.png", 2);
    PaintPDATA record;
    *record.add_actions() = photoAction<DeformationAction>("a.png", 0);
    writePdata({record}, false);

    const std::vector<google::protobuf::Any> undo{wrapped(photoAction<PlacePhotoActionV3>("undo.png", 1))};

    QStringList type0;
    QStringList type1;
    collectReferencedDraftFiles(entity, undo, type0, type1);
    const QString photos = draftDir + "/photos/";
    EXPECT_EQ(type0, QStringList({photos + "a.png", photos + "a.png"}));
    EXPECT_EQ(type1, QStringList({photos + "b.png", photos + "undo.png"}));
}

TEST_F(DraftFilesTest, SharedCopiesCarryTheMarkerAndTheChosenRecords)
{
    writeFile(draftDir + "/paint.dat", "main-record");
    writeFile(draftDir + "/brush.dat", "main-brushes");
    writeFile(draftDir + "/paint_as.dat", "auto-record");
    writeFile(draftDir + "/brush_as.dat", "auto-brushes");
    auto names = [](const QStringList& paths) {
        QStringList out;
        for (const QString& path : paths)
            out.append(QFileInfo(path).fileName());
        return out;
    };

    // Auto-save only: the auto-save pair under the plain names, no marker.
    QStringList list = draftFilesForShare(entity, true);
    EXPECT_EQ(names(list), QStringList({"paint.dat", "brush.dat"}));
    EXPECT_EQ(readFile(list[0]), "auto-record");
    EXPECT_EQ(readFile(list[1]), "auto-brushes");

    // Nothing pending in the main record: the auto-save pair, marked.
    list = draftFilesForShare(entity, false);
    EXPECT_EQ(names(list), QStringList({"paint.dat", "brush.dat"}));
    EXPECT_EQ(readFile(list[0]), "auto-recordorvpubdraft");
    EXPECT_EQ(readFile(list[1]), "auto-brushes");

    // Pending main actions: both pairs and pdata.dat; the main record takes
    // the auto-save record's document state in memory.
    writeFile(draftDir + "/pdata.dat", "history");
    *entity.drawData.add_allactions() = layerEdit("x");
    entity.autoDrawData.set_bgcolor(0x123456);
    list = draftFilesForShare(entity, false);
    EXPECT_EQ(names(list), QStringList({"paint.dat", "pdata.dat", "brush.dat", "paint_as.dat", "brush_as.dat"}));
    EXPECT_EQ(readFile(list[0]), "main-recordorvpubdraft");
    EXPECT_EQ(readFile(list[1]), "history");
    EXPECT_EQ(readFile(list[2]), "main-brushes");
    EXPECT_EQ(readFile(list[3]), "auto-record");
    EXPECT_EQ(entity.drawData.bgcolor(), 0x123456);
    EXPECT_EQ(entity.drawData.allactions_size(), 1);
    EXPECT_TRUE(QFileInfo(list[0]).absolutePath().startsWith(orv::paths::tmpDir()));
}
} // namespace
