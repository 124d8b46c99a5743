// The frame slots of the view interface as the host calls them on an opened
// animation draft: frame edits, selections, the frame-edge drag, frame
// positions, sound frames, frame thumbnails and the play interval. A
// recording host sees every notification; bad arguments and a view that is
// not ready change nothing.
#include "view_test_support.h"
#include "anim_draft_open.h"
#include "paint_host_item.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "ActionRecorders.h"
#include "AnimAction.pb.h"
#include "AnimController.h"
#include "AnimServices.h"
#include "Database.h"
#include "DraftEntity.h"
#include "DrawInfo.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "FrameContentList.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "LayersFrameContentList.h"
#include "OrvAudioTrackSlice.h"
#include "OrvCanvas.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "Track.h"
#include "fake_services.h"
#include "quiet_host.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace frame_slots_test {
namespace {

using Layout = QList<QPair<int, int>>; // (start, size) of each list, in chain order

constexpr int kW = 64;
constexpr int kH = 48;
constexpr int kWaitMs = 60000;
const QString kCutPending = QStringLiteral("当前存在剪切内容，请粘贴后再进行操作");

// The host: every timeline notice, toast and layer-list refresh as a line,
// and each thumbnail with the thread it arrived on.
class FramesHost : public orv::test::LoggingHost {
public:
    void showInfo(const QString& text) override { record("toast:" + text); }
    void animUpdateTracks(const QList<QString>& ids, bool onlyAttr) override
    {
        record(QStringLiteral("tracks:%1:%2").arg(int(onlyAttr)).arg(QStringList(ids).join(',')));
    }
    void animUpdateTrack(const QString& id, bool onlyAttr) override
    {
        record(QStringLiteral("track:%1:%2").arg(int(onlyAttr)).arg(id));
    }
    void animActiveFrameChanged(const OrvAnimFrame& f) override
    {
        record(QStringLiteral("active:%1:%2:%3").arg(f.trackId).arg(f.startFrame).arg(f.frameSpan));
    }
    void onUpdateLayerList(IOrvLayerOrGroup*, IOrvLayerOrGroup*, bool, bool) override { record("layers"); }
    void animUpdateFrameThumb(const QString& id, int frame, const QImage& thumb) override
    {
        {
            QMutexLocker lock(&thumbMutex);
            thumbs.push_back({id, frame, thumb, QThread::currentThread()});
        }
        record(QStringLiteral("thumb:%1:%2").arg(id).arg(frame));
    }
    int animLayerFrameCreateSize() override { return 1; }

    struct Thumb {
        QString trackId;
        int frame = 0;
        QImage image;
        QThread* thread = nullptr;
    };
    std::vector<Thumb> thumbsOf(const QString& id, int frame)
    {
        QMutexLocker lock(&thumbMutex);
        std::vector<Thumb> out;
        for (const Thumb& t : thumbs)
            if (t.trackId == id && t.frame == frame)
                out.push_back(t);
        return out;
    }
    int count(const QString& line) const { return int(calls().count(line)); }

private:
    QMutex thumbMutex;
    std::vector<Thumb> thumbs;
};

using orv::test::recordName;

// The draft every test opens: 24 frames a second for 6 seconds. Track A (the
// first) holds the frame the draft starts with at 0, a two-frame list at 3
// and a one-frame list at 6; track B, below it, is empty.
class FrameSlotsTest : public orv::test::PaintInterfaceTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        orv::paths::setWorkRoot(root.path());
        orv::paths::createWorkFolders();
        Database::getInstance()->onInit();
        PaintEngine::getInstance()->brushByKey.clear();
        savedServices = drawInfoServices();
        installAnimServices();
        savedLibrary = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &brushes; };
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;
        QuickTest::SetUp();
        ASSERT_TRUE(startView(&hostCb));
        view = static_cast<OrvPaintView*>(paint);

        ASSERT_TRUE(orv::test::lendNewAnimDraft(glView, draft, kW, kH, 24, 6.0f, kWaitMs))
            << glView->context->errorMessage.toStdString();
        ASSERT_TRUE(onRender([&] {
            AnimController* t = timeline();
            ASSERT_NE(t, nullptr);
            ASSERT_EQ(t->tracks.size(), 1);
            Track* a = t->tracks[0];
            idA = a->id;
            ASSERT_TRUE(t->insertFrameContentListAt(a, 3, newLayersList(2)));
            ASSERT_TRUE(t->insertFrameContentListAt(a, 6, newLayersList(1)));
            Track* b = t->getOrCreateTrack(QString());
            t->insertTrackAfter(b, idA);
            idB = b->id;
            t->setActiveTrackAndFrame(a, 0, true, false);
        }));
        ASSERT_EQ(layout(idA), (Layout{{0, 1}, {3, 2}, {6, 1}}));
        ASSERT_TRUE(settle());
        hostCb.clear();
    }
    void TearDown() override
    {
        host.reset();
        glView = nullptr;
        paint = nullptr;
        view = nullptr;
        QuickTest::TearDown();
        draft.reset();
        engineServices().brushManagerInitState = nullptr;
        engineServices().brushLibrary = savedLibrary;
        drawInfoServices() = savedServices;
        // The keys' brushes point at this fixture's brush.
        PaintEngine::getInstance()->brushByKey.clear();
    }

    AnimController* timeline() const { return glView->animController.get(); }
    // Render thread.
    LayersFrameContentList* newLayersList(int size)
    {
        return timeline()->getOrCreateLayersFrameContentList(QString(), nullptr, QString(), QString(), size);
    }
    Layout layout(const QString& trackId)
    {
        Layout out;
        EXPECT_TRUE(onRender([&] {
            Track* track = timeline()->listedTrack(trackId);
            if (!track)
                return;
            for (FrameContentList* list : track->getFrameContentLists()) {
                const auto r = track->getFrameContentListRange(list);
                out.append({r.first, r.second - r.first});
            }
        }));
        return out;
    }
    // Steps the user sees (members of a composed step are hidden), and the
    // record names of every filed fragment, oldest first.
    size_t undoSteps()
    {
        size_t n = 0;
        EXPECT_TRUE(onRender([&] {
            const KeyActionLists* lists = glView->context->actionManager->listsOf(0);
            for (const ActionFragment* f : lists ? lists->undo : std::vector<ActionFragment*>())
                n += f->hidden ? 0 : 1;
        }));
        return n;
    }
    std::vector<std::string> recordNames()
    {
        std::vector<std::string> names;
        EXPECT_TRUE(onRender([&] {
            const KeyActionLists* lists = glView->context->actionManager->listsOf(0);
            for (const ActionFragment* f : lists ? lists->all : std::vector<ActionFragment*>())
                names.push_back(recordName(f));
        }));
        return names;
    }
    // The records filed after the first `from` ones.
    std::vector<std::string> namesSince(size_t from)
    {
        const std::vector<std::string> all = recordNames();
        return from < all.size() ? std::vector<std::string>(all.begin() + long(from), all.end())
                                 : std::vector<std::string>();
    }
    template <class Record>
    Record newestRecord(const std::string& name)
    {
        Record r;
        EXPECT_TRUE(onRender([&] {
            const KeyActionLists* lists = glView->context->actionManager->listsOf(0);
            for (auto it = lists->all.rbegin(); it != lists->all.rend(); ++it) {
                if (recordName(*it) != name)
                    continue;
                orv::action::UnwrappedEdit edit;
                ASSERT_TRUE(orv::action::unwrapEdit(*(*it)->action, {0, 0, 0}, &edit));
                ASSERT_TRUE(edit.edit.UnpackTo(&r));
                return;
            }
            ADD_FAILURE() << "no " << name;
        }));
        return r;
    }
    bool hostSaw(const QString& line)
    {
        return QTest::qWaitFor([&] { return hostCb.calls().contains(line); }, kWaitMs);
    }
    // Render thread: fills the first layer of the frame's group with one colour.
    void paintFrame(Track* track, int frame, uint32_t argb)
    {
        AnimController* c = timeline();
        auto* list = dynamic_cast<LayersFrameContentList*>(c->frameContentListAt(track->id, frame));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->rootGroup, nullptr);
        ASSERT_FALSE(list->rootGroup->children.isEmpty());
        Layer* layer = list->rootGroup->children.first()->layer;
        ASSERT_NE(layer, nullptr);
        OrvCanvas* canvas = layer->getCanvas(false);
        canvas->fillColor(argb);
        canvas->setModified(true);
        layer->setContentRect(OrvRect(0, 0, float(kW), float(kH)));
        // What a drawing's end tells the timeline.
        c->markAllFramesDirty();
    }
    // A job that holds the render thread until the returned semaphore is
    // released; then runs after. The test thread must not serve events
    // meanwhile.
    std::shared_ptr<QSemaphore> holdRenderThread(std::function<void()> after = {})
    {
        auto open = std::make_shared<QSemaphore>(0);
        auto entered = std::make_shared<QSemaphore>(0);
        glView->queueEvent([open, entered, after] {
            entered->release();
            open->acquire();
            if (after)
                after();
        }, QStringLiteral("gate"), true);
        EXPECT_TRUE(entered->tryAcquire(1, kWaitMs));
        return open;
    }
    static bool spinWait(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > kWaitMs)
                return false;
            QThread::msleep(1);
        }
        return true;
    }
    static OrvAnimFrame at(const QString& trackId, int frame)
    {
        OrvAnimFrame f;
        f.trackId = trackId;
        f.startFrame = frame;
        return f;
    }

    QTemporaryDir root;
    DrawInfoServices savedServices;
    std::function<BrushLibrary*()> savedLibrary;
    Brush brush;
    FakeBrushWraper pen;
    FakeBrushLibrary brushes;
    FramesHost hostCb; // outlives the view
    std::unique_ptr<DraftEntity> draft;
    OrvPaintView* view = nullptr;
    QString idA;
    QString idB;
};

// --- Adding a frame ---

TEST_F(FrameSlotsTest, AddFrameMakesANewFrameAfterTheActiveOneAsOneStepAndMakesItActive)
{
    ASSERT_TRUE(onRender([&] {
        timeline()->layersFrameCreateSize = 2;
        timeline()->setActiveTrackAndFrame(timeline()->getTrack(idA), 6, true, false);
    }));
    ASSERT_TRUE(settle());
    hostCb.clear();
    const size_t steps = undoSteps();
    const size_t records = recordNames().size();
    view->animAddFrame();
    ASSERT_TRUE(hostSaw("track:0:" + idA));
    ASSERT_TRUE(hostSaw("layers"));
    EXPECT_EQ(layout(idA), (Layout{{0, 1}, {3, 2}, {6, 1}, {7, 2}}));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(namesSince(records),
              (std::vector<std::string>{"AddGroupAction", "AddLayerAction", "CreateFrameContentListAction",
                                        "AddFrameContentListAction", "Action"}));
    int activeFrame = -1;
    QString activeTrack;
    ASSERT_TRUE(onRender([&] {
        activeFrame = timeline()->activeFrameIndex;
        activeTrack = timeline()->getActiveTrackId();
    }));
    EXPECT_EQ(activeTrack, idA);
    EXPECT_EQ(activeFrame, 7);
}

TEST_F(FrameSlotsTest, AddFrameWithoutAnActiveTrackDoesNothing)
{
    ASSERT_TRUE(onRender([&] { timeline()->activeTrack = nullptr; }));
    const size_t records = recordNames().size();
    view->animAddFrame();
    ASSERT_TRUE(settle());
    EXPECT_EQ(layout(idA), (Layout{{0, 1}, {3, 2}, {6, 1}}));
    EXPECT_EQ(layout(idB), Layout{});
    EXPECT_EQ(recordNames().size(), records);
    EXPECT_TRUE(hostCb.calls().isEmpty()) << hostCb.calls().join('\n').toStdString();
}

// --- Selections: delete, cut, copy, copy-and-paste ---

enum class SelectionOp { Delete, Cut, Copy, CopyAndPaste };

struct SelectionCase {
    const char* name;
    SelectionOp op;
    QList<QPair<char, int>> selection; // ('A' or 'B' or '?' for an unknown id, frame)
    Layout afterA;
    Layout afterB;
    std::vector<std::string> records; // filed by the slot, oldest first
    QString notice;                   // expected line with %A / %B for the ids; empty: none
    int cutLists;
    int copiedLists;
};

void PrintTo(const SelectionCase& k, std::ostream* os) { *os << k.name; }

class FrameSelectionSlots : public FrameSlotsTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(FrameSelectionSlots, ActOnEachNamedListOnceAndChangeNothingForAnEmptySelection)
{
    const SelectionCase& k = GetParam();
    QList<OrvAnimFrame> frames;
    for (const auto& [track, frame] : k.selection)
        frames.append(at(track == 'A' ? idA : track == 'B' ? idB : QStringLiteral("nosuchtrack"), frame));
    const size_t records = recordNames().size();
    const size_t steps = undoSteps();
    switch (k.op) {
    case SelectionOp::Delete:
        view->animDeleteFrame(frames);
        break;
    case SelectionOp::Cut:
        view->animCutFrame(frames);
        break;
    case SelectionOp::Copy:
        view->animCopyFrame(frames);
        break;
    case SelectionOp::CopyAndPaste:
        view->animCopyAndPasteFrame(frames, idB, 1);
        break;
    }
    QString notice = k.notice;
    notice.replace("%A", idA).replace("%B", idB);
    if (!notice.isEmpty())
        ASSERT_TRUE(hostSaw(notice));
    ASSERT_TRUE(settle());
    EXPECT_EQ(layout(idA), k.afterA);
    EXPECT_EQ(layout(idB), k.afterB);
    const std::vector<std::string> filed = namesSince(records);
    EXPECT_EQ(filed, k.records);
    EXPECT_EQ(undoSteps(), steps + (k.records.empty() ? 0 : 1));
    int cut = -1, copied = -1;
    ASSERT_TRUE(onRender([&] {
        cut = int(timeline()->clipboardCutLists.size());
        copied = int(timeline()->clipboardCopyLists.size());
    }));
    EXPECT_EQ(cut, k.cutLists);
    EXPECT_EQ(copied, k.copiedLists);
    if (notice.isEmpty())
        EXPECT_TRUE(hostCb.calls().isEmpty()) << hostCb.calls().join('\n').toStdString();
    if (k.op == SelectionOp::Delete && !k.records.empty())
        EXPECT_TRUE(hostCb.calls().contains("layers"));
}

const Layout kStartA{{0, 1}, {3, 2}, {6, 1}};

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameSelectionSlots,
    ::testing::Values(
        SelectionCase{"DeleteOneListNamedTwice", SelectionOp::Delete, {{'A', 4}, {'A', 3}}, {{0, 1}, {6, 1}}, {},
                      {"DeleteFrameContentListAction", "DeleteLayerAction", "Action"}, "track:1:%A", 0, 0},
        SelectionCase{"DeleteTwoLists", SelectionOp::Delete, {{'A', 3}, {'A', 6}, {'A', 2}}, {{0, 1}}, {},
                      {"DeleteFrameContentListAction", "DeleteLayerAction", "DeleteFrameContentListAction", "DeleteLayerAction",
                       "Action"},
                      "track:1:%A", 0, 0},
        SelectionCase{"DeleteNothing", SelectionOp::Delete, {}, kStartA, {}, {}, "", 0, 0},
        SelectionCase{"DeleteOnlyEmptyPositions", SelectionOp::Delete, {{'A', 2}, {'B', 0}, {'A', 40}}, kStartA, {},
                      {}, "", 0, 0},
        SelectionCase{"DeleteThroughAnUnknownIdTakesTheFirstTrack", SelectionOp::Delete, {{'?', 6}}, {{0, 1}, {3, 2}},
                      {}, {"DeleteFrameContentListAction", "DeleteLayerAction", "Action"}, "track:1:%A", 0, 0},
        SelectionCase{"CutOneListNamedTwice", SelectionOp::Cut, {{'A', 3}, {'A', 4}}, {{0, 1}, {6, 1}}, {},
                      {"CutFrameContentListAction"}, "track:0:%A", 1, 0},
        SelectionCase{"CutNothing", SelectionOp::Cut, {}, kStartA, {}, {}, "", 0, 0},
        SelectionCase{"CopyOneListNamedTwice", SelectionOp::Copy, {{'A', 4}, {'A', 3}}, kStartA, {}, {}, "", 0, 1},
        SelectionCase{"CopyNothing", SelectionOp::Copy, {{'B', 5}}, kStartA, {}, {}, "", 0, 0},
        SelectionCase{"CopyAndPasteAfterTheTargetFrame", SelectionOp::CopyAndPaste, {{'A', 3}, {'A', 4}}, kStartA,
                      {{2, 2}}, {"CopyGroupAction", "CopyFrameContentListAction", "PasteFrameContentListsAction", "Action"},
                      "track:0:%B", 0, 0},
        SelectionCase{"CopyAndPasteNothing", SelectionOp::CopyAndPaste, {{'A', 1}}, kStartA, {}, {}, "", 0, 0}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

TEST_F(FrameSlotsTest, CopyingWhileCutFramesArePendingIsRefusedUntilTheyArePasted)
{
    QList<OrvAnimFrame> cutSel{at(idA, 3)};
    view->animCutFrame(cutSel);
    ASSERT_TRUE(hostSaw("track:0:" + idA));
    QList<OrvAnimFrame> copySel{at(idA, 6)};
    view->animCopyFrame(copySel);
    ASSERT_TRUE(hostSaw("toast:" + kCutPending));
    QList<OrvAnimFrame> cutAgain{at(idA, 0)};
    view->animCutFrame(cutAgain);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hostCb.count("toast:" + kCutPending) == 2; }, kWaitMs));
    int copied = -1, cut = -1;
    ASSERT_TRUE(onRender([&] {
        copied = int(timeline()->clipboardCopyLists.size());
        cut = int(timeline()->clipboardCutLists.size());
    }));
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(cut, 1);
    EXPECT_EQ(layout(idA), (Layout{{0, 1}, {6, 1}}));

    // The paste the host asks for next brings the cut frames back.
    ASSERT_TRUE(onRender([&] { glView->pasteAnimContentOrTrack(0, 0, idB, 2, 1); }));
    EXPECT_EQ(layout(idB), (Layout{{2, 2}}));
    view->animCopyFrame(copySel);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(onRender([&] {
        copied = int(timeline()->clipboardCopyLists.size());
        cut = int(timeline()->clipboardCutLists.size());
    }));
    EXPECT_EQ(copied, 1);
    EXPECT_EQ(cut, 0);
    EXPECT_EQ(hostCb.count("toast:" + kCutPending), 2);
}

// --- Moving a frame ---

struct MoveCase {
    const char* name;
    char fromTrack; // 'A', 'B', '?' unknown id, '-' empty id
    int from;
    char toTrack;
    int to;
    Layout afterA;
    Layout afterB;
    bool recorded;
};

TEST_F(FrameSlotsTest, MoveFrameFollowsTheTableOfCases)
{
    const std::vector<MoveCase> cases = {
        {"within its track", 'A', 4, 'A', 9, {{0, 1}, {6, 1}, {9, 2}}, {}, true},
        {"to the other track", 'A', 6, 'B', 1, {{0, 1}, {9, 2}}, {{1, 1}}, true},
        {"from an empty position", 'A', 2, 'B', 5, {{0, 1}, {9, 2}}, {{1, 1}}, false},
        {"to an empty track id", 'A', 9, '-', 5, {{0, 1}, {9, 2}}, {{1, 1}}, false},
        {"to a negative frame", 'A', 9, 'B', -3, {{0, 1}, {9, 2}}, {{1, 1}}, false},
        {"from an empty track id", '-', 9, 'B', 5, {{0, 1}, {9, 2}}, {{1, 1}}, false},
        {"from an unknown id: the first track", '?', 0, 'B', 4, {{9, 2}}, {{1, 1}, {4, 1}}, true},
    };
    const auto idOf = [&](char t) {
        return t == 'A' ? idA : t == 'B' ? idB : t == '?' ? QStringLiteral("nosuchtrack") : QString();
    };
    for (const MoveCase& k : cases) {
        SCOPED_TRACE(k.name);
        hostCb.clear();
        const size_t records = recordNames().size();
        view->animMoveFrame(idOf(k.fromTrack), k.from, idOf(k.toTrack), k.to);
        ASSERT_TRUE(settle());
        EXPECT_EQ(layout(idA), k.afterA);
        EXPECT_EQ(layout(idB), k.afterB);
        const std::vector<std::string> filed = namesSince(records);
        if (k.recorded) {
            EXPECT_EQ(filed, std::vector<std::string>{"MoveFrameContentListAction"});
            const QString target = idOf(k.toTrack);
            EXPECT_EQ(hostCb.count("track:0:" + target), 1);
            const QString source = k.fromTrack == '?' ? idA : idOf(k.fromTrack);
            EXPECT_EQ(hostCb.count("track:0:" + source), 1) << "the source track is told once";
            EXPECT_TRUE(hostCb.calls().contains("layers"));
        } else {
            EXPECT_TRUE(filed.empty());
            EXPECT_TRUE(hostCb.calls().isEmpty()) << hostCb.calls().join('\n').toStdString();
        }
    }
}

// --- Frame positions ---

struct PosCase {
    const char* name;
    bool add;
    char track; // 'A', '?' unknown id, '-' empty id
    int frame;
    int count;
    Layout afterA;
    std::vector<std::string> records;
};

void PrintTo(const PosCase& k, std::ostream* os) { *os << k.name; }

class FramePosSlots : public FrameSlotsTest, public ::testing::WithParamInterface<PosCase> {};

TEST_P(FramePosSlots, InsertAndRemovePositionsAsOneStep)
{
    const PosCase& k = GetParam();
    const QString trackId = k.track == 'A' ? idA : k.track == '?' ? QStringLiteral("nosuchtrack") : QString();
    const size_t records = recordNames().size();
    const size_t steps = undoSteps();
    if (k.add)
        view->animAddFramePos(trackId, k.frame, k.count);
    else
        view->animDeleteFramePos(trackId, k.frame);
    if (!k.records.empty())
        ASSERT_TRUE(hostSaw("track:0:" + idA));
    ASSERT_TRUE(settle());
    EXPECT_EQ(layout(idA), k.afterA);
    EXPECT_EQ(namesSince(records), k.records);
    EXPECT_EQ(undoSteps(), steps + (k.records.empty() ? 0 : 1));
    if (k.records.empty())
        EXPECT_TRUE(hostCb.calls().isEmpty()) << hostCb.calls().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FramePosSlots,
    ::testing::Values(
        PosCase{"AddInsideAListStretchesIt", true, 'A', 4, 2, {{0, 1}, {3, 4}, {8, 1}},
                {"CreateTrackPosesAction", "ExpandFrameContentListAction", "Action"}},
        PosCase{"AddOnAnEmptyPosition", true, 'A', 1, 2, {{0, 1}, {5, 2}, {8, 1}}, {"CreateTrackPosesAction", "Action"}},
        PosCase{"AddThroughAnUnknownIdTakesTheFirstTrack", true, '?', 1, 1, {{0, 1}, {4, 2}, {7, 1}},
                {"CreateTrackPosesAction", "Action"}},
        PosCase{"AddNone", true, 'A', 1, 0, {{0, 1}, {3, 2}, {6, 1}}, {}},
        PosCase{"AddBeforeTheStart", true, 'A', -1, 2, {{0, 1}, {3, 2}, {6, 1}}, {}},
        PosCase{"AddWithoutATrack", true, '-', 1, 2, {{0, 1}, {3, 2}, {6, 1}}, {}},
        PosCase{"DeleteInALongListShortensIt", false, 'A', 3, 0, {{0, 1}, {3, 1}, {5, 1}},
                {"ExpandFrameContentListAction", "DeleteTrackPosesAction", "Action"}},
        PosCase{"DeleteAOneFrameList", false, 'A', 6, 0, {{0, 1}, {3, 2}},
                {"DeleteFrameContentListAction", "DeleteLayerAction", "Action"}},
        PosCase{"DeleteAnEmptyPosition", false, 'A', 2, 0, {{0, 1}, {2, 2}, {5, 1}},
                {"DeleteTrackPosesAction", "Action"}},
        PosCase{"DeleteBeforeTheStart", false, 'A', -1, 0, {{0, 1}, {3, 2}, {6, 1}}, {}},
        PosCase{"DeleteWithoutATrack", false, '-', 2, 0, {{0, 1}, {3, 2}, {6, 1}}, {}}),
    [](const ::testing::TestParamInfo<PosCase>& info) { return std::string(info.param.name); });

// --- The frame-edge drag ---

struct StretchCase {
    const char* name;
    int frame;
    int side;
    std::vector<std::pair<int, bool>> calls; // (count, end); later calls pass the other side
    Layout afterA;
    int recordedTotal; // 0: nothing filed
    int changingSteps; // calls that changed the list, each told to the host
};

TEST_F(FrameSlotsTest, AFrameEdgeDragIsPreviewedStepByStepAndFiledOnceAtItsEnd)
{
    const std::vector<StretchCase> cases = {
        {"right edge +1 +1 -1 then 0 with end", 0, 1, {{1, false}, {1, false}, {-1, false}, {0, true}},
         {{0, 2}, {3, 2}, {6, 1}}, 1, 3},
        {"later calls keep the first call's side", 6, 1, {{1, false}, {1, true}}, {{0, 2}, {3, 2}, {6, 3}}, 2, 2},
        {"there and back files nothing", 3, 0, {{1, false}, {-1, false}, {0, true}}, {{0, 2}, {3, 2}, {6, 3}}, 0, 2},
        {"one call that ends at once", 4, 1, {{-1, true}}, {{0, 2}, {3, 1}, {6, 3}}, -1, 1},
        {"left edge out by one", 3, 0, {{1, true}}, {{0, 2}, {2, 2}, {6, 3}}, 1, 1},
        {"an empty position", 5, 1, {{1, false}, {0, true}}, {{0, 2}, {2, 2}, {6, 3}}, 0, 0},
    };
    for (const StretchCase& k : cases) {
        SCOPED_TRACE(k.name);
        hostCb.clear();
        const size_t records = recordNames().size();
        const size_t steps = undoSteps();
        bool first = true;
        for (const auto& [count, end] : k.calls) {
            view->animChangeFrame(idA, k.frame, first ? k.side : 1 - k.side, count, end);
            first = false;
        }
        ASSERT_TRUE(settle());
        EXPECT_EQ(layout(idA), k.afterA);
        const std::vector<std::string> filed = namesSince(records);
        if (k.recordedTotal != 0) {
            ASSERT_EQ(filed, std::vector<std::string>{"ExpandFrameContentListAction"});
            EXPECT_EQ(undoSteps(), steps + 1);
            const auto r = newestRecord<ExpandFrameContentListAction>("ExpandFrameContentListAction");
            EXPECT_EQ(r.itemcount(), k.recordedTotal);
            EXPECT_EQ(r.direction(), k.side);
            EXPECT_EQ(QString::fromStdString(r.trackid()), idA);
        } else {
            EXPECT_TRUE(filed.empty());
            EXPECT_EQ(undoSteps(), steps);
        }
        EXPECT_EQ(hostCb.count("track:0:" + idA), k.changingSteps);
    }
}

// --- Sound frames ---

// Track B holds a sound frame bound to its slice at 2..4, one that names a
// slice of the view's slices only by uid at 7..8, and one naming a slice
// that does not exist at 10.
class SoundFrameSlotsTest : public FrameSlotsTest {
protected:
    void SetUp() override
    {
        FrameSlotsTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(onRender([&] {
            AnimController* c = timeline();
            Track* b = c->getTrack(idB);
            bound = OrvAudioTrackSlice::create(1, 0.0, 0.125, QStringLiteral("voice.m4a"), 0.5f,
                                               QStringLiteral("voice"));
            bound->setVolume(0.5);
            SoundFrameContentList* a = glView->context->createSoundFrameContentList(bound, bound->getUid(), 24, 3);
            ASSERT_TRUE(c->insertFrameContentListAt(b, 2, a));
            late = OrvAudioTrackSlice::create(2, 0.0, 0.1, QStringLiteral("late.m4a"), 0.5f, QStringLiteral("late"));
            {
                // Slices the view lists; made by hand, they are listed by hand.
                std::lock_guard<std::recursive_mutex> lock(glView->context->audioMutex);
                glView->context->audioSlices << bound << late;
            }
            late->setVolume(0.25);
            lateList = glView->context->createSoundFrameContentList(nullptr, late->getUid(), 24, 2);
            ASSERT_TRUE(c->insertFrameContentListAt(b, 7, lateList));
            SoundFrameContentList* ghost
                = glView->context->createSoundFrameContentList(nullptr, QStringLiteral("nosuchslice"), 24, 1);
            ASSERT_TRUE(c->insertFrameContentListAt(b, 10, ghost));
        }));
    }
    OrvAudioTrackSlice* bound = nullptr;
    OrvAudioTrackSlice* late = nullptr;
    SoundFrameContentList* lateList = nullptr;
};

TEST_F(SoundFrameSlotsTest, GettersAttachTheSliceAndAnswerTheDefaultsWhereThereIsNone)
{
    struct Case {
        const char* name;
        char track; // 'A', 'B', '-' empty id
        int frame;
        float volume;
        QString audioName;
        int slice; // 1 bound, 2 late, 0 none
    };
    const std::vector<Case> cases = {
        {"bound sound frame", 'B', 3, 0.5f, "voice", 1},
        {"sound frame naming its slice by uid", 'B', 8, 0.25f, "late", 2},
        {"sound frame whose slice is missing", 'B', 10, 1.0f, "", 0},
        {"empty position", 'B', 5, 1.0f, "", 0},
        {"picture frame", 'A', 3, 1.0f, "", 0},
        {"past the end", 'B', 500, 1.0f, "", 0},
        {"empty track id", '-', 3, 1.0f, "", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString id = k.track == 'A' ? idA : k.track == 'B' ? idB : QString();
        EXPECT_FLOAT_EQ(view->animGetSoundFrameVolume(id, k.frame), k.volume);
        EXPECT_EQ(view->animGetSoundFrameName(id, k.frame), k.audioName);
        IOrvAudioTrackSlice* expected = k.slice == 1 ? bound : k.slice == 2 ? late : nullptr;
        EXPECT_EQ(view->animGetSoundFrameAudioSlice(id, k.frame), expected);
    }
    OrvAudioTrackSlice* attached = nullptr;
    ASSERT_TRUE(onRender([&] { attached = lateList->audioTrackSlice; }));
    EXPECT_EQ(attached, late) << "the slice found by uid stays attached";
}

TEST_F(SoundFrameSlotsTest, SettersChangeOnlyASoundFramesSliceAndMarkTheDraftModified)
{
    glView->modified = false;
    view->animSetSoundFrameVolume(idB, 8, 0.75f);
    view->animSetSoundFrameName(idB, 8, QStringLiteral("renamed"));
    EXPECT_TRUE(glView->modified.load());
    EXPECT_DOUBLE_EQ(late->getVolume(), 0.75);
    EXPECT_EQ(late->getAudioName(), QStringLiteral("renamed"));
    EXPECT_FLOAT_EQ(view->animGetSoundFrameVolume(idB, 7), 0.75f);

    glView->modified = false;
    for (const auto& [id, frame] : std::vector<std::pair<QString, int>>{{idB, 10}, {idB, 5}, {idA, 3}, {QString(), 3}}) {
        view->animSetSoundFrameVolume(id, frame, 0.1f);
        view->animSetSoundFrameName(id, frame, QStringLiteral("x"));
    }
    EXPECT_FALSE(glView->modified.load());
    EXPECT_DOUBLE_EQ(bound->getVolume(), 0.5);
    EXPECT_EQ(bound->getAudioName(), QStringLiteral("voice"));
    EXPECT_DOUBLE_EQ(late->getVolume(), 0.75);
}

// --- Thumbnails ---

TEST_F(FrameSlotsTest, AnUncachedThumbnailIsRenderedOnceAndThenServedAtOnceOnTheCallersThread)
{
    ASSERT_TRUE(onRender([&] {
        paintFrame(timeline()->getTrack(idA), 3, 0xFFC81E1Eu);
        timeline()->setActiveTrackAndFrame(timeline()->getTrack(idA), 3, true, false);
        static_cast<LayersFrameContentList*>(timeline()->frameContentListAt(idA, 3))->cachedThumb = QImage();
    }));
    const int requestsBefore = view->frameThumbRequests.load();
    view->animGetFrameThumb(idA, 4, 16, 16);
    ASSERT_TRUE(hostSaw(QStringLiteral("thumb:%1:4").arg(idA)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->frameThumbRequests.load() == requestsBefore; }, kWaitMs));
    std::vector<FramesHost::Thumb> got = hostCb.thumbsOf(idA, 4);
    ASSERT_EQ(got.size(), 1u);
    const QImage first = got[0].image;
    const QImage rendered = first.convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(rendered.isNull());
    EXPECT_LE(rendered.width(), 16);
    EXPECT_LE(rendered.height(), 16);
    const QColor centre = rendered.pixelColor(rendered.width() / 2, rendered.height() / 2);
    EXPECT_NEAR(centre.red(), 0xC8, 4);
    EXPECT_NEAR(centre.green(), 0x1E, 4);
    EXPECT_NEAR(centre.blue(), 0x1E, 4);
    EXPECT_EQ(centre.alpha(), 255);

    // Now cached: answered before the slot returns, on this thread, with no job.
    view->animGetFrameThumb(idA, 3, 16, 16);
    got = hostCb.thumbsOf(idA, 3);
    ASSERT_EQ(got.size(), 1u) << "answered at once";
    EXPECT_EQ(got[0].thread, QThread::currentThread());
    EXPECT_EQ(got[0].image, first);
    EXPECT_EQ(view->frameThumbRequests.load(), requestsBefore);
}

// Two frames with the same mark at different places: their pictures show the
// whole canvas, so the mark sits where it lies and the frames differ.
TEST_F(FrameSlotsTest, AFramesPictureShowsItsDrawingWhereItLiesOnTheCanvas)
{
    const auto band = [&](int frame, int left) {
        auto* list = dynamic_cast<LayersFrameContentList*>(timeline()->frameContentListAt(idA, frame));
        ASSERT_NE(list, nullptr);
        ASSERT_FALSE(list->rootGroup->children.isEmpty());
        Layer* layer = list->rootGroup->children.first()->layer;
        ASSERT_NE(layer, nullptr);
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 16 * kH; ++i)
            pixels.insert(pixels.end(), {0x1E, 0x32, 0xC8, 0xFF});
        OrvCanvas* canvas = layer->getCanvas(false);
        canvas->clear();
        ASSERT_TRUE(canvas->setTextureData(pixels.data(), int64_t(pixels.size()), left, 0, 16, kH));
        layer->setContentRect(OrvRect(float(left), 0, float(left + 16), float(kH)));
        list->cachedThumb = QImage();
    };
    ASSERT_TRUE(onRender([&] {
        band(0, 0);
        band(6, kW - 16);
    }));
    const auto picture = [&](int frame) {
        view->animGetFrameThumb(idA, frame, kW, kH);
        EXPECT_TRUE(hostSaw(QStringLiteral("thumb:%1:%2").arg(idA).arg(frame)));
        const std::vector<FramesHost::Thumb> got = hostCb.thumbsOf(idA, frame);
        return got.empty() ? QImage() : got.back().image.convertToFormat(QImage::Format_ARGB32);
    };
    const QImage left = picture(0);
    const QImage right = picture(6);
    ASSERT_EQ(left.size(), QSize(kW, kH)) << "the whole canvas";
    ASSERT_EQ(right.size(), QSize(kW, kH)) << "the whole canvas";
    // The mark is blue; the rest is paper or nothing, never blue.
    const auto marked = [](QRgb c) { return qAlpha(c) > 200 && qBlue(c) > 150 && qRed(c) < 80; };
    const int y = kH / 2;
    EXPECT_TRUE(marked(left.pixel(4, y)));
    EXPECT_FALSE(marked(left.pixel(kW - 4, y)));
    EXPECT_FALSE(marked(right.pixel(4, y)));
    EXPECT_TRUE(marked(right.pixel(kW - 4, y)));
}

// The canvas shows the frame before the active one tinted through it; a
// capture (the cover, a picture export, a publish picture) shows the active
// frame alone, and the screen keeps its onion skin after it.
TEST_F(FrameSlotsTest, ACaptureShowsTheFrameWithoutItsOnionSkin)
{
    const auto screen = [&] {
        QImage picture;
        EXPECT_TRUE(onRender([&] {
            timeline()->renderPlaybackFrame(timeline()->hideOnionSkin);
            std::unique_ptr<Layer> target(Layer::create(glView->context, false));
            ASSERT_TRUE(target->resize(kW, kH, 0));
            target->clear();
            glView->renderFrame(target.get(), nullptr);
            picture = glView->getTextureDataToImage(target->getCanvas(false), 0, 0, kW, kH, true)
                          .convertToFormat(QImage::Format_ARGB32);
        }));
        return picture;
    };
    ASSERT_TRUE(onRender([&] {
        AnimController* t = timeline();
        paintFrame(t->getTrack(idA), 0, 0xFFC81E1Eu);
        t->setOnionSkin(true, 1, 1, 0xFF0000FFu, 0xFF00FF00u, 0.6f, 0.1f, false);
        t->setActiveTrackAndFrame(t->getTrack(idA), 3, true, false);
    }));
    ASSERT_TRUE(settle());
    const QRgb tinted = screen().pixel(kW / 2, kH / 2);
    ASSERT_GT(qAlpha(tinted), 0) << "the screen shows the onion frame";

    QImage cover;
    ASSERT_TRUE(onRender([&] { cover = glView->captureBitmap(0, kW, kH, 1.0f, false, true); }));
    ASSERT_FALSE(cover.isNull());
    const QRgb c = cover.pixel(cover.width() / 2, cover.height() / 2);
    EXPECT_GT(qRed(c), 240);
    EXPECT_GT(qGreen(c), 240);
    EXPECT_GT(qBlue(c), 240);
    EXPECT_EQ(screen().pixel(kW / 2, kH / 2), tinted) << "the screen keeps its onion skin";
}

// A frame that is not the active one: its group hangs in no tree while
// another frame is shown. Its thumbnail still holds its drawing, and the
// canvas goes on showing the active frame with its own layers.
TEST_F(FrameSlotsTest, TheThumbnailOfAFrameThatIsNotShownHoldsItsDrawing)
{
    struct Shown {
        LayerOrGroupItem* root = nullptr;
        LayerOrGroupItem* active = nullptr;
        QList<LayerOrGroupItem*> items;
        QImage picture;
    };
    // The key's tree and its picture as a render pass composes the screen.
    const auto shown = [&] {
        Shown out;
        EXPECT_TRUE(onRender([&] {
            LayerManager* manager = glView->context->layerManager;
            const int key = glView->context->params->canvasKey;
            out.root = manager->rootItems.value(key);
            out.active = manager->getActiveItem(key);
            out.items = manager->getFrameItems(key);
            std::unique_ptr<Layer> target(Layer::create(glView->context, false));
            ASSERT_TRUE(target->resize(kW, kH, 0));
            target->clear();
            glView->renderFrame(target.get(), nullptr);
            out.picture = glView->getTextureDataToImage(target->getCanvas(false), 0, 0, kW, kH, true)
                              .convertToFormat(QImage::Format_ARGB32);
        }));
        return out;
    };
    ASSERT_TRUE(onRender([&] {
        paintFrame(timeline()->getTrack(idA), 0, 0xFF1EC832u);
        paintFrame(timeline()->getTrack(idA), 6, 0xFF1E32C8u);
        timeline()->setActiveTrackAndFrame(timeline()->getTrack(idA), 0, true, false);
    }));
    const Shown before = shown();
    ASSERT_NE(before.root, nullptr);
    ASSERT_FALSE(before.picture.isNull());
    ASSERT_EQ(before.picture.pixelColor(kW / 2, kH / 2), QColor(0x1E, 0xC8, 0x32)) << "the active frame is shown";

    view->animGetFrameThumb(idA, 6, 16, 16);
    ASSERT_TRUE(hostSaw(QStringLiteral("thumb:%1:6").arg(idA)));
    const std::vector<FramesHost::Thumb> got = hostCb.thumbsOf(idA, 6);
    ASSERT_EQ(got.size(), 1u);
    const QImage image = got[0].image.convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    EXPECT_LE(image.width(), 16);
    EXPECT_LE(image.height(), 16);
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_NEAR(centre.red(), 0x1E, 4);
    EXPECT_NEAR(centre.green(), 0x32, 4);
    EXPECT_NEAR(centre.blue(), 0xC8, 4);
    EXPECT_EQ(centre.alpha(), 255);

    const Shown after = shown();
    EXPECT_EQ(after.root, before.root);
    EXPECT_EQ(after.active, before.active);
    EXPECT_EQ(after.items, before.items);
    EXPECT_EQ(after.picture, before.picture) << "the canvas still shows the active frame";
}

TEST_F(FrameSlotsTest, IdenticalThumbnailRequestsCollapseIntoOneJob)
{
    ASSERT_TRUE(onRender([&] { paintFrame(timeline()->getTrack(idA), 6, 0xFF1E32C8u); }));
    const int before = view->frameThumbRequests.load();
    std::shared_ptr<QSemaphore> gate = holdRenderThread();
    view->animGetFrameThumb(idA, 6, 8, 8);
    view->animGetFrameThumb(idA, 6, 8, 8);
    view->animGetFrameThumb(idA, 6, 8, 8);
    // Two of the three find the first still waiting and are dropped.
    const bool collapsed = spinWait([&] { return view->frameThumbRequests.load() == before + 1; });
    gate->release();
    ASSERT_TRUE(collapsed) << view->frameThumbRequests.load();
    ASSERT_TRUE(hostSaw(QStringLiteral("thumb:%1:6").arg(idA)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->frameThumbRequests.load() == before; }, kWaitMs));
    ASSERT_TRUE(settle());
    EXPECT_EQ(hostCb.thumbsOf(idA, 6).size(), 1u);
}

TEST_F(FrameSlotsTest, ThumbnailRequestsWithoutAPictureFrameAnswerNothingAndGiveTheirTicketBack)
{
    const int before = view->frameThumbRequests.load();
    // A frame deleted between the request and its job.
    FrameContentList* doomed = nullptr;
    ASSERT_TRUE(onRender([&] { doomed = timeline()->frameContentListAt(idA, 6); }));
    std::shared_ptr<QSemaphore> gate = holdRenderThread([&] {
        glView->animDeleteFrames(0, 0, {doomed}, 1);
    });
    // The second request finds the first one's job waiting: it is queued.
    view->animGetFrameThumb(idA, 6, 8, 8);
    view->animGetFrameThumb(idA, 6, 8, 8);
    const bool queued = spinWait([&] { return view->frameThumbRequests.load() == before + 1; });
    gate->release();
    ASSERT_TRUE(queued);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->frameThumbRequests.load() == before; }, kWaitMs));
    // Nothing there to begin with: empty positions, unknown frames, no track.
    for (const auto& [id, frame] : std::vector<std::pair<QString, int>>{{idA, 2}, {idB, 0}, {idA, -1}, {QString(), 0}})
        view->animGetFrameThumb(id, frame, 8, 8);
    EXPECT_EQ(view->frameThumbRequests.load(), before);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(hostCb.thumbsOf(idA, 6).empty());
    for (const QString& line : hostCb.calls())
        EXPECT_FALSE(line.startsWith("thumb:")) << line.toStdString();
}

TEST_F(FrameSlotsTest, NoThumbnailIsRenderedWhileTheTimelinePlays)
{
    ASSERT_TRUE(onRender([&] { timeline()->playing = true; }));
    const int before = view->frameThumbRequests.load();
    view->animGetFrameThumb(idA, 3, 8, 8);
    EXPECT_EQ(view->frameThumbRequests.load(), before);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(onRender([&] { timeline()->playing = false; }));
    EXPECT_TRUE(hostCb.thumbsOf(idA, 3).empty());
}

// A drawing made on an empty position becomes a frame of its own when the
// timeline settles it; its layers are the draft's then, and the host's
// layer list says so.
TEST_F(FrameSlotsTest, ADrawingThatBecomesAFrameRefreshesTheLayerList)
{
    view->animSetActiveFrame(idA, 9);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(onRender([&] {
        LayersFrameContentList* temporary = glView->context->getTemporaryFrameContentList();
        ASSERT_NE(temporary, nullptr);
        ASSERT_FALSE(temporary->rootGroup->children.isEmpty());
        Layer* layer = temporary->rootGroup->children.first()->layer;
        ASSERT_NE(layer, nullptr);
        layer->getCanvas(false)->fillColor(0xFF3366CCu);
        layer->getCanvas(false)->setModified(true);
        layer->setContentRect(OrvRect(0, 0, float(kW), float(kH)));
    }));
    ASSERT_TRUE(settle());
    hostCb.clear();
    ASSERT_TRUE(onRender([&] { glView->animCommitPendingFrame(0, PaintEngine::getInstance()->uid); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return layout(idA).contains(QPair<int, int>(9, 1)); }, kWaitMs))
        << "the drawing became a frame";
    EXPECT_TRUE(hostSaw(QStringLiteral("layers")));
}

// --- Play interval ---

// Each change of the interval is kept by the next save, so each marks the
// draft changed; setting what it holds already marks nothing.
TEST_F(FrameSlotsTest, EveryChangeOfThePlayIntervalMarksTheDraftChanged)
{
    const struct {
        const char* name;
        std::function<void()> change;
        bool marks;
    } cases[] = {
        {"switched on", [&] { view->animSetEnablePlayInterval(true); }, true},
        {"on again", [&] { view->animSetEnablePlayInterval(true); }, false},
        {"a new start", [&] { view->animSetPlayIntervalStartFrameIndex(4); }, true},
        {"the same start", [&] { view->animSetPlayIntervalStartFrameIndex(4); }, false},
        {"a new end", [&] { view->animSetPlayIntervalEndFrameIndex(20); }, true},
        {"the same end", [&] { view->animSetPlayIntervalEndFrameIndex(20); }, false},
        {"switched off", [&] { view->animSetEnablePlayInterval(false); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        glView->modified = false;
        c.change();
        EXPECT_EQ(glView->modified.load(), c.marks);
    }
}

TEST_F(FrameSlotsTest, EnablingThePlayIntervalCoversTheWholeLengthOnceAndKeepsSetBounds)
{
    EXPECT_FALSE(view->animEnablePlayInterval());
    EXPECT_EQ(view->animPlayIntervalStartFrameIndex(), -1);
    EXPECT_EQ(view->animPlayIntervalEndFrameIndex(), -1);
    view->animSetEnablePlayInterval(true);
    EXPECT_TRUE(view->animEnablePlayInterval());
    EXPECT_EQ(view->animPlayIntervalStartFrameIndex(), 0);
    EXPECT_EQ(view->animPlayIntervalEndFrameIndex(), 143);
    view->animSetPlayIntervalStartFrameIndex(10);
    view->animSetPlayIntervalEndFrameIndex(500); // no range check
    view->animSetEnablePlayInterval(false);
    EXPECT_FALSE(view->animEnablePlayInterval());
    view->animSetEnablePlayInterval(true);
    EXPECT_EQ(view->animPlayIntervalStartFrameIndex(), 10);
    EXPECT_EQ(view->animPlayIntervalEndFrameIndex(), 500);
}

// --- One undo step per frame slot edit, through the host's undo and redo ---

struct UndoCase {
    const char* name;
    std::function<void(OrvPaintView*, const QString& a, const QString& b)> edit;
    Layout afterA;
    Layout afterB;
};

void PrintTo(const UndoCase& k, std::ostream* os) { *os << k.name; }

class FrameSlotUndo : public FrameSlotsTest, public ::testing::WithParamInterface<UndoCase> {
protected:
    // The host's undo or redo, once the view accepts the next step.
    void step(bool undo)
    {
        ASSERT_TRUE(waitForActionsSaved());
        ASSERT_TRUE(waitForFrameAfterUndoRedo());
        if (undo)
            view->undo();
        else
            view->redo();
    }
    bool reaches(const Layout& a, const Layout& b)
    {
        return QTest::qWaitFor([&] { return layout(idA) == a && layout(idB) == b; }, kWaitMs);
    }
};

// Each edit, and each undo and redo of it, also hands the host a fresh
// layer list: the frames the canvas shows hold other layers after it.
TEST_P(FrameSlotUndo, UndoRedoAndUndoAgainGiveTheTimelineBeforeAndAfter)
{
    const UndoCase& k = GetParam();
    const Layout beforeA = layout(idA);
    const Layout beforeB = layout(idB);
    ASSERT_TRUE(settle());
    hostCb.clear();
    k.edit(view, idA, idB);
    ASSERT_TRUE(reaches(k.afterA, k.afterB)) << "edit";
    EXPECT_TRUE(hostSaw(QStringLiteral("layers"))) << "edit";
    const auto stepAndList = [&](bool undo, const char* what, const Layout& a, const Layout& b) {
        ASSERT_TRUE(settle());
        hostCb.clear();
        step(undo);
        ASSERT_TRUE(reaches(a, b)) << what;
        EXPECT_TRUE(hostSaw(QStringLiteral("layers"))) << what;
    };
    stepAndList(true, "undo", beforeA, beforeB);
    stepAndList(false, "redo", k.afterA, k.afterB);
    stepAndList(true, "undo again", beforeA, beforeB);
}

QList<OrvAnimFrame> selectionOf(const QString& trackId, int frame)
{
    OrvAnimFrame f;
    f.trackId = trackId;
    f.startFrame = frame;
    return {f};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameSlotUndo,
    ::testing::Values(
        UndoCase{"AddFrame", [](OrvPaintView* v, const QString&, const QString&) { v->animAddFrame(); },
                 {{0, 1}, {1, 1}, {3, 2}, {6, 1}}, {}},
        UndoCase{"DeleteFrame",
                 [](OrvPaintView* v, const QString& a, const QString&) {
                     QList<OrvAnimFrame> sel = selectionOf(a, 4);
                     v->animDeleteFrame(sel);
                 },
                 {{0, 1}, {6, 1}}, {}},
        UndoCase{"MoveFrame",
                 [](OrvPaintView* v, const QString& a, const QString& b) { v->animMoveFrame(a, 3, b, 1); },
                 {{0, 1}, {6, 1}}, {{1, 2}}},
        UndoCase{"CutFrame",
                 [](OrvPaintView* v, const QString& a, const QString&) {
                     QList<OrvAnimFrame> sel = selectionOf(a, 6);
                     v->animCutFrame(sel);
                 },
                 {{0, 1}, {3, 2}}, {}},
        UndoCase{"CopyAndPasteFrame",
                 [](OrvPaintView* v, const QString& a, const QString& b) {
                     QList<OrvAnimFrame> sel = selectionOf(a, 3);
                     v->animCopyAndPasteFrame(sel, b, 1);
                 },
                 {{0, 1}, {3, 2}, {6, 1}}, {{2, 2}}},
        UndoCase{"AddFramePos",
                 [](OrvPaintView* v, const QString& a, const QString&) { v->animAddFramePos(a, 4, 2); },
                 {{0, 1}, {3, 4}, {8, 1}}, {}},
        UndoCase{"DeleteFramePos",
                 [](OrvPaintView* v, const QString& a, const QString&) { v->animDeleteFramePos(a, 3); },
                 {{0, 1}, {3, 1}, {5, 1}}, {}},
        UndoCase{"ChangeFrame",
                 [](OrvPaintView* v, const QString& a, const QString&) {
                     v->animChangeFrame(a, 0, 1, 1, false);
                     v->animChangeFrame(a, 0, 1, 1, false);
                     v->animChangeFrame(a, 0, 1, 0, true);
                 },
                 {{0, 3}, {3, 2}, {6, 1}}, {}}),
    [](const ::testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.name); });

// --- A view that is not ready ---

TEST_F(FrameSlotsTest, AViewThatIsNotReadyAnswersEmptyAndPostsNothing)
{
    ASSERT_TRUE(onRender([&] { glView->draftLoaded = false; }));
    QList<OrvAnimFrame> sel{at(idA, 3)};
    view->animAddFrame();
    view->animDeleteFrame(sel);
    view->animMoveFrame(idA, 3, idB, 1);
    view->animCopyAndPasteFrame(sel, idB, 1);
    view->animCutFrame(sel);
    view->animCopyFrame(sel);
    view->animAddFramePos(idA, 1, 2);
    view->animDeleteFramePos(idA, 2);
    view->animChangeFrame(idA, 3, 1, 1, true);
    view->animGetFrameThumb(idA, 3, 8, 8);
    view->animSetEnablePlayInterval(true);
    view->animSetPlayIntervalStartFrameIndex(5);
    EXPECT_EQ(view->animGetSoundFrameVolume(idA, 3), 0.0f);
    EXPECT_EQ(view->animGetSoundFrameName(idA, 3), QString());
    EXPECT_EQ(view->animGetSoundFrameAudioSlice(idA, 3), nullptr);
    EXPECT_FALSE(view->animEnablePlayInterval());
    EXPECT_EQ(view->animPlayIntervalStartFrameIndex(), 0);
    EXPECT_EQ(view->animPlayIntervalEndFrameIndex(), 0);
    EXPECT_EQ(view->frameThumbRequests.load(), 0);
    ASSERT_TRUE(onRender([&] { glView->draftLoaded = true; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(layout(idA), (Layout{{0, 1}, {3, 2}, {6, 1}}));
    EXPECT_EQ(layout(idB), Layout{});
    EXPECT_FALSE(view->animEnablePlayInterval());
    EXPECT_EQ(view->animPlayIntervalStartFrameIndex(), -1);
    EXPECT_TRUE(hostCb.calls().isEmpty()) << hostCb.calls().join('\n').toStdString();
}

} // namespace
} // namespace frame_slots_test
