// Saving a stored draft after a real view opened it: what the view never
// loaded stays as stored, a save that fails at any step leaves the old draft
// whole, a draft opened from its older records keeps the files of the newer
// ones, and the first save of a new draft that fails is told.
#include "draft_open_fixture.h"

#include "AudioTrackSlice.pb.h"
#include "DraftSaveBackup.h"
#include "SaveDraftLayersDataUtil.h"

#include <algorithm>
#include <chrono>
#include <future>

namespace {

constexpr int kStoredSaveWaitMs = 60000;

class DraftStoredSaveTest : public DraftOpenTest {
protected:
    // The full save on the IO thread, as the save slot runs it, serving
    // frames while it runs.
    bool saveOnIoThread(bool commit)
    {
        const orv::test::FullSaveAnswer answer =
            orv::test::fullSaveOnIOThread(view, false, true, commit, kStoredSaveWaitMs);
        EXPECT_TRUE(answer.answered);
        return answer.saved;
    }

    // Everything queued on the IO thread so far has run.
    bool storedIoIdle()
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        view->context->ioThread->post([done] { *done = true; });
        return QTest::qWaitFor([&] { return done->load(); }, kStoredSaveWaitMs);
    }

    // A view of its own for each case of a table.
    void freshView()
    {
        host.reset();
        host = std::make_unique<orv::test::ViewHostItem>(&callback);
        host->setParentItem(window()->contentItem());
        host->setSize(window()->size());
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->view() != nullptr; }, 10000));
        view = host->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->asyncThread.load() != 0; }, 10000));
    }

    bool calledWith(const QString& prefix)
    {
        return QTest::qWaitFor([&] {
            const QStringList calls = callback.calls();
            return std::any_of(calls.begin(), calls.end(), [&](const QString& c) { return c.startsWith(prefix); });
        }, 10000);
    }

    template <class Record>
    static Record readStored(const QString& path)
    {
        Record record;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            record.ParseFromString(file.readAll().toStdString());
        return record;
    }

    // The draft's catalogue row as stored, serialized; empty when none.
    static std::string catalogueRow(const QString& id)
    {
        std::string row;
        const QList<DraftEntity*> drafts = Database::getInstance()->getDrafts();
        for (DraftEntity* d : drafts) {
            if (d->getId() == id)
                row = d->infoSnapshot().SerializeAsString();
        }
        qDeleteAll(drafts);
        return row;
    }

    static QStringList layerIdsOf(const DrawData& record)
    {
        QStringList ids;
        for (const auto& entry : record.mplayers())
            for (const LayerInfo& info : entry.second.layers())
                ids << QString::fromStdString(info.id());
        return ids;
    }
};

TEST_F(DraftStoredSaveTest, ASaveKeepsTheStoredAudioSlicesAndTransferList)
{
    DraftEntity* draft = storeDraft(QStringLiteral("audio"), {richDraft().front()},
                                    [](ExportDraftInfo&, DrawData& record) {
                                        record.add_transferactions()->set_type_url("type.googleapis.com/DrawLine");
                                        record.add_transferactions()->set_type_url("type.googleapis.com/PaintMsg");
                                        record.set_transferbeginnumber(3);
                                        record.set_transfermarknumber(5);
                                    });
    AudioData audio;
    for (const char* uid : {"s1", "s2"}) {
        AudioTrackSliceModel* slice = audio.add_audiotracksliceinfos();
        slice->set_uid(uid);
        slice->set_audiofilename(std::string(uid) + ".m4a");
        slice->set_duration(1.5f);
    }
    ASSERT_TRUE(FileHelper::writeToFile(draft->getFilePath("audio.dat"), &audio));
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();

    ASSERT_TRUE(saveOnIoThread(true)) << errorText().toStdString();
    ASSERT_TRUE(storedIoIdle());
    const AudioData stored = readStored<AudioData>(draft->getFilePath("audio.dat"));
    ASSERT_EQ(stored.audiotracksliceinfos_size(), 2);
    EXPECT_EQ(stored.audiotracksliceinfos(0).uid(), "s1");
    EXPECT_EQ(stored.audiotracksliceinfos(1).audiofilename(), "s2.m4a");
    const DrawData record = readStored<DrawData>(draft->getFilePath("paint_as.dat"));
    ASSERT_EQ(record.transferactions_size(), 2);
    EXPECT_EQ(record.transferactions(1).type_url(), "type.googleapis.com/PaintMsg");
    EXPECT_EQ(record.transferbeginnumber(), 3);
    EXPECT_EQ(record.transfermarknumber(), 5);
    // The records in memory still hold them for the next save.
    EXPECT_EQ(draft->autoDrawData.transferactions_size(), 2);
}

struct SaveFaultCase {
    const char* name;
    // Makes one step of the save fail; render thread for the seams.
    std::function<void(DraftEntity&, SaveDraftLayersDataUtil&)> arm;
    bool saves; // the save goes through all the same
    QString error;
};

TEST_F(DraftStoredSaveTest, ASaveThatFailsAtAnyStepLeavesTheOldDraftWhole)
{
    const QString recordsError = QStringLiteral("数据写入草稿文件失败! errorCode=");
    const QString layersError = QStringLiteral("图层数据保存失败，errorCode=");
    const std::vector<SaveFaultCase> cases{
        {"records",
         [](DraftEntity& d, SaveDraftLayersDataUtil&) {
             // Where the new document record is written first: nothing can.
             QDir().mkpath(d.getFilePath("paintTmp_as.dat") + "/blocker");
         },
         false, recordsError},
        {"layer read-back",
         [](DraftEntity&, SaveDraftLayersDataUtil& saver) {
             saver.faultSeams.readBack = [](const OrvCanvas&) { return false; };
         },
         false, layersError},
        {"layer file write",
         [](DraftEntity&, SaveDraftLayersDataUtil& saver) {
             saver.faultSeams.section = [](const QString&, int) { return 5; };
         },
         false, layersError + "4"},
        {"cover", [](DraftEntity& d, SaveDraftLayersDataUtil&) { QDir().mkpath(d.getCoverPath() + "/blocker"); },
         true, QString()},
    };
    int n = 0;
    for (const SaveFaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        freshView();
        const StoredLayer kept = richDraft()[0];
        const StoredLayer repainted = richDraft()[5];
        DraftEntity* draft = storeDraft(QStringLiteral("fault%1").arg(n++), {kept, repainted});
        ASSERT_TRUE(open(draft));
        ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
        ASSERT_TRUE(storedIoIdle());

        // New pixels on a stored layer and a new layer with its own.
        QString added;
        SaveDraftLayersDataUtil* saver = view->context->layersDataUtil;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            LayerOrGroupItem* item = view->context->layerManager->getItemById(0, hexId(6), false);
            ASSERT_NE(item, nullptr);
            item->getLayerCanvas(false)->fillColor(0xFF00AA00u);
            item->layer->setContentRect(OrvRect(0, 0, float(kW), float(kH)));
            item->getLayerCanvas(false)->setModified(true);
            NewLayerParams p;
            p.key = 0;
            LayerOrGroupItem* fresh = view->context->layerManager->createLayer(p);
            ASSERT_NE(fresh, nullptr);
            fresh->getLayerCanvas(false)->fillColor(0xFF0000AAu);
            fresh->layer->setContentRect(OrvRect(0, 0, float(kW), float(kH)));
            fresh->getLayerCanvas(false)->setModified(true);
            added = fresh->getId();
        }));
        ASSERT_FALSE(added.isEmpty());
        const auto before = folderState(draft->folderPath);
        const QByteArray repaintedFile = before.at(draft->getFilePath("layers/" + hexId(6)));
        // The catalogue's row of the draft as opened.
        ASSERT_TRUE(Database::getInstance()->addOrUpdateDraft(draft, nullptr));
        const std::string rowBefore = catalogueRow(draft->getId());
        ASSERT_FALSE(rowBefore.empty());
        ASSERT_TRUE(runOnRenderThread(view, [&] { c.arm(*draft, *saver); }));

        EXPECT_EQ(saveOnIoThread(true), c.saves);
        ASSERT_TRUE(storedIoIdle());
        if (c.saves) {
            EXPECT_TRUE(errorText().isEmpty()) << errorText().toStdString();
        } else {
            EXPECT_TRUE(errorText().startsWith(c.error)) << errorText().toStdString();
            // Every file as it was before the save, none added, and the
            // catalogue's row describing that state.
            EXPECT_EQ(folderState(draft->folderPath), before);
            EXPECT_EQ(catalogueRow(draft->getId()), rowBefore);
            // Once the fault is gone the next save writes all of it.
            ASSERT_TRUE(runOnRenderThread(view, [&] { saver->faultSeams = {}; }));
            FileHelper::deletePath(draft->getFilePath("paintTmp_as.dat"));
            ASSERT_TRUE(saveOnIoThread(true)) << errorText().toStdString();
            ASSERT_TRUE(storedIoIdle());
        }
        // The new state, whole: the records name the new layer, whose file is
        // there, and the repainted layer's file holds its new pixels.
        const DrawData record = readStored<DrawData>(draft->getFilePath("paint_as.dat"));
        EXPECT_TRUE(layerIdsOf(record).contains(added));
        EXPECT_TRUE(QFileInfo(draft->getFilePath("layers/" + added)).isFile());
        const auto after = folderState(draft->folderPath);
        EXPECT_NE(after.at(draft->getFilePath("layers/" + hexId(6))), repaintedFile);
        EXPECT_EQ(after.count(draft->getFilePath("layers/" + hexId(1))), 1u);
        ASSERT_TRUE(runOnRenderThread(view, [&] { saver->faultSeams = {}; }));
    }
}

TEST_F(DraftStoredSaveTest, AnInterruptedSaveIsPutBackWhenTheDraftOpens)
{
    DraftEntity* draft = storeDraft(QStringLiteral("interrupted"), {richDraft()[0], richDraft()[5]});
    const auto stored = folderState(draft->folderPath);
    DraftSaveBackup backup;
    ASSERT_TRUE(backup.take(draft->folderPath));
    // What a save cut short by the end of the process leaves: new records,
    // one layer file replaced, one added.
    const QString replaced = draft->getFilePath("layers/" + hexId(6));
    ASSERT_TRUE(writeLayerFile(replaced + "_tmp", columns(0, 64, 1, 2, 3), 4));
    ASSERT_TRUE(FileHelper::rename(replaced + "_tmp", replaced));
    ASSERT_TRUE(writeLayerFile(draft->getFilePath("layers/" + hexId(9)), columns(0, 64, 4, 5, 6), 4));
    DrawData newer;
    newer.set_v2data(true);
    ASSERT_TRUE(FileHelper::writeToFile(draft->getFilePath("paint_as.dat"), &newer));
    ASSERT_NE(folderState(draft->folderPath), stored);

    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    EXPECT_EQ(canvasBytes(itemById(hexId(6)), false), richDraft()[5].pixels);
    EXPECT_EQ(itemById(hexId(9)), nullptr);
    EXPECT_FALSE(QFileInfo::exists(draft->getFilePath("layers/" + hexId(9))));
}

TEST_F(DraftStoredSaveTest, ADraftOpenedFromItsOlderRecordsKeepsTheFilesOfTheNewerOnes)
{
    const StoredLayer both = richDraft()[0];
    const StoredLayer newerOnly = richDraft()[5];
    DraftEntity* draft = storeDraft(QStringLiteral("fallback"), {both, newerOnly});
    // The older pair knows one of the two layers.
    DrawData older;
    older.set_canvaswidth(kW);
    older.set_canvasheight(kH);
    older.set_initcanvaswidth(kW);
    older.set_initcanvasheight(kH);
    older.set_canvasratetype(DrawData::SELF_DEFINE);
    older.set_bgcolor(int32_t(0xFFFFFFFFu));
    older.set_createver(49);
    *(*older.mutable_mplayers())[0].add_layers() = both.record;
    older.set_activelayer(both.record.id());
    ASSERT_TRUE(FileHelper::writeToFile(draft->getFilePath("paint.dat"), &older));
    // The newer pair cannot be read; a photo only its actions may name.
    {
        QFile damaged(draft->getFilePath("paint_as.dat"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("\xff\xff\xff\xff not a record");
    }
    ASSERT_TRUE(QDir().mkpath(draft->getFilePath("photos")));
    {
        QFile photo(draft->getFilePath("photos/placed.png"));
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
        photo.write("picture");
    }
    const QString newerFile = draft->getFilePath("layers/" + QString::fromStdString(newerOnly.record.id()));
    const QByteArray newerBytes = folderState(draft->folderPath).at(newerFile);

    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    EXPECT_EQ(itemById(hexId(6)), nullptr);
    ASSERT_NE(itemById(hexId(1)), nullptr);

    // A full save (layer pruning and file cleaning) and an edit saved again.
    ASSERT_TRUE(saveOnIoThread(true)) << errorText().toStdString();
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        LayerOrGroupItem* item = view->context->layerManager->getItemById(0, hexId(1), false);
        item->getLayerCanvas(false)->fillColor(0xFF112233u);
        item->getLayerCanvas(false)->setModified(true);
    }));
    ASSERT_TRUE(saveOnIoThread(true)) << errorText().toStdString();
    ASSERT_TRUE(storedIoIdle());
    const auto after = folderState(draft->folderPath);
    ASSERT_EQ(after.count(newerFile), 1u);
    EXPECT_EQ(after.at(newerFile), newerBytes);
    EXPECT_TRUE(QFileInfo(draft->getFilePath("photos/placed.png")).isFile());
}

TEST_F(DraftStoredSaveTest, AFirstSaveOfANewDraftThatFailsIsShown)
{
    NewDraftParams params;
    params.width = kW;
    params.height = kH;
    drafts.emplace_back(DraftEntity::createNew(params));
    DraftEntity* draft = drafts.back().get();
    ASSERT_NE(draft, nullptr);
    // Nothing can take the place of the new draft's document record.
    ASSERT_TRUE(QDir().mkpath(draft->getFilePath("paint_as.dat") + "/blocker"));
    ASSERT_TRUE(open(draft));
    EXPECT_TRUE(view->draftLoaded);
    EXPECT_TRUE(calledWith(QStringLiteral("showAlert:数据写入草稿文件失败! errorCode=")));
}

} // namespace
