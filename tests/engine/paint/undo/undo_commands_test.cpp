#include "undo_fixture.h"

#include "DrawModel.pb.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "UndoDataPixels.h"
#include "test_case_name.h"

#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <ostream>

using orv::test::strokeOn;
using orv::test::UndoViewTest;

namespace {

struct RecordCase {
    const char* name;
    std::function<std::unique_ptr<google::protobuf::Message>()> make;
};

template <class Record>
std::unique_ptr<google::protobuf::Message> recordFor()
{
    auto r = std::make_unique<Record>();
    r->set_layerid("l1");
    return r;
}

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class UndoRecordKinds : public UndoViewTest, public ::testing::WithParamInterface<RecordCase> {};

} // namespace

TEST_P(UndoRecordKinds, UndoRestoresAndRedoReappliesByteForByte)
{
    const QByteArray before = layerBytes();
    ActionFragment* step = recordPaint(*GetParam().make(), kRect, 1);
    const QByteArray after = layerBytes();
    ASSERT_NE(before, after);

    EXPECT_TRUE(undo());
    EXPECT_EQ(layerBytes(), before);
    EXPECT_TRUE(redo());
    EXPECT_EQ(layerBytes(), after);
    // The after-edit file captured by the first undo is the one the redo used.
    EXPECT_TRUE(undo());
    EXPECT_EQ(layerBytes(), before);
    EXPECT_TRUE(redo());
    EXPECT_EQ(layerBytes(), after);

    drainIo();
    EXPECT_TRUE(QFileInfo(dataPath(step->getDataFileName())).isFile());
    EXPECT_TRUE(QFileInfo(dataPath(QString("%1.0.dat").arg(step->number))).isFile());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UndoRecordKinds,
    ::testing::Values(RecordCase{"Stroke", [] { return std::unique_ptr<google::protobuf::Message>(new DrawLine(strokeOn("l1"))); }},
                      RecordCase{"PaintPot", recordFor<PaintPotAction>},
                      RecordCase{"Gradient", recordFor<GradientFill>},
                      RecordCase{"Filter", recordFor<FilterAction>}),
    orv::test::CaseName());

TEST_F(UndoViewTest, StepsUndoInOrderAndEachIsFiledForReplay)
{
    const QByteArray start = layerBytes();
    recordPaint(strokeOn("l1"), kRect, 1);
    const QByteArray first = layerBytes();
    recordPaint(strokeOn("l1"), OrvRect{10, 8, 30, 20}, 2);
    const QByteArray second = layerBytes();

    EXPECT_TRUE(undo());
    EXPECT_EQ(layerBytes(), first);
    EXPECT_TRUE(undo());
    EXPECT_EQ(layerBytes(), start);
    EXPECT_TRUE(redo());
    EXPECT_TRUE(redo());
    EXPECT_EQ(layerBytes(), second);

    onRender([&] {
        const KeyActionLists* lists = manager->listsOf(0);
        ASSERT_NE(lists, nullptr);
        QList<int> kinds;
        for (const ActionFragment* f : lists->all) {
            if (f->redoUndoType != 0)
                kinds << f->redoUndoType;
        }
        EXPECT_EQ(kinds, (QList<int>{1, 1, 2, 2}));
        EXPECT_EQ(lists->undo.size(), 2u);
        EXPECT_TRUE(lists->redo.empty());
    });
}

TEST_F(UndoViewTest, UndoAndRedoMarkTheDraftChangedForAutoSave)
{
    recordPaint(strokeOn("l1"), kRect, 1);
    for (const bool isUndo : {true, false}) {
        int64_t before = 0;
        onRender([&] {
            view->lastModifiedAt = 5;
            before = view->lastModifiedAt.load();
        });
        EXPECT_TRUE(isUndo ? undo() : redo());
        int64_t after = 0;
        onRender([&] { after = view->lastModifiedAt.load(); });
        EXPECT_GT(after, before) << (isUndo ? "undo" : "redo");
    }
}

TEST_F(UndoViewTest, UndoBeyondTheHistoryDoesNothingAndSaysSo)
{
    recordPaint(strokeOn("l1"), kRect, 1);
    EXPECT_TRUE(undo());
    const QByteArray undone = layerBytes();
    ASSERT_TRUE(waitForState(false, true));

    EXPECT_TRUE(undo());
    EXPECT_EQ(layerBytes(), undone);
    EXPECT_TRUE(waitForToast("无法继续撤销了"));
    EXPECT_TRUE(waitForState(false, true));

    EXPECT_TRUE(redo());
    EXPECT_TRUE(redo());
    EXPECT_TRUE(waitForToast("无法继续恢复了"));
    EXPECT_TRUE(waitForState(true, false));
}

TEST_F(UndoViewTest, EmptyHistoryNoticeIsSilencedWhenAsked)
{
    struct Case {
        bool quiet;
        bool replaying;
        bool noticesOn;
    };
    for (const Case c : {Case{true, false, true}, Case{false, true, true}, Case{false, false, false}}) {
        callback.noticesOn = c.noticesOn;
        bool result = false;
        onRender([&] { result = view->undo(0, false, c.replaying, c.quiet, false); });
        EXPECT_TRUE(result);
    }
    // A marker toast after the three: had any of them spoken, it would come first.
    onRender([&] { view->showToast("marker"); });
    ASSERT_TRUE(waitForToast("marker"));
    EXPECT_EQ(callback.toasts(), QStringList{"marker"});
}

TEST_F(UndoViewTest, UndoRightAfterTheEditWhileItsFileIsStillBeingWritten)
{
    const QByteArray before = layerBytes();
    auto gate = blockIo();
    ActionFragment* step = recordPaint(strokeOn("l1"), kRect, 3);
    const QByteArray after = layerBytes();
    EXPECT_FALSE(QFileInfo(dataPath(step->getDataFileName())).exists());

    EXPECT_TRUE(undo());
    EXPECT_EQ(layerBytes(), before);
    EXPECT_TRUE(redo());
    EXPECT_EQ(layerBytes(), after);

    gate->set_value();
    drainIo();
    // The writer wrote its own bytes: the file still holds the pre-edit rect.
    QFile file(dataPath(step->getDataFileName()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    replaceSaver();
    EXPECT_TRUE(undo());
    ASSERT_TRUE(QTest::qWaitFor([&] { return layerBytes() == before; }, 10000));
    EXPECT_EQ(written.size(), int((kRect.right - kRect.left) * (kRect.bottom - kRect.top) * 4));
}

TEST_F(UndoViewTest, UndoAfterTheDataLeftTheCacheLoadsItOnTheIoThread)
{
    const QByteArray before = layerBytes();
    recordPaint(strokeOn("l1"), kRect, 4);
    const QByteArray after = layerBytes();
    replaceSaver();

    EXPECT_TRUE(undo());
    ASSERT_TRUE(QTest::qWaitFor([&] { return layerBytes() == before; }, 10000));
    EXPECT_EQ(view->mNormalUndoRedoCount.load(), 0);
    ASSERT_TRUE(waitForState(false, true));

    replaceSaver();
    EXPECT_TRUE(redo());
    ASSERT_TRUE(QTest::qWaitFor([&] { return layerBytes() == after; }, 10000));
}

namespace {
struct DamageCase {
    const char* name;
    bool remove;
    QByteArray content; // replaces the file when not removed
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class UndoDamagedData : public UndoViewTest, public ::testing::WithParamInterface<DamageCase> {};
} // namespace

TEST_P(UndoDamagedData, UndoFailsVisiblyAndKeepsTheStep)
{
    recordPaint(strokeOn("l1"), kRect, 1);
    ActionFragment* step = recordPaint(strokeOn("l1"), OrvRect{0, 0, 8, 8}, 2);
    const QByteArray after = layerBytes();
    replaceSaver();
    const QString path = dataPath(step->getDataFileName());
    if (GetParam().remove) {
        ASSERT_TRUE(QFile::remove(path));
    } else {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(GetParam().content);
    }

    const bool result = undo();
    // A missing file fails at once; a present one is read on the IO thread
    // first, and the step fails when it runs.
    if (GetParam().remove) {
        EXPECT_FALSE(result);
    }
    ASSERT_TRUE(waitForToast("撤销失败"));
    EXPECT_EQ(layerBytes(), after);
    onRender([&] {
        const KeyActionLists* lists = manager->listsOf(0);
        ASSERT_FALSE(lists->undo.empty());
        EXPECT_EQ(lists->undo.back(), step);
        EXPECT_TRUE(lists->redo.empty());
        for (const ActionFragment* f : lists->all)
            EXPECT_EQ(f->redoUndoType, 0) << "a failed step was filed as undone";
    });
    EXPECT_TRUE(waitForState(true, false));
}

INSTANTIATE_TEST_SUITE_P(Files, UndoDamagedData,
                         ::testing::Values(DamageCase{"Missing", true, {}},
                                           DamageCase{"Truncated", false, QByteArray(100, 'x')},
                                           DamageCase{"Empty", false, QByteArray()}),
                         orv::test::CaseName());

TEST_F(UndoViewTest, RefusedWhileIoJobsArePending)
{
    recordPaint(strokeOn("l1"), kRect, 1);
    const QByteArray after = layerBytes();
    auto gate = blockIo();
    bool posted = false;
    onRender([&] { posted = saver->executeRunnable([] {}); });
    ASSERT_TRUE(posted);

    bool refused = true;
    onRender([&] { refused = !view->undo(0, false, false, false, false); });
    EXPECT_TRUE(refused);
    EXPECT_FALSE(undo(false, true)); // force passes the first guard, not the second
    EXPECT_EQ(layerBytes(), after);
    onRender([&] { EXPECT_TRUE(manager->canUndo(0)); });

    gate->set_value();
    drainIo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->unSavedActionCount->load() == 0; }, 10000));
    EXPECT_TRUE(undo());
    EXPECT_NE(layerBytes(), after);
}

TEST_F(UndoViewTest, InputInProgressStopsUndoQuietlyAndRefusesRedo)
{
    recordPaint(strokeOn("l1"), kRect, 1);
    const QByteArray after = layerBytes();
    onRender([&] { view->strokeState = 1; });
    EXPECT_TRUE(undo());
    EXPECT_EQ(layerBytes(), after);
    EXPECT_FALSE(redo());
    onRender([&] { view->strokeState = 0; });
    EXPECT_TRUE(undo());
    EXPECT_NE(layerBytes(), after);
}

TEST_F(UndoViewTest, ClearedLayerComesBackAndRedoClearsItAgain)
{
    const QByteArray before = layerBytes();
    onRender([&] {
        ActionFragment* step = recorders->addClearLayerAction(0, 7, 0, layer, false);
        ASSERT_NE(step, nullptr);
        ASSERT_TRUE(recorders->savePreEditData(step, *layer->layer->getCanvas(false), nullptr));
        layer->layer->getCanvas(false)->clear();
    });
    const QByteArray cleared = layerBytes();
    ASSERT_NE(before, cleared);

    EXPECT_TRUE(undo());
    EXPECT_EQ(layerBytes(), before);
    EXPECT_TRUE(redo());
    EXPECT_EQ(layerBytes(), cleared);
}

TEST_F(UndoViewTest, ComposedStepUndoesItsMembersTogetherWithOneNotice)
{
    const QByteArray before = layerBytes();
    onRender([&] { manager->beginCompose(0); });
    recordPaint(strokeOn("l1"), kRect, 1);
    recordPaint(strokeOn("l1"), OrvRect{10, 8, 30, 20}, 2);
    onRender([&] { ASSERT_NE(manager->endCompose(0, 7, PasteContent, 0, true), nullptr); });
    const QByteArray after = layerBytes();

    EXPECT_TRUE(undo());
    EXPECT_EQ(layerBytes(), before);
    ASSERT_TRUE(waitForToast("撤销粘贴"));
    EXPECT_TRUE(redo());
    EXPECT_EQ(layerBytes(), after);
    ASSERT_TRUE(waitForToast("恢复粘贴"));
    // Members speak through their head only: whatever was said has arrived
    // once the async-call thread, which says it, has run what is due.
    ASSERT_TRUE(orv::test::drainAsyncThread(view));
    EXPECT_FALSE(callback.toasts().contains("撤销画线"));
    EXPECT_FALSE(callback.toasts().contains("恢复画线"));
}

TEST_F(UndoViewTest, StrokeOnThreeLayersRestoresEachPlane)
{
    std::vector<LayerOrGroupItem*> items{layer};
    onRender([&] {
        for (const char* id : {"l2", "l3"}) {
            NewLayerParams p;
            p.id = QString::fromLatin1(id);
            items.push_back(view->context->layerManager->createLayer(p));
            ASSERT_NE(items.back(), nullptr);
        }
    });
    ASSERT_EQ(items.size(), 3u);
    auto bytesOfAll = [&] {
        QByteArray out;
        onRender([&] {
            for (LayerOrGroupItem* item : items) {
                OrvCanvas* canvas = item->layer->getCanvas(false);
                QByteArray b(canvas->getDataSize(nullptr), Qt::Uninitialized);
                EXPECT_TRUE(canvas->getRectData(b.data(), b.size(), nullptr));
                out += b;
            }
        });
        return out;
    };
    const QByteArray before = bytesOfAll();
    ActionFragment* step = nullptr;
    onRender([&] {
        DrawLine line = strokeOn("l1");
        line.mutable_wigglylineinfo()->set_layerid1("l1");
        line.mutable_wigglylineinfo()->set_layerid2("l2");
        line.mutable_wigglylineinfo()->set_layerid3("l3");
        step = manager->addPackedAction(0, 7, 0, line, &kRect, false);
        ASSERT_TRUE(recorders->savePreEditPlanes(step, items, kRect));
        int seed = 0;
        for (LayerOrGroupItem* item : items) {
            OrvCanvas* canvas = item->layer->getCanvas(false);
            QByteArray pixels(canvas->getDataSize(&kRect), char(40 + 50 * seed++));
            ASSERT_TRUE(canvas->setRectData(pixels.constData(), pixels.size(), &kRect));
        }
    });
    const QByteArray after = bytesOfAll();
    ASSERT_NE(before, after);

    EXPECT_TRUE(undo());
    EXPECT_EQ(bytesOfAll(), before);
    EXPECT_TRUE(redo());
    EXPECT_EQ(bytesOfAll(), after);
    EXPECT_TRUE(undo());
    EXPECT_EQ(bytesOfAll(), before);

    // One damaged plane: none of the three layers changes.
    EXPECT_TRUE(redo());
    replaceSaver();
    ASSERT_TRUE(QFile::remove(dataPath(step->getPreDataFileNames().value(1))));
    undo(); // the other planes' files are read on the IO thread first
    ASSERT_TRUE(waitForToast("撤销失败"));
    EXPECT_EQ(bytesOfAll(), after);
}

TEST_F(UndoViewTest, AStepWaitingForItsDataKeepsTheNextOneBack)
{
    recordPaint(strokeOn("l1"), kRect, 1);
    const QByteArray first = layerBytes();
    recordPaint(strokeOn("l1"), OrvRect{6, 5, 28, 22}, 2);
    replaceSaver();

    bool firstResult = false;
    bool loaded = false;
    bool secondResult = true;
    onRender([&] {
        firstResult = view->undo(0, false, false, false, false);
        // The load ends on the IO thread while this job still holds the render
        // thread, so its continuation waits behind it.
        QElapsedTimer timer;
        timer.start();
        while (manager->unSavedActionCount->load() > 0 && timer.elapsed() < 10000)
            QThread::msleep(1);
        loaded = manager->unSavedActionCount->load() == 0;
        secondResult = view->undo(0, false, false, false, false);
    });
    EXPECT_TRUE(firstResult);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(secondResult);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layerBytes() == first; }, 10000));
    onRender([&] { EXPECT_EQ(manager->listsOf(0)->redo.size(), 1u); });
}
