// The track and clip models over a real engine view with an animation draft
// open in the program's canvas item: each timeline edit made as the screen
// makes it reaches the models only through the engine's reports, and the
// rows, roles and change signals follow; clip thumbnails arrive and are
// cached; an imported sound becomes a sound clip with its waveform.
#include "anim/AnimTrackManager.h"
#include "anim/AnimTrackModel.h"
#include "anim_recording_view.h"
#include "manager/CommonSettingManager.h"
#include "../manager/layer_view_fixture.h"

#include "ActionManager.h"
#include "common/TaskQueueThread.h"
#include "Database.h"
#include "EnginePaths.h"
#include "OrvEngine.h"

#include <QAbstractItemModelTester>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace anim_test {

using orv::app::AnimFrameListModel;
using orv::app::AnimFrameModel;
using orv::app::AnimTrackListModel;
using orv::app::AnimTrackManager;
using orv::app::AnimTrackModel;
using orv::app::OrvPaintView;

namespace {

constexpr int kAnimWaitMs = 60000;

// Every change signal of one list model, as lines.
class ModelSignalLog : public QObject {
public:
    ModelSignalLog(QAbstractItemModel* model, const QString& name) : m_name(name)
    {
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int a, int b) { lines << QStringLiteral("%1:+%2..%3").arg(m_name).arg(a).arg(b); });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int a, int b) { lines << QStringLiteral("%1:-%2..%3").arg(m_name).arg(a).arg(b); });
        connect(model, &QAbstractItemModel::rowsMoved, this, [this] { lines << m_name + ":moved"; });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { lines << m_name + ":reset"; });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this, model](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
                    QStringList names;
                    for (int role : roles)
                        names << QString::fromUtf8(model->roleNames().value(role));
                    names.sort();
                    const QString line = QStringLiteral("%1:data%2:%3").arg(m_name).arg(from.row()).arg(names.join('+'));
                    if (!lines.contains(line))
                        lines << line;
                });
    }
    QStringList lines;

private:
    QString m_name;
};

// One step of the table: an edit as the screen makes it, then what the
// models show and say once the engine has reported it.
struct TimelineEdit {
    const char* name;
    std::function<void(AnimTrackListModel&)> apply;
    // Clips of each track as start+span, tracks in order.
    QList<QStringList> clips;
    // Whether the whole track list was rebuilt (rows out and in) rather than
    // one track patched in place.
    bool rebuilt;
    // Row of the patched track, for a patch.
    int patchedRow = 0;
};

QStringList clipsOf(const AnimTrackModel* track)
{
    QStringList out;
    const AnimFrameListModel* clips = track->frames();
    const int start = clips->roleForName("startFrame");
    const int span = clips->roleForName("frameSpan");
    for (int row = 0; row < clips->rowCount(); ++row) {
        const QModelIndex at = clips->index(row);
        out << QStringLiteral("%1+%2").arg(clips->data(at, start).toInt()).arg(clips->data(at, span).toInt());
    }
    return out;
}

QVariantMap selected(const QString& track, int start, int span)
{
    return {{QStringLiteral("trackId"), track}, {QStringLiteral("startFrame"), start}, {QStringLiteral("frameSpan"), span}};
}

class TrackModelsTest : public layer_test::LayerViewTest {
protected:
    void SetUp() override
    {
        LayerViewTest::SetUp();
        ASSERT_TRUE(root.isValid());
        oldRoot = OrvEngine::getWorkRootPath();
        orv::paths::setWorkRootPath(root.path());
        orv::paths::createWorkFolders();
        Database::getInstance()->onInit();
        savedHook = OrvPaintView::laterHooks().animTrackManager;
        AnimTrackManager::installCanvasHook();
        settings->setAnimLayerFrameCreateSize(1);
        ASSERT_TRUE(showItem());
        ASSERT_TRUE(openAnimationDraft());
    }
    void TearDown() override
    {
        list.reset();
        AnimTrackManager::instance()->clearup();
        closeView();
        OrvPaintView::laterHooks().animTrackManager = savedHook;
        settings->setAnimLayerFrameCreateSize(savedCreateSize);
        orv::paths::setWorkRootPath(oldRoot);
        LayerViewTest::TearDown();
    }

    // A new draft of the timeline kind, 12 frames a second for 10 seconds,
    // opened as the engine opens one: one track with one frame at 0.
    bool openAnimationDraft()
    {
        NewDraftParams params;
        params.width = 64;
        params.height = 48;
        params.isAnimDraft = true;
        params.animFrameRate = 12;
        params.animTimeSec = 10.0f;
        draft.reset(DraftEntity::createNew(params));
        draft->autoDrawData.set_bgcolor(int32_t(0xFFFFFFFFu));
        PaintContext* c = glView->context;
        c->draft = draft.get();
        draft->paintContext = c;
        auto done = std::make_shared<std::atomic<bool>>(false);
        OrvGLView* v = glView;
        c->ioThread->post([v, done] {
            v->initDraft_called_by_iothread();
            *done = true;
        });
        if (!QTest::qWaitFor([&] { return done->load(); }, kAnimWaitMs) || !glView->draftLoaded)
            return false;
        glView->draftReady = true;
        return answersDelivered();
    }

    // The list model as the screen makes it once the draft is open, with
    // its first rebuild answered.
    bool startModels()
    {
        list = std::make_unique<AnimTrackListModel>();
        listTester = std::make_unique<QAbstractItemModelTester>(
            list.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        QSignalSpy rebuilt(list.get(), &AnimTrackListModel::scrollToY);
        list->init();
        // The rebuild, then the active position it asks for.
        return rebuilt.wait(kAnimWaitMs) && list->count() > 0
            && QTest::qWaitFor([] { return !AnimTrackManager::instance()->activeTrackId().isEmpty(); }, kAnimWaitMs);
    }

    QString trackId(int row) const { return list->get(row)->trackId(); }
    QList<QStringList> allClips() const
    {
        QList<QStringList> out;
        for (int row = 0; row < list->count(); ++row)
            out << clipsOf(list->get(row));
        return out;
    }
    // The engine's own clips of a track, asked on the GUI thread.
    QStringList engineClips(const QString& id) const
    {
        QStringList out;
        for (const OrvAnimFrame& f : glView->animGetTrackFrames(id))
            out << QStringLiteral("%1+%2").arg(f.startFrame).arg(f.frameSpan);
        return out;
    }
    // Everything the engine had to say about the last edit has reached the
    // models: the reports, the rebuild they asked for and its answer.
    bool reportsHandled()
    {
        for (int i = 0; i < 3; ++i)
            if (!answersDelivered())
                return false;
        return true;
    }
    bool waitForActionsSaved()
    {
        return QTest::qWaitFor([&] {
            bool saved = false;
            if (!onRender([&] {
                    const ActionManager* manager = glView->context ? glView->context->actionManager : nullptr;
                    saved = !manager || manager->unSavedActionCount->load() == 0;
                }))
                return false;
            return saved;
        }, kAnimWaitMs);
    }

    orv::app::CommonSettingManager* settings = orv::app::CommonSettingManager::instance();
    int savedCreateSize = settings->animLayerFrameCreateSize();
    QTemporaryDir root;
    QString oldRoot;
    std::function<QObject*()> savedHook;
    std::unique_ptr<AnimTrackListModel> list;
    std::unique_ptr<QAbstractItemModelTester> listTester;
};

TEST_F(TrackModelsTest, EngineEditsReachTheModelsThroughTheReportsWithTheirRowsRolesAndSignals)
{
    ASSERT_TRUE(startModels());
    ASSERT_EQ(list->count(), 1);
    const QString a = trackId(0);
    AnimTrackManager* m = AnimTrackManager::instance();
    EXPECT_EQ(m->activeTrackId(), a);
    EXPECT_EQ(m->animFrameRate(), 12);
    EXPECT_EQ(allClips(), (QList<QStringList>{{"0+1"}}));
    const int nameRole = list->roleForName("name");
    EXPECT_EQ(list->data(list->index(0), nameRole).toString(), glView->animGetTrackName(a));

    const std::vector<TimelineEdit> edits = {
        {"add a frame after the active one", [&](AnimTrackListModel&) { m->addFrame(); }, {{"0+1", "1+1"}}, false},
        {"stretch its right edge by two",
         [&](AnimTrackListModel&) { m->animChangeFrame(a, 1, 1, 2, true); },
         {{"0+1", "1+3"}},
         false},
        {"move it to frame 6", [&](AnimTrackListModel&) { m->animMoveFrame(a, 1, a, 6); }, {{"0+1", "6+3"}}, false},
        {"copy the first and paste it at 3",
         [&](AnimTrackListModel& l) {
             m->animCopyFrame({selected(a, 0, 1)});
             l.get(0)->pasteTrackOrFrame(a, 3);
         },
         {{"0+1", "3+1", "6+3"}},
         false},
        {"delete the pasted one", [&](AnimTrackListModel&) { m->deleteFrame({selected(a, 3, 1)}); }, {{"0+1", "6+3"}},
         false},
        {"undo the deletion",
         [&](AnimTrackListModel&) {
             ASSERT_TRUE(waitForActionsSaved());
             static_cast<OrvPaint*>(glView)->undo();
         },
         {{"0+1", "3+1", "6+3"}},
         false},
        {"redo it",
         [&](AnimTrackListModel&) {
             ASSERT_TRUE(waitForActionsSaved());
             static_cast<OrvPaint*>(glView)->redo();
         },
         {{"0+1", "6+3"}},
         false},
        // A new track is empty and goes above the active one.
        {"add a track", [&](AnimTrackListModel& l) { l.animAddTrack(); }, {{}, {"0+1", "6+3"}}, true},
    };

    for (const TimelineEdit& edit : edits) {
        SCOPED_TRACE(edit.name);
        const int tracksBefore = list->count();
        const int clipsBefore = list->get(edit.patchedRow)->frames()->count();
        AnimTrackModel* patched = list->get(edit.patchedRow);
        QAbstractItemModelTester clipTester(patched->frames(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        ModelSignalLog tracks(list.get(), QStringLiteral("tracks"));
        ModelSignalLog clips(patched->frames(), QStringLiteral("clips"));
        QSignalSpy rebuilt(list.get(), &AnimTrackListModel::scrollToY);

        edit.apply(*list);
        ASSERT_TRUE(QTest::qWaitFor([&] { return allClips() == edit.clips; }, kAnimWaitMs))
            << "models: " << testing::PrintToString(allClips())
            << " engine: " << testing::PrintToString(engineClips(trackId(0)));
        ASSERT_TRUE(reportsHandled());
        EXPECT_EQ(allClips(), edit.clips);
        for (int row = 0; row < list->count(); ++row)
            EXPECT_EQ(clipsOf(list->get(row)), engineClips(trackId(row))) << "row " << row;

        if (edit.rebuilt) {
            EXPECT_GE(rebuilt.count(), 1);
            EXPECT_EQ(tracks.lines.mid(0, 2),
                      (QStringList{QStringLiteral("tracks:-0..%1").arg(tracksBefore - 1),
                                   QStringLiteral("tracks:+0..%1").arg(list->count() - 1)}));
        } else {
            EXPECT_EQ(rebuilt.count(), 0);
            EXPECT_EQ(list->get(edit.patchedRow), patched) << "the track row was kept";
            // The attributes were read again and announced; the clips were
            // replaced whole, one removal and one insertion.
            EXPECT_TRUE(tracks.lines.contains(QStringLiteral("tracks:data%1:alpha").arg(edit.patchedRow)))
                << tracks.lines.join(' ').toStdString();
            EXPECT_TRUE(tracks.lines.filter(QStringLiteral("tracks:+")).isEmpty());
            EXPECT_TRUE(tracks.lines.filter(QStringLiteral("tracks:-")).isEmpty());
            // Pictures arriving later are data changes of their rows.
            const QStringList rows = clips.lines.filter(QRegularExpression(QStringLiteral("^clips:[-+]")));
            ASSERT_GE(rows.size(), 2) << clips.lines.join(' ').toStdString();
            EXPECT_EQ(rows.mid(rows.size() - 2),
                      (QStringList{QStringLiteral("clips:-0..%1").arg(clipsBefore - 1),
                                   QStringLiteral("clips:+0..%1").arg(edit.clips[edit.patchedRow].size() - 1)}));
        }
    }

    // Roles of a clip row read what the engine holds.
    ASSERT_EQ(trackId(1), a);
    const AnimFrameListModel* clips = list->get(1)->frames();
    const QModelIndex second = clips->index(1);
    EXPECT_EQ(clips->data(second, clips->roleForName("trackId")).toString(), a);
    EXPECT_EQ(clips->data(second, clips->roleForName("isAudio")).toBool(), false);
    EXPECT_EQ(list->frameEndIndex(), 9);
    EXPECT_EQ(list->activePoint(a, 7), (QVariantList{a, 6, 3}));
    EXPECT_EQ(list->activePoint(a, 4), (QVariantList{a, 4, 1}));
    EXPECT_EQ(clips->getNearestLeftFrame(6), 1);
    EXPECT_EQ(clips->getNearestRightFrame(6), INT_MAX);
    EXPECT_EQ(clips->getNearestLeftFrame(0), -1);
}

TEST_F(TrackModelsTest, TrackAttributesWrittenOnTheScreenReachTheEngineOnlyWhenTheyDiffer)
{
    ASSERT_TRUE(startModels());
    AnimTrackModel* track = list->get(0);
    const QString a = track->trackId();
    track->setName(QStringLiteral("ink"));
    track->setVisible(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return glView->animGetTrackName(a) == QStringLiteral("ink"); }, kAnimWaitMs))
        << glView->animGetTrackName(a).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !glView->animGetTrackEnable(a); }, kAnimWaitMs));
    // The engine reports the change back; the patch reads the same values
    // and announces them without echoing.
    ASSERT_TRUE(reportsHandled());
    track = list->get(0);
    EXPECT_EQ(track->name(), QStringLiteral("ink"));
    EXPECT_FALSE(track->visible());
}

TEST_F(TrackModelsTest, ThumbnailsArriveThroughTheReportsAndLandInTheCache)
{
    ASSERT_TRUE(startModels());
    AnimTrackManager* m = AnimTrackManager::instance();
    m->addFrame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->get(0)->frames()->count() == 2; }, kAnimWaitMs));
    const AnimFrameListModel* clips = list->get(0)->frames();
    const int thumbRole = clips->roleForName("thumb");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const AnimFrameListModel* now = list->get(0)->frames();
            for (int row = 0; row < now->count(); ++row)
                if (now->get(row)->thumb().isNull() || !m->hasThumbCache(now->get(row)->frameId()))
                    return false;
            return true;
        },
        kAnimWaitMs));
    clips = list->get(0)->frames();
    for (int row = 0; row < clips->count(); ++row) {
        const AnimFrameModel* clip = clips->get(row);
        EXPECT_FALSE(clip->frameId().isEmpty());
        // The 64 x 48 canvas fitted into 50 x 50.
        EXPECT_EQ(clip->thumb().size(), QSize(50, 37));
        EXPECT_EQ(m->thumbByChace(clip->frameId()), clip->thumb());
        EXPECT_EQ(clips->data(clips->index(row), thumbRole).value<QImage>(), clip->thumb());
    }

    // A rebuild with attributes only takes the pictures from the cache and
    // asks the engine for none.
    ASSERT_TRUE(reportsHandled());
    QSignalSpy thumbs(m, &AnimTrackManager::animUpdateFrameThumb);
    emit m->animUpdateTrack(trackId(0), true);
    clips = list->get(0)->frames();
    for (int row = 0; row < clips->count(); ++row)
        EXPECT_FALSE(clips->get(row)->thumb().isNull()) << "row " << row << " from the cache at once";
    ASSERT_TRUE(reportsHandled());
    EXPECT_EQ(thumbs.count(), 0);
    // A report that pictures changed drops them: each clip asks again.
    emit m->animUpdateTrack(trackId(0), false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return thumbs.count() >= list->get(0)->frames()->count(); }, kAnimWaitMs));
    clips = list->get(0)->frames();
    for (int row = 0; row < clips->count(); ++row)
        EXPECT_FALSE(clips->get(row)->thumb().isNull());
}

TEST_F(TrackModelsTest, AnImportedSoundBecomesASoundClipWithNameVolumeAndWaves)
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("tone.wav"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                            "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2", path});
    ASSERT_TRUE(ffmpeg.waitForFinished(kAnimWaitMs));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();

    ASSERT_TRUE(startModels());
    AnimTrackManager* m = AnimTrackManager::instance();
    QSignalSpy thumbs(m, &AnimTrackManager::animUpdateFrameThumb);
    m->animAddSoundFrame(path);
    const auto soundClip = [&]() -> AnimFrameModel* {
        for (int row = 0; row < list->count(); ++row) {
            const AnimFrameListModel* clips = list->get(row)->frames();
            for (int i = 0; i < clips->count(); ++i)
                if (clips->get(i)->isAudio())
                    return clips->get(i);
        }
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return soundClip() != nullptr; }, kAnimWaitMs));
    ASSERT_TRUE(reportsHandled());
    AnimFrameModel* sound = soundClip();
    ASSERT_NE(sound, nullptr);
    EXPECT_NEAR(sound->frameSpan(), 24, 1);
    EXPECT_FALSE(sound->name().isEmpty());
    EXPECT_EQ(sound->name(), glView->animGetSoundFrameName(sound->trackId(), sound->startFrame()));
    EXPECT_FLOAT_EQ(sound->volume(), glView->animGetSoundFrameVolume(sound->trackId(), sound->startFrame()));
    EXPECT_GT(sound->waveModel()->count(), 0);
    EXPECT_GT(sound->maxWaveValue(), 0.0f);
    EXPECT_NEAR(sound->audioTotalDuration(), 2.0f, 0.1f);
    EXPECT_TRUE(sound->thumb().isNull());
    EXPECT_TRUE(list->animAudioSplitEnable(sound->trackId(), sound->startFrame() + 1));
    for (const QList<QVariant>& args : thumbs)
        EXPECT_FALSE(args.at(0).toString() == sound->trackId() && args.at(1).toInt() == sound->startFrame());

    // The volume written on the screen reaches the engine.
    sound->setVolume(0.25f);
    EXPECT_FLOAT_EQ(glView->animGetSoundFrameVolume(sound->trackId(), sound->startFrame()), 0.25f);
}

} // namespace
} // namespace anim_test
