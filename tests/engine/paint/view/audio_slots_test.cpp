// The audio slice slots as the host calls them on an opened draft: imports
// of good and bad files, the same file twice, and every edit undone and
// redone through the real undo path to the same slice list.
#include "wav_test_bytes.h"
#include "paint_interface_draft.h"
#include "quiet_host.h"

#include "ActionManager.h"
#include "AudioPlayer.h"
#include "Database.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "OrvAudioCallbacks.h"
#include "OrvAudioTrackSlice.h"
#include "OrvPaintCallback.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "PulseServer.h"
#include "RecordAudio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>

namespace audio_slots_test {
namespace {

constexpr int kWaitMs = 60000;

class AudioHost : public orv::test::LoggingHost {
public:
    void showInfo(const QString& text) override { record("toast:" + text); }
    void showWaiting(const QString& text) override { record("waiting:" + text); }
};

// One slice as the host sees it, to compare lists.
using SliceState = std::tuple<QString, QString, QString, double, double, double, int, double, bool>;

SliceState stateOf(IOrvAudioTrackSlice* s)
{
    return {s->getUid(),          s->getAudioName(), s->getAudioFileName(), s->getStartTime(), s->getAudioStartTime(),
            s->getDuration(),     s->getTrackIndex(), s->getVolume(),       s->isDel()};
}

// Makes a tone file with the ffmpeg command line.
bool makeTone(const QString& path, double seconds, int rate = 44100, int channels = 2)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
             QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds), "-ac",
             QString::number(channels), path});
    return p.waitForFinished(kWaitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class AudioSlotsTest : public orv::test::PaintDraftTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fixtures.isValid());
        ASSERT_TRUE(startDraftView(&hostCb));
        orv::test::InterfaceDraft d;
        d.workFolder = QStringLiteral("audio-slots");
        d.undoName = QStringLiteral("audio-draft");
        d.width = 64;
        d.height = 48;
        d.layers = {QStringLiteral("base")};
        openInterfaceDraft(d);
        Database::getInstance()->onInit();
        NewDraftParams params;
        params.width = 64;
        params.height = 48;
        draft.reset(DraftEntity::createNew(params));
        ASSERT_TRUE(onRender([&] {
            glView->context->draft = draft.get();
            draft->paintContext = glView->context;
            // Set by hand, the draft gets the hooks an opening installs.
            glView->installDraftHooks();
        }));
        listener.onDecodeAacStart = [this] { ++starts; };
        listener.onDecodeAacEnd = [this] { ++decodeEnds; };
        listener.onAudioSliceAdded = [this] { ++added; };
        listener.onAddSliceFailed = [this] { ++failed; };
        view->setAudioSliceListener(&listener);
        events.onAudioDataSetChanged = [this] { ++notified; };
        view->setLegacyFrameEventCallback(&events);
    }
    void TearDown() override
    {
        if (view)
            view->setAudioSliceListener(nullptr);
        PaintDraftTest::TearDown();
        draft.reset();
    }

    QString fixture(const QString& name) const { return fixtures.filePath(name); }
    QList<SliceState> slices()
    {
        QList<SliceState> out;
        for (IOrvAudioTrackSlice* s : view->getAudioTrackSlices())
            out.append(stateOf(s));
        return out;
    }
    // Imports a file and waits for its end, success or failure.
    bool importAndWait(const QString& path)
    {
        const int before = added + failed;
        view->addAudioSlice(0.5, path);
        return QTest::qWaitFor([&] { return added + failed > before; }, kWaitMs) && settle();
    }
    size_t undoSteps()
    {
        size_t n = 0;
        EXPECT_TRUE(onRender([&] {
            const KeyActionLists* lists = glView->context->actionManager->listsOf(0);
            n = lists ? lists->undo.size() : 0;
        }));
        return n;
    }
    bool step(bool undo)
    {
        if (!waitForActionsSaved() || !waitForFrameAfterUndoRedo())
            return false;
        if (undo)
            view->undo();
        else
            view->redo();
        return settle() && waitForFrameAfterUndoRedo();
    }
    // Slices for the edits, placed, without decoding: what a recording adds.
    void placeSlices(int count)
    {
        for (int i = 0; i < count; ++i) {
            view->addAudioSliceFromFile(1.0 * i, 2.0, QStringLiteral("/elsewhere/rec%1.m4a").arg(i));
            IOrvAudioTrackSlice* s = view->getNewAudioTrackSlices().last();
            view->moveAudioTrackSlice(s, i % 2, 1.0 * i);
        }
        ASSERT_TRUE(settle());
    }

    QTemporaryDir fixtures;
    AudioHost hostCb;
    std::unique_ptr<DraftEntity> draft;
    OrvAudioImportCallback listener;
    OrvLegacyFrameEventCallback events;
    std::atomic<int> starts{0}, decodeEnds{0}, added{0}, failed{0}, notified{0};
};

// --- Imports ---

struct ImportCase {
    const char* name;
    std::function<bool(const QString& path)> make; // writes the file; false: leave it missing
    const char* suffix;
    QString toast;
    bool adds;
};

// Writes the WAV of wavBytes to path.
bool writeWav(const QString& path, quint32 rate, quint32 declaredBytes, int heldBytes)
{
    const QByteArray bytes = orv::test::wavBytes(rate, declaredBytes, heldBytes);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST_F(AudioSlotsTest, AnImportAddsASliceOrFailsWithItsReasonAndAlwaysHidesTheWaitingIndicator)
{
    const std::vector<ImportCase> cases{
        {"two seconds", [](const QString& p) { return makeTone(p, 2.0); }, ".wav", QStringLiteral("导入音频文件成功!"),
         true},
        {"48 kHz mono", [](const QString& p) { return makeTone(p, 1.0, 48000, 1); }, ".flac",
         QStringLiteral("导入音频文件成功!"), true},
        {"a tenth of a second", [](const QString& p) { return makeTone(p, 0.1); }, ".wav",
         QStringLiteral("录音过短，请重试"), false},
        {"missing", [](const QString&) { return false; }, ".mp3", QStringLiteral("音频文件错误"), false},
        {"not audio", [](const QString& p) {
             QFile f(p);
             return f.open(QIODevice::WriteOnly) && f.write(QByteArray(4096, 'x')) == 4096;
         }, ".mp3", QStringLiteral("音频文件错误"), false},
        {"two billion hertz", [](const QString& p) { return writeWav(p, 2000000000u, 4000, 4000); }, ".wav",
         QStringLiteral("音频文件错误"), false},
        // A damaged file, not a short recording.
        {"a header telling far more samples than the file holds",
         [](const QString& p) { return writeWav(p, 44100, 0x7FFFFF00u, 4410); }, ".wav",
         QStringLiteral("音频文件错误"), false},
    };
    int n = 0;
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = fixture(QStringLiteral("in%1%2").arg(n++).arg(QLatin1String(c.suffix)));
        c.make(path);
        const int slicesBefore = int(view->getAudioTrackSlices().size());
        const int addedBefore = added;
        hostCb.clear();
        ASSERT_TRUE(importAndWait(path));
        EXPECT_TRUE(QTest::qWaitFor([&] { return hostCb.calls().contains("toast:" + c.toast); }, kWaitMs))
            << hostCb.calls().join('|').toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return hostCb.calls().contains(QStringLiteral("waiting:")); }, kWaitMs));
        EXPECT_EQ(int(view->getAudioTrackSlices().size()), slicesBefore + (c.adds ? 1 : 0));
        EXPECT_EQ(added - addedBefore, c.adds ? 1 : 0);
        if (c.adds) {
            IOrvAudioTrackSlice* s = view->getAudioTrackSlices().last();
            EXPECT_EQ(s->getAudioFileName(),
                      FileHelper::fileMd5(path).toLower() + QLatin1String(c.suffix));
            EXPECT_GT(s->getDuration(), 0.2);
            // The draft keeps an inverted copy.
            QFile copy(QDir(draft->getFilePath("audios")).filePath(s->getAudioFileName()));
            QFile source(path);
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            ASSERT_TRUE(source.open(QIODevice::ReadOnly));
            QByteArray inverted = source.readAll();
            for (char& b : inverted)
                b = char(~b);
            EXPECT_EQ(copy.readAll(), inverted);
        }
    }
    EXPECT_EQ(starts.load(), int(cases.size()));
}

TEST_F(AudioSlotsTest, TheSameFileTwiceGivesTwoSlicesOverOneStoredCopy)
{
    const QString path = fixture("tone.wav");
    ASSERT_TRUE(makeTone(path, 1.0));
    ASSERT_TRUE(importAndWait(path));
    ASSERT_TRUE(importAndWait(path));
    const QList<IOrvAudioTrackSlice*> list = view->getAudioTrackSlices();
    ASSERT_EQ(list.size(), 2);
    EXPECT_NE(list[0]->getUid(), list[1]->getUid());
    EXPECT_EQ(list[0]->getAudioFileName(), list[1]->getAudioFileName());
    EXPECT_EQ(QDir(draft->getFilePath("audios")).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(view->getNewAudioTrackSlices().size(), 2);
}

// --- Edits, each one undo step ---

struct EditCase {
    const char* name;
    std::function<void(OrvPaintView&, QList<IOrvAudioTrackSlice*>)> edit;
};

TEST_F(AudioSlotsTest, EveryEditIsOneStepThatUndoesAndRedoesToTheSameList)
{
    const std::vector<EditCase> cases{
        {"delete", [](OrvPaintView& v, QList<IOrvAudioTrackSlice*> s) { v.deleteAudioSlice(s[1]); }},
        {"separate", [](OrvPaintView& v, QList<IOrvAudioTrackSlice*> s) { v.separateAudioTrackSlice(s[0], 0.75); }},
        {"copy and move", [](OrvPaintView& v, QList<IOrvAudioTrackSlice*> s) {
             v.copyAudioTrackSlice(s[0], 5.0);
             IOrvAudioTrackSlice* copy = v.getNewAudioTrackSlices().last();
             v.moveAudioTrackSlice(copy, 1, 6.0);
         }},
        {"move", [](OrvPaintView& v, QList<IOrvAudioTrackSlice*> s) { v.moveAudioTrackSlice(s[2], 0, 7.5); }},
        {"resize drag", [](OrvPaintView& v, QList<IOrvAudioTrackSlice*> s) {
             for (int i = 0; i < 5; ++i)
                 v.changeAudioSize(s[1], 1.0 + 0.1 * i, 0.1 * i, 2.0 - 0.1 * i, i == 0, i == 4);
         }},
    };
    placeSlices(3);
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<SliceState> before = slices();
        const size_t steps = undoSteps();
        c.edit(*view, view->getAudioTrackSlices());
        ASSERT_TRUE(settle());
        const QList<SliceState> after = slices();
        EXPECT_NE(after, before);
        EXPECT_EQ(undoSteps(), steps + 1);
        ASSERT_TRUE(step(true));
        EXPECT_EQ(slices(), before);
        ASSERT_TRUE(step(false));
        EXPECT_EQ(slices(), after);
    }
}

TEST_F(AudioSlotsTest, ACutNearAnEndIsRefusedAndRecordsNothing)
{
    placeSlices(1);
    IOrvAudioTrackSlice* s = view->getAudioTrackSlices().first();
    const QList<SliceState> before = slices();
    const size_t steps = undoSteps();
    hostCb.clear();
    view->separateAudioTrackSlice(s, s->getStartTime() + 0.03);
    view->separateAudioTrackSlice(s, s->getStartTime() + s->getDuration() - 0.03);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(QTest::qWaitFor([&] { return hostCb.calls().count(QStringLiteral("toast:无法剪切")) == 2; }, kWaitMs));
    EXPECT_EQ(slices(), before);
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(AudioSlotsTest, AResizeOfASecondSliceFilesTheFirstDragFirst)
{
    placeSlices(2);
    const QList<IOrvAudioTrackSlice*> s = view->getAudioTrackSlices();
    const size_t steps = undoSteps();
    view->changeAudioSize(s[0], 0.2, 0.2, 1.5, true, false);
    view->changeAudioSize(s[1], 1.3, 0.3, 1.2, true, true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(undoSteps(), steps + 2);
}

TEST_F(AudioSlotsTest, ARenameIsNoUndoStepButTheDraftIsMarkedChanged)
{
    placeSlices(1);
    ASSERT_TRUE(settle());
    const size_t steps = undoSteps();
    ASSERT_TRUE(onRender([&] { glView->modified = false; }));
    const int notifiedBefore = notified;
    view->renameAudioTrackSlice(view->getAudioTrackSlices().first(), QStringLiteral("voice"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(view->getAudioTrackSlices().first()->getAudioName(), QStringLiteral("voice"));
    EXPECT_EQ(undoSteps(), steps);
    bool modified = false;
    ASSERT_TRUE(onRender([&] { modified = glView->modified; }));
    EXPECT_TRUE(modified);
    EXPECT_GT(notified.load(), notifiedBefore);
    // The draft's audio record carries the new name for the next save.
    ASSERT_NE(draft->audioData, nullptr);
    ASSERT_EQ(draft->audioData->audiotracksliceinfos_size(), 1);
    EXPECT_EQ(draft->audioData->audiotracksliceinfos(0).audioname(), "voice");
}

TEST_F(AudioSlotsTest, ARecordedFileKeepsOnlyItsNameAndHandlesOfNoSliceAreIgnored)
{
    view->addAudioSliceFromFile(0.0, 1.0, QStringLiteral("/some/where/../rec.m4a"));
    ASSERT_EQ(view->getAudioTrackSlices().size(), 1);
    EXPECT_EQ(view->getAudioTrackSlices().first()->getAudioFileName(), QStringLiteral("rec.m4a"));
    EXPECT_EQ(view->getAudioTrackSlices().first()->getAudioName(), QStringLiteral("Audio 0"));
    // A name that is no file name adds nothing.
    view->addAudioSliceFromFile(0.0, 1.0, QStringLiteral("/some/where/.."));
    EXPECT_EQ(view->getAudioTrackSlices().size(), 1);
    const QList<SliceState> before = slices();
    // Only compared, never read.
    auto* stranger = reinterpret_cast<IOrvAudioTrackSlice*>(&hostCb);
    view->deleteAudioSlice(stranger);
    view->deleteAudioSlice(nullptr);
    view->moveAudioTrackSlice(nullptr, 1, 1.0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(slices(), before);
}

// --- Import limits and the import's undo step ---

// Silence at 8 kHz mono in FLAC: a twenty-minute file of a few hundred
// kilobytes whose sample count gives its length exactly.
bool makeSilence(const QString& path, double seconds)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t",
             QString::number(seconds, 'f', 3), "-c:a", "flac", path});
    return p.waitForFinished(kWaitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST_F(AudioSlotsTest, AnImportOfUpTo1205SecondsIsTakenAndALongerOneRefused)
{
    struct LimitCase {
        double seconds;
        QString toast;
        bool adds;
    };
    const LimitCase cases[] = {
        {1205.0, QStringLiteral("导入音频文件成功!"), true},
        {1205.5, QStringLiteral("录音过长，请重试"), false},
    };
    const QString pcmDir = orv::paths::getAudioPcmDirPath();
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        const QString path = fixture(QStringLiteral("long-%1.flac").arg(c.seconds));
        ASSERT_TRUE(makeSilence(path, c.seconds));
        const int slicesBefore = int(view->getAudioTrackSlices().size());
        const int failedBefore = failed;
        hostCb.clear();
        ASSERT_TRUE(importAndWait(path));
        EXPECT_TRUE(QTest::qWaitFor([&] { return hostCb.calls().contains("toast:" + c.toast); }, kWaitMs))
            << hostCb.calls().join('|').toStdString();
        EXPECT_EQ(int(view->getAudioTrackSlices().size()), slicesBefore + (c.adds ? 1 : 0));
        EXPECT_EQ(failed - failedBefore, c.adds ? 0 : 1);
        if (c.adds)
            EXPECT_DOUBLE_EQ(view->getAudioTrackSlices().last()->getDuration(), c.seconds);
        // A refused file leaves no cache behind; the taken one's (about
        // 200 MB) goes here.
        const QString cache = QDir(pcmDir).filePath(FileHelper::fileMd5(path).toLower() + QStringLiteral(".flac"));
        EXPECT_EQ(QFileInfo::exists(cache), c.adds);
        QFile::remove(cache);
    }
    // Only the taken file was copied into the draft.
    EXPECT_EQ(QDir(draft->getFilePath("audios")).entryList(QDir::Files).size(), 1);
}

TEST_F(AudioSlotsTest, AnImportIsOneStepThatUndoesAndRedoesToTheSameList)
{
    placeSlices(1);
    const QString path = fixture("step.wav");
    ASSERT_TRUE(makeTone(path, 1.0));
    const QList<SliceState> before = slices();
    const size_t steps = undoSteps();
    ASSERT_TRUE(importAndWait(path));
    ASSERT_EQ(added.load(), 2); // the placed slice and the import
    const QList<SliceState> after = slices();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(undoSteps(), steps + 1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(step(true));
        EXPECT_EQ(slices(), before);
        ASSERT_TRUE(step(false));
        EXPECT_EQ(slices(), after);
    }
    // The draft's record follows the list.
    ASSERT_NE(draft->audioData, nullptr);
    EXPECT_EQ(draft->audioData->audiotracksliceinfos_size(), after.size());
}

// --- Recording through the slots ---

// Stereo 16-bit 440 Hz frames at 44100 Hz.
QByteArray slotsToneBlock(int frames, qint64& phase)
{
    QByteArray data(frames * 4, Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(data.data());
    for (int i = 0; i < frames; ++i, ++phase) {
        const auto value = qint16(std::lround(0.5 * 32767.0 * std::sin(2.0 * M_PI * 440.0 * double(phase) / 44100.0)));
        out[2 * i] = value;
        out[2 * i + 1] = value;
    }
    return data;
}

// Keeps a player fed with a tone from the event loop, never more than the
// output takes.
class SlotsToneFeeder {
public:
    explicit SlotsToneFeeder(AudioPlayer& player)
        : player(player)
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            constexpr int frames = 441;
            while (this->player.bytesFree() >= frames * 4) {
                const QByteArray block = slotsToneBlock(frames, phase);
                this->player.write(block.constData(), int(block.size()), 1.0f);
            }
        });
        timer.start(5);
    }

private:
    AudioPlayer& player;
    qint64 phase = 0;
    QTimer timer;
};

class AudioRecordSlotsTest : public AudioSlotsTest {
protected:
    void SetUp() override
    {
        // Fails, never skips: without the server nothing is recorded.
        orv::test::PulseServer& server = orv::test::PulseServer::instance();
        ASSERT_TRUE(server.started()) << server.error().toStdString() << server.log().toStdString();
        AudioSlotsTest::SetUp();
        if (HasFatalFailure())
            return;
        record.onFail = [this] { ++recordFails; };
        record.onEncoding = [this] { ++encodings; };
        record.onFinish = [this](double s, QString path) {
            ++finishes;
            recordedSeconds = s;
            aacPath = path;
        };
        record.onWave = [this](IOrvAudioWave* wave, float peak, float s) {
            ASSERT_NE(wave, nullptr);
            maxPeak = std::max(maxPeak, peak);
            lastSeconds = s;
        };
        view->setAudioRecordCallback(&record);
    }
    void TearDown() override
    {
        if (view) {
            view->stopRecordAudio();
            view->setAudioRecordCallback(nullptr);
        }
        AudioSlotsTest::TearDown();
    }
    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    OrvAudioRecordCallback record;
    int recordFails = 0;
    int encodings = 0;
    int finishes = 0;
    double recordedSeconds = -1;
    QString aacPath;
    float maxPeak = -1;
    float lastSeconds = 0;
};

TEST_F(AudioRecordSlotsTest, ARecordingOfAPlayedToneLandsInTheDraftAndTheImportTakesItAsStored)
{
    AudioPlayer player;
    player.start(44100, 2);
    SlotsToneFeeder feeder(player);
    const QString audios = draft->getFilePath("audios");

    view->startRecordAudio();
    ASSERT_TRUE(view->audioRecorder && view->audioRecorder->isRecording());
    // Stopped once a second of audio was reported, so a busy machine cannot
    // shorten it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastSeconds >= 1.0f; }, kWaitMs)) << lastSeconds;
    view->stopRecordAudio();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finishes + recordFails > 0; }, kWaitMs));
    EXPECT_EQ(recordFails, 0);
    EXPECT_EQ(encodings, 1);
    ASSERT_EQ(finishes, 1);
    EXPECT_FALSE(view->audioRecorder->isRecording());
    EXPECT_NEAR(recordedSeconds, double(lastSeconds), 0.1);
    // The tone is played at half of full scale; some runs of the sound
    // server hand the monitor half of that again, which is still the tone.
    EXPECT_GT(maxPeak, 0.15f) << "the tone was heard";
    EXPECT_TRUE(aacPath.endsWith(QStringLiteral(".aac")));
    EXPECT_EQ(QFileInfo(aacPath).absolutePath(), QFileInfo(audios).absoluteFilePath());
    EXPECT_EQ(filesIn(audios), QStringList{QFileInfo(aacPath).fileName()});

    // The strip hands the stored file to the import at its play position:
    // read as stored, not copied again, one step of the history.
    const size_t steps = undoSteps();
    const int addedBefore = added;
    view->addAudioSlice(2.0, aacPath);
    ASSERT_TRUE(QTest::qWaitFor([&] { return added + failed > addedBefore; }, kWaitMs) && settle());
    EXPECT_EQ(added - addedBefore, 1) << hostCb.calls().join('\n').toStdString();
    ASSERT_EQ(view->getAudioTrackSlices().size(), 1);
    IOrvAudioTrackSlice* s = view->getAudioTrackSlices().first();
    EXPECT_EQ(s->getAudioFileName(), QFileInfo(aacPath).fileName());
    EXPECT_DOUBLE_EQ(s->getStartTime(), 2.0);
    EXPECT_NEAR(s->getDuration(), recordedSeconds, 0.05);
    EXPECT_EQ(view->getNewAudioTrackSlices(), QList<IOrvAudioTrackSlice*>{s});
    EXPECT_EQ(filesIn(audios), QStringList{QFileInfo(aacPath).fileName()});
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_TRUE(step(true));
    EXPECT_TRUE(view->getAudioTrackSlices().isEmpty());
}

TEST_F(AudioRecordSlotsTest, ARecordingStoppedAtOnceFailsAndLeavesNoFile)
{
    const QString audios = draft->getFilePath("audios");
    const QStringList cached = filesIn(orv::paths::getAudioPcmDirPath());
    view->startRecordAudio();
    // It did start: the failure below is the length's, not a refused start.
    ASSERT_TRUE(view->audioRecorder && view->audioRecorder->isRecording());
    EXPECT_EQ(recordFails, 0);
    view->stopRecordAudio();
    EXPECT_EQ(recordFails, 1);
    EXPECT_EQ(encodings + finishes, 0);
    EXPECT_TRUE(filesIn(audios).isEmpty());
    EXPECT_EQ(filesIn(orv::paths::getAudioPcmDirPath()), cached);
    // Stopping an idle recorder calls nobody.
    view->stopRecordAudio();
    EXPECT_EQ(recordFails, 1);
}

} // namespace
} // namespace audio_slots_test
