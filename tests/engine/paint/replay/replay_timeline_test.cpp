// Sessions with frame list edits, the light table, audio slices, undo and
// redo, and view changes, painted through the view interface and replayed:
// the same frames, layers, picture, light table and slice list come back,
// and a followed replay moves the view as the session did; an animation's
// repair rebuilds the same, a whole painting of every kind of edit among them.
#include "replay_fixture.h"

#include "AnimController.h"
#include "AnimServices.h"
#include "DrawInfo.h"
#include "DrawModel.pb.h"
#include "IOrvAudioTrackSlice.h"
#include "LayersFrameContentList.h"
#include "LayerAction.pb.h"
#include "OrvInputEvents.h"
#include "ReplayBranch.h"
#include "Track.h"
#include "ViewTransform.h"
#include "RenderAssist.h"
#include "ReplayTexts.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <array>
#include <cmath>

namespace {

using namespace replay_test;

// What a session leaves besides the layers' pixels.
struct TimelineState {
    ReplayPicture picture;
    std::vector<std::pair<int, QByteArray>> frames; // id, composed pixels, in list order
    QStringList tree;                               // id, kind, visibility and opacity of each item
    bool lightOn = false;
    float lightOpacity = 0;
    QStringList slices;
    std::array<float, 6> transform{};
    QStringList tracks;                // a timeline's tracks: id, frame count, lists' ids and groups in order
    std::vector<QByteArray> animFrames; // a timeline's frames composed, by frame index
    QString activeFrame;                // a timeline's active track and frame index
};

class TimelineReplayTest;

struct TimelineRow {
    const char* name;
    void (*session)(TimelineReplayTest&);
    bool follow = false;  // the replay follows the recorded view changes
    bool animDraft = false;
    bool repaired = false; // the draft's repair leaves the same too
};

void PrintTo(const TimelineRow& row, std::ostream* out) { *out << row.name; }

bool timelineMakeTone(const QString& path, double seconds)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                       QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds),
                                       "-ac", "2", path});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class TimelineReplayTest : public ReplayFidelityTest, public ::testing::WithParamInterface<TimelineRow> {
public:
    DraftEntity* newKindOfDraft(const QString& title, bool anim)
    {
        NewDraftParams p;
        p.title = title;
        p.width = kW;
        p.height = kH;
        p.isAnimDraft = anim;
        return dynamic_cast<DraftEntity*>(DraftManager::getInstance()->createDraft(&p, nullptr));
    }

    // Runs a slot that queues its work, and waits for it and its step.
    // Waits until the undo history grows past steps, then takes its new size.
    void waitForStep(int& steps, const char* what)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return undoCount() > steps; }, kWaitMs)) << "no step: " << what;
        settled();
        steps = undoCount();
    }

    void settled()
    {
        ASSERT_TRUE(settleJobs());
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->context->actionManager->unSavedActionCount->load() == 0; },
                                    kWaitMs));
    }

    int frameCount()
    {
        int n = 0;
        orv::test::runOnRenderThread(view, [&] { n = view->legacyFrames ? view->legacyFrames->frameCount() : 0; });
        return n;
    }
    int frameIdAt(int index)
    {
        int id = -1;
        orv::test::runOnRenderThread(view, [&] {
            GifFrameData f;
            if (view->legacyFrames && view->legacyFrames->frameAt(index, f))
                id = f.id();
        });
        return id;
    }

    void addFrame()
    {
        const int before = frameCount();
        paint->addNewFrame();
        ASSERT_TRUE(QTest::qWaitFor([&] { return frameCount() == before + 1; }, kWaitMs));
        settled();
    }
    void newLayer()
    {
        paint->createLayer();
        settled();
    }

    // A zoom about a point of the canvas by wheel notches (120 each).
    void wheelAt(float cx, float cy, float delta)
    {
        const OrvPoint at = view->context->viewTransform->canvasToView(cx, cy);
        auto* hover = new OrvHoverEvent();
        hover->action = ORV_ACTION_HOVER_MOVE;
        hover->x = at.x;
        hover->y = at.y;
        paint->handleAllocatedEvent(hover);
        auto* wheel = new OrvWheelEvent();
        wheel->action = ORV_ACTION_WHEEL;
        wheel->delta = delta;
        paint->handleAllocatedEvent(wheel);
        ASSERT_TRUE(settleJobs());
    }

    std::array<float, 6> transform()
    {
        std::array<float, 6> t{};
        orv::test::runOnRenderThread(view, [&] { t = view->context->viewTransform->getCanvasTransform(); });
        return t;
    }

    TimelineState capture()
    {
        TimelineState s;
        s.picture = picture();
        orv::test::runOnRenderThread(view, [&] {
            for (int i = 0, n = view->legacyFrames ? view->legacyFrames->frameCount() : 0; i < n; ++i) {
                GifFrameData f;
                view->legacyFrames->frameAt(i, f);
                const QImage image = view->renderFrameImage(i);
                s.frames.emplace_back(f.id(), QByteArray(reinterpret_cast<const char*>(image.constBits()),
                                                         qsizetype(image.sizeInBytes())));
            }
            s.transform = view->context->viewTransform->getCanvasTransform();
            AnimController* timeline = view->animController.get();
            if (!timeline)
                return;
            s.activeFrame = QStringLiteral("%1 %2").arg(timeline->getActiveTrackId()).arg(timeline->activeFrameIndex);
            for (Track* track : timeline->tracks) {
                QStringList lists;
                for (FrameContentList* list : track->getFrameContentLists()) {
                    auto* layers = dynamic_cast<LayersFrameContentList*>(list);
                    lists << list->id + '/' + (layers ? layers->rootGroupId : QString());
                }
                s.tracks << QStringLiteral("%1 %2 %3 %4 %5: %6")
                                .arg(track->id, track->title)
                                .arg(track->isEnable)
                                .arg(double(track->alpha))
                                .arg(track->getLastFrameIndex() + 1)
                                .arg(lists.join(' '));
            }
        });
        s.animFrames = timelineFrames();
        for (IOrvLayerOrGroup* item : items())
            s.tree << QStringLiteral("%1 %2 %3 %4 tag %5")
                          .arg(item->getId())
                          .arg(item->isGroup() ? "group" : "layer")
                          .arg(item->isVisible() ? "shown" : "hidden")
                          .arg(double(item->getAlpha()))
                          .arg(item->getTagColor());
        s.lightOn = paint->getTouguangtaiState();
        s.lightOpacity = paint->getTouguangtaiOpacity();
        for (IOrvAudioTrackSlice* slice : paint->getAudioTrackSlices())
            s.slices << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                            .arg(slice->getUid(), slice->getAudioName(), slice->getAudioFileName())
                            .arg(slice->getStartTime())
                            .arg(slice->getAudioStartTime())
                            .arg(slice->getDuration())
                            .arg(slice->getTrackIndex())
                            .arg(slice->getVolume())
                            .arg(slice->isDel());
        return s;
    }

    // Every layer, frame, track and slice of got against live; the largest
    // channel difference.
    int compareStates(const TimelineState& live, const TimelineState& got)
    {
        int most = compareLayers(live.picture.layers, got.picture.layers);
        const int composed = largestChannelDifference(live.picture.composite, got.picture.composite);
        EXPECT_LE(composed, 1) << "composite";
        most = std::max(most, composed);
        EXPECT_EQ(got.tree.join('\n').toStdString(), live.tree.join('\n').toStdString());
        if (got.frames.size() != live.frames.size()) {
            ADD_FAILURE() << "frames " << got.frames.size() << " of " << live.frames.size();
            return 256;
        }
        for (size_t i = 0; i < live.frames.size(); ++i) {
            EXPECT_EQ(got.frames[i].first, live.frames[i].first) << "frame at " << i;
            EXPECT_FALSE(live.frames[i].second.isEmpty()) << "frame at " << i << " not rendered";
            const int d = largestChannelDifference(live.frames[i].second, got.frames[i].second);
            EXPECT_LE(d, 1) << "frame at " << i;
            most = std::max(most, d);
        }
        EXPECT_EQ(got.tracks.join('\n').toStdString(), live.tracks.join('\n').toStdString());
        EXPECT_EQ(got.activeFrame.toStdString(), live.activeFrame.toStdString());
        if (got.animFrames.size() != live.animFrames.size()) {
            ADD_FAILURE() << "timeline frames " << got.animFrames.size() << " of " << live.animFrames.size();
            return 256;
        }
        for (size_t i = 0; i < live.animFrames.size(); ++i) {
            EXPECT_FALSE(live.animFrames[i].isEmpty()) << "timeline frame " << i << " not rendered";
            const int d = largestChannelDifference(live.animFrames[i], got.animFrames[i]);
            EXPECT_LE(d, 1) << "timeline frame " << i;
            most = std::max(most, d);
        }
        EXPECT_EQ(got.lightOn, live.lightOn);
        // Also with the light table off: a new draft's first opacity is the one
        // the host reads back.
        EXPECT_FLOAT_EQ(got.lightOpacity, live.lightOpacity);
        EXPECT_EQ(got.slices, live.slices);
        return most;
    }

    // --- The sessions ---

    // Frames added, drawn, moved, deleted, one add undone and redone.
    static void legacyFrames(TimelineReplayTest& t)
    {
        PaintEngine* engine = PaintEngine::getInstance();
        t.stroke(6, 90, 14);
        t.addFrame();
        t.newLayer();
        engine->foreColor = 0xFFE03020u;
        t.stroke(10, 80, 30, 16);
        t.addFrame();
        t.newLayer();
        t.brush.set_width(20);
        engine->foreColor = 0xFF30C040u;
        t.stroke(4, 92, 44);
        t.addFrame();
        t.newLayer();
        engine->foreColor = 0xFF8020F0u;
        t.stroke(20, 70, 54, 8);
        ASSERT_EQ(t.frameCount(), 3);
        t.paint->moveFrame(2, 0);
        t.settled();
        const int second = t.frameIdAt(2);
        t.paint->deleteFrame(second);
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.frameCount() == 2; }, kWaitMs));
        t.settled();
        t.addFrame();
        ASSERT_TRUE(t.step(true));
        ASSERT_TRUE(t.step(false));
        ASSERT_EQ(t.frameCount(), 3);
        t.newLayer();
        t.stroke(30, 60, 20);
    }

    static void lightTable(TimelineReplayTest& t)
    {
        t.stroke(6, 90, 14);
        t.newLayer();
        t.paint->setTouguangtaiState(true);
        t.settled();
        t.stroke(10, 80, 40);
        t.paint->setTouguangtaiOpacity(0.4f);
        t.settled();
        t.paint->setTouguangtaiState(false);
        t.settled();
        t.paint->setTouguangtaiState(true);
        t.settled();
        t.stroke(30, 60, 24);
    }

    static void audioSlices(TimelineReplayTest& t)
    {
        const QString tone = t.root->filePath(QStringLiteral("tone.wav"));
        ASSERT_TRUE(timelineMakeTone(tone, 1.5));
        t.stroke(6, 90, 14);
        const int before = t.undoCount();
        t.paint->addAudioSlice(0.5, tone);
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.undoCount() == before + 1; }, kWaitMs)) << "no audio step";
        t.settled();
        ASSERT_EQ(t.paint->getAudioTrackSlices().size(), 1);
        t.paint->moveAudioTrackSlice(t.paint->getAudioTrackSlices().first(), 1, 2.0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.undoCount() == before + 2; }, kWaitMs)) << "no move step";
        t.settled();
        t.stroke(10, 80, 40);
    }

    // A slice split and one piece deleted.
    static void audioSliceEdits(TimelineReplayTest& t)
    {
        const QString tone = t.root->filePath(QStringLiteral("tone.wav"));
        ASSERT_TRUE(timelineMakeTone(tone, 2.0));
        t.stroke(6, 90, 14);
        int steps = t.undoCount();
        const auto nextStep = [&](const char* what) { t.waitForStep(steps, what); };
        t.paint->addAudioSlice(0.5, tone);
        nextStep("add");
        ASSERT_EQ(t.paint->getAudioTrackSlices().size(), 1);
        t.paint->separateAudioTrackSlice(t.paint->getAudioTrackSlices().first(), 1.2);
        nextStep("split");
        ASSERT_EQ(t.paint->getAudioTrackSlices().size(), 2);
        t.paint->deleteAudioSlice(t.paint->getAudioTrackSlices().at(1));
        nextStep("delete");
        t.stroke(10, 80, 40);
    }

    // A slice copied as the timeline does: copied, then placed.
    static void audioSliceCopied(TimelineReplayTest& t)
    {
        const QString tone = t.root->filePath(QStringLiteral("tone.wav"));
        ASSERT_TRUE(timelineMakeTone(tone, 1.0));
        t.stroke(6, 90, 14);
        int steps = t.undoCount();
        t.paint->addAudioSlice(0.5, tone);
        t.waitForStep(steps, "add");
        ASSERT_EQ(t.paint->getAudioTrackSlices().size(), 1);
        IOrvAudioTrackSlice* original = t.paint->getAudioTrackSlices().first();
        t.paint->copyAudioTrackSlice(original, original->getStartTime() + original->getDuration());
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.paint->getAudioTrackSlices().size() == 2; }, kWaitMs));
        IOrvAudioTrackSlice* copy = t.paint->getAudioTrackSlices().at(1);
        ASSERT_NE(copy, original);
        t.paint->moveAudioTrackSlice(copy, 1, copy->getStartTime());
        t.waitForStep(steps, "copy");
        ASSERT_EQ(t.paint->getAudioTrackSlices().size(), 2);
        t.stroke(10, 80, 40);
    }

    // An animation's sound: imported onto a track of its own, and its frame
    // copied further along that track.
    static void animationSoundCopied(TimelineReplayTest& t)
    {
        const QString tone = t.root->filePath(QStringLiteral("tone.wav"));
        ASSERT_TRUE(timelineMakeTone(tone, 1.0));
        t.stroke(6, 90, 14);
        int steps = t.undoCount();
        t.paint->animAddSoundFrame(tone);
        t.waitForStep(steps, "sound");
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.paint->getAudioTrackSlices().size() == 1; }, kWaitMs));
        QStringList trackIds;
        orv::test::runOnRenderThread(t.view, [&] {
            for (Track* track : t.view->animController->tracks)
                trackIds << track->id;
        });
        QString soundTrack;
        QList<OrvAnimFrame> sound;
        for (const QString& id : trackIds) {
            for (const OrvAnimFrame& frame : t.paint->animGetTrackFrames(id)) {
                if (frame.isAudio && sound.isEmpty()) {
                    soundTrack = id;
                    sound = {frame};
                }
            }
        }
        ASSERT_FALSE(sound.isEmpty()) << "no sound frame on the timeline";
        const int after = sound.first().startFrame + sound.first().frameSpan + 1;
        t.paint->animCopyAndPasteFrame(sound, soundTrack, after);
        t.waitForStep(steps, "copy sound");
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.paint->getAudioTrackSlices().size() == 2; }, kWaitMs));
    }

    // Tag colours on a layer and on a group, which passes its colour down.
    static void layerTagColours(TimelineReplayTest& t)
    {
        t.stroke(6, 90, 14);
        IOrvLayerOrGroup* first = t.activeItem();
        t.newLayer();
        t.stroke(10, 80, 40);
        IOrvLayerOrGroup* second = t.activeItem();
        t.paint->changeLayerTagColor(first, 3);
        t.settled();
        t.paint->changeLayerTagColor(second, 5);
        t.settled();
        t.paint->changeLayerTagColor(second, 2);
        t.settled();
        ASSERT_EQ(first->getTagColor(), 3);
        ASSERT_EQ(second->getTagColor(), 2);
        t.stroke(30, 60, 24);
    }

    // A second track drawn on, renamed, dimmed, hidden and shown; frames
    // added and moved on it, positions inserted, and a frame copied over.
    // The replay shows each stroke's frame as it draws it.
    static void animationTracks(TimelineReplayTest& t)
    {
        PaintEngine* engine = PaintEngine::getInstance();
        t.stroke(6, 90, 14);
        int steps = t.undoCount();
        const auto nextStep = [&](const char* what) { t.waitForStep(steps, what); };
        const auto activeTrack = [&] {
            QString id;
            orv::test::runOnRenderThread(t.view, [&] { id = t.view->animController->getActiveTrackId(); });
            return id;
        };
        const QString first = activeTrack();
        t.paint->animAddTrack();
        nextStep("add track");
        const QString second = activeTrack();
        ASSERT_NE(second, first);
        engine->foreColor = 0xFFE03020u;
        t.stroke(10, 80, 40);
        steps = t.undoCount();
        t.paint->animSetTrackName(second, QStringLiteral("线稿"));
        t.settled();
        t.paint->animSetTrackCAlpha(second, 0.5f, true);
        t.settled();
        t.paint->animSetTrackEnable(second, false);
        t.settled();
        t.paint->animSetTrackEnable(second, true);
        t.settled();
        steps = t.undoCount();
        t.paint->animAddFrame();
        nextStep("add frame");
        engine->foreColor = 0xFF30C040u;
        t.stroke(4, 92, 30, 16);
        steps = t.undoCount();
        t.paint->animAddFramePos(second, 1, 2);
        nextStep("insert positions");
        t.paint->animMoveFrame(second, 0, first, 2);
        nextStep("move frame");
        QList<OrvAnimFrame> copied = t.paint->animGetTrackFrames(first);
        ASSERT_FALSE(copied.isEmpty());
        copied = {copied.first()};
        t.paint->animCopyAndPasteFrame(copied, second, 5);
        nextStep("copy frame");
        // Drawn where the paste left the head: the replay ends on that frame.
        engine->foreColor = 0xFF8020F0u;
        t.stroke(20, 70, 54, 8);
    }

    // Strokes, a new layer, a hidden layer and a frame, undone and redone.
    static void undoRedo(TimelineReplayTest& t)
    {
        PaintEngine* engine = PaintEngine::getInstance();
        t.stroke(6, 90, 14);
        t.stroke(10, 80, 40);
        ASSERT_TRUE(t.step(true));
        ASSERT_TRUE(t.step(false));
        t.newLayer();
        IOrvLayerOrGroup* layer = t.activeItem();
        engine->foreColor = 0xFFE03020u;
        t.stroke(20, 70, 30);
        ASSERT_TRUE(t.step(true));
        ASSERT_TRUE(t.step(true));
        ASSERT_TRUE(t.step(false));
        layer = t.activeItem();
        t.stroke(4, 92, 50);
        t.paint->setLayerVisible(layer, false);
        t.settled();
        ASSERT_TRUE(t.step(true));
        t.stroke(40, 90, 20);
        ASSERT_TRUE(t.step(true));
        ASSERT_TRUE(t.step(true));
        ASSERT_TRUE(t.step(false));
    }

    // Timeline edits: a second frame drawn after the first and given a
    // layer of its own, then the first frame, made with the draft, drawn
    // again.
    static void animationFrames(TimelineReplayTest& t)
    {
        PaintEngine* engine = PaintEngine::getInstance();
        t.stroke(6, 90, 14);
        const int before = t.undoCount();
        t.paint->animAddFrame();
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.undoCount() > before; }, kWaitMs)) << "no frame step";
        t.settled();
        engine->foreColor = 0xFFE03020u;
        t.stroke(10, 80, 40);
        t.newLayer();
        engine->foreColor = 0xFF30C040u;
        t.stroke(4, 92, 30, 16);
        QString track;
        orv::test::runOnRenderThread(t.view, [&] { track = t.view->animController->getActiveTrackId(); });
        t.paint->animSetActiveFrame(track, 0);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                int index = -1;
                orv::test::runOnRenderThread(t.view, [&] { index = t.view->animController->activeFrameIndex; });
                return index == 0;
            },
            kWaitMs));
        t.settled();
        engine->foreColor = 0xFF8020F0u;
        t.stroke(20, 70, 54, 8);
    }

    // --- The whole painting's session ---
    // A press, moves and a release of the current tool through the points.
    void penPath(const QList<QPointF>& points)
    {
        auto send = [&](int action, const QPointF& p) {
            paint->handleAllocatedEvent(orv::test::penEventAt(view, action, float(p.x()), float(p.y()), 0.6f));
        };
        send(ORV_ACTION_PRESS, points.first());
        for (int i = 1; i < points.size(); ++i)
            send(ORV_ACTION_MOVE, points[i]);
        send(ORV_ACTION_RELEASE, points.last());
        settled();
    }
    static QList<QPointF> dragPath(float x0, float y0, float x1, float y1, int moves = 6)
    {
        QList<QPointF> out;
        for (int i = 0; i <= moves; ++i) {
            const float f = float(i) / float(moves);
            out << QPointF(x0 + (x1 - x0) * f, y0 + (y1 - y0) * f);
        }
        return out;
    }
    void useTool(TOOL_ID tool)
    {
        paint->setCurrentToolId(tool);
        ASSERT_TRUE(QTest::qWaitFor([&] { return paint->getCurrentToolId() == tool; }, kWaitMs));
        settled();
    }
    // A selection of the given type (2 lasso, 4 rectangle, 5 ellipse) along
    // the path, joined in the given way; one step.
    void select(int type, int mode, const QList<QPointF>& path, int& steps)
    {
        useTool(TOOL_ID_Select);
        paint->beginSelectArea();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            bool on = false;
            orv::test::runOnRenderThread(view, [&] {
                on = view->getRenderAssist(0)->mode == RenderAssist::ModeLayerSelection;
            });
            return on;
        }, kWaitMs));
        paint->setSelectAreaParams(SelectType(type), mode == OrvGLView::SelectAdd);
        settled();
        // The screens offer replace and add; the view combines in all four ways.
        ASSERT_TRUE(orv::test::runOnRenderThread(view, [&] { view->selectCombine = mode; }));
        penPath(path);
        waitForStep(steps, "selection");
        useTool(TOOL_ID_Brush);
    }
    // A paint bucket tap; one step once its reveal ended.
    void potFill(float x, float y, int& steps)
    {
        paint->setPaintPotParams(0, true, true, 0, 24);
        useTool(TOOL_ID_Pot);
        penPath({{x, y}});
        ASSERT_TRUE(QTest::qWaitFor([&] {
            bool revealing = true;
            orv::test::runOnRenderThread(view, [&] { revealing = view->potReveal != nullptr; });
            return !revealing && undoCount() > steps;
        }, kWaitMs)) << "no fill step";
        settled();
        steps = undoCount();
        useTool(TOOL_ID_Brush);
    }
    IOrvLayerOrGroup* strokedNewLayer(uint32_t colour, float y, int& steps)
    {
        newLayer();
        waitForStep(steps, "new layer");
        PaintEngine::getInstance()->foreColor = colour;
        stroke(8, 88, y, 10);
        steps = undoCount();
        return activeItem();
    }

    // At least 25 actions of every kind the program records, on an
    // animation: strokes of the pen and of the eraser in several widths and
    // colours; layers with opacity and blend mode; selections joined in every
    // mode and filled; a filter, a transform and a liquify; a merge and a
    // delete; undo and redo; a second track with a frame of its own, and a
    // sound.
    static void wholePainting(TimelineReplayTest& t)
    {
        PaintEngine* engine = PaintEngine::getInstance();
        int steps = t.undoCount();
        const auto stroked = [&](uint32_t colour, float width, float x0, float x1, float y) {
            engine->foreColor = colour;
            t.brush.set_width(width);
            t.stroke(x0, x1, y, 10);
            steps = t.undoCount();
        };
        stroked(0xFF2080E0u, 8, 6, 90, 12);
        stroked(0xFFE03020u, 20, 10, 80, 26);
        IOrvLayerOrGroup* base = t.activeItem();
        IOrvLayerOrGroup* tinted = t.strokedNewLayer(0xFF30C040u, 40, steps);
        if (t.HasFatalFailure())
            return;
        t.paint->setLayerAlpha(tinted, 0.6f, true);
        t.waitForStep(steps, "opacity");
        t.paint->setLayerBlendMode(tinted, Layer_BlendMode(2), false, true);
        t.settled();
        steps = t.undoCount();

        // Selections in every mode on the tinted layer, then filled.
        t.select(4, OrvGLView::SelectReplace, dragPath(8, 6, 56, 40), steps);
        t.select(4, OrvGLView::SelectAdd, dragPath(40, 24, 88, 58), steps);
        t.select(5, OrvGLView::SelectSubtract, dragPath(30, 14, 66, 50), steps);
        t.select(2, OrvGLView::SelectIntersect, {{20, 10}, {76, 12}, {76, 54}, {48, 52}, {20, 54}, {20, 10}}, steps);
        if (t.HasFatalFailure())
            return;
        t.potFill(50, 46, steps);
        t.paint->endSelectArea(false, false);
        t.waitForStep(steps, "selection cleared");
        t.potFill(4, 60, steps);
        if (t.HasFatalFailure())
            return;

        // The eraser's own brush across the base.
        t.activate(base);
        t.useTool(TOOL_ID_Eraser);
        t.stroke(2, 94, 20, 10);
        steps = t.undoCount();
        t.useTool(TOOL_ID_Brush);

        // A layer blurred, moved and liquified.
        IOrvLayerOrGroup* moved = t.strokedNewLayer(0xFF8020F0u, 50, steps);
        FilterParams blur;
        blur.type = FilterAction::GAUSSIAN_BLUR;
        blur.gaussianBlurStep = 3;
        blur.gaussianBlurSize = 4;
        t.paint->beginFilter(moved);
        t.settled();
        t.paint->setFilter(&blur);
        t.settled();
        t.paint->endFilter(true, false);
        t.waitForStep(steps, "filter");
        t.useTool(TOOL_ID_Deform_Layer);
        t.paint->beginDeform();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            bool open = false;
            orv::test::runOnRenderThread(t.view, [&] { open = t.view->mDeformController != nullptr; });
            return open;
        }, kWaitMs));
        t.paint->transDeform(12, -7);
        t.paint->endDeform(true);
        t.waitForStep(steps, "transform");
        t.useTool(TOOL_ID_Liquefy);
        t.paint->setLiquidParams(LiquidType(2), 0.3f, 0.8f, false, false);
        t.settled();
        t.penPath(dragPath(20, 50, 70, 44, 16));
        t.paint->endLiquid(true);
        t.waitForStep(steps, "liquify");
        t.useTool(TOOL_ID_Brush);

        // A layer merged down, another deleted.
        IOrvLayerOrGroup* merged = t.strokedNewLayer(0xFF101010u, 30, steps);
        t.paint->mergeLayerDown(merged);
        t.waitForStep(steps, "merge");
        IOrvLayerOrGroup* deleted = t.strokedNewLayer(0xFFF0C020u, 56, steps);
        t.paint->removeLayers({deleted});
        t.waitForStep(steps, "delete");
        if (t.HasFatalFailure())
            return;

        // A stroke undone and redone, another undone for good.
        t.activate(base);
        stroked(0xFF20A0A0u, 12, 16, 84, 36);
        ASSERT_TRUE(t.step(true));
        ASSERT_TRUE(t.step(false));
        stroked(0xFFA0A020u, 30, 4, 92, 46);
        ASSERT_TRUE(t.step(true));
        t.settled();
        steps = t.undoCount();

        // A second track drawn on, with a frame of its own, and a sound.
        t.paint->animAddTrack();
        t.waitForStep(steps, "add track");
        stroked(0xFFE03020u, 10, 10, 80, 16);
        t.paint->animAddFrame();
        t.waitForStep(steps, "add frame");
        stroked(0xFF30C040u, 16, 4, 92, 30);
        const QString tone = t.root->filePath(QStringLiteral("tone.wav"));
        ASSERT_TRUE(timelineMakeTone(tone, 1.0));
        t.paint->animAddSoundFrame(tone);
        t.waitForStep(steps, "sound");
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.paint->getAudioTrackSlices().size() == 1; }, kWaitMs));
        QStringList trackIds;
        orv::test::runOnRenderThread(t.view, [&] {
            for (Track* track : t.view->animController->tracks)
                trackIds << track->id;
        });
        int drawn = 0, sounds = 0;
        for (const QString& id : trackIds) {
            bool hasDrawn = false;
            for (const OrvAnimFrame& frame : t.paint->animGetTrackFrames(id)) {
                sounds += frame.isAudio ? 1 : 0;
                hasDrawn = hasDrawn || !frame.isAudio;
            }
            drawn += hasDrawn ? 1 : 0;
        }
        EXPECT_EQ(drawn, 2) << "two tracks drawn on";
        EXPECT_EQ(sounds, 1) << "a sound on the timeline";
        EXPECT_GE(t.undoCount(), 25) << "the session is shorter than it should be";
        std::printf("[ replay timeline ] whole painting: %d steps in the undo history\n", t.undoCount());
    }

    // Zoomed in about a point before the second stroke and out a little
    // before the third; each change is recorded ahead of its stroke.
    static void viewChanges(TimelineReplayTest& t)
    {
        t.stroke(6, 90, 14);
        t.wheelAt(40, 30, 360);
        t.stroke(10, 80, 40);
        t.wheelAt(60, 20, -120);
        t.stroke(30, 60, 24);
        const std::array<float, 6> now = t.transform();
        ASSERT_GT(std::hypot(now[0], now[3]), 1.2f) << "the session did not zoom";
    }
};

TEST_P(TimelineReplayTest, TheReplayedSessionLeavesWhatTheLiveOneDid)
{
    const TimelineRow& row = GetParam();
    const DrawInfoServices savedServices = drawInfoServices();
    struct Restore {
        const DrawInfoServices& saved;
        ~Restore() { drawInfoServices() = saved; }
    } restore{savedServices};
    if (row.animDraft)
        installAnimServices();
    startView();
    DraftEntity* draft = newKindOfDraft(QString::fromLatin1(row.name), row.animDraft);
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    row.session(*this);
    if (HasFatalFailure())
        return;
    settled();
    const TimelineState live = capture();
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());

    startView();
    ASSERT_TRUE(replay(draft, [&] { paint->setReplayMode(row.follow); }))
        << replayMessage.toStdString() << "\n" << callback->all().toStdString();
    const TimelineState replayed = capture();
    // A replay of a saved draft shows the edits; it files none of them.
    EXPECT_EQ(undoCount(), 0) << "the replay filed steps in the undo history";

    int most = compareStates(live, replayed);

    const float liveZoom = std::hypot(live.transform[0], live.transform[3]);
    const float replayedZoom = std::hypot(replayed.transform[0], replayed.transform[3]);
    if (row.follow) {
        // The animation stops one step short of the recorded state.
        EXPECT_GT(replayedZoom, 1.1f);
        EXPECT_NEAR(replayedZoom, liveZoom, 0.25f * liveZoom);
        EXPECT_NE(replayed.transform[2], 0.0f);
    } else {
        EXPECT_NEAR(replayedZoom, 1.0f, 1e-3f) << "a replay that does not follow keeps its view";
    }
    std::printf("[ replay timeline ] %s: largest channel difference %d of 255\n", row.name, most);
    ASSERT_TRUE(closeAndDrop());
    if (!row.repaired)
        return;

    // Its repair, which rebuilds the draft from the same process, leaves the
    // same painting.
    startView();
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    settled();
    paint->fixOrvDraft();
    const QString repairedToast = QStringLiteral("showInfo:") + orv::replay::kRepaired;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return callback->callsOf("showInfo").contains(repairedToast) || !callback->callsOf("showAlert").isEmpty();
    }, kReplayWaitMs)) << callback->all().toStdString();
    ASSERT_TRUE(callback->callsOf("showInfo").contains(repairedToast)) << callback->all().toStdString();
    settled();
    const int repaired = compareStates(live, capture());
    std::printf("[ replay timeline ] %s, repaired: largest channel difference %d of 255\n", row.name, repaired);
    ASSERT_TRUE(closeAndDrop());
}

std::string timelineRowName(const ::testing::TestParamInfo<TimelineRow>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (c == ' ')
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(ReplayTimelineFrames, TimelineReplayTest,
                         ::testing::Values(TimelineRow{"legacy frames", &TimelineReplayTest::legacyFrames}),
                         timelineRowName);

// The first frame of a new timeline and its layer are made with the draft:
// the replay's timeline makes them again under the ids the process and the
// stored timeline name, so the recorded strokes find them.
INSTANTIATE_TEST_SUITE_P(ReplayTimelineAnimation, TimelineReplayTest,
                         ::testing::Values(TimelineRow{"animation frames", &TimelineReplayTest::animationFrames, false,
                                                       true, true},
                                           TimelineRow{"animation tracks", &TimelineReplayTest::animationTracks, false,
                                                       true, true},
                                           TimelineRow{"animation sound copied", &TimelineReplayTest::animationSoundCopied,
                                                       false, true, true},
                                           TimelineRow{"whole painting", &TimelineReplayTest::wholePainting, false, true, true}),
                         timelineRowName);

INSTANTIATE_TEST_SUITE_P(ReplayTimeline, TimelineReplayTest,
                         ::testing::Values(TimelineRow{"light table", &TimelineReplayTest::lightTable},
                                           TimelineRow{"audio slices", &TimelineReplayTest::audioSlices},
                                           TimelineRow{"audio slice edits", &TimelineReplayTest::audioSliceEdits},
                                           TimelineRow{"audio slice copied", &TimelineReplayTest::audioSliceCopied},
                                           TimelineRow{"layer tag colours", &TimelineReplayTest::layerTagColours},
                                           TimelineRow{"undo and redo", &TimelineReplayTest::undoRedo},
                                           TimelineRow{"view changes followed", &TimelineReplayTest::viewChanges, true},
                                           TimelineRow{"view changes not followed", &TimelineReplayTest::viewChanges}),
                         timelineRowName);

class AnimationTimeLapseTest : public ReplayFidelityTest {
protected:
    void SetUp() override
    {
        savedServices = drawInfoServices();
        ReplayFidelityTest::SetUp();
    }
    void TearDown() override
    {
        ReplayFidelityTest::TearDown();
        drawInfoServices() = savedServices;
    }
    // What the screen shows now: the timeline's active frame, composed.
    // Render thread.
    QByteArray shown()
    {
        std::unique_ptr<Layer> target(Layer::create(view->context, false));
        if (!target->resize(kW, kH, 0))
            return {};
        target->clear();
        if (view->animController)
            view->animController->renderPlaybackFrame(true);
        view->renderFrame(target.get(), nullptr);
        QByteArray bytes(target->canvas->getDataSize(nullptr), Qt::Uninitialized);
        return target->canvas->getRectData(bytes.data(), bytes.size(), nullptr) ? bytes : QByteArray();
    }
    int activeFrame()
    {
        int index = -1;
        orv::test::runOnRenderThread(view, [&] { index = view->animController->activeFrameIndex; });
        return index;
    }
    DrawInfoServices savedServices;
};

// Pixels (RGBA) where the picture differs from blank, as flags.
std::vector<bool> paintedOf(const QByteArray& picture, const QByteArray& blank)
{
    std::vector<bool> out(size_t(picture.size() / 4), false);
    for (qsizetype i = 0; i + 3 < picture.size() && i + 3 < blank.size(); i += 4)
        out[size_t(i / 4)] = picture.mid(i, 4) != blank.mid(i, 4);
    return out;
}

// A two-frame animation: a stroke on the first frame (in a session of its
// own), a line on the second, another stroke on the first, and saved with
// the second frame showing. Its time-lapse shows each stroke on its own
// frame, never over the other frame's picture, and ends on the second frame
// as the painter left it, though the last stroke lies on the first.
TEST_F(AnimationTimeLapseTest, EachStrokeShowsOnItsOwnFrameAndTheReplayEndsWhereThePainterLeftIt)
{
    installAnimServices();
    startView();
    NewDraftParams p;
    p.title = QStringLiteral("two frames");
    p.width = kW;
    p.height = kH;
    p.isAnimDraft = true;
    auto* draft = dynamic_cast<DraftEntity*>(DraftManager::getInstance()->createDraft(&p, nullptr));
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    QByteArray blank;
    ASSERT_TRUE(orv::test::runOnRenderThread(view, [&] { blank = shown(); }));
    brush.set_width(6);
    PaintEngine::getInstance()->foreColor = 0xFFE03020u;
    stroke(10, 50, 8, 8);
    // The first stroke in a session of its own, which the next opening
    // moves into the draft's process file.
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());
    for (int i = 0; i < 2; ++i) {
        startView();
        ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
        ASSERT_TRUE(settleJobs());
        if (i == 0)
            ASSERT_TRUE(closeAndDrop());
    }
    const int before = undoCount();
    paint->animAddFrame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoCount() > before; }, kWaitMs)) << "no frame step";
    ASSERT_TRUE(settleJobs());
    ASSERT_EQ(activeFrame(), 1);
    PaintEngine::getInstance()->foreColor = 0xFF2060F0u;
    stroke(56, 90, 32, 8);
    QString track;
    ASSERT_TRUE(orv::test::runOnRenderThread(view, [&] { track = view->animController->getActiveTrackId(); }));
    const auto showFrame = [&](int index) {
        paint->animSetActiveFrame(track, index);
        ASSERT_TRUE(QTest::qWaitFor([&] { return activeFrame() == index; }, kWaitMs));
        ASSERT_TRUE(settleJobs());
    };
    showFrame(0);
    PaintEngine::getInstance()->foreColor = 0xFFE03020u;
    stroke(10, 50, 56, 8);
    showFrame(1);
    QByteArray lastShown;
    ASSERT_TRUE(orv::test::runOnRenderThread(view, [&] { lastShown = shown(); }));
    const std::vector<QByteArray> frames = timelineFrames();
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());

    startView();
    // After each action, what the screen shows.
    std::vector<QByteArray> steps;
    listener.onProgress = [&](int) { steps.push_back(shown()); };
    // At the painter's pace, as the time-lapse window starts.
    ASSERT_TRUE(replay(draft, {}, 1)) << replayMessage.toStdString() << "\n" << callback->all().toStdString();
    // Played again from the start, as the window's play button does at the end.
    replayDone = false;
    paint->startReplay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return replayDone.load(); }, kReplayWaitMs));
    ASSERT_TRUE(settleJobs());
    listener.onProgress = nullptr;
    ASSERT_TRUE(orv::test::runOnRenderThread(view, [&] { steps.push_back(shown()); }));

    EXPECT_EQ(activeFrame(), 1) << "the replay does not end on the frame the painter left";
    EXPECT_LE(largestChannelDifference(lastShown, steps.back()), 1) << "the end shows another picture";
    const std::vector<QByteArray> replayed = timelineFrames();
    ASSERT_EQ(replayed.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_LE(largestChannelDifference(frames[i], replayed[i]), 1) << "frame " << i;
    // The X alone and the line alone, where they do not cross.
    const std::vector<bool> cross = paintedOf(lastShown, blank);
    QByteArray firstShown;
    {
        // The first frame as the painter saw it: its X only.
        const std::vector<bool> line = cross;
        std::vector<bool> x(line.size(), false);
        for (const QByteArray& step : steps) {
            const std::vector<bool> painted = paintedOf(step, blank);
            for (size_t i = 0; i < painted.size() && i < x.size(); ++i)
                x[i] = x[i] || (painted[i] && !line[i]);
        }
        int both = 0;
        for (size_t s = 0; s < steps.size(); ++s) {
            const std::vector<bool> painted = paintedOf(steps[s], blank);
            bool hasX = false, hasLine = false;
            for (size_t i = 0; i < painted.size() && i < x.size(); ++i) {
                hasX = hasX || (painted[i] && x[i]);
                hasLine = hasLine || (painted[i] && line[i] && !x[i]);
            }
            if (hasX && hasLine)
                ++both;
        }
        EXPECT_EQ(both, 0) << "a step showed the second frame's line over the first frame's X";
    }
    ASSERT_TRUE(closeAndDrop());
}

// The length of a replayed view change: zoom and pan each take 300 to 1200
// ms, the longer one counts.
TEST(ReplayTimelineDurationTest, ZoomAndPanTimesAreClampedAndTheLongerOneIsTaken)
{
    struct Case {
        const char* name;
        std::array<float, 6> from; // m11, m12, dx, m21, m22, dy
        float scale, transX, transY;
        int duration;
    };
    const Case cases[] = {
        {"no change", {1, 0, 0, 0, 1, 0}, 1, 0, 0, 300},
        {"zoom 1 to 4", {1, 0, 0, 0, 1, 0}, 4, 0, 0, 300},
        {"zoom 1 to 36 clamped", {1, 0, 0, 0, 1, 0}, 36, 0, 0, 1200},
        {"zoom 36 to 1 the same", {36, 0, 0, 0, 36, 0}, 1, 0, 0, 1200},
        {"zoom 1 to 16", {1, 0, 0, 0, 1, 0}, 16, 0, 0, 900},
        {"pan 9000 at one zoom", {1, 0, 0, 0, 1, 0}, 1, 9000, 10, 600},
        {"pan up 9000 at one zoom", {1, 0, 0, 0, 1, 0}, 1, 10, -9000, 600},
        {"pan 9000 while zooming 1 to 4", {1, 0, 0, 0, 1, 0}, 4, 9000, 0, 300},
        {"far pan clamped", {1, 0, 0, 0, 1, 0}, 1, 90000, 0, 1200},
    };
    for (const Case& c : cases) {
        ScaleAction to;
        to.set_scalex(c.scale);
        to.set_scaley(c.scale);
        to.set_transx(c.transX);
        to.set_transy(c.transY);
        EXPECT_EQ(orv::replay::scaleAnimDuration(c.from, to).durationMs, c.duration) << c.name;
    }
}

} // namespace
