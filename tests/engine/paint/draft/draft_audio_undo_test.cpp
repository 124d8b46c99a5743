// Audio slice edits undone and redone through the real undo path of an
// opened animation draft: a snapshot step and an edit-record step each go
// back and forth to the same slice list (and the same stored list), with the
// notice their name asks for; an edit record changes nothing in a replayed
// or repaired draft; a restored slice takes its waves from the view's cache.
#include "view_test_support.h"
#include "draft_open_fixture.h"

#include "AnimServices.h"
#include "AudioAction.pb.h"
#include "AudioTrackSlice.pb.h"
#include "KeyActionLists.h"
#include "NewAnimAudioActionsManager.h"
#include "OrvAudioTrackSlice.h"
#include "RecordAudio.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

namespace {

constexpr int kAudioWaitMs = 60000;

using AudioManager = NewAnimAudioActionsManager;

class DraftAudioUndoTest : public DraftOpenTest {
protected:
    void SetUp() override
    {
        DraftOpenTest::SetUp();
        savedServices = drawInfoServices();
        installAnimServices();
        NewDraftParams params;
        params.width = kW;
        params.height = kH;
        params.isAnimDraft = true;
        params.animFrameRate = 12;
        params.animTimeSec = 10.0f;
        drafts.emplace_back(DraftEntity::createNew(params));
        draft = drafts.back().get();
        ASSERT_TRUE(open(draft));
        ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    }
    void TearDown() override
    {
        DraftOpenTest::TearDown();
        drawInfoServices() = savedServices;
    }

    // Render thread: a slice of the view's list, as an import leaves it.
    OrvAudioTrackSlice* addSlice(const QString& uid, double start, double duration, int track)
    {
        OrvAudioTrackSlice* s = OrvAudioTrackSlice::create(1, start, duration, uid + QStringLiteral(".aac"), 0.5f,
                                                           QString());
        s->setUid(uid);
        s->setTrackIndex(track);
        s->setAdded(true);
        std::lock_guard<std::recursive_mutex> lock(view->context->audioMutex);
        view->context->audioSlices.append(s);
        return s;
    }

    // The view's list as "uid start+duration@track volume", in order.
    QStringList state()
    {
        QStringList out;
        runOnRenderThread(view, [&] {
            std::lock_guard<std::recursive_mutex> lock(view->context->audioMutex);
            for (OrvAudioTrackSlice* s : std::as_const(view->context->audioSlices))
                out << QStringLiteral("%1 %2+%3@%4 %5")
                           .arg(s->getUid())
                           .arg(s->getStartTime())
                           .arg(s->getDuration())
                           .arg(s->getTrackIndex())
                           .arg(s->getVolume());
        });
        return out;
    }
    // The draft's stored audio list in the same form.
    QStringList storedState()
    {
        AudioData data;
        QFile file(draft->getFilePath(QStringLiteral("audio.dat")));
        if (file.open(QIODevice::ReadOnly))
            data.ParseFromString(file.readAll().toStdString());
        QStringList out;
        for (const AudioTrackSliceModel& m : data.audiotracksliceinfos())
            out << QStringLiteral("%1 %2+%3@%4 %5")
                       .arg(QString::fromStdString(m.uid()))
                       .arg(m.starttime())
                       .arg(m.duration())
                       .arg(m.trackindex())
                       .arg(m.volume());
        return out;
    }

    bool undoStep()
    {
        bool ok = false;
        runOnRenderThread(view, [&] { ok = view->undo(0, false, false, false, true); });
        return ok;
    }
    bool redoStep()
    {
        bool ok = false;
        runOnRenderThread(view, [&] { ok = view->redo(0, false, false, false, true); });
        return ok;
    }
    bool reaches(const QStringList& wanted)
    {
        return QTest::qWaitFor([&] { return state() == wanted; }, kAudioWaitMs);
    }
    QStringList audioNotices() const
    {
        QStringList out;
        for (const QString& call : callback.calls()) {
            if (call.startsWith(QLatin1String("showInfo:")) && call.contains(QStringLiteral("音轨")))
                out << call.mid(9);
        }
        return out;
    }

    DrawInfoServices savedServices;
    DraftEntity* draft = nullptr;
};

TEST_F(DraftAudioUndoTest, TheTimelineMakesTheAudioActionsManagerOverTheViewsSlices)
{
    bool ok = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AudioManager* manager = view->context->animAudioActions;
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->audioDataFilePath(), draft->getFilePath(QStringLiteral("audio.dat")));
        // It works on the view's own list.
        OrvAudioTrackSlice* a = addSlice(QStringLiteral("a"), 1, 2, 0);
        manager->removeSlice(a);
        EXPECT_TRUE(view->context->audioSlices.isEmpty());
        // And the undo snapshots read that list too.
        OrvAudioTrackSlice* b = addSlice(QStringLiteral("b"), 3, 1, 0);
        AudioDataPC data;
        view->context->actionManager->fillOldAudioSlices(&data);
        ASSERT_EQ(data.oldaudiotracksliceinfos_size(), 1);
        EXPECT_EQ(data.oldaudiotracksliceinfos(0).uid(), b->getUid().toStdString());
        ok = true;
    }));
    EXPECT_TRUE(ok);
}

TEST_F(DraftAudioUndoTest, ASnapshotStepUndoesAndRedoesToTheSameSlices)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        OrvAudioTrackSlice* a = addSlice(QStringLiteral("a"), 1, 4, 0);
        OrvAudioTrackSlice* b = addSlice(QStringLiteral("b"), 6, 2, 1);
        a->setVolume(0.5);
        ActionManager* actions = view->context->actionManager;
        AudioDataPC data;
        data.set_actionname("move");
        actions->fillOldAudioSlices(&data);
        // One edit moving, retuning, removing and adding slices, and reordering.
        b->setStartTime(3);
        b->setTrackIndex(2);
        a->setVolume(0.75);
        {
            std::lock_guard<std::recursive_mutex> lock(view->context->audioMutex);
            view->context->audioSlices.removeOne(a);
        }
        addSlice(QStringLiteral("c"), 8, 1, 0);
        addSlice(QStringLiteral("a"), 0.5, 4, 0)->setVolume(0.75);
        actions->fillNewAudioSlices(&data);
        actions->addAudioAction(data);
    }));
    const QStringList before{QStringLiteral("a 1+4@0 0.5"), QStringLiteral("b 6+2@1 1")};
    const QStringList after{QStringLiteral("b 3+2@2 1"), QStringLiteral("c 8+1@0 1"), QStringLiteral("a 0.5+4@0 0.75")};
    ASSERT_EQ(state(), after);

    ASSERT_TRUE(undoStep());
    EXPECT_TRUE(reaches(before)) << state().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(redoStep());
    EXPECT_TRUE(reaches(after)) << state().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(undoStep());
    EXPECT_TRUE(reaches(before)) << state().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return audioNotices()
                == QStringList{QStringLiteral("撤销移动音轨"), QStringLiteral("恢复移动音轨"),
                               QStringLiteral("撤销移动音轨")};
        },
        kAudioWaitMs))
        << audioNotices().join(QLatin1Char('|')).toStdString();
}

TEST_F(DraftAudioUndoTest, TheNoticeOfASnapshotStepFollowsItsNameInAnyCase)
{
    const struct {
        const char* name;
        const char* undoText; // null: no notice
        const char* redoText;
    } cases[] = {
        {"other", nullptr, nullptr},
        {"add", "撤销添加音轨", "恢复添加音轨"},
        {"ADD", "撤销添加音轨", "恢复添加音轨"},
        {"changeSize", "撤销修改音轨长度", "恢复修改音轨长度"},
        {"copy", "撤销复制音轨", "恢复复制音轨"},
        {"Del", "撤销删除音轨", "恢复删除音轨"},
        {"move", "撤销移动音轨", "恢复移动音轨"},
        {"sep", "撤销分割音轨", "恢复分割音轨"},
        {"", nullptr, nullptr},
    };
    QStringList expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            AudioDataPC data;
            data.set_actionname(c.name);
            view->context->actionManager->addAudioAction(data);
        }));
        ASSERT_TRUE(undoStep());
        ASSERT_TRUE(redoStep());
        if (c.undoText)
            expected << QString::fromUtf8(c.undoText) << QString::fromUtf8(c.redoText);
    }
    // The last case shows nothing: once the last notice is in, nothing else came.
    EXPECT_TRUE(QTest::qWaitFor([&] { return audioNotices().size() >= expected.size(); }, kAudioWaitMs));
    ASSERT_TRUE(runOnRenderThread(view, [] {}));
    QCoreApplication::processEvents();
    EXPECT_EQ(audioNotices(), expected);
}

TEST_F(DraftAudioUndoTest, AnEditRecordStepUndoesAndRedoesToTheSameSlicesAndStoredList)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        OrvAudioTrackSlice* a = addSlice(QStringLiteral("a"), 1, 4, 0);
        addSlice(QStringLiteral("b"), 6, 2, 1);
        AudioManager* manager = view->context->animAudioActions;
        // A split at 2.5 s, applied as the view's edit applies it, then recorded.
        AudioManager::ClipAction clip;
        clip.oldSlice = new OrvAudioTrackSlice(*a);
        OrvAudioTrackSlice* tail = a->splitAt(2, 2.5);
        tail->setUid(QStringLiteral("a2"));
        clip.newSlice = tail;
        clip.oldStartTime = 1;
        clip.oldAudioStartTime = 0;
        clip.oldDuration = 4;
        clip.oldDurationClipped = 1.5;
        clip.newStartTime = 2.5;
        clip.newAudioStartTime = 1.5;
        clip.newDuration = 2.5;
        a->setDuration(1.5);
        {
            std::lock_guard<std::recursive_mutex> lock(view->context->audioMutex);
            view->context->audioSlices.append(tail);
        }
        manager->recordAction(&clip, manager->actionToJson(&clip));
    }));
    const QStringList before{QStringLiteral("a 1+4@0 1"), QStringLiteral("b 6+2@1 1")};
    const QStringList after{QStringLiteral("a 1+1.5@0 1"), QStringLiteral("b 6+2@1 1"), QStringLiteral("a2 2.5+2.5@0 1")};
    ASSERT_EQ(state(), after);
    EXPECT_EQ(storedState(), after);

    ASSERT_TRUE(undoStep());
    EXPECT_TRUE(reaches(before)) << state().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(storedState(), before);
    ASSERT_TRUE(redoStep());
    EXPECT_TRUE(reaches(after)) << state().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(storedState(), after);
    ASSERT_TRUE(undoStep());
    EXPECT_TRUE(reaches(before)) << state().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(storedState(), before);
}

TEST_F(DraftAudioUndoTest, AnEditRecordChangesNothingInAReplayedOrRepairedDraft)
{
    const struct {
        const char* name;
        int kind;
        bool repairing;
        bool applies;
    } cases[] = {
        {"replay kind 3", 3, false, false},
        {"replay kind 4", 4, false, false},
        {"repairing", 0, true, false},
        {"plain", 0, false, true},
    };
    QString sliceUid;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        OrvAudioTrackSlice* a = addSlice(QStringLiteral("a"), 1, 4, 0);
        AudioManager* manager = view->context->animAudioActions;
        AudioManager::MoveAction move;
        move.oldSlice = new OrvAudioTrackSlice(*a);
        move.oldStartTime = 1;
        move.newStartTime = 5;
        move.oldTrackIndex = 0;
        move.newTrackIndex = 1;
        a->setStartTime(5);
        a->setTrackIndex(1);
        manager->recordAction(&move, manager->actionToJson(&move));
    }));
    const QStringList moved{QStringLiteral("a 5+4@1 1")};
    const QStringList back{QStringLiteral("a 1+4@0 1")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            view->draftKind = c.kind;
            view->draftRepairing = c.repairing;
        }));
        ASSERT_TRUE(undoStep());
        // Waiting for the step itself: it moves to the redo list.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                bool moved = false;
                runOnRenderThread(view, [&] { moved = view->context->actionManager->canRedo(0); });
                return moved;
            },
            kAudioWaitMs));
        EXPECT_EQ(state(), c.applies ? back : moved);
        ASSERT_TRUE(redoStep());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                bool moved = false;
                runOnRenderThread(view, [&] { moved = !view->context->actionManager->canRedo(0); });
                return moved;
            },
            kAudioWaitMs));
        EXPECT_EQ(state(), moved);
    }
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->draftKind = 0;
        view->draftRepairing = false;
    }));
}

TEST_F(DraftAudioUndoTest, UndoingADeletionGivesBackTheSliceWithItsWavesAndDropsWhatTheSnapshotLacks)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        PaintContext* c = view->context;
        OrvAudioTrackSlice* a = addSlice(QStringLiteral("a"), 1, 4, 2);
        a->setVolume(0.25);
        a->setAudioStartTime(0.5);
        OrvAudioTrackSlice* b = addSlice(QStringLiteral("b"), 6, 2, 1);
        {
            std::lock_guard<std::recursive_mutex> lock(c->audioMutex);
            c->sliceWaves[QStringLiteral("a.aac")] = {
                RecordAudio::Wave::create(c, 0, 3, {0.25f, 0.5f}),
                RecordAudio::Wave::create(c, 3, 7.5, {0.875f}),
            };
        }
        AudioDataPC data;
        data.set_actionname("del");
        ActionManager* actions = c->actionManager;
        actions->fillOldAudioSlices(&data);
        // The deletion; the slice object goes nowhere, as a real one would not.
        std::lock_guard<std::recursive_mutex> lock(c->audioMutex);
        c->audioSlices.removeOne(a);
        // A slice added after the snapshot is placed and pending.
        OrvAudioTrackSlice* later = addSlice(QStringLiteral("later"), 9, 1, 0);
        c->pendingAudioSlices = {b, later};
        actions->fillNewAudioSlices(&data);
        actions->addAudioAction(data);
        c->audioSlices.removeOne(later);
        c->audioSlices = {b};
    }));
    ASSERT_TRUE(undoStep());
    ASSERT_TRUE(reaches({QStringLiteral("a 1+4@2 0.25"), QStringLiteral("b 6+2@1 1")}))
        << state().join(QLatin1Char('|')).toStdString();
    bool ok = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        PaintContext* c = view->context;
        std::lock_guard<std::recursive_mutex> lock(c->audioMutex);
        OrvAudioTrackSlice* a = c->audioSlices[0];
        EXPECT_EQ(a->getUid(), QStringLiteral("a"));
        EXPECT_EQ(a->getAudioStartTime(), 0.5);
        EXPECT_TRUE(a->isAdded());
        EXPECT_EQ(a->getWaves(), c->sliceWaves.value(QStringLiteral("a.aac")));
        EXPECT_FLOAT_EQ(a->getMaxWaveValue(), 0.875f);
        EXPECT_EQ(a->getAudioTotalDuration(), 7.5);
        // The pending slice the snapshot does not name is no longer pending.
        ASSERT_EQ(c->pendingAudioSlices.size(), 1);
        EXPECT_EQ(c->pendingAudioSlices[0]->getUid(), QStringLiteral("b"));
        ok = true;
    }));
    EXPECT_TRUE(ok);
}

TEST_F(DraftAudioUndoTest, ASnapshotNamingAFileOutsideTheAudioFolderKeepsTheSliceButNotTheName)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AudioDataPC data;
        AudioTrackSliceModel* m = data.add_oldaudiotracksliceinfos();
        m->set_uid("evil");
        m->set_audiofilename("../../outside.aac");
        m->set_duration(2);
        view->restoreAudioSlices(data, true);
    }));
    bool ok = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        std::lock_guard<std::recursive_mutex> lock(view->context->audioMutex);
        ASSERT_EQ(view->context->audioSlices.size(), 1);
        OrvAudioTrackSlice* s = view->context->audioSlices[0];
        EXPECT_EQ(s->getUid(), QStringLiteral("evil"));
        EXPECT_TRUE(s->getAudioFileName().isEmpty());
        EXPECT_EQ(s->getAudioTotalDuration(), 2);
        ok = true;
    }));
    EXPECT_TRUE(ok);
}

TEST_F(DraftAudioUndoTest, ASliceReadFromAnEditRecordTakesTheCurrentViewsCachedWaves)
{
    bool ok = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        PaintContext* c = view->context;
        RecordAudio::Wave* cached = RecordAudio::Wave::create(c, 0, 2, {0.5f});
        {
            std::lock_guard<std::recursive_mutex> lock(c->audioMutex);
            c->sliceWaves[QStringLiteral("w.aac")] = {cached};
        }
        const QString text = QString::fromUtf8(QJsonDocument(QJsonObject{
            {"newSlice", QJsonObject{{"uid", "w"}, {"audioFileName", "w.aac"}}}}).toJson());
        std::unique_ptr<AudioManager::AnimAudioBaseAction> add(c->animAudioActions->actionFromJson(1, text));
        ASSERT_NE(add, nullptr);
        ASSERT_NE(add->newSlice, nullptr);
        EXPECT_EQ(add->newSlice->getWaves(), (QList<IOrvAudioWave*>{cached}));
        // A file not cached yet caches the waves the text carries.
        const QString carried = QString::fromUtf8(QJsonDocument(QJsonObject{
            {"newSlice", QJsonObject{{"uid", "v"}, {"audioFileName", "v.aac"},
                                     {"waves", QJsonArray{QJsonObject{{"startSec", 0}, {"endSec", 1},
                                                                      {"waveData", QJsonArray{0.25}}}}}}}}).toJson());
        std::unique_ptr<AudioManager::AnimAudioBaseAction> other(c->animAudioActions->actionFromJson(1, carried));
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(other->newSlice->getWaves().size(), 1);
        std::lock_guard<std::recursive_mutex> lock(c->audioMutex);
        EXPECT_EQ(c->sliceWaves.value(QStringLiteral("v.aac")), other->newSlice->getWaves());
        ok = true;
    }));
    EXPECT_TRUE(ok);
}

} // namespace
