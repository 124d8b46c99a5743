// The audio slices' edit records on a bare paint context: their JSON text
// read back to the same action, every type applied forwards and backwards to
// the slice list, the slice list stored in "audio.dat" (read back by protoc)
// after every step, the undo step filed for a record, the snapshot pairs of
// the action manager, and what a stored name or path may not steer.
#include "ActionFragment.h"
#include "ActionManager.h"
#include "AudioAction.pb.h"
#include "AudioTrackSlice.pb.h"
#include "KeyActionLists.h"
#include "LayerAction.pb.h"
#include "NewAnimAudioActionsManager.h"
#include "OrvAudioTrackSlice.h"
#include "PaintContext.h"
#include "RecordAudio.h"
#include "gl_fixture.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

namespace {

using Manager = NewAnimAudioActionsManager;

// The slice values an action carries, compared whole.
struct SliceValues {
    QString uid;
    double volume = 0;
    QString audioName;
    QString audioFileName;
    double startTime = 0;
    double audioStartTime = 0;
    double duration = 0;
    int trackIndex = 0;
    bool isDel = false;
    int index = 0;
    bool added = false;
    float maxWaveValue = 0;
    double audioTotalDuration = 0;

    bool operator==(const SliceValues& o) const
    {
        return uid == o.uid && volume == o.volume && audioName == o.audioName && audioFileName == o.audioFileName
            && startTime == o.startTime && audioStartTime == o.audioStartTime && duration == o.duration
            && trackIndex == o.trackIndex && isDel == o.isDel && index == o.index && added == o.added
            && maxWaveValue == o.maxWaveValue && audioTotalDuration == o.audioTotalDuration;
    }
};

std::ostream& operator<<(std::ostream& out, const SliceValues& v)
{
    return out << v.uid.toStdString() << " vol " << v.volume << " " << v.audioName.toStdString() << " "
               << v.audioFileName.toStdString() << " start " << v.startTime << " audio " << v.audioStartTime
               << " dur " << v.duration << " track " << v.trackIndex << " del " << v.isDel << " index " << v.index
               << " added " << v.added << " peak " << v.maxWaveValue << " total " << v.audioTotalDuration;
}

SliceValues valuesOf(OrvAudioTrackSlice* s)
{
    return {s->getUid(),          s->getVolume(),   s->getAudioName(),     s->getAudioFileName(),
            s->getStartTime(),    s->getAudioStartTime(), s->getDuration(), s->getTrackIndex(),
            s->isDel(),           s->getIndex(),    s->isAdded(),          s->getMaxWaveValue(),
            s->getAudioTotalDuration()};
}

class AudioActionsTest : public orv::test::GLTest {
public:
    void SetUp() override
    {
        GLTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        OrvAudioTrackSlice::setOwnerSource(nullptr);
        context = std::make_unique<PaintContext>();
        actions = std::make_unique<ActionManager>(context.get());
        actions->ensureCanvasKey(0);
        context->actionManager = actions.get();
        manager = std::make_unique<Manager>(context.get(), &context->audioSlices);
        manager->setAudioDataPaths(dataPath(), folder.filePath(QStringLiteral("audioTmp.dat")));
    }
    void TearDown() override
    {
        manager.reset();
        context->actionManager = nullptr;
        // Without a current view the steps filed have no owning context.
        if (const KeyActionLists* lists = actions->listsOf(0)) {
            for (ActionFragment* f : std::vector<ActionFragment*>(lists->all)) {
                if (!f->owner)
                    delete f;
            }
        }
        actions.reset();
        ActionFragment::deleteAllOfContext(context.get());
        releaseAudioSlices(context.get());
        context.reset();
    }

    QString dataPath() const { return folder.filePath(QStringLiteral("audio.dat")); }

    // A slice of the context's registry, as the view's slices are.
    OrvAudioTrackSlice* slice(const QString& uid, double start, double duration, int track = 0)
    {
        auto* s = new OrvAudioTrackSlice();
        s->joinRegistryOf(context.get());
        s->setUid(uid);
        s->setAudioName(QStringLiteral("Audio ") + uid);
        s->setAudioFileName(uid + QStringLiteral(".aac"));
        s->setStartTime(start);
        s->setDuration(duration);
        s->setTrackIndex(track);
        s->setAudioTotalDuration(10);
        s->setAdded(true);
        return s;
    }
    // A detached copy for an action's before or after state.
    OrvAudioTrackSlice* snapshot(OrvAudioTrackSlice* live)
    {
        auto* s = new OrvAudioTrackSlice(*live);
        s->joinRegistryOf(context.get());
        return s;
    }
    QList<OrvAudioTrackSlice*> list()
    {
        std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
        return context->audioSlices;
    }
    QStringList uids()
    {
        QStringList out;
        for (OrvAudioTrackSlice* s : list())
            out << s->getUid();
        return out;
    }
    void setList(const QList<OrvAudioTrackSlice*>& slices)
    {
        std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
        context->audioSlices = slices;
    }
    // The stored list as protoc reads it with the project's schema.
    QString storedText()
    {
        QFile file(dataPath());
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<no file>");
        const QString protoc = QStandardPaths::findExecutable(QStringLiteral("protoc"));
        EXPECT_FALSE(protoc.isEmpty()) << "protoc is needed to read the stored list";
        QProcess process;
        process.start(protoc, {QStringLiteral("-I"), orv::test::sourceDir() + QStringLiteral("/engine/schema/proto"),
                               QStringLiteral("--decode=AudioData"), QStringLiteral("AudioTrackSlice.proto")});
        process.write(file.readAll());
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    AudioData stored()
    {
        AudioData data;
        QFile file(dataPath());
        if (file.open(QIODevice::ReadOnly))
            EXPECT_TRUE(data.ParseFromString(file.readAll().toStdString()));
        return data;
    }

    QTemporaryDir folder;
    std::unique_ptr<PaintContext> context;
    std::unique_ptr<ActionManager> actions;
    std::unique_ptr<Manager> manager;
};

// ---------------------------------------------------------------- JSON

TEST_F(AudioActionsTest, EveryActionTypeReadsBackFromItsTextWithTheSameValues)
{
    OrvAudioTrackSlice* before = slice(QStringLiteral("a"), 1.25, 3.5, 2);
    before->setVolume(0.75);
    before->setAudioStartTime(0.5);
    before->setIndex(7);
    before->setDel(true);
    before->setMaxWaveValue(0.3f);
    before->setAudioTotalDuration(12.125);
    OrvAudioTrackSlice* after = slice(QStringLiteral("b"), 4.75, 1.5, 1);

    Manager::AddAction add;
    add.newSlice = after;
    Manager::ChangeVolumeAction volume;
    volume.oldSlice = before;
    volume.oldVolume = 0.75;
    volume.newVolume = 1.5;
    Manager::DeleteAction del;
    del.oldSlice = before;
    Manager::ClipAction clip;
    clip.oldSlice = before;
    clip.newSlice = after;
    clip.newStartTime = 2.5;
    clip.newAudioStartTime = 1.75;
    clip.newDuration = 2.25;
    clip.oldStartTime = 1.25;
    clip.oldAudioStartTime = 0.5;
    clip.oldDuration = 3.5;
    clip.oldDurationClipped = 1.25;
    Manager::CopyAction copy;
    copy.oldSlice = before;
    copy.newSlice = after;
    Manager::MoveAction move;
    move.oldSlice = before;
    move.oldStartTime = 1.25;
    move.newStartTime = 6.5;
    move.oldTrackIndex = 2;
    move.newTrackIndex = 5;
    Manager::ChangeSizeAction size;
    size.oldSlice = before;
    size.oldStartTime = 1.25;
    size.newStartTime = 1.5;
    size.oldAudioStartTime = 0.5;
    size.newAudioStartTime = 0.75;
    size.oldDuration = 3.5;
    size.newDuration = 3.25;

    const struct {
        Manager::AnimAudioBaseAction* action;
        int type;
        QStringList fields;
    } cases[] = {
        {&add, 1, {}},
        {&volume, 2, {"oldVolume", "newVolume"}},
        {&del, 3, {}},
        {&clip, 4,
         {"newStartTime", "newAudioStartTime", "newDuration", "oldStartTime", "oldAudioStartTime", "oldDuration",
          "oldDurationClipped"}},
        {&copy, 5, {}},
        {&move, 6, {"oldStartTime", "newStartTime", "oldTrackIndex", "newTrackIndex"}},
        {&size, 7, {"oldStartTime", "newStartTime", "oldAudioStartTime", "newAudioStartTime", "oldDuration", "newDuration"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Manager::actionType(c.action), c.type);
        const QString text = manager->actionToJson(c.action);
        // Indented JSON, as the history stores it.
        EXPECT_TRUE(text.contains(QLatin1Char('\n')));
        const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
        QStringList keys = c.fields;
        if (c.action->oldSlice)
            keys << QStringLiteral("oldSlice");
        if (c.action->newSlice)
            keys << QStringLiteral("newSlice");
        QStringList written = o.keys();
        keys.sort();
        written.sort();
        EXPECT_EQ(written, keys);

        std::unique_ptr<Manager::AnimAudioBaseAction> back(manager->actionFromJson(c.type, text));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Manager::actionType(back.get()), c.type);
        EXPECT_EQ(manager->actionToJson(back.get()), text);
        ASSERT_EQ(back->oldSlice != nullptr, c.action->oldSlice != nullptr);
        ASSERT_EQ(back->newSlice != nullptr, c.action->newSlice != nullptr);
        if (back->oldSlice)
            EXPECT_EQ(valuesOf(back->oldSlice), valuesOf(c.action->oldSlice));
        if (back->newSlice)
            EXPECT_EQ(valuesOf(back->newSlice), valuesOf(c.action->newSlice));
    }
    // The added fields themselves came back.
    std::unique_ptr<Manager::AnimAudioBaseAction> clipBack(manager->actionFromJson(4, manager->actionToJson(&clip)));
    auto* c = dynamic_cast<Manager::ClipAction*>(clipBack.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->newStartTime, 2.5);
    EXPECT_EQ(c->newAudioStartTime, 1.75);
    EXPECT_EQ(c->newDuration, 2.25);
    EXPECT_EQ(c->oldDurationClipped, 1.25);
    std::unique_ptr<Manager::AnimAudioBaseAction> moveBack(manager->actionFromJson(6, manager->actionToJson(&move)));
    auto* m = dynamic_cast<Manager::MoveAction*>(moveBack.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->newTrackIndex, 5);
    EXPECT_EQ(m->oldTrackIndex, 2);
    EXPECT_EQ(m->newStartTime, 6.5);
}

TEST_F(AudioActionsTest, UnknownTypesGiveNoActionAndBrokenTextGivesAnEmptyOne)
{
    const QString text = QStringLiteral("{\"newSlice\": {\"uid\": \"x\"}}");
    for (int type : {0, 8, 9, -1})
        EXPECT_EQ(manager->actionFromJson(type, text), nullptr) << type;

    std::unique_ptr<Manager::AnimAudioBaseAction> broken(manager->actionFromJson(6, QStringLiteral("{not json")));
    ASSERT_NE(broken, nullptr);
    auto* move = dynamic_cast<Manager::MoveAction*>(broken.get());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->oldSlice, nullptr);
    EXPECT_EQ(move->newSlice, nullptr);
    EXPECT_EQ(move->newStartTime, 0);
    EXPECT_EQ(move->newTrackIndex, 0);

    // Applying it changes nothing but still stores the list.
    setList({slice(QStringLiteral("a"), 1, 2)});
    manager->redoAction(broken.get());
    EXPECT_EQ(uids(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(list()[0]->getStartTime(), 1);
    EXPECT_EQ(stored().audiotracksliceinfos_size(), 1);
}

TEST_F(AudioActionsTest, WavesOfTheTextAreReadWhenTheSliceHasNone)
{
    const QByteArray text = R"({"newSlice": {"uid": "w", "audioFileName": "w.aac",
        "waves": [{"startSec": 0, "endSec": 1.5, "waveData": [0.25, 0.5]},
                  {"startSec": 1.5, "endSec": 3, "waveData": [0.75]}]}})";
    std::unique_ptr<Manager::AnimAudioBaseAction> add(manager->actionFromJson(1, QString::fromUtf8(text)));
    ASSERT_NE(add, nullptr);
    ASSERT_NE(add->newSlice, nullptr);
    QList<IOrvAudioWave*>& waves = add->newSlice->getWaves();
    ASSERT_EQ(waves.size(), 2);
    EXPECT_EQ(waves[0]->getEndSec(), 1.5);
    ASSERT_EQ(waves[0]->getDataLen(), 2);
    EXPECT_FLOAT_EQ(waves[0]->getWaveData()[1], 0.5f);
    EXPECT_FLOAT_EQ(waves[1]->getWaveData()[0], 0.75f);
    std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
    // The context owns the waves; no view is current, so its cache is untouched.
    EXPECT_EQ(context->audioWaves.count(waves[0]), 1u);
    EXPECT_EQ(context->audioWaves.count(waves[1]), 1u);
    EXPECT_TRUE(context->sliceWaves.isEmpty());
    // The text never carries waves.
    EXPECT_FALSE(manager->sliceToJson(add->newSlice).contains(QStringLiteral("waves")));
}

TEST_F(AudioActionsTest, AStoredNameThatLeavesTheAudioFolderOrAStoredPcmPathIsNotTaken)
{
    const struct {
        const char* name;
        bool kept;
    } cases[] = {
        {"voice.aac", true},     {"rec 1.m4a", true},          {"../voice.aac", false}, {"a/b.aac", false},
        {"..\\x.aac", false},    {"/etc/passwd", false},        {"..", false},           {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject sliceObject{{"uid", "u"},
                                {"audioFileName", QString::fromUtf8(c.name)},
                                {"pcmAudioFilePath", "/tmp/elsewhere/secret.pcm"}};
        const QString text = QString::fromUtf8(QJsonDocument(QJsonObject{{"newSlice", sliceObject}}).toJson());
        std::unique_ptr<Manager::AnimAudioBaseAction> add(manager->actionFromJson(1, text));
        ASSERT_NE(add, nullptr);
        ASSERT_NE(add->newSlice, nullptr);
        EXPECT_EQ(add->newSlice->getAudioFileName(), c.kept ? QString::fromUtf8(c.name) : QString());
        EXPECT_TRUE(add->newSlice->pcmAudioFilePath().isEmpty());
    }
}

TEST_F(AudioActionsTest, SlicesReadFromATextBelongToTheContextWhetherAStepTakesThemOrNot)
{
    OrvAudioTrackSlice* live = slice(QStringLiteral("a"), 0, 2);
    setList({live});
    Manager::ChangeVolumeAction volume;
    volume.oldSlice = snapshot(live);
    volume.newSlice = snapshot(live);
    volume.oldVolume = 1;
    volume.newVolume = 0.5;
    BaseAction record;
    record.set_actiontype(2);
    record.set_actionjson(manager->actionToJson(&volume).toStdString());
    qsizetype before = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
        before = context->audioSliceRegistry.size();
    }
    // No view is current: nothing else would own what the step reads.
    manager->redoRecord(&record);
    EXPECT_EQ(live->getVolume(), 0.5);
    std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
    EXPECT_EQ(context->audioSliceRegistry.size(), before + 2);
    for (OrvAudioTrackSlice* s : context->audioSliceRegistry)
        EXPECT_EQ(s->owner(), context.get());
}

// ---------------------------------------------------------------- applying

TEST_F(AudioActionsTest, EachTypeAppliesForwardsAndBackwards)
{
    struct Case {
        const char* name;
        std::function<Manager::AnimAudioBaseAction*(AudioActionsTest&, OrvAudioTrackSlice* a)> make;
        QStringList afterRedo;
        std::function<void(OrvAudioTrackSlice* a, const QList<OrvAudioTrackSlice*>& l)> checkRedo;
        QStringList afterUndo;
        std::function<void(OrvAudioTrackSlice* a, const QList<OrvAudioTrackSlice*>& l)> checkUndo;
    };
    const Case cases[] = {
        {"add",
         [](AudioActionsTest& t, OrvAudioTrackSlice*) {
             auto* x = new Manager::AddAction;
             x->newSlice = t.slice(QStringLiteral("n"), 5, 1);
             return x;
         },
         {"a", "b", "n"}, nullptr, {"a", "b"}, nullptr},
        {"volume",
         [](AudioActionsTest& t, OrvAudioTrackSlice* a) {
             auto* x = new Manager::ChangeVolumeAction;
             x->oldSlice = t.snapshot(a);
             x->oldVolume = 1;
             x->newVolume = 0.25;
             return x;
         },
         {"a", "b"}, [](OrvAudioTrackSlice* a, auto&) { EXPECT_EQ(a->getVolume(), 0.25); }, {"a", "b"},
         [](OrvAudioTrackSlice* a, auto&) { EXPECT_EQ(a->getVolume(), 1); }},
        {"delete",
         [](AudioActionsTest& t, OrvAudioTrackSlice* a) {
             auto* x = new Manager::DeleteAction;
             x->oldSlice = t.snapshot(a);
             return x;
         },
         // Undo puts a copy at the end, not at the former place.
         {"b"}, nullptr, {"b", "a"},
         [](OrvAudioTrackSlice* a, const QList<OrvAudioTrackSlice*>& l) {
             EXPECT_NE(l[1], a);
             EXPECT_EQ(l[1]->getStartTime(), 1);
             EXPECT_EQ(l[1]->getDuration(), 4);
             EXPECT_EQ(l[1]->getAudioFileName(), QStringLiteral("a.aac"));
         }},
        {"clip",
         [](AudioActionsTest& t, OrvAudioTrackSlice* a) {
             auto* x = new Manager::ClipAction;
             x->oldSlice = t.snapshot(a);
             x->newSlice = t.slice(QStringLiteral("a2"), 0, 0);
             x->oldStartTime = 1;
             x->oldAudioStartTime = 0;
             x->oldDuration = 4;
             x->oldDurationClipped = 1.5;
             x->newStartTime = 2.5;
             x->newAudioStartTime = 1.5;
             x->newDuration = 2.5;
             return x;
         },
         {"a", "b", "a2"},
         [](OrvAudioTrackSlice* a, const QList<OrvAudioTrackSlice*>& l) {
             EXPECT_EQ(a->getDuration(), 1.5);
             EXPECT_EQ(l[2]->getStartTime(), 2.5);
             EXPECT_EQ(l[2]->getAudioStartTime(), 1.5);
             EXPECT_EQ(l[2]->getDuration(), 2.5);
         },
         {"a", "b"}, [](OrvAudioTrackSlice* a, auto&) { EXPECT_EQ(a->getDuration(), 4); }},
        {"copy",
         [](AudioActionsTest& t, OrvAudioTrackSlice* a) {
             auto* x = new Manager::CopyAction;
             x->oldSlice = t.snapshot(a);
             x->newSlice = t.slice(QStringLiteral("c"), 8, 4);
             return x;
         },
         {"a", "b", "c"}, nullptr, {"a", "b"}, nullptr},
        {"move",
         [](AudioActionsTest& t, OrvAudioTrackSlice* a) {
             auto* x = new Manager::MoveAction;
             x->oldSlice = t.snapshot(a);
             x->oldStartTime = 1;
             x->newStartTime = 7;
             x->oldTrackIndex = 0;
             x->newTrackIndex = 3;
             return x;
         },
         {"a", "b"},
         [](OrvAudioTrackSlice* a, auto&) {
             EXPECT_EQ(a->getStartTime(), 7);
             EXPECT_EQ(a->getTrackIndex(), 3);
         },
         {"a", "b"},
         [](OrvAudioTrackSlice* a, auto&) {
             EXPECT_EQ(a->getStartTime(), 1);
             EXPECT_EQ(a->getTrackIndex(), 0);
         }},
        {"size",
         [](AudioActionsTest& t, OrvAudioTrackSlice* a) {
             auto* x = new Manager::ChangeSizeAction;
             x->oldSlice = t.snapshot(a);
             x->oldStartTime = 1;
             x->newStartTime = 1.5;
             x->oldAudioStartTime = 0;
             x->newAudioStartTime = 0.5;
             x->oldDuration = 4;
             x->newDuration = 3;
             return x;
         },
         {"a", "b"},
         [](OrvAudioTrackSlice* a, auto&) {
             EXPECT_EQ(a->getStartTime(), 1.5);
             EXPECT_EQ(a->getAudioStartTime(), 0.5);
             EXPECT_EQ(a->getDuration(), 3);
         },
         {"a", "b"},
         [](OrvAudioTrackSlice* a, auto&) {
             EXPECT_EQ(a->getStartTime(), 1);
             EXPECT_EQ(a->getAudioStartTime(), 0);
             EXPECT_EQ(a->getDuration(), 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrvAudioTrackSlice* a = slice(QStringLiteral("a"), 1, 4);
        OrvAudioTrackSlice* b = slice(QStringLiteral("b"), 6, 2, 1);
        setList({a, b});
        std::unique_ptr<Manager::AnimAudioBaseAction> made(c.make(*this, a));
        // Applied both ways straight, and again from its stored text.
        for (bool fromText : {false, true}) {
            SCOPED_TRACE(fromText ? "from text" : "direct");
            BaseAction record;
            record.set_actiontype(Manager::actionType(made.get()));
            record.set_actionjson(manager->actionToJson(made.get()).toStdString());
            if (fromText)
                manager->redoRecord(&record);
            else
                manager->redoAction(made.get());
            EXPECT_EQ(uids(), c.afterRedo);
            if (c.checkRedo)
                c.checkRedo(a, list());
            EXPECT_EQ(stored().audiotracksliceinfos_size(), c.afterRedo.size());
            if (fromText)
                manager->undoRecord(&record);
            else
                manager->undoAction(made.get());
            EXPECT_EQ(uids(), c.afterUndo);
            if (c.checkUndo)
                c.checkUndo(a, list());
            EXPECT_EQ(stored().audiotracksliceinfos_size(), c.afterUndo.size());
            setList({a, b});
            a->setVolume(1);
            a->setStartTime(1);
            a->setAudioStartTime(0);
            a->setDuration(4);
            a->setTrackIndex(0);
        }
    }
}

TEST_F(AudioActionsTest, ASliceNoLongerListedIsSkipped)
{
    OrvAudioTrackSlice* a = slice(QStringLiteral("a"), 1, 4);
    setList({a});
    Manager::MoveAction move;
    move.oldSlice = slice(QStringLiteral("gone"), 1, 4);
    move.newStartTime = 9;
    manager->redoAction(&move);
    EXPECT_EQ(a->getStartTime(), 1);
    EXPECT_EQ(uids(), QStringList{QStringLiteral("a")});
}

// ---------------------------------------------------------------- audio.dat

TEST_F(AudioActionsTest, TheListIsStoredAfterEveryStepAndTheFileGoesWithTheLastSlice)
{
    OrvAudioTrackSlice* a = slice(QStringLiteral("a"), 1.5, 4.25, 2);
    a->setVolume(0.5);
    a->setAudioStartTime(0.75);
    a->setDel(true);
    setList({a});
    Manager::AddAction add;
    add.newSlice = slice(QStringLiteral("b"), 6, 2, 1);
    manager->redoAction(&add);

    const QString text = storedText();
    EXPECT_TRUE(text.contains(QStringLiteral("uid: \"a\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("uid: \"b\""))) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("uid: \"a\"")), text.indexOf(QStringLiteral("uid: \"b\"")));
    const AudioData data = stored();
    ASSERT_EQ(data.audiotracksliceinfos_size(), 2);
    const AudioTrackSliceModel& m = data.audiotracksliceinfos(0);
    EXPECT_EQ(m.uid(), "a");
    EXPECT_EQ(m.volume(), 0.5);
    EXPECT_EQ(m.audioname(), "Audio a");
    EXPECT_EQ(m.audiofilename(), "a.aac");
    EXPECT_EQ(m.starttime(), 1.5);
    EXPECT_EQ(m.audiostarttime(), 0.75);
    EXPECT_EQ(m.duration(), 4.25);
    EXPECT_EQ(m.trackindex(), 2);
    // Deleted slices are stored too.
    EXPECT_TRUE(m.isdel());
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("audioTmp.dat"))));

    // Undoing the adds down to an empty list removes the file.
    manager->undoAction(&add);
    EXPECT_EQ(stored().audiotracksliceinfos_size(), 1);
    Manager::AddAction first;
    first.newSlice = snapshot(a);
    manager->undoAction(&first);
    EXPECT_TRUE(list().isEmpty());
    EXPECT_FALSE(QFile::exists(dataPath()));
}

TEST_F(AudioActionsTest, WithoutPathsNothingIsWrittenAndAFailedWriteKeepsTheOldFile)
{
    setList({slice(QStringLiteral("a"), 0, 1)});
    Manager unset(context.get(), &context->audioSlices);
    unset.saveAudioData();
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());

    manager->saveAudioData();
    ASSERT_EQ(stored().audiotracksliceinfos_size(), 1);
    // The temporary file cannot be made: its folder does not exist.
    manager->setAudioDataPaths(dataPath(), folder.filePath(QStringLiteral("missing/audioTmp.dat")));
    setList({slice(QStringLiteral("a"), 0, 1), slice(QStringLiteral("b"), 0, 1)});
    manager->saveAudioData();
    EXPECT_EQ(stored().audiotracksliceinfos_size(), 1);
}

// ---------------------------------------------------------------- recording

TEST_F(AudioActionsTest, RecordingFilesOneUndoableStepWithTheTextAndStoresTheList)
{
    OrvAudioTrackSlice* a = slice(QStringLiteral("a"), 1, 4);
    setList({a});
    Manager::MoveAction move;
    move.oldSlice = snapshot(a);
    move.oldStartTime = 1;
    move.newStartTime = 3;
    a->setStartTime(3);
    const QString text = manager->actionToJson(&move);
    manager->recordAction(&move, text);

    ASSERT_TRUE(actions->canUndo(0));
    const KeyActionLists* lists = actions->listsOf(0);
    ASSERT_EQ(lists->undo.size(), 1u);
    ActionFragment* step = lists->undo.back();
    ASSERT_NE(step->action, nullptr);
    BaseAction record;
    bool found = step->action->UnpackTo(&record);
    if (!found) {
        PaintMsg envelope;
        ASSERT_TRUE(step->action->UnpackTo(&envelope));
        found = envelope.msg().UnpackTo(&record);
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(record.actiontype(), 6);
    EXPECT_EQ(QString::fromStdString(record.actionjson()), text);
    // Recording does not apply the edit again.
    EXPECT_EQ(a->getStartTime(), 3);
    ASSERT_EQ(stored().audiotracksliceinfos_size(), 1);
    EXPECT_EQ(stored().audiotracksliceinfos(0).starttime(), 3);

    // The filed record undoes and redoes the move.
    manager->undoRecord(&record);
    EXPECT_EQ(a->getStartTime(), 1);
    manager->redoRecord(&record);
    EXPECT_EQ(a->getStartTime(), 3);
    manager->undoRecord(nullptr);
    EXPECT_EQ(a->getStartTime(), 3);
}

TEST_F(AudioActionsTest, RemoveSliceTakesOutOnlyThatObject)
{
    OrvAudioTrackSlice* a = slice(QStringLiteral("a"), 0, 1);
    OrvAudioTrackSlice* twin = slice(QStringLiteral("a"), 0, 1);
    setList({a, twin, a});
    manager->removeSlice(a);
    EXPECT_EQ(list(), (QList<OrvAudioTrackSlice*>{twin, a}));
}

// ---------------------------------------------------------------- snapshots

TEST_F(AudioActionsTest, SnapshotsListEverySliceInOrderAndAreFiledBare)
{
    AudioDataPC data;
    // Before the view hands its list over there is nothing to take.
    setList({slice(QStringLiteral("a"), 1, 2)});
    actions->fillOldAudioSlices(&data);
    EXPECT_EQ(data.oldaudiotracksliceinfos_size(), 0);

    actions->setAudioSliceLists(&context->audioSlices, nullptr);
    OrvAudioTrackSlice* b = slice(QStringLiteral("b"), 3.5, 1.25, 2);
    b->setVolume(0.5);
    b->setAudioStartTime(0.25);
    b->setDel(true);
    setList({list()[0], b});
    actions->fillOldAudioSlices(&data);
    b->setStartTime(4.5);
    actions->fillNewAudioSlices(&data);
    ASSERT_EQ(data.oldaudiotracksliceinfos_size(), 2);
    ASSERT_EQ(data.newaudiotracksliceinfos_size(), 2);
    EXPECT_EQ(data.oldaudiotracksliceinfos(0).uid(), "a");
    const AudioTrackSliceModel& old = data.oldaudiotracksliceinfos(1);
    EXPECT_EQ(old.uid(), "b");
    EXPECT_EQ(old.volume(), 0.5);
    EXPECT_EQ(old.audioname(), "Audio b");
    EXPECT_EQ(old.audiofilename(), "b.aac");
    EXPECT_EQ(old.starttime(), 3.5);
    EXPECT_EQ(old.audiostarttime(), 0.25);
    EXPECT_EQ(old.duration(), 1.25);
    EXPECT_EQ(old.trackindex(), 2);
    EXPECT_TRUE(old.isdel());
    EXPECT_EQ(data.newaudiotracksliceinfos(1).starttime(), 4.5);

    data.set_actionname("move");
    ActionFragment* fragment = actions->addAudioAction(data);
    ASSERT_NE(fragment, nullptr);
    EXPECT_TRUE(fragment->rect.isEmpty());
    ASSERT_TRUE(fragment->action->Is<AudioDataPC>());
    AudioDataPC back;
    ASSERT_TRUE(fragment->action->UnpackTo(&back));
    EXPECT_EQ(back.SerializeAsString(), data.SerializeAsString());
    ASSERT_TRUE(actions->canUndo(0));
    EXPECT_EQ(actions->listsOf(0)->undo.back(), fragment);
}

} // namespace
