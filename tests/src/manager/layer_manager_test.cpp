// The layer singleton against a real engine view: edits reach the engine's
// tree, one model per engine item, waits on the engine end at their deadline
// or when the view goes, and the screens' QML reaches it all.
#include "manager/AsyncWaiter.h"
#include "manager/DraftLayerManager.h"
#include "component/DraftLayerOrGroupModel.h"
#include "manager/PaintCommonManager.h"
#include "main/QmlRegistration.h"

#include "IOrvLayerOrGroup.h"
#include "layer_view_fixture.h"

#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace layer_manager_test {

using orv::app::AsyncWaiter;
using orv::app::DraftLayerManager;
using orv::app::DraftLayerOrGroupModel;
using orv::app::PaintCommonManager;

namespace {

using layer_test::kWaitMs;

int childCount(DraftLayerOrGroupModel* root)
{
    IOrvLayerOrGroup* item = root ? root->getInternalLayerOrGroup() : nullptr;
    return item ? int(item->getSubLayerOrGroup().size()) : -1;
}

class LayerManagerTest : public layer_test::LayerViewTest {
protected:
    void TearDown() override
    {
        m->clearAllMap();
        LayerViewTest::TearDown();
    }
    DraftLayerManager* m = DraftLayerManager::instance();
};

TEST_F(LayerManagerTest, WithoutAViewEveryCallIsEmptyAndQuiet)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return PaintCommonManager::instance()->getPaint() == nullptr; }, kWaitMs));
    QSignalSpy filter(m, &DraftLayerManager::isBeginFilterChanged);
    EXPECT_EQ(m->getRootLayerGroup(), nullptr);
    EXPECT_EQ(m->getActiveLayer(), nullptr);
    m->createLayer();
    m->setFilter(nullptr);
    m->endFilter(true);
    m->removeLayer(nullptr);
    m->moveLayer({}, nullptr, 0);
    EXPECT_EQ(filter.count(), 0);
    EXPECT_FALSE(m->isBeginFilter());
    EXPECT_EQ(m->getLayerOrGroupModel(nullptr), nullptr);
}

TEST_F(LayerManagerTest, AddRenameHideAndDeleteReachTheEngineTree)
{
    ASSERT_TRUE(showItem());
    ASSERT_TRUE(openOneLayerDraft());

    DraftLayerOrGroupModel* root = m->getRootLayerGroup();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(childCount(root), 1);
    DraftLayerOrGroupModel* l1 = m->getActiveLayer();
    ASSERT_NE(l1, nullptr);
    EXPECT_EQ(l1->getId(), QStringLiteral("l1"));
    EXPECT_EQ(m->activeItem(), l1); // the synchronous root answer names the active layer too
    // One model per engine item, whoever asks.
    EXPECT_EQ(m->getLayerOrGroupModel(l1->getInternalLayerOrGroup()), l1);
    EXPECT_EQ(m->getActiveLayer(), l1);

    m->createLayer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return childCount(root) == 2; }, kWaitMs));

    QSignalSpy named(l1, &DraftLayerOrGroupModel::NameChanged);
    m->setLayerName(l1, QStringLiteral("清晨"));
    EXPECT_GE(named.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return l1->getName() == QStringLiteral("清晨"); }, kWaitMs));

    m->setLayerVisible(l1, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !l1->getIsVisible(); }, kWaitMs));
    m->setLayerVisible(l1, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return l1->getIsVisible(); }, kWaitMs));

    // The new layer is the active one now; delete it through its model.
    DraftLayerOrGroupModel* added = m->getActiveLayer();
    ASSERT_NE(added, nullptr);
    ASSERT_NE(added, l1);
    m->removeLayer(added);
    ASSERT_TRUE(QTest::qWaitFor([&] { return childCount(root) == 1; }, kWaitMs));
    IOrvLayerOrGroup* left = root->getInternalLayerOrGroup()->getSubLayerOrGroup().value(0);
    EXPECT_EQ(m->getLayerOrGroupModel(left), l1);
}

TEST_F(LayerManagerTest, AfterTheViewGoesNoModelReachesItsEngineItem)
{
    ASSERT_TRUE(showItem());
    ASSERT_TRUE(openOneLayerDraft());
    QPointer<DraftLayerOrGroupModel> l1 = m->getActiveLayer();
    ASSERT_TRUE(l1);
    ASSERT_TRUE(l1->getIsLayer());

    closeView();
    ASSERT_TRUE(QTest::qWaitFor([] { return PaintCommonManager::instance()->getPaint() == nullptr; }, kWaitMs));
    ASSERT_TRUE(l1); // still cached, for QML that may hold it
    EXPECT_EQ(l1->getInternalLayerOrGroup(), nullptr);
    EXPECT_EQ(l1->getName(), QString());
    EXPECT_FALSE(l1->getIsLayer());
    EXPECT_EQ(l1->getId(), QString()); // read from the engine, like every field
    EXPECT_EQ(l1->cachedId(), QStringLiteral("l1"));
    // Edits through it do nothing.
    m->setLayerName(l1, QStringLiteral("x"));
    m->removeLayer(l1);

    // A new canvas has a layer under the same id: a new model stands for it,
    // and the old one goes once QML is done with it.
    ASSERT_TRUE(showItem());
    ASSERT_TRUE(openOneLayerDraft());
    DraftLayerOrGroupModel* again = m->getActiveLayer();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, l1.data());
    EXPECT_EQ(again->getId(), QStringLiteral("l1"));
    EXPECT_TRUE(again->getIsLayer());
    ASSERT_TRUE(QTest::qWaitFor([&] { return l1.isNull(); }, kWaitMs));
    EXPECT_EQ(m->getActiveLayer(), again);
}

TEST_F(LayerManagerTest, ClearingTheCacheCutsModelsAtOnceAndFreesThemLater)
{
    ASSERT_TRUE(showItem());
    ASSERT_TRUE(openOneLayerDraft());
    QPointer<DraftLayerOrGroupModel> l1 = m->getActiveLayer();
    ASSERT_TRUE(l1);
    m->clearAllMap();
    ASSERT_TRUE(l1); // a binding may still read it in this turn
    EXPECT_EQ(l1->getInternalLayerOrGroup(), nullptr);
    EXPECT_EQ(m->cachedModelCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return l1.isNull(); }, kWaitMs));
    EXPECT_EQ(m->activeItem(), nullptr);
    // The next lookup makes a fresh model for the same engine item.
    DraftLayerOrGroupModel* again = m->getActiveLayer();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getId(), QStringLiteral("l1"));
}

TEST_F(LayerManagerTest, TheCanvasItemReportsLayersAsTheCachedModels)
{
    ASSERT_TRUE(showItem());
    ASSERT_TRUE(openOneLayerDraft());
    DraftLayerOrGroupModel* l1 = m->getActiveLayer();
    ASSERT_NE(l1, nullptr);

    QSignalSpy updated(item, &orv::app::OrvPaintView::updateLayerOrGroup);
    item->callbacks()->onUpdateLayerOrGroup(l1->getInternalLayerOrGroup());
    ASSERT_TRUE(QTest::qWaitFor([&] { return updated.count() == 1; }, kWaitMs));
    EXPECT_EQ(updated.at(0).at(0).value<QObject*>(), l1);
}

TEST_F(LayerManagerTest, AsyncRootAnswerSetsRootThenActiveThenAsksForTheList)
{
    ASSERT_TRUE(showItem());
    ASSERT_TRUE(openOneLayerDraft());
    QStringList order;
    QObject ctx;
    QObject::connect(m, &DraftLayerManager::rootItemChanged, &ctx, [&] { order << "root"; });
    QObject::connect(m, &DraftLayerManager::activeItemChanged, &ctx, [&] { order << "active"; });
    QObject::connect(m, &DraftLayerManager::updateLayerList, &ctx, [&] { order << "list"; });
    m->getRootLayerGroupAsync();
    EXPECT_TRUE(order.isEmpty()); // the answer comes in a later turn
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.contains("list"); }, kWaitMs));
    EXPECT_EQ(order, (QStringList{"root", "active", "list"}));
    ASSERT_NE(m->rootItem(), nullptr);
    EXPECT_EQ(childCount(m->rootItem()), 1);
    EXPECT_EQ(m->activeItem()->getId(), QStringLiteral("l1"));
}

TEST_F(LayerManagerTest, FilterFlagFollowsSetAndEndButNotClose)
{
    ASSERT_TRUE(showItem());
    ASSERT_TRUE(openOneLayerDraft());
    QSignalSpy changed(m, &DraftLayerManager::isBeginFilterChanged);
    m->setFilter(nullptr);
    m->setFilter(nullptr);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(m->isBeginFilter());
    m->closeFilter();
    EXPECT_TRUE(m->isBeginFilter());
    m->endFilter(false);
    EXPECT_FALSE(m->isBeginFilter());
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(LayerManagerTest, AWaitWithoutAnswerGivesUpAtItsDeadline)
{
    AsyncWaiter<int*>::Done kept;
    int value = 7;
    int* result = AsyncWaiter<int*>::waitFor([&](AsyncWaiter<int*>::Done done) { kept = done; }, 100);
    EXPECT_EQ(result, nullptr);
    // A late answer finds the wait closed.
    kept(&value);
    // An answer given during the request returns it without waiting.
    EXPECT_EQ(AsyncWaiter<int*>::waitFor([&](AsyncWaiter<int*>::Done done) { done(&value); }, 100), &value);
}

TEST_F(LayerManagerTest, AnAnswerFromAnEngineThreadIsTakenOnTheGuiThread)
{
    int value = 3;
    std::thread engineThread;
    int* result = AsyncWaiter<int*>::waitFor(
        [&](AsyncWaiter<int*>::Done done) { engineThread = std::thread([done, &value] { done(&value); }); },
        kWaitMs);
    engineThread.join();
    EXPECT_EQ(result, &value);
}

TEST_F(LayerManagerTest, AWaitGivesUpWhenTheViewGoes)
{
    ASSERT_TRUE(showItem());
    // The canvas goes while the wait runs; the deadline is far away.
    QTimer::singleShot(0, window(), [this] { closeView(); });
    bool asked = false;
    int* result = AsyncWaiter<int*>::waitFor([&](AsyncWaiter<int*>::Done) { asked = true; }, 600000);
    EXPECT_TRUE(asked);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(item, nullptr);
}

TEST_F(LayerManagerTest, ScreensReachTheLayersFromQml)
{
    layer_test::ensureQmlTypes();
    ASSERT_TRUE(showItem());
    ASSERT_TRUE(openOneLayerDraft());
    QQuickItem* scene = addQmlItem(R"(
        import QtQuick
        import orvina 1.0
        Item {
            property string rootChildren: ""
            property string activeName: DraftLayerManager.activeItem ? DraftLayerManager.activeItem.id : ""
            property var children: DraftLayerManager.rootItem ? DraftLayerManager.rootItem.getSubLayerOrGroup() : []
            property int childCount: children.length
            property QtObject firstChild: children.length > 0 ? children[0] : null
            property int lists: 0
            property var answered: undefined
            property int wrongCallback: 0
            Connections {
                target: DraftLayerManager
                function onUpdateLayerList() { lists++ }
            }
            function refresh() {
                DraftLayerManager.getRootLayerGroupAsync()
                DraftLayerManager.getActiveLayerAsync(function(model) { answered = model })
                DraftLayerManager.getActiveLayerAsync(5)
            }
            function rename(text) { DraftLayerManager.setLayerName(DraftLayerManager.getActiveLayer(), text) }
        }
    )");
    ASSERT_NE(scene, nullptr);
    QMetaObject::invokeMethod(scene, "refresh");
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->property("lists").toInt() == 1; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scene->property("answered").isNull(); }, kWaitMs));
    EXPECT_EQ(scene->property("activeName").toString(), QStringLiteral("l1"));
    // The panel walks the tree from the root: the same models as the cache.
    EXPECT_EQ(scene->property("childCount").toInt(), 1);
    EXPECT_EQ(scene->property("firstChild").value<QObject*>(), m->activeItem());
    auto* answered = scene->property("answered").value<DraftLayerOrGroupModel*>();
    EXPECT_EQ(answered, m->activeItem());

    QMetaObject::invokeMethod(scene, "rename", Q_ARG(QVariant, QStringLiteral("from qml")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered->getName() == QStringLiteral("from qml"); }, kWaitMs));
}

} // namespace

} // namespace layer_manager_test
