// A stored draft with audio slices on two tracks, opened, saved, closed and
// opened again: the slices come back the same, the audio folder loses only
// the files no slice names, and nothing outside the draft's own names is
// touched in the shared PCM cache.
#include "draft_open_fixture.h"

#include "AudioTrackSlice.pb.h"
#include "OrvAudioTrackSlice.h"
#include "OrvPaintView.h"

#include <chrono>
#include <future>
#include <tuple>

namespace {

constexpr int kReopenWaitMs = 60000;

using StoredSlice = std::tuple<std::string, double, std::string, std::string, double, double, double, int, bool>;

StoredSlice storedOf(const AudioTrackSliceModel& m)
{
    return {m.uid(), m.volume(), m.audioname(), m.audiofilename(), m.starttime(), m.audiostarttime(), m.duration(),
            m.trackindex(), m.isdel()};
}

StoredSlice liveOf(OrvAudioTrackSlice* s)
{
    return {s->getUid().toStdString(), s->getVolume(), s->getAudioName().toStdString(),
            s->getAudioFileName().toStdString(), s->getStartTime(), s->getAudioStartTime(), s->getDuration(),
            s->getTrackIndex(), s->isDel()};
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class DraftAudioReopenTest : public DraftOpenTest {
protected:
    bool saveOnIoThread() { return orv::test::fullSaveOnIOThread(view, false, true, true, kReopenWaitMs).saved; }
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
    std::vector<StoredSlice> viewSlices()
    {
        std::vector<StoredSlice> out;
        runOnRenderThread(view, [&] {
            std::lock_guard<std::recursive_mutex> lock(view->context->audioMutex);
            for (OrvAudioTrackSlice* s : view->context->audioSlices)
                out.push_back(liveOf(s));
        });
        return out;
    }
};

TEST_F(DraftAudioReopenTest, SlicesOnTwoTracksComeBackTheSameAndOnlyUnnamedFilesAreCleaned)
{
    DraftEntity* draft = storeDraft(QStringLiteral("with-audio"), {richDraft().front()});
    AudioData audio;
    auto add = [&](const char* uid, double volume, const char* file, double start, double audioStart,
                   double duration, int track) {
        AudioTrackSliceModel* m = audio.add_audiotracksliceinfos();
        m->set_uid(uid);
        m->set_volume(volume);
        m->set_audioname(std::string("name-") + uid);
        m->set_audiofilename(file);
        m->set_starttime(start);
        m->set_audiostarttime(audioStart);
        m->set_duration(duration);
        m->set_trackindex(track);
    };
    add("s1", 0.5, "a.wav", 0.0, 0.0, 1.0, 0);
    add("s2", 1.0, "b.m4a", 1.5, 0.25, 2.0, 1);
    add("s3", 0.8, "a.wav", 4.0, 0.2, 0.5, 1);
    ASSERT_TRUE(FileHelper::writeToFile(draft->getFilePath("audio.dat"), &audio));
    const QString audios = draft->getFilePath("audios");
    ASSERT_TRUE(writeBytes(audios + "/a.wav", QByteArray(100, 'a')));
    ASSERT_TRUE(writeBytes(audios + "/b.m4a", QByteArray(100, 'b')));
    ASSERT_TRUE(writeBytes(audios + "/stale.mp3", QByteArray(100, 's')));
    // Another draft's cache and this draft's stale file's cache.
    const QString pcm = orv::paths::getAudioPcmDirPath();
    ASSERT_TRUE(writeBytes(pcm + "/other-draft.wav", QByteArray(100, 'o')));
    ASSERT_TRUE(writeBytes(pcm + "/stale.mp3", QByteArray(100, 'p')));

    std::vector<StoredSlice> expected;
    for (const AudioTrackSliceModel& m : audio.audiotracksliceinfos())
        expected.push_back(storedOf(m));

    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    EXPECT_EQ(viewSlices(), expected);
    EXPECT_TRUE(QFileInfo::exists(audios + "/a.wav"));
    EXPECT_TRUE(QFileInfo::exists(audios + "/b.m4a"));
    EXPECT_FALSE(QFileInfo::exists(audios + "/stale.mp3"));
    // Caches are made again from the stored files at every opening: the ones
    // this draft's slices do not name go.
    EXPECT_FALSE(QFileInfo::exists(pcm + "/other-draft.wav"));
    EXPECT_FALSE(QFileInfo::exists(pcm + "/stale.mp3"));

    ASSERT_TRUE(saveOnIoThread()) << errorText().toStdString();
    AudioData stored;
    {
        QFile f(draft->getFilePath("audio.dat"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(stored.ParseFromString(f.readAll().toStdString()));
    }
    std::vector<StoredSlice> saved;
    for (const AudioTrackSliceModel& m : stored.audiotracksliceinfos())
        saved.push_back(storedOf(m));
    EXPECT_EQ(saved, expected);

    freshView();
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    EXPECT_EQ(viewSlices(), expected);
    EXPECT_TRUE(QFileInfo::exists(audios + "/a.wav"));
    EXPECT_TRUE(QFileInfo::exists(audios + "/b.m4a"));
}

TEST_F(DraftAudioReopenTest, AFileThatOnlyAnUndoStepARecordedActionOrAnUnplacedRecordingNamesIsKept)
{
    DraftEntity* draft = storeDraft(QStringLiteral("undo-audio"), {richDraft().front()});
    const QString audios = draft->getFilePath("audios");
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    ASSERT_TRUE(writeBytes(audios + "/deleted.wav", QByteArray(10, 'd')));
    ASSERT_TRUE(writeBytes(audios + "/recording.m4a", QByteArray(10, 'r')));
    ASSERT_TRUE(writeBytes(audios + "/kept.wav", QByteArray(10, 'k')));
    ASSERT_TRUE(writeBytes(audios + "/nobody.wav", QByteArray(10, 'n')));
    ASSERT_TRUE(writeBytes(audios + "/history.wav", QByteArray(10, 'h')));
    runOnRenderThread(view, [&] {
        PaintContext* c = view->context;
        // A slice an undo step holds: out of the list, still in the registry.
        OrvAudioTrackSlice* gone = OrvAudioTrackSlice::create(0, 0, 1, QStringLiteral("deleted.wav"), 0, QString());
        // A recording not saved with the draft yet.
        OrvAudioTrackSlice::create(1, 0, 1, QStringLiteral("recording.m4a"), 0, QString());
        ASSERT_EQ(gone->owner(), c);
        // What the draft stores now names one file only.
        AudioData audio;
        AudioTrackSliceModel* m = audio.add_audiotracksliceinfos();
        m->set_uid("k");
        m->set_audiofilename("kept.wav");
        m->set_duration(1.0);
        draft->setAudioData(&audio);
        // A file only the draft's recorded actions name (a replay needs it).
        AudioDataPC recorded;
        recorded.set_actionname("del");
        recorded.add_oldaudiotracksliceinfos()->set_audiofilename("history.wav");
        {
            std::lock_guard<std::mutex> lock(draft->infoMutex);
            draft->autoDrawData.add_allactions()->PackFrom(recorded);
        }
        view->prepareAudioTrackSlices();
    });
    EXPECT_EQ(viewSlices().size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(audios + "/kept.wav"));
    EXPECT_TRUE(QFileInfo::exists(audios + "/deleted.wav"));
    EXPECT_TRUE(QFileInfo::exists(audios + "/recording.m4a"));
    EXPECT_TRUE(QFileInfo::exists(audios + "/history.wav"));
    EXPECT_FALSE(QFileInfo::exists(audios + "/nobody.wav"));
}

TEST_F(DraftAudioReopenTest, ADraftWithoutAudioBuildsNothingAndDeletesNothing)
{
    DraftEntity* draft = storeDraft(QStringLiteral("no-audio"), {richDraft().front()});
    const QString audios = draft->getFilePath("audios");
    ASSERT_TRUE(writeBytes(audios + "/loose.wav", QByteArray(10, 'l')));
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    EXPECT_TRUE(viewSlices().empty());
    EXPECT_TRUE(QFileInfo::exists(audios + "/loose.wav"));
}

} // namespace
