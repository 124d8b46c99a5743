// An animation draft's timeline on a real view: a new animation draft
// starts with a track and a frame to draw into; the timeline is written to
// anim.dat by the real save and comes back the same, with each frame's
// pixels, when the draft is opened again on a new view; a truncated record
// or one whose list cannot be made leaves the rest of the draft to open;
// closing the view ends every object of the timeline.
#include "draft_open_fixture.h"

#include "ActionManager.h"
#include "AnimController.h"
#include "AnimData.pb.h"
#include "AnimServices.h"
#include "DrawInfo.h"
#include "FrameContentList.h"
#include "LayersFrameContentList.h"
#include "OrvAudioTrackSlice.h"
#include "PaintEngine.h"
#include "Track.h"
#include "KeyActionLists.h"
#include "LayerIds.h"
#include "stroke_test_brush.h"

#include <QMutex>
#include <QRegularExpression>

#include <chrono>
#include <future>

namespace {

constexpr int kTimelineWaitMs = 60000;
constexpr int kRate = 10;
constexpr float kSeconds = 2.0f;

// Log lines of the animation and view categories, kept while a test runs.
// Every engine thread logs: the list is only touched under the lock.
QMutex g_linesMutex;
QStringList* g_lines = nullptr;
QtMessageHandler g_previous = nullptr;
void keepLine(QtMsgType type, const QMessageLogContext& where, const QString& text)
{
    {
        QMutexLocker lock(&g_linesMutex);
        if (g_lines)
            g_lines->append(QString::fromUtf8(where.category ? where.category : "") + QLatin1String(": ") + text);
    }
    if (g_previous)
        g_previous(type, where, text);
}

class DraftTimelineTest : public DraftOpenTest {
protected:
    void SetUp() override
    {
        DraftOpenTest::SetUp();
        // The engine library installs these as it loads; the view tests link
        // its parts alone.
        savedServices = drawInfoServices();
        installAnimServices();
        {
            QMutexLocker lock(&g_linesMutex);
            g_lines = &lines;
        }
        g_previous = qInstallMessageHandler(keepLine);
    }
    void TearDown() override
    {
        qInstallMessageHandler(g_previous);
        {
            QMutexLocker lock(&g_linesMutex);
            g_lines = nullptr;
        }
        DraftOpenTest::TearDown();
        drawInfoServices() = savedServices;
    }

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

    DraftEntity* newAnimationDraft()
    {
        NewDraftParams params;
        params.width = kW;
        params.height = kH;
        params.isAnimDraft = true;
        params.animFrameRate = kRate;
        params.animTimeSec = kSeconds;
        drafts.emplace_back(DraftEntity::createNew(params));
        DraftEntity* draft = drafts.back().get();
        draft->autoDrawData.set_bgcolor(int32_t(0xFFFFFFFFu));
        return draft;
    }

    // The draft folder opened again as a stored draft from its info record.
    DraftEntity* reopened(DraftEntity* saved)
    {
        ExportDraftInfo info;
        QFile file(saved->getFilePath(QStringLiteral("info")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(info.ParseFromString(file.readAll().toStdString()));
        drafts.emplace_back(DraftEntity::fromFolderInfo(QFileInfo(saved->folderPath).fileName(), info));
        return drafts.back().get();
    }

    bool save() { return orv::test::fullSaveOnIOThread(view, false, true, true, kTimelineWaitMs).saved; }

    AnimController* timeline() const { return view->animController.get(); }

    // Render thread: makes the frame active and fills its active layer.
    void paintFrame(Track* track, int frame, uint32_t argb)
    {
        AnimController* c = timeline();
        c->setActiveTrackAndFrame(track, frame, true, false);
        LayerManager* layers = view->context->layerManager;
        Layer* layer = layers->getActiveLayer(0);
        ASSERT_NE(layer, nullptr) << "frame " << frame;
        OrvCanvas* canvas = layer->getCanvas(false);
        canvas->fillColor(argb);
        canvas->setModified(true);
        layer->setContentRect(OrvRect(0, 0, float(kW), float(kH)));
    }

    // The composed canvas at its centre with the frame of the track active.
    std::array<int, 4> shownAt(const QString& trackId, int frame)
    {
        EXPECT_TRUE(runOnRenderThread(view, [&] {
            AnimController* c = timeline();
            c->setActiveTrackAndFrame(c->getTrack(trackId), frame, true, false);
        }));
        const QByteArray composed = orv::test::composeFrame(view, kW, kH);
        if (composed.size() != kW * kH * 4)
            return {-1, -1, -1, -1};
        return compositeAt(composed, kW / 2, kH / 2);
    }

    static AnimData storedRecord(DraftEntity* draft)
    {
        AnimData record;
        QFile file(draft->getFilePath(QStringLiteral("anim.dat")));
        if (file.open(QIODevice::ReadOnly))
            record.ParseFromString(file.readAll().toStdString());
        return record;
    }

    bool logged(const QRegularExpression& pattern) const
    {
        for (const QString& line : keptLines()) {
            if (pattern.match(line).hasMatch())
                return true;
        }
        return false;
    }

    QStringList keptLines() const
    {
        QMutexLocker lock(&g_linesMutex);
        return lines;
    }
    void clearLines()
    {
        QMutexLocker lock(&g_linesMutex);
        lines.clear();
    }

    DrawInfoServices savedServices;
    QStringList lines; // under g_linesMutex
    orv::test::PaintingBrushLibrary paintingBrushes;
};

// Fields that are written but not read back: the version and the writers'
// canvas key and user.
void clearUnread(AnimData& data)
{
    data.clear_ver();
    for (AnimTrackData& track : *data.mutable_tracklist()) {
        track.clear_key();
        track.clear_userid();
        for (AnimFrameContentListNodeData& node : *track.mutable_framecontentlistnodes()) {
            node.mutable_framecontentlistdata()->clear_key();
            node.mutable_framecontentlistdata()->clear_userid();
        }
    }
}

TEST_F(DraftTimelineTest, ANewAnimationDraftStartsWithATrackAndAFrameToDrawInto)
{
    DraftEntity* draft = newAnimationDraft();
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    bool ok = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(view->context->timeline, c);
        EXPECT_EQ(c->frameRate, kRate);
        EXPECT_FLOAT_EQ(c->totalTimeSec, kSeconds);
        EXPECT_EQ(c->width, kW);
        ASSERT_EQ(c->tracks.size(), 1);
        EXPECT_EQ(c->defaultTrack, c->tracks[0]);
        EXPECT_EQ(c->activeTrack, c->tracks[0]);
        EXPECT_EQ(c->activeFrameIndex, 0);
        auto* frame = dynamic_cast<LayersFrameContentList*>(c->frameContentListAt(c->tracks[0]->id, 0));
        ASSERT_NE(frame, nullptr);
        // Drawing goes into the frame's group, and nothing of it is undoable.
        Layer* layer = view->context->layerManager->getActiveLayer(0);
        ASSERT_NE(layer, nullptr);
        LayerOrGroupItem* active = view->context->layerManager->getActiveItem(0);
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->parent, frame->rootGroup);
        EXPECT_FALSE(view->context->actionManager->canUndo(0));
        EXPECT_FLOAT_EQ(view->getLayerCount(0, false), 1.0f + 2.0f);
        // What taking the timeline installs is in place.
        int installed = 0;
        for (const orv::seams::Seam& seam : orv::seams::kSeams) {
            if (seam.installer == "OrvGLView::initAnimController") {
                EXPECT_TRUE(orv::seams::isInstalled(*view, seam.name)) << std::string(seam.name);
                ++installed;
            }
        }
        EXPECT_GE(installed, 2);
        ok = true;
    }));
    EXPECT_TRUE(ok);
    // The new draft's first save wrote the timeline.
    EXPECT_TRUE(QFileInfo(draft->getFilePath(QStringLiteral("anim.dat"))).size() > 0);
    EXPECT_EQ(storedRecord(draft).tracklist_size(), 1);
}

TEST_F(DraftTimelineTest, EachFrameKeepsItsActiveLayerAndFindsItsLayers)
{
    DraftEntity* draft = newAnimationDraft();
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    bool ok = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        LayerManager* layers = view->context->layerManager;
        Track* track = c->tracks[0];
        auto* first = dynamic_cast<LayersFrameContentList*>(c->frameContentListAt(track->id, 0));
        ASSERT_NE(first, nullptr);
        LayerOrGroupItem* bottom = layers->getActiveItem(0);
        ASSERT_NE(bottom, nullptr);
        // A second layer drawn in this frame lands in its group.
        LayerOrGroupItem* top = view->addLayer(0, 0, 0, QString(), false, OrvGLView::kTreeEditVersion, false, true);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->parent, first->rootGroup);
        EXPECT_EQ(c->layerAndRootIdMap.value(top->getId()), first->rootGroup->getId());
        EXPECT_EQ(c->getLayersFrameContentList(top->getId()), first);
        EXPECT_EQ(c->getLayersFrameContentList(QStringLiteral("no-such-layer")), nullptr);

        // The bottom layer made active, another frame shown, then this one.
        layers->setActiveItem(0, bottom);
        EXPECT_EQ(c->activeLayerIdOfRoot(first->rootGroup->getId()), bottom->getId());
        LayersFrameContentList* later = c->getOrCreateLayersFrameContentList(QString(), nullptr, QString(), QString(), 1);
        ASSERT_NE(later, nullptr);
        ASSERT_TRUE(c->insertFrameContentListAt(track, 4, later));
        c->setActiveTrackAndFrame(track, 4, true, false);
        ASSERT_NE(layers->getActiveItem(0), nullptr);
        EXPECT_EQ(layers->getActiveItem(0)->parent, later->rootGroup);
        c->setActiveTrackAndFrame(track, 0, true, false);
        EXPECT_EQ(layers->getActiveItem(0), bottom);
        EXPECT_EQ(c->allRootGroups(), (QList<LayerOrGroupItem*>{first->rootGroup, later->rootGroup}));
        ok = true;
    }));
    EXPECT_TRUE(ok);
}

TEST_F(DraftTimelineTest, ATimelineSavedAndOpenedAgainComesBackWithItsFramesPixels)
{
    DraftEntity* draft = newAnimationDraft();
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();

    // Pictures at 0 and 3 with a gap between, an empty track, and a sound
    // track holding a slice from frame 2.
    QString pictures, empty, sounds, soundListId;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        Track* first = c->tracks[0];
        pictures = first->id;
        LayersFrameContentList* later = c->getOrCreateLayersFrameContentList(QString(), nullptr, QString(), QString(), 1);
        ASSERT_NE(later, nullptr);
        ASSERT_TRUE(c->insertFrameContentListAt(first, 3, later));
        Track* gap = c->getOrCreateTrack(QString());
        c->insertTrackAfter(gap, pictures);
        empty = gap->id;
        Track* audio = c->getOrCreateTrack(QString());
        c->insertTrackAfter(audio, empty);
        sounds = audio->id;
        OrvAudioTrackSlice* slice = OrvAudioTrackSlice::create(1, 0.2, 0.5, QStringLiteral("voice.m4a"), 0.5f, {});
        ASSERT_NE(slice, nullptr);
        SoundFrameContentList* sound =
            view->context->createSoundFrameContentList(slice, slice->getUid(), c->frameRate, 0);
        ASSERT_NE(sound, nullptr);
        soundListId = sound->id;
        ASSERT_TRUE(c->insertFrameContentListAt(audio, 2, sound));
        paintFrame(first, 0, 0xFFC81E1Eu);
        paintFrame(first, 3, 0xFF1E32C8u);
        c->setActiveTrackAndFrame(first, 3, true, false);
        c->setLayerRootId(QStringLiteral("x"), QStringLiteral("y"));
        c->playIntervalStartTime = 1;
        c->playIntervalEndTime = 4;
        c->setEnablePlayInterval(true);
    }));
    EXPECT_EQ(shownAt(pictures, 0), (std::array<int, 4>{200, 30, 30, 255}));
    EXPECT_EQ(shownAt(pictures, 3), (std::array<int, 4>{30, 50, 200, 255}));
    ASSERT_TRUE(runOnRenderThread(view, [&] { timeline()->setActiveTrackAndFrame(timeline()->getTrack(pictures), 3, true, false); }));

    ASSERT_TRUE(save()) << errorText().toStdString();
    AnimData live;
    ASSERT_TRUE(runOnRenderThread(view, [&] { timeline()->toAnimData(live); }));
    AnimData stored = storedRecord(draft);
    ASSERT_EQ(stored.tracklist_size(), 3);
    EXPECT_EQ(stored.tracklist(0).framecontentlistnodes_size(), 2);
    EXPECT_EQ(stored.tracklist(0).framecontentlistnodes(1).distancebefore(), 2);
    EXPECT_EQ(stored.tracklist(1).framecontentlistnodes_size(), 0);
    ASSERT_EQ(stored.tracklist(2).framecontentlistnodes_size(), 1);
    EXPECT_EQ(stored.tracklist(2).framecontentlistnodes(0).distancebefore(), 2);
    std::string diff;
    google::protobuf::util::MessageDifferencer differencer;
    differencer.ReportDifferencesToString(&diff);
    EXPECT_TRUE(differencer.Compare(live, stored)) << diff;

    // A new view opens the saved folder as a stored draft.
    freshView();
    DraftEntity* again = reopened(draft);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(open(again));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    AnimData restored;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        ASSERT_NE(c, nullptr);
        c->toAnimData(restored);
        ASSERT_EQ(c->tracks.size(), 3);
        EXPECT_EQ(c->getActiveTrackId(), pictures);
        EXPECT_EQ(c->activeFrameIndex, 3);
        EXPECT_EQ(c->frameContentListAt(empty, 0), nullptr);
        EXPECT_EQ(c->getFrameContentListRange(c->frameContentListAt(sounds, 2)), (AnimController::Range{2, 7}));
        EXPECT_EQ(c->frameContentListAt(sounds, 2)->id, soundListId);
        // The host's settings hold for the reopened draft: its onion skin is
        // off, so no onion frames are drawn into the gap below.
        EXPECT_TRUE(view->context->draft->isAnimDraft);
        EXPECT_FALSE(c->onionSkinEnable);
    }));
    clearUnread(stored);
    clearUnread(restored);
    EXPECT_TRUE(differencer.Compare(stored, restored)) << diff;
    EXPECT_EQ(shownAt(pictures, 0), (std::array<int, 4>{200, 30, 30, 255}));
    EXPECT_EQ(shownAt(pictures, 3), (std::array<int, 4>{30, 50, 200, 255}));
    // The gap shows no picture: the white background alone.
    EXPECT_EQ(shownAt(pictures, 1), (std::array<int, 4>{255, 255, 255, 255}));
}

// An animation whose frame layer files are all cut in half is refused as a
// still draft with damaged layers is, and its files stay as they were: it
// never opens as an empty timeline that an auto-save would write over.
TEST_F(DraftTimelineTest, AnAnimationWhoseFrameLayersAllFailToReadIsRefusedAndKeepsItsFiles)
{
    DraftEntity* draft = newAnimationDraft();
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        Track* first = c->tracks[0];
        for (int frame = 1; frame < 3; ++frame) {
            LayersFrameContentList* list =
                c->getOrCreateLayersFrameContentList(QString(), nullptr, QString(), QString(), 1);
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(c->insertFrameContentListAt(first, frame, list));
        }
        paintFrame(first, 0, 0xFFC81E1Eu);
        paintFrame(first, 1, 0xFF1EC81Eu);
        paintFrame(first, 2, 0xFF1E32C8u);
    }));
    ASSERT_TRUE(save()) << errorText().toStdString();

    QStringList frameLayers;
    {
        std::lock_guard<std::mutex> lock(draft->infoMutex);
        for (const auto& [key, list] : draft->currentDrawData().mplayers())
            for (const LayerInfo& record : list.layers())
                if (!record.isgroup() && !orv::layers::isFrameRootId(QString::fromStdString(record.id())))
                    frameLayers << QString::fromStdString(record.id());
    }
    ASSERT_EQ(frameLayers.size(), 3);
    for (const QString& id : frameLayers) {
        const QString path = draft->getFilePath("layers/" + id);
        const qint64 size = QFileInfo(path).size();
        ASSERT_GT(size, 0) << id.toStdString();
        ASSERT_TRUE(QFile::resize(path, size / 2));
    }
    const auto before = folderState(draft->folderPath);

    freshView();
    DraftEntity* again = reopened(draft);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(open(again));
    EXPECT_EQ(errorText(), kLayersCorrupted);
    EXPECT_FALSE(view->draftLoaded);
    EXPECT_FALSE(view->dataCorrupted);
    EXPECT_EQ(folderState(draft->folderPath), before);
}

// The draft remembers the layer that was active at its save; when the
// timeline opens on another frame, that layer is hidden, and drawing must
// go to the open frame's own layer instead.
TEST_F(DraftTimelineTest, OpeningOnAnotherFrameKeepsThatFramesActiveLayer)
{
    DraftEntity* draft = newAnimationDraft();
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    QString savedActive;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        Track* first = c->tracks[0];
        LayersFrameContentList* later = c->getOrCreateLayersFrameContentList(QString(), nullptr, QString(), QString(), 1);
        ASSERT_NE(later, nullptr);
        ASSERT_TRUE(c->insertFrameContentListAt(first, 3, later));
        c->setActiveTrackAndFrame(first, 3, true, false);
        LayerOrGroupItem* active = view->context->layerManager->getActiveItem(0);
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->parent, later->rootGroup);
        savedActive = active->getId();
    }));
    ASSERT_TRUE(save()) << errorText().toStdString();

    // The timeline record now opens on frame 0.
    const QString path = draft->getFilePath(QStringLiteral("anim.dat"));
    AnimData record;
    QString why;
    ASSERT_TRUE(readTimelineRecord(path, &record, &why)) << why.toStdString();
    record.set_activeframeindex(0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const std::string bytes = record.SerializeAsString();
    ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    file.close();

    freshView();
    DraftEntity* again = reopened(draft);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(open(again));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->activeFrameIndex, 0);
        auto* frame = dynamic_cast<LayersFrameContentList*>(c->frameContentListAt(c->tracks[0]->id, 0));
        ASSERT_NE(frame, nullptr);
        LayerOrGroupItem* active = view->context->layerManager->getActiveItem(0);
        ASSERT_NE(active, nullptr);
        EXPECT_NE(active->getId(), savedActive);
        EXPECT_EQ(active->parent, frame->rootGroup);
    }));
}

TEST_F(DraftTimelineTest, ATimelineRecordThatCannotBeReadLeavesTheRestOfTheDraftToOpen)
{
    DraftEntity* draft = newAnimationDraft();
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    QString pictures;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        pictures = c->tracks[0]->id;
        paintFrame(c->tracks[0], 0, 0xFFC81E1Eu);
    }));
    ASSERT_TRUE(save()) << errorText().toStdString();
    const QString path = draft->getFilePath(QStringLiteral("anim.dat"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    ASSERT_GT(whole.size(), 8);

    struct Case {
        const char* name;
        std::function<QByteArray()> bytes;
        bool refused;   // the whole record is refused
        int tracks;     // what the timeline holds once open
        int firstLists; // lists of its first track
    };
    const Case cases[] = {
        {"truncated", [&] { return whole.left(whole.size() - 5); }, true, 1, 1},
        {"not a record", [] { return QByteArray("\xff\xff\xff\xff\xff garbage"); }, true, 1, 1},
        {"names an unknown list and track",
         [&] {
             AnimData record;
             record.ParseFromArray(whole.constData(), int(whole.size()));
             record.mutable_tracklist(0)->set_activeframecontentlistid("no-such-list");
             record.set_activetrackid("no-such-track");
             const std::string out = record.SerializeAsString();
             return QByteArray(out.data(), int(out.size()));
         },
         false, 1, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        clearLines();
        QFile damaged(path);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(k.bytes());
        damaged.close();
        freshView();
        DraftEntity* again = reopened(draft);
        ASSERT_NE(again, nullptr);
        ASSERT_TRUE(open(again));
        EXPECT_TRUE(view->draftLoaded) << errorText().toStdString();
        if (k.refused) {
            EXPECT_TRUE(logged(QRegularExpression(QStringLiteral("timeline record .*anim\\.dat.* refused: .+"))))
                << keptLines().join('\n').toStdString();
        }
        int tracks = -1;
        int firstLists = -1;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            AnimController* c = timeline();
            if (!c)
                return;
            tracks = int(c->tracks.size());
            firstLists = c->tracks.isEmpty() ? 0 : int(c->tracks[0]->getFrameContentLists().size());
            // With no known active track the first one is active.
            EXPECT_EQ(c->activeTrack, c->trackAt(0));
        }));
        EXPECT_EQ(tracks, k.tracks);
        if (k.firstLists >= 0)
            EXPECT_EQ(firstLists, k.firstLists);
        if (!k.refused) {
            EXPECT_TRUE(logged(QRegularExpression(QStringLiteral("unknown active list.*no-such-list"))))
                << keptLines().join('\n').toStdString();
            EXPECT_TRUE(logged(QRegularExpression(QStringLiteral("unknown active track.*no-such-track"))))
                << keptLines().join('\n').toStdString();
        }
        // Whatever the record gave, the frame drawn before is kept and
        // shown: from the record, or taken into the new timeline.
        QString first;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            if (timeline() && !timeline()->tracks.isEmpty())
                first = timeline()->tracks[0]->id;
        }));
        EXPECT_EQ(shownAt(first, 0), (std::array<int, 4>{200, 30, 30, 255}));
        // Saved again, the timeline's record is whole and names the frame.
        ASSERT_TRUE(save()) << errorText().toStdString();
        AnimData rewritten;
        QString why;
        ASSERT_TRUE(readTimelineRecord(path, &rewritten, &why)) << why.toStdString();
        ASSERT_EQ(rewritten.tracklist_size(), 1);
        EXPECT_EQ(rewritten.tracklist(0).framecontentlistnodes_size(), 1);
    }
}

// One stroke on an empty frame position makes a frame of it; one undo takes
// the frame and the stroke away together, a redo brings both back, and the
// frame outlives a save and a new opening.
TEST_F(DraftTimelineTest, AStrokeOnAnEmptyPositionIsOneUndoStepWithTheFrameItMade)
{
    DraftEntity* draft = newAnimationDraft();
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    constexpr int kFrame = 4;
    constexpr int kY = kH / 2;
    QString trackId;
    size_t stepsBefore = 0;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        // The engine's brush wrapper points at this brush: an opaque round
        // pen that paints rather than smudges.
        engineServices().brushLibrary = [this] { return &paintingBrushes; };
        paintingBrushes.firstOfType[1] = &pen;
        brush = orv::test::roundBrush(8);
        brush.set_color(int32_t(0xFF00C800u));
        view->currentToolId = TOOL_ID_Brush;
        // What the host's view does once the opened draft is shown.
        view->draftReady = true;
        AnimController* c = timeline();
        Track* track = c->tracks[0];
        trackId = track->id;
        ASSERT_EQ(c->frameContentListAt(trackId, kFrame), nullptr);
        c->setActiveTrackAndFrame(track, kFrame, true, false);
        ASSERT_TRUE(view->context->hasTemporaryFrameContentList());
        const KeyActionLists* lists = view->context->actionManager->listsOf(0);
        stepsBefore = lists ? size_t(lists->visibleCount) : 0;
    }));
    const int layersBefore = layerCount();
    const QByteArray clean = orv::test::composeFrame(view, kW, kH);
    ASSERT_EQ(clean.size(), kW * kH * 4);
    const std::array<int, 4> cleanAt = compositeAt(clean, kW / 2, kY);

    ASSERT_TRUE(runOnRenderThread(view, [&] { orv::test::penStrokeOn(view, 8, kW - 8, float(kY), 8); }));
    // The undo-state job turns the drawing list into a frame of the track.
    QString listId;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            runOnRenderThread(view, [&] {
                FrameContentList* list = timeline()->frameContentListAt(trackId, kFrame);
                listId = list && !view->context->hasTemporaryFrameContentList() ? list->id : QString();
            });
            return !listId.isEmpty();
        },
        kTimelineWaitMs));
    const auto strokeShown = [&] {
        const QByteArray bytes = orv::test::composeFrame(view, kW, kH);
        return bytes.size() == kW * kH * 4 && compositeAt(bytes, kW / 2, kY) != cleanAt;
    };
    ASSERT_TRUE(QTest::qWaitFor(strokeShown, kTimelineWaitMs));
    const std::array<int, 4> strokeAt = compositeAt(orv::test::composeFrame(view, kW, kH), kW / 2, kY);
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        const KeyActionLists* lists = view->context->actionManager->listsOf(0);
        ASSERT_NE(lists, nullptr);
        EXPECT_EQ(size_t(lists->visibleCount), stepsBefore + 1) << "the frame and its stroke are one step";
    }));

    // One undo: the frame is gone from the track and the canvas is clean.
    const auto step = [&](bool undo) {
        return QTest::qWaitFor(
            [&] {
                bool done = false;
                runOnRenderThread(view, [&] {
                    done = undo ? view->undo(0, false, false, false, true) : view->redo(0, false, false, false, true);
                });
                return done;
            },
            kTimelineWaitMs);
    };
    ASSERT_TRUE(step(true));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            bool gone = false;
            runOnRenderThread(view, [&] { gone = timeline()->frameContentListAt(trackId, kFrame) == nullptr; });
            return gone;
        },
        kTimelineWaitMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QByteArray bytes = orv::test::composeFrame(view, kW, kH);
            return bytes.size() == kW * kH * 4 && compositeAt(bytes, kW / 2, kY) == cleanAt;
        },
        kTimelineWaitMs));
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        ASSERT_EQ(timeline()->tracks.size(), 1);
        EXPECT_EQ(timeline()->tracks[0]->getFrameContentLists().size(), 1) << "only the draft's first frame";
    }));
    EXPECT_EQ(layerCount(), layersBefore) << "no layer of the undone frame is left behind";

    // One redo: the same frame with its stroke.
    ASSERT_TRUE(step(false));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QString back;
            runOnRenderThread(view, [&] {
                FrameContentList* list = timeline()->frameContentListAt(trackId, kFrame);
                back = list ? list->id : QString();
            });
            return back == listId;
        },
        kTimelineWaitMs));
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        timeline()->setActiveTrackAndFrame(timeline()->getTrack(trackId), kFrame, true, false);
    }));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QByteArray bytes = orv::test::composeFrame(view, kW, kH);
            return bytes.size() == kW * kH * 4 && compositeAt(bytes, kW / 2, kY) == strokeAt;
        },
        kTimelineWaitMs));

    // Saved and opened again on a new view: the frame and its stroke stay.
    ASSERT_TRUE(save()) << errorText().toStdString();
    freshView();
    DraftEntity* again = reopened(draft);
    ASSERT_TRUE(open(again));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        FrameContentList* list = timeline()->frameContentListAt(trackId, kFrame);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->id, listId);
        EXPECT_EQ(timeline()->getFrameContentListRange(list), (AnimController::Range{kFrame, kFrame + 1}));
    }));
    EXPECT_EQ(shownAt(trackId, kFrame), strokeAt);
}

// A pot fill on an empty frame position is filed as a composed step of its
// own (the frame it went into with the fill); the frame made of it joins
// that step, and one undo and one redo still take and bring back all of it.
TEST_F(DraftTimelineTest, APotFillOnAnEmptyPositionIsOneUndoStepWithTheFrameItMade)
{
    DraftEntity* draft = newAnimationDraft();
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    constexpr int kFrame = 6;
    QString trackId;
    int stepsBefore = 0;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->currentToolId = TOOL_ID_Pot;
        view->draftReady = true;
        PaintEngine::getInstance()->useForeColor = true;
        PaintEngine::getInstance()->foreColor = 0xFF2040C0u;
        PaintEngine::getInstance()->potFillAlpha = 1.0f;
        AnimController* c = timeline();
        Track* track = c->tracks[0];
        trackId = track->id;
        c->setActiveTrackAndFrame(track, kFrame, true, false);
        ASSERT_TRUE(view->context->hasTemporaryFrameContentList());
        const KeyActionLists* lists = view->context->actionManager->listsOf(0);
        stepsBefore = lists ? lists->visibleCount : 0;
    }));
    const auto centre = [&] {
        const QByteArray bytes = orv::test::composeFrame(view, kW, kH);
        return bytes.size() == kW * kH * 4 ? compositeAt(bytes, kW / 2, kH / 2) : std::array<int, 4>{-1, -1, -1, -1};
    };
    const std::array<int, 4> clean = centre();
    ASSERT_EQ(clean, (std::array<int, 4>{255, 255, 255, 255}));
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        orv::test::dispatchOne(view, orv::test::penEventAt(view, ORV_ACTION_PRESS, kW / 2, kH / 2, 0.5f));
        orv::test::dispatchOne(view, orv::test::penEventAt(view, ORV_ACTION_RELEASE, kW / 2, kH / 2, 0.5f));
    }));
    const auto frameThere = [&] {
        bool there = false;
        runOnRenderThread(view, [&] { there = timeline()->frameContentListAt(trackId, kFrame) != nullptr; });
        return there;
    };
    // The drawing list of the position became the frame.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            bool made = false;
            runOnRenderThread(view, [&] { made = !view->context->hasTemporaryFrameContentList(); });
            return made && frameThere();
        },
        kTimelineWaitMs));
    const std::array<int, 4> filled{32, 64, 192, 255};
    ASSERT_TRUE(QTest::qWaitFor([&] { return centre() == filled; }, kTimelineWaitMs));
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        EXPECT_EQ(view->context->actionManager->listsOf(0)->visibleCount, stepsBefore + 1);
    }));

    const auto step = [&](bool undo) {
        return QTest::qWaitFor(
            [&] {
                bool done = false;
                runOnRenderThread(view, [&] {
                    done = undo ? view->undo(0, false, false, false, true) : view->redo(0, false, false, false, true);
                });
                return done;
            },
            kTimelineWaitMs);
    };
    ASSERT_TRUE(step(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frameThere(); }, kTimelineWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return centre() == clean; }, kTimelineWaitMs));
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        const KeyActionLists* lists = view->context->actionManager->listsOf(0);
        EXPECT_EQ(lists->visibleCount, stepsBefore + 1) << "the step moved to redo whole";
        EXPECT_EQ(lists->visibleIn(lists->undo), stepsBefore);
    }));
    ASSERT_TRUE(step(false));
    ASSERT_TRUE(QTest::qWaitFor(frameThere, kTimelineWaitMs));
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        timeline()->setActiveTrackAndFrame(timeline()->getTrack(trackId), kFrame, true, false);
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return centre() == filled; }, kTimelineWaitMs));
    // And once more: the step undoes again after its redo.
    ASSERT_TRUE(step(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frameThere(); }, kTimelineWaitMs));
}

// A flip of the whole canvas and an undone background colour change every
// frame: each frame's content is marked changed, not only the active one.
TEST_F(DraftTimelineTest, WholeCanvasChangesMarkEveryFrameChanged)
{
    DraftEntity* draft = newAnimationDraft();
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    const int uid = PaintEngine::getInstance()->uid;
    auto revisions = [&] {
        QList<int64_t> out;
        runOnRenderThread(view, [&] {
            for (FrameContentList* list : timeline()->allFrameContentLists())
                out << list->revision.load();
        });
        return out;
    };
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        Track* track = timeline()->tracks[0];
        ASSERT_NE(view->animAddFrame(0, uid, 3, track->id, QString(), QString(), QString(), 0, 2), nullptr);
        timeline()->setActiveTrackAndFrame(track, 0, true, false);
    }));
    const auto changedAll = [](const QList<int64_t>& before, const QList<int64_t>& after) {
        if (before.size() != after.size() || before.size() < 2)
            return false;
        for (int i = 0; i < before.size(); ++i) {
            if (after[i] <= before[i])
                return false;
        }
        return true;
    };
    QList<int64_t> before = revisions();
    ASSERT_TRUE(runOnRenderThread(view, [&] { view->flipCanvas(0, uid, 0, true, QString(), false, 0, true); }));
    EXPECT_TRUE(changedAll(before, revisions()));

    ASSERT_TRUE(runOnRenderThread(view, [&] { view->changeBgColor(0, uid, 0, int(0xFF336699u), true, false); }));
    before = revisions();
    bool done = false;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        runOnRenderThread(view, [&] { done = done || view->undo(0, false, false, false, true); });
        return done;
    }, kTimelineWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedAll(before, revisions()); }, kTimelineWaitMs));
}

TEST_F(DraftTimelineTest, ClosingTheViewEndsEveryObjectOfTheTimeline)
{
    DraftEntity* draft = newAnimationDraft();
    ASSERT_TRUE(open(draft));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    std::weak_ptr<AnimController> held;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        held = view->animController;
        Track* gap = c->getOrCreateTrack(QString());
        c->insertTrackAfter(gap, c->tracks[0]->id);
        OrvAudioTrackSlice* slice = OrvAudioTrackSlice::create(1, 0.0, 0.3, QStringLiteral("a.m4a"), 0.5f, {});
        {
            std::lock_guard<std::recursive_mutex> lock(view->context->audioMutex);
            view->context->audioSlices.append(slice);
        }
        SoundFrameContentList* sound =
            view->context->createSoundFrameContentList(slice, slice->getUid(), c->frameRate, 0);
        ASSERT_TRUE(c->insertFrameContentListAt(gap, 1, sound));
        // A slice the timeline takes out stays in the context's registry.
        EXPECT_TRUE(c->removeAudioSlice(slice, false));
        EXPECT_EQ(c->lookupAudioSlice(slice->getUid()), nullptr);
        // A frame held as cut content: stored in the holder record, and
        // freed with its group when the timeline ends.
        LayersFrameContentList* cut = c->getOrCreateLayersFrameContentList(QString(), nullptr, QString(), QString(), 1);
        ASSERT_NE(cut, nullptr);
        c->clipboardCutLists.append(cut);
        AnimData record;
        c->toAnimData(record);
        EXPECT_EQ(record.cutcachetrack().id(), "cut_cache_track");
        ASSERT_EQ(record.cutcachetrack().framecontentlistnodes_size(), 1);
        EXPECT_EQ(record.cutcachetrack().framecontentlistnodes(0).framecontentlistdata().id(), cut->id.toStdString());
        EXPECT_EQ(c->allRootGroups().size(), 2);
    }));
    ASSERT_FALSE(held.expired());
    // The view ends on the render thread once its item goes.
    host.reset();
    view = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return held.expired(); }, kTimelineWaitMs));
    EXPECT_EQ(draft->animController, nullptr);
}

} // namespace
