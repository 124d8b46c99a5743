// The layer panel's models against a real engine view: the rows the panel
// walks follow the engine's tree through edits, undo and redo; reads and
// item flags; mask, reference and tag operations reach the view; the mask
// target switch waits for the engine; thumbnails, also late ones; the
// background row.
#include "component/DraftLayerOrGroupModel.h"
#include "manager/DraftLayerManager.h"
#include "manager/DraftPaintManager.h"
#include "manager/PaintCommonManager.h"

#include "IOrvLayerOrGroup.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "layer_view_fixture.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <memory>

namespace layermodel_layer_test {

using orv::app::DraftLayerBackgrounModel;
using orv::app::DraftLayerManager;
using orv::app::DraftLayerOrGroupModel;
using orv::app::DraftPaintManager;
using orv::app::PaintCommonManager;

namespace {

using layer_test::kWaitMs;

bool noView()
{
    return QTest::qWaitFor([] { return PaintCommonManager::instance()->getPaint() == nullptr; }, kWaitMs);
}

TEST(DraftLayerOrGroupModelTest, WithoutAViewEveryReadIsItsDefaultAndOperationsAreQuiet)
{
    ASSERT_TRUE(noView());
    DraftLayerOrGroupModel model;
    EXPECT_FALSE(model.getIsValid());
    EXPECT_FALSE(model.getIsBackground());
    EXPECT_FALSE(model.getIsLayer());
    EXPECT_FALSE(model.getIsGroup());
    EXPECT_EQ(model.getId(), QString());
    EXPECT_EQ(model.getName(), QString());
    EXPECT_EQ(model.getParentId(), QString());
    EXPECT_FALSE(model.getIsVisible());
    EXPECT_FALSE(model.getIsLock());
    EXPECT_FALSE(model.getIsLockAlpha());
    EXPECT_EQ(model.getAlpha(), 0.0f);
    EXPECT_EQ(model.getTagColor(), 0);
    EXPECT_EQ(model.getLevel(), 0);
    EXPECT_EQ(model.getSubIndex(), 0);
    EXPECT_EQ(model.getSubSize(), 0);
    EXPECT_TRUE(model.getSubLayerOrGroup().isEmpty());
    EXPECT_EQ(model.getBlendType(), 0);
    EXPECT_EQ(model.getClipMask(), 0);
    EXPECT_EQ(model.getClipMaskGroupId(), 0);
    EXPECT_FALSE(model.isShowMask());
    EXPECT_FALSE(model.getIsMaskActive());
    EXPECT_FALSE(model.getHasMask());
    EXPECT_FALSE(model.getIsMaskOpened());
    EXPECT_EQ(model.getThumb(), nullptr);
    EXPECT_EQ(model.getDataChanged(), 1);
    EXPECT_TRUE(model.getThumbImage().isNull());
    // QML reads the same through the properties.
    EXPECT_EQ(model.property("level").toInt(), 0);
    EXPECT_EQ(model.property("id").toString(), QString());

    QSignalSpy tag(&model, &DraftLayerOrGroupModel::tagColorChanged);
    QSignalSpy expanded(&model, &DraftLayerOrGroupModel::IsExpandedChanged);
    QSignalSpy maskActive(&model, &DraftLayerOrGroupModel::maskActiveChanged);
    QSignalSpy thumb(&model, &DraftLayerOrGroupModel::thumbChanged);
    model.setTagColor(2);
    model.setIsExpanded(true);
    model.setIsSelected(true);
    model.setIsDragging(true);
    model.setHasMask(true);
    model.setIsMaskOpened(true);
    model.setIsMaskActive(true);
    model.refreshLayerThumb();
    model.setRefer();
    EXPECT_EQ(tag.count(), 0);
    EXPECT_EQ(expanded.count(), 0);
    EXPECT_EQ(maskActive.count(), 0);
    EXPECT_EQ(thumb.count(), 0);

    // What lives in the model alone still works.
    DraftLayerOrGroupModel parentModel;
    QSignalSpy parentChanged(&model, &DraftLayerOrGroupModel::parentChanged);
    model.setParent(&parentModel);
    EXPECT_EQ(model.getParent(), &parentModel);
    EXPECT_EQ(model.parent(), nullptr); // the QObject parent is another thing
    EXPECT_EQ(parentChanged.count(), 1);
    model.setDataChanged(5);
    EXPECT_EQ(model.getDataChanged(), 5);
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    model.setThumb(image);
    model.setThumb(image);
    EXPECT_EQ(thumb.count(), 1);
    EXPECT_EQ(model.getThumbImage(), image);
}

TEST(DraftLayerOrGroupModelTest, AParentModelThatGoesReadsNull)
{
    DraftLayerOrGroupModel model;
    {
        DraftLayerOrGroupModel parentModel;
        model.setParent(&parentModel);
    }
    EXPECT_EQ(model.getParent(), nullptr);
}

TEST(DraftLayerOrGroupModelTest, UnReferWithoutAViewClearsTheReferenceAndSaysSo)
{
    ASSERT_TRUE(noView());
    DraftLayerManager* m = DraftLayerManager::instance();
    m->setCurrentReferId(QStringLiteral("old"));
    QSignalSpy id(m, &DraftLayerManager::currentReferIdChanged);
    QSignalSpy refer(m, &DraftLayerManager::layerReferChanged);
    DraftLayerOrGroupModel model;
    model.unRefer();
    EXPECT_EQ(m->currentReferId(), QString());
    EXPECT_EQ(id.count(), 1);
    EXPECT_EQ(refer.count(), 1);
    // Also when there was nothing to clear.
    model.unRefer();
    EXPECT_EQ(id.count(), 2);
    EXPECT_EQ(refer.count(), 2);
}

TEST(DraftLayerBackgrounModelTest, WithoutAViewReadsFalseAndAnInvalidColourAndIgnoresWrites)
{
    ASSERT_TRUE(noView());
    DraftLayerBackgrounModel bg;
    EXPECT_TRUE(bg.getIsBackground());
    EXPECT_FALSE(bg.getVisible());
    EXPECT_FALSE(bg.getBgColor().isValid());
    QSignalSpy colour(&bg, &DraftLayerBackgrounModel::bgColorChanged);
    QSignalSpy visible(&bg, &DraftLayerBackgrounModel::visibleChanged);
    bg.setBgColor(Qt::red);
    bg.submitBgColor(Qt::red);
    bg.setVisible(false);
    EXPECT_EQ(colour.count(), 0);
    EXPECT_EQ(visible.count(), 0);
}

// ---- With a canvas ----

class LayerModelTest : public layer_test::LayerViewTest {
protected:
    void SetUp() override
    {
        LayerViewTest::SetUp();
        ASSERT_TRUE(showItem());
        ASSERT_TRUE(openOneLayerDraft());
    }
    void TearDown() override
    {
        m->clearAllMap();
        m->setCurrentReferId(QString());
        LayerViewTest::TearDown();
    }

    // The engine's own tree, read on the render thread: one line per item
    // (depth, kind, id, position, parent), and its shape without ids.
    struct EngineTree {
        QString rows;
        QString shape;
    };
    EngineTree engineTree()
    {
        EngineTree tree;
        OrvGLView* view = glView;
        onRender([view, &tree] {
            std::function<void(LayerOrGroupItem*, int)> walk = [&](LayerOrGroupItem* node, int level) {
                for (int i = 0; i < node->children.size(); ++i) {
                    LayerOrGroupItem* child = node->children.at(i);
                    tree.rows += QStringLiteral("%1 %2 %3 #%4 in %5\n")
                                     .arg(level)
                                     .arg(child->isGroup() ? "G" : "L", child->getId())
                                     .arg(i)
                                     .arg(level == 1 ? QStringLiteral("root") : node->getId());
                    tree.shape += child->isGroup() ? QStringLiteral("G(") : QStringLiteral("L");
                    walk(child, level + 1);
                    if (child->isGroup())
                        tree.shape += QStringLiteral(")");
                    tree.shape += QStringLiteral(" ");
                }
            };
            if (LayerOrGroupItem* root = view->context->layerManager->getRootItem(0))
                walk(root, 1);
        });
        return tree;
    }

    // The rows as the panel builds them: from the root model down through
    // getSubLayerOrGroup, each row telling its level, position and parent.
    QString modelRows()
    {
        QString rows;
        std::function<void(DraftLayerOrGroupModel*, int)> walk = [&](DraftLayerOrGroupModel* node, int depth) {
            const QList<DraftLayerOrGroupModel*> children = node->getSubLayerOrGroup();
            for (DraftLayerOrGroupModel* child : children) {
                DraftLayerOrGroupModel* up = child->getParent();
                rows += QStringLiteral("%1 %2 %3 #%4 in %5\n")
                            .arg(child->getLevel())
                            .arg(child->getIsGroup() ? "G" : "L", child->getId())
                            .arg(child->getSubIndex())
                            .arg(up == root ? QStringLiteral("root") : up ? up->getId() : QStringLiteral("?"));
                if (child->getLevel() != depth)
                    rows += QStringLiteral("! depth %1\n").arg(depth);
                walk(child, depth + 1);
            }
        };
        root = m->getRootLayerGroup();
        if (root)
            walk(root, 1);
        return rows;
    }

    // Waits for the engine to reach the shape, then for the panel's rows to
    // equal the engine's.
    void expectRowsFollow(const QString& shape, const char* step)
    {
        SCOPED_TRACE(step);
        EngineTree tree;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (tree = engineTree()).shape == shape; }, kWaitMs)) << qPrintable(tree.shape);
        QString rows;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (rows = modelRows()) == tree.rows; }, kWaitMs));
        EXPECT_EQ(rows, tree.rows);
        // The view takes the next undo or redo only once this one has been
        // drawn, as a person pressing again would find.
        OrvGLView* view = glView;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                bool drawn = false;
                onRender([view, &drawn] {
                    const int64_t step = view->mLastUndoRedoNano.load();
                    drawn = step == 0 || view->lastRenderNs >= step;
                });
                return drawn;
            },
            kWaitMs));
    }

    DraftLayerOrGroupModel* childAt(int index)
    {
        DraftLayerOrGroupModel* r = m->getRootLayerGroup();
        return r ? r->getSubLayerOrGroup().value(index) : nullptr;
    }
    DraftLayerOrGroupModel* l1()
    {
        DraftLayerOrGroupModel* r = m->getRootLayerGroup();
        for (DraftLayerOrGroupModel* c : r ? r->getSubLayerOrGroup() : QList<DraftLayerOrGroupModel*>{})
            if (c->getId() == QStringLiteral("l1"))
                return c;
        return nullptr;
    }

    DraftLayerManager* m = DraftLayerManager::instance();
    DraftLayerOrGroupModel* root = nullptr;
};

TEST_F(LayerModelTest, TheRowsFollowTheEngineThroughEditsUndoAndRedo)
{
    expectRowsFollow(QStringLiteral("L "), "open");

    m->createLayer();
    expectRowsFollow(QStringLiteral("L L "), "add");
    DraftLayerOrGroupModel* added = childAt(1);
    ASSERT_NE(added, nullptr);
    const QString addedId = added->getId();
    EXPECT_NE(addedId, QStringLiteral("l1"));

    m->createGroup();
    expectRowsFollow(QStringLiteral("L L G() "), "group");
    DraftLayerOrGroupModel* group = childAt(2);
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->getIsGroup());

    m->moveLayer({l1()}, group, 0);
    expectRowsFollow(QStringLiteral("L G(L ) "), "move");
    // A layer inside one group is two levels down.
    DraftLayerOrGroupModel* inner = group->getSubLayerOrGroup().value(0);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getId(), QStringLiteral("l1"));
    EXPECT_EQ(inner->getLevel(), 2);
    EXPECT_EQ(inner->getParent(), group);
    EXPECT_EQ(group->getLevel(), 1);
    EXPECT_EQ(group->getSubSize(), 1);

    m->removeLayer(m->getLayerOrGroupModel(added->getInternalLayerOrGroup()));
    expectRowsFollow(QStringLiteral("G(L ) "), "delete");

    DraftPaintManager::instance()->undo();
    expectRowsFollow(QStringLiteral("L G(L ) "), "undo delete");
    EXPECT_EQ(childAt(0)->getId(), addedId);
    DraftPaintManager::instance()->undo();
    expectRowsFollow(QStringLiteral("L L G() "), "undo move");
    DraftPaintManager::instance()->redo();
    expectRowsFollow(QStringLiteral("L G(L ) "), "redo move");
    DraftPaintManager::instance()->redo();
    expectRowsFollow(QStringLiteral("G(L ) "), "redo delete");
}

TEST_F(LayerModelTest, ReadsFollowTheEngineItem)
{
    DraftLayerOrGroupModel* layer = l1();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->getIsValid());
    EXPECT_TRUE(layer->getIsLayer());
    EXPECT_FALSE(layer->getIsGroup());
    EXPECT_EQ(layer->getLevel(), 1);
    EXPECT_EQ(layer->getSubIndex(), 0);
    EXPECT_TRUE(layer->getIsVisible());
    EXPECT_FALSE(layer->getIsLock());
    EXPECT_FLOAT_EQ(layer->getAlpha(), 1.0f);
    EXPECT_TRUE(layer->getIsActive());
    // The root has no parent, and is not a child of the root it falls back to.
    m->getRootLayerGroupAsync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m->rootItem() != nullptr; }, kWaitMs));
    EXPECT_EQ(m->rootItem()->getSubIndex(), -1);
    EXPECT_EQ(m->rootItem()->getLevel(), 0);
    EXPECT_EQ(m->rootItem()->getSubSize(), 1);

    m->setLayerAlpha(layer, 0.25f, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->getAlpha() < 0.3f; }, kWaitMs));
    EXPECT_FLOAT_EQ(layer->getAlpha(), 0.25f);
    m->setLayerLock(layer, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->getIsLock(); }, kWaitMs));
    m->setLayerBlendMode(layer, 1, true, false);
    m->setLayerBlendMode(layer, 1, false, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->getBlendType() == 1; }, kWaitMs));

    // Visibility and lock count the ancestors too.
    m->setLayerLock(layer, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !layer->getIsLock(); }, kWaitMs));
    m->createGroup();
    DraftLayerOrGroupModel* group = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (group = childAt(1)) && group->getIsGroup(); }, kWaitMs));
    m->moveLayer({layer}, group, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->getLevel() == 2; }, kWaitMs));
    EXPECT_EQ(layer->getParentId(), group->getId());
    m->setLayerVisible(group, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !layer->getIsVisible(); }, kWaitMs));
    m->setLayerLock(group, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->getIsLock(); }, kWaitMs));
}

TEST_F(LayerModelTest, ItemFlagsChangeAndSpeakOnlyOnAChange)
{
    m->createGroup();
    DraftLayerOrGroupModel* group = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (group = childAt(1)) && group->getIsGroup(); }, kWaitMs));

    struct Flag {
        const char* name;
        std::function<bool()> read;
        std::function<void(bool)> write;
        void (DraftLayerOrGroupModel::*signal)();
    };
    // The new group is the active item, which always reads as selected: the
    // selection flag is tried on the layer below it.
    DraftLayerOrGroupModel* layer = l1();
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(layer->getIsActive());
    const Flag flags[] = {
        {"expanded", [&] { return group->getIsExpanded(); }, [&](bool v) { group->setIsExpanded(v); },
         &DraftLayerOrGroupModel::IsExpandedChanged},
        {"selected", [&] { return layer->getIsSelected(); }, [&](bool v) { layer->setIsSelected(v); },
         &DraftLayerOrGroupModel::IsSelectedChanged},
        {"dragging", [&] { return layer->getIsDragging(); }, [&](bool v) { layer->setIsDragging(v); },
         &DraftLayerOrGroupModel::IsDraggingChanged},
    };
    for (const Flag& flag : flags) {
        SCOPED_TRACE(flag.name);
        QSignalSpy spy(flag.name == std::string("expanded") ? group : layer, flag.signal);
        const bool now = flag.read();
        flag.write(now);
        EXPECT_EQ(spy.count(), 0);
        flag.write(!now);
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(flag.read(), !now);
        flag.write(now);
        EXPECT_EQ(spy.count(), 2);
        EXPECT_EQ(flag.read(), now);
    }
}

TEST_F(LayerModelTest, TheClipMaskMembersAboveTheBaseShowTheMark)
{
    m->createLayer();
    DraftLayerOrGroupModel* upper = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (upper = childAt(1)) != nullptr; }, kWaitMs));
    DraftLayerOrGroupModel* base = l1();
    m->setLayerClipMask(upper);
    ASSERT_TRUE(QTest::qWaitFor([&] { return upper->getClipMask() != 0; }, kWaitMs));
    const int clipUpper = upper->getClipMask();
    const int clipBase = base->getClipMask();
    EXPECT_TRUE(clipUpper == 1 || clipUpper == 2) << clipUpper;
    EXPECT_TRUE(upper->isShowMask());
    // The base of a stack (3), or a layer outside one (0), shows no mark.
    EXPECT_TRUE(clipBase == 3 || clipBase == 0) << clipBase;
    EXPECT_FALSE(base->isShowMask());
}

TEST_F(LayerModelTest, MaskOperationsReachTheViewAndTheRebindingSaysSo)
{
    DraftLayerOrGroupModel* layer = l1();
    ASSERT_NE(layer, nullptr);
    QSignalSpy hasMask(layer, &DraftLayerOrGroupModel::hasMaskChanged);
    layer->setHasMask(true);
    EXPECT_EQ(hasMask.count(), 0); // the engine answers later
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->getHasMask(); }, kWaitMs));
    EXPECT_TRUE(layer->getIsMaskOpened());

    layer->setIsMaskOpened(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !layer->getIsMaskOpened(); }, kWaitMs));
    layer->setIsMaskOpened(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->getIsMaskOpened(); }, kWaitMs));

    // The manager hands the model out again: mask state is announced.
    QSignalSpy opened(layer, &DraftLayerOrGroupModel::maskOpenedChanged);
    QSignalSpy active(layer, &DraftLayerOrGroupModel::maskActiveChanged);
    hasMask.clear();
    ASSERT_EQ(m->getLayerOrGroupModel(layer->getInternalLayerOrGroup()), layer);
    EXPECT_EQ(hasMask.count(), 1);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(active.count(), 1);

    // The deletion is a job of the view, which reports the item when it ran
    // (this canvas keeps no undo data, so the engine keeps the mask).
    ASSERT_TRUE(answersDelivered());
    QSignalSpy reported(item, &orv::app::OrvPaintView::updateLayerOrGroup);
    hasMask.clear();
    layer->setHasMask(false);
    EXPECT_EQ(hasMask.count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reported.isEmpty(); }, kWaitMs));
    EXPECT_EQ(reported.at(0).at(0).value<QObject*>(), layer);
    // The report went through the layer singleton, whose rebinding said it.
    EXPECT_EQ(hasMask.count(), 1);
}

TEST_F(LayerModelTest, MaskTargetSwitchWaitsForTheEngineWhateverTheValue)
{
    DraftLayerOrGroupModel* layer = l1();
    ASSERT_NE(layer, nullptr);
    layer->setHasMask(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->getHasMask(); }, kWaitMs));
    // The layer's pixels are the drawing target again.
    m->setActiveLayer(layer);
    ASSERT_FALSE(layer->getIsMaskActive());
    // The engine's answers to the steps above arrive before the spy starts.
    ASSERT_TRUE(answersDelivered());

    for (const bool value : {true, false}) {
        SCOPED_TRACE(value);
        QSignalSpy changed(layer, &DraftLayerOrGroupModel::maskActiveChanged);
        layer->setIsMaskActive(value);
        // Returned after the engine's answer: the state is there already.
        EXPECT_EQ(changed.count(), 1);
        EXPECT_TRUE(layer->getIsMaskActive());
        EXPECT_TRUE(layer->getIsActive());
    }
}

TEST_F(LayerModelTest, AModelFreedDuringTheMaskWaitIsNotTouched)
{
    auto* model = new DraftLayerOrGroupModel;
    model->setLayerOrGroup(l1()->getInternalLayerOrGroup());
    ASSERT_TRUE(model->getIsValid());
    QPointer<DraftLayerOrGroupModel> guard(model);
    // The wait serves events: the model goes before the answer is taken.
    QTimer::singleShot(0, [model] { delete model; });
    model->setIsMaskActive(true);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(l1()->getIsActive());
}

TEST_F(LayerModelTest, TheMaskWaitEndsWhenTheViewGoes)
{
    DraftLayerOrGroupModel* layer = l1();
    ASSERT_NE(layer, nullptr);
    QPointer<DraftLayerOrGroupModel> guard(layer);
    QTimer::singleShot(0, window(), [this] { closeView(); });
    layer->setIsMaskActive(true);
    ASSERT_TRUE(noView());
    ASSERT_TRUE(guard);
    EXPECT_FALSE(layer->getIsValid());
    EXPECT_FALSE(layer->getIsMaskActive());
}

TEST_F(LayerModelTest, ThumbnailsArriveOnTheGuiThreadAndALateOneTouchesNothing)
{
    DraftLayerOrGroupModel* layer = l1();
    ASSERT_NE(layer, nullptr);
    QSignalSpy thumb(layer, &DraftLayerOrGroupModel::thumbChanged);
    layer->refreshLayerThumb();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumb.count() == 1; }, kWaitMs));
    EXPECT_FALSE(layer->getThumbImage().isNull());
    EXPECT_TRUE(layer->getMaskThumb().isNull());

    layer->setHasMask(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->getHasMask(); }, kWaitMs));
    QSignalSpy mask(layer, &DraftLayerOrGroupModel::maskThumbChanged);
    layer->refreshLayerMaskThumb();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mask.count() == 1; }, kWaitMs));
    EXPECT_FALSE(layer->getMaskThumb().isNull());
    EXPECT_EQ(thumb.count(), 1);

    // A model asks and goes before the answer; a second one asks after it
    // and so hears back later: by then the first answer has been handled.
    auto* gone = new DraftLayerOrGroupModel;
    gone->setLayerOrGroup(layer->getInternalLayerOrGroup());
    gone->refreshLayerThumb();
    delete gone;
    thumb.clear();
    layer->refreshLayerThumb();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumb.count() == 1; }, kWaitMs));
}

TEST_F(LayerModelTest, AThumbnailThatCouldNotBeMadeKeepsTheLastPictureAndAnEmptyLayerIsAPicture)
{
    DraftLayerOrGroupModel* layer = l1();
    ASSERT_NE(layer, nullptr);
    OrvGLView* view = glView;
    QSignalSpy thumb(layer, &DraftLayerOrGroupModel::thumbChanged);
    // Paints the layer (0: clears it) and marks its picture out of date.
    const auto paint = [&](uint32_t argb) {
        return onRender([view, argb] {
            LayerOrGroupItem* item = view->context->layerManager->getActiveItem(0);
            OrvCanvas* canvas = item->getLayerCanvas(false);
            if (argb)
                canvas->fillColor(argb);
            else
                canvas->clear();
            canvas->contentRect = argb ? OrvRect(0, 0, 64, 64) : OrvRect();
            canvas->setThumbnailStale(true);
        });
    };
    const auto refreshed = [&] {
        thumb.clear();
        layer->refreshLayerThumb();
        return QTest::qWaitFor([&] { return thumb.count() == 1; }, kWaitMs);
    };

    ASSERT_TRUE(refreshed());
    const QImage empty = layer->getThumbImage();
    ASSERT_FALSE(empty.isNull());
    ASSERT_TRUE(paint(0xFFFF0000u));
    ASSERT_TRUE(refreshed());
    const QImage painted = layer->getThumbImage();
    ASSERT_FALSE(painted.isNull());
    ASSERT_NE(painted, empty);

    // The layer's texture is lent away, so the capture fails.
    GLTexture* lent = nullptr;
    ASSERT_TRUE(onRender([view, &lent] {
        OrvCanvas* canvas = view->context->layerManager->getActiveItem(0)->getLayerCanvas(false);
        lent = canvas->texture;
        canvas->texture = nullptr;
        canvas->setThumbnailStale(true);
    }));
    thumb.clear();
    layer->refreshLayerThumb();
    ASSERT_TRUE(onRender([view, &lent] {
        view->context->layerManager->getActiveItem(0)->getLayerCanvas(false)->texture = lent;
    }));
    ASSERT_TRUE(answersDelivered());
    EXPECT_EQ(thumb.count(), 0);
    EXPECT_EQ(layer->getThumbImage(), painted);

    // A layer cleared to nothing is shown as the empty picture it is.
    ASSERT_TRUE(paint(0));
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(layer->getThumbImage(), empty);
}

TEST_F(LayerModelTest, ReferenceAndTagColourReachTheView)
{
    DraftLayerOrGroupModel* layer = l1();
    ASSERT_NE(layer, nullptr);
    QSignalSpy id(m, &DraftLayerManager::currentReferIdChanged);
    QSignalSpy refer(m, &DraftLayerManager::layerReferChanged);
    layer->setRefer();
    EXPECT_EQ(m->currentReferId(), QStringLiteral("l1"));
    EXPECT_EQ(id.count(), 1);
    EXPECT_EQ(refer.count(), 1);
    // The engine's own answer names the layer.
    m->setCurrentReferId(QString());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        m->updateCurrentReferId();
        return m->currentReferId() == QStringLiteral("l1");
    }, kWaitMs));

    layer->unRefer();
    EXPECT_EQ(m->currentReferId(), QString());
    // The engine's reference layer, asked afresh until it is cleared.
    struct Answer {
        bool done = false;
        IOrvLayerOrGroup* item = nullptr;
    };
    auto pending = std::make_shared<Answer>();
    OrvGLView* view = glView;
    auto ask = [view, &pending] {
        pending = std::make_shared<Answer>();
        view->getReferLayer([answer = pending](IOrvLayerOrGroup* item) {
            answer->item = item;
            answer->done = true;
        });
    };
    ask();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (pending->done && pending->item)
            ask();
        return pending->done && !pending->item;
    }, kWaitMs));

    QSignalSpy tag(layer, &DraftLayerOrGroupModel::tagColorChanged);
    layer->setTagColor(3);
    EXPECT_EQ(tag.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->getTagColor() == 3; }, kWaitMs));
}

TEST_F(LayerModelTest, AfterTheViewGoesTheModelReadsDefaults)
{
    DraftLayerOrGroupModel* layer = l1();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getId(), QStringLiteral("l1"));
    QPointer<DraftLayerOrGroupModel> guard(layer);
    closeView();
    ASSERT_TRUE(noView());
    ASSERT_TRUE(guard);
    EXPECT_FALSE(layer->getIsValid());
    EXPECT_EQ(layer->getId(), QString());
    EXPECT_EQ(layer->cachedId(), QStringLiteral("l1"));
    EXPECT_EQ(layer->getLevel(), 0);
    EXPECT_EQ(layer->getSubIndex(), 0);
    EXPECT_EQ(layer->getAlpha(), 0.0f);
    QSignalSpy tag(layer, &DraftLayerOrGroupModel::tagColorChanged);
    layer->setTagColor(1);
    EXPECT_EQ(tag.count(), 0);
}

TEST_F(LayerModelTest, TheBackgroundRowReadsAndWritesTheView)
{
    DraftLayerBackgrounModel bg;
    ASSERT_TRUE(bg.getVisible());
    QSignalSpy visible(&bg, &DraftLayerBackgrounModel::visibleChanged);
    bg.setVisible(false);
    EXPECT_EQ(visible.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bg.getVisible(); }, kWaitMs));
    bg.setVisible(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bg.getVisible(); }, kWaitMs));

    QSignalSpy colour(&bg, &DraftLayerBackgrounModel::bgColorChanged);
    const QColor preview(10, 20, 30, 255);
    bg.setBgColor(preview);
    EXPECT_EQ(colour.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bg.getBgColor() == preview; }, kWaitMs));
    EXPECT_EQ(glView->getBgColor(), 0xFF0A141Eu);
    const QColor kept(200, 100, 50, 255);
    bg.submitBgColor(kept);
    EXPECT_EQ(colour.count(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bg.getBgColor() == kept; }, kWaitMs));
}

TEST_F(LayerModelTest, ScreensMakeAndReadTheModelsFromQml)
{
    layer_test::ensureQmlTypes();
    m->getRootLayerGroupAsync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m->rootItem() != nullptr; }, kWaitMs));
    QQuickItem* scene = addQmlItem(R"(
        import QtQuick
        import orvina 1.0
        Item {
            property var rows: DraftLayerManager.rootItem ? DraftLayerManager.rootItem.getSubLayerOrGroup() : []
            property string firstId: rows.length > 0 ? rows[0].id : ""
            property int firstLevel: rows.length > 0 ? rows[0].level : -1
            property bool firstIsLayer: rows.length > 0 ? rows[0].isLayer : false
            property bool bgVisible: background.visible
            property bool unboundValid: unbound.isValid
            DraftLayerBackgrounModel { id: background }
            DraftLayerOrGroupModel { id: unbound }
        }
    )");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->property("firstId").toString(), QStringLiteral("l1"));
    EXPECT_EQ(scene->property("firstLevel").toInt(), 1);
    EXPECT_TRUE(scene->property("firstIsLayer").toBool());
    EXPECT_TRUE(scene->property("bgVisible").toBool());
    EXPECT_FALSE(scene->property("unboundValid").toBool());
}

} // namespace

} // namespace layermodel_layer_test
