// The timeline's edits that need frame groups, on a real view: the drawing
// list of an empty position becomes a frame unless it would pass the layer
// limit; the clipboard's layer checks and its discard before a layer is
// deleted; and the frame groups of cut content end with the timeline.
#include "undo_fixture.h"

#include "AnimController.h"
#include "FrameContentList.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "LayersFrameContentList.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "Track.h"

#include <gtest/gtest.h>

#include <QMutex>

#include <memory>

namespace orv::test {
namespace {

// Log lines while the test runs.
QStringList* g_lines = nullptr;
QMutex g_linesMutex;
QtMessageHandler g_previous = nullptr;
void keepLine(QtMsgType type, const QMessageLogContext& where, const QString& text)
{
    {
        QMutexLocker lock(&g_linesMutex);
        if (g_lines)
            g_lines->append(text);
    }
    if (g_previous)
        g_previous(type, where, text);
}

class AnimEditLayersTest : public UndoViewTest {
protected:
    void SetUp() override
    {
        UndoViewTest::SetUp();
        if (HasFatalFailure())
            return;
        savedLimit = OrvGLView::maxLayerCount.load();
        g_lines = &lines;
        g_previous = qInstallMessageHandler(keepLine);
        onRender([this] {
            manager->ensureCanvasKey(0);
            context = view->context;
            savedTimeline = context->timeline;
            controller = std::make_unique<AnimController>(context);
            context->timeline = controller.get();
            c = controller.get();
            c->frameRate = 12;
            c->totalTimeSec = 10.0f;
        });
    }
    void TearDown() override
    {
        if (context) {
            onRender([this] {
                // Frame groups live outside the key's tree: take down what
                // the timeline's lists made before it ends.
                if (c) {
                    for (Track* track : c->tracks) {
                        for (FrameContentList* list : track->getFrameContentLists())
                            list->removeContent(false);
                    }
                }
                endTimeline();
                context->clearTemporaryFrameContentList();
            });
        }
        qInstallMessageHandler(g_previous);
        {
            QMutexLocker lock(&g_linesMutex);
            g_lines = nullptr;
        }
        OrvGLView::maxLayerCount = savedLimit;
        UndoViewTest::TearDown();
    }
    // Render thread.
    void endTimeline()
    {
        context->timeline = savedTimeline;
        controller.reset();
        c = nullptr;
    }
    // Render thread: a listed track of new layers lists of the given sizes,
    // back to back from frame 0.
    Track* layersTrack(const QString& id, const QList<int>& sizes)
    {
        Track* track = c->getOrCreateTrack(id);
        c->insertTrackAfter(track, c->tracks.isEmpty() ? QString() : c->tracks.last()->id);
        int frame = 0;
        for (int size : sizes) {
            LayersFrameContentList* list
                = c->getOrCreateLayersFrameContentList(QString(), nullptr, QString(), QString(), size);
            EXPECT_NE(list, nullptr);
            if (!list)
                return track;
            EXPECT_TRUE(c->insertFrameContentListAt(track, frame, list).inserted);
            frame += size;
        }
        return track;
    }
    static QList<LayersFrameContentList*> layersOf(Track* track)
    {
        QList<LayersFrameContentList*> lists;
        for (FrameContentList* list : track->getFrameContentLists())
            lists << dynamic_cast<LayersFrameContentList*>(list);
        return lists;
    }
    static void draw(LayerOrGroupItem* layer)
    {
        layer->layer->getCanvas(false)->fillColor(0xff00ff00u);
        layer->layer->setContentRect(OrvRect(0, 0, kW, kH));
    }
    QStringList logged() const
    {
        QMutexLocker lock(&g_linesMutex);
        return lines;
    }

    PaintContext* context = nullptr;
    TimelineLink* savedTimeline = nullptr;
    std::unique_ptr<AnimController> controller;
    AnimController* c = nullptr;
    int32_t savedLimit = 0;
    QStringList lines;
};

TEST_F(AnimEditLayersTest, TheDrawingListOfAnEmptyPositionBecomesAFrameWithinTheLayerLimit)
{
    struct Case {
        const char* name;
        bool tightLimit;
        bool committed;
    };
    const Case cases[] = {
        {"within the limit", false, true},
        {"past the limit", true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        onRender([&] {
            Track* track = layersTrack(QStringLiteral("t"), {2});
            c->setLayersFrameCreateSize(3);
            c->setActiveTrackAndFrame(track, 5, false, false);
            LayersFrameContentList* temporary = context->getTemporaryFrameContentList();
            ASSERT_NE(temporary, nullptr);
            ASSERT_TRUE(context->isLayerOrGroupValid(temporary->rootGroup));
            ASSERT_EQ(temporary->rootGroup->children.size(), 1);
            draw(temporary->rootGroup->children.first());
            const float drafted = view->getLayerCount(context->canvasKey(), true);
            OrvGLView::maxLayerCount = k.tightLimit ? int32_t(drafted + temporary->layerUnits()) - 1
                                                    : int32_t(drafted + temporary->layerUnits()) + 1;

            const TemporaryFrameCommitResult result = c->commitTemporaryFrame();
            EXPECT_EQ(result.inserted, k.committed);
            EXPECT_FALSE(context->hasTemporaryFrameContentList());
            if (k.committed) {
                EXPECT_EQ(result.list, temporary);
                EXPECT_EQ(result.previousListId, layersOf(track).first()->id);
                EXPECT_EQ(result.nextListId, QString());
                EXPECT_EQ(track->getFrameContentListAt(5), temporary);
                EXPECT_EQ(track->getFrameContentListRange(temporary), Track::Range(5, 8));
                EXPECT_FALSE(temporary->isTemporary);
            } else {
                EXPECT_EQ(result.list, nullptr);
                EXPECT_EQ(result.previousListId, QString());
                EXPECT_EQ(result.nextListPreviousGap, 1);
                EXPECT_EQ(track->getFrameContentLists().size(), 1);
                EXPECT_FALSE(context->isFrameContentListAlive(temporary));
            }
            // Nothing pending: nothing to commit.
            EXPECT_FALSE(c->commitTemporaryFrame().inserted);
            OrvGLView::maxLayerCount = savedLimit;
            for (FrameContentList* list : track->getFrameContentLists())
                list->removeContent(false);
            EXPECT_TRUE(c->deleteTrack(QStringLiteral("t")));
        });
    }
}

TEST_F(AnimEditLayersTest, TheCutContentHoldsTheLayersOfEveryCutListWhateverItsPlace)
{
    onRender([&] {
        Track* track = layersTrack(QStringLiteral("t"), {1, 2, 1});
        layersTrack(QStringLiteral("u"), {1});
        const QList<LayersFrameContentList*> lists = layersOf(track);
        ASSERT_EQ(lists.size(), 3);
        c->cutFrameContentLists({lists[0], lists[1], lists[2]});
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(c->isLayerInCutContent(lists[i]->firstLayerId));
            EXPECT_TRUE(c->isLayerInCutContent(lists[i]->rootGroupId));
        }
        const QString elsewhere = layersOf(c->getTrack(QStringLiteral("u"))).first()->firstLayerId;
        EXPECT_FALSE(c->isLayerInCutContent(elsewhere));
        EXPECT_FALSE(c->isLayerInCutContent(QString()));
        EXPECT_FALSE(c->isLayerInCutContent(QStringLiteral("no such layer")));

        // A cut track holds the layers of its lists.
        c->clearCutContent();
        for (LayersFrameContentList* list : lists)
            c->insertFrameContentListAt(track, 0, list);
        c->cutTrack(QStringLiteral("u"));
        EXPECT_TRUE(c->isLayerInCutContent(elsewhere));
        EXPECT_FALSE(c->isLayerInCutContent(lists[1]->firstLayerId));
    });
}

TEST_F(AnimEditLayersTest, DeletingALayerTheClipboardHoldsDiscardsTheClipboardWithAWarning)
{
    struct Case {
        const char* name;
        bool cut; // else copied
        bool held; // the deleted layer is in a clipboard list
    };
    const Case cases[] = {
        {"copied list holds the layer", false, true},
        {"cut list holds the layer", true, true},
        {"copied lists, another layer", false, false},
        {"cut lists, another layer", true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        onRender([&] {
            Track* track = layersTrack(QStringLiteral("t"), {1, 1});
            layersTrack(QStringLiteral("u"), {1});
            const QList<LayersFrameContentList*> lists = layersOf(track);
            const QString other = layersOf(c->getTrack(QStringLiteral("u"))).first()->firstLayerId;
            const QString layerId = k.held ? lists[1]->firstLayerId : other;
            if (k.cut)
                c->cutFrameContentLists({lists[0], lists[1]});
            else
                c->copyFrameContentLists({lists[0], lists[1]});
            const qsizetype before = logged().size();
            c->discardPasteContentReferencingLayer(layerId);
            const QStringList added = logged().mid(before);
            const bool warned = added.filter(QStringLiteral("[AnimPaste] discard clipboard before deleting referenced layer"))
                                    .filter(layerId)
                                    .size()
                == 1;
            EXPECT_EQ(warned, k.held) << added.join('\n').toStdString();
            EXPECT_EQ(c->getPasteContent().lists.isEmpty(), k.held);
            EXPECT_EQ(c->hasCutContent(), k.cut && !k.held);
            // The content itself stays: an undo may still put it back.
            EXPECT_TRUE(context->isFrameContentListAlive(lists[1]));
            EXPECT_TRUE(context->isLayerOrGroupValid(lists[1]->rootGroup));
            c->clearClipboard();
            // An empty id asks for nothing.
            c->copyFrameContentLists({lists[0]});
            c->discardPasteContentReferencingLayer(QString());
            EXPECT_EQ(c->getPasteContent().lists.size(), 1);
            c->clearClipboard();
            if (k.cut) {
                for (LayersFrameContentList* list : lists)
                    c->insertFrameContentListAt(track, 0, list);
            }
            for (const QString& id : {QStringLiteral("t"), QStringLiteral("u")}) {
                for (FrameContentList* list : c->getTrack(id)->getFrameContentLists())
                    list->removeContent(false);
                c->deleteTrack(id);
            }
        });
    }
}

TEST_F(AnimEditLayersTest, AClipboardEntryWithoutItsFrameGroupIsDiscardedForAnyLayer)
{
    onRender([&] {
        Track* track = layersTrack(QStringLiteral("t"), {1, 1});
        const QList<LayersFrameContentList*> lists = layersOf(track);
        c->copyFrameContentLists({lists[0], lists[1]});
        lists[0]->removeContent(false);
        ASSERT_FALSE(context->isLayerOrGroupValid(lists[0]->rootGroup));
        c->discardPasteContentReferencingLayer(QStringLiteral("any layer"));
        EXPECT_TRUE(c->getPasteContent().lists.isEmpty());
    });
}

TEST_F(AnimEditLayersTest, TheFrameGroupsOfCutContentEndWithTheTimeline)
{
    struct Case {
        const char* name;
        int kind; // 0 cut lists, 1 cut track, 2 cut lists the clipboard let go of
    };
    for (const Case& k : {Case{"cut lists", 0}, Case{"cut track", 1}, Case{"cleared cut lists", 2}}) {
        SCOPED_TRACE(k.name);
        QList<LayerOrGroupItem*> groups;
        onRender([&] {
            Track* track = layersTrack(QStringLiteral("t"), {1, 2});
            Track* other = layersTrack(QStringLiteral("u"), {1});
            for (LayersFrameContentList* list : layersOf(track))
                groups << list->rootGroup;
            if (k.kind == 1) {
                c->cutTrack(QStringLiteral("t"));
            } else {
                c->cutFrameContentLists(track->getFrameContentLists());
                if (k.kind == 2)
                    c->clearClipboard();
            }
            for (FrameContentList* list : other->getFrameContentLists())
                list->removeContent(false);
            for (LayerOrGroupItem* group : std::as_const(groups))
                EXPECT_TRUE(context->isLayerOrGroupValid(group));
            endTimeline();
            for (LayerOrGroupItem* group : std::as_const(groups))
                EXPECT_FALSE(context->isLayerOrGroupValid(group));
            EXPECT_TRUE(context->liveFrameContentLists.empty());
            EXPECT_TRUE(context->liveTracks.empty());
            controller = std::make_unique<AnimController>(context);
            context->timeline = controller.get();
            c = controller.get();
            c->frameRate = 12;
            c->totalTimeSec = 10.0f;
        });
    }
}

} // namespace
} // namespace orv::test
