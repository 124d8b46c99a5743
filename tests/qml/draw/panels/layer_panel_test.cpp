// The layer panel as a person uses it on an open draft: adding, hiding,
// dragging into a new order and into a group, and deleting, each checked in
// the engine's own layer tree and in the rows the panel shows.
#include "layer_panel_fixture.h"

#include "IOrvLayerOrGroup.h"

#include <gtest/gtest.h>

using orv::app::DraftLayerManager;
using orv::app::DraftLayerOrGroupModel;

namespace layer_panels_test {
namespace {

class LayerPanelTest : public PanelTest {
protected:
    DraftLayerManager* m = DraftLayerManager::instance();

    // The ids of an engine group's children, top of the stack first.
    QStringList engineIds(IOrvLayerOrGroup* group)
    {
        QStringList ids;
        if (!group)
            return ids;
        for (IOrvLayerOrGroup* child : group->getSubLayerOrGroup())
            ids.prepend(child->getId());
        return ids;
    }
    QStringList topIds()
    {
        DraftLayerOrGroupModel* root = m->getRootLayerGroup();
        return engineIds(root ? root->getInternalLayerOrGroup() : nullptr);
    }

    DraftLayerOrGroupModel* rowLayer(const QVariant& entry)
    {
        return qobject_cast<DraftLayerOrGroupModel*>(entry.toMap().value(QStringLiteral("layer")).value<QObject*>());
    }
    // The ids of the rows the panel shows, top first.
    QStringList rowIds()
    {
        QStringList ids;
        for (const QVariant& entry : panel->property("rows").toList()) {
            DraftLayerOrGroupModel* layer = rowLayer(entry);
            ids << (layer ? layer->getId() : QString());
        }
        return ids;
    }
    // The row item that shows the layer with this id.
    QQuickItem* rowOf(const QString& id)
    {
        const int index = rowIds().indexOf(id);
        if (index < 0)
            return nullptr;
        const QString name = QStringLiteral("layerRow_%1").arg(index);
        for (QQuickItem* row : allItems(panel)) {
            if (row->objectName() != name)
                continue;
            DraftLayerOrGroupModel* layer = rowLayer(row->property("entry"));
            if (row->isVisible() && layer && layer->getId() == id)
                return row;
        }
        return nullptr;
    }
    QVariantMap entryOf(const QString& id)
    {
        const int index = rowIds().indexOf(id);
        return index < 0 ? QVariantMap() : panel->property("rows").toList().at(index).toMap();
    }
    // Waits until the engine's top level reads ids and the panel shows them.
    bool showsTopLevel(const QStringList& ids)
    {
        return QTest::qWaitFor([&] { return topIds() == ids && rowIds() == ids; }, kWaitMs);
    }
    QString activeId()
    {
        DraftLayerOrGroupModel* active = m->getActiveLayer();
        return active ? active->getId() : QString();
    }
};

TEST_F(LayerPanelTest, AddHideReorderGroupAndDeleteReachTheEngineTree)
{
    orv::test::WarningLog log;
    ASSERT_TRUE(openWithPanel("LayerPanel"));
    ASSERT_TRUE(showsTopLevel({QStringLiteral("l1")}));

    // Add: a new layer above the first, and it is the active one.
    ASSERT_TRUE(click(find(QStringLiteral("layerAddButton"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return topIds().size() == 2; }, kWaitMs));
    const QString added = topIds().first();
    ASSERT_NE(added, QStringLiteral("l1"));
    ASSERT_TRUE(showsTopLevel({added, QStringLiteral("l1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return activeId() == added && entryOf(added).value("active").toBool(); },
                                kWaitMs));
    saveShot(QStringLiteral("layer-panel"));

    // Hide the first layer with its eye; the row follows the engine.
    QQuickItem* l1Row = rowOf(QStringLiteral("l1"));
    ASSERT_NE(l1Row, nullptr);
    ASSERT_TRUE(click(find(QStringLiteral("layerEye_1"), l1Row)));
    DraftLayerOrGroupModel* l1 = rowLayer(entryOf(QStringLiteral("l1")));
    ASSERT_NE(l1, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !l1->getIsVisible(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !entryOf(QStringLiteral("l1")).value("visible").toBool(); }, kWaitMs));
    EXPECT_TRUE(rowLayer(entryOf(added))->getIsVisible());

    // Drag the bottom row by its handle onto the upper part of the top row.
    l1Row = rowOf(QStringLiteral("l1"));
    QQuickItem* topRow = rowOf(added);
    ASSERT_NE(l1Row, nullptr);
    ASSERT_NE(topRow, nullptr);
    QQuickItem* handle = find(QStringLiteral("layerHandle_1"), l1Row);
    ASSERT_NE(handle, nullptr);
    drag(centre(handle), topRow->mapToScene(QPointF(topRow->width() / 2, topRow->height() * 0.15)).toPoint());
    ASSERT_TRUE(showsTopLevel({QStringLiteral("l1"), added}));

    // A new group, then the added layer dragged into its middle.
    ASSERT_TRUE(click(find(QStringLiteral("layerGroupButton"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return topIds().size() == 3; }, kWaitMs));
    QString group;
    for (const QString& id : topIds()) {
        if (id != added && id != QStringLiteral("l1"))
            group = id;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds().contains(group) && rowOf(group) && rowOf(added); }, kWaitMs));
    ASSERT_TRUE(entryOf(group).value("isGroup").toBool());
    QQuickItem* groupRow = rowOf(group);
    handle = find(QStringLiteral("layerHandle_%1").arg(rowIds().indexOf(added)), rowOf(added));
    ASSERT_NE(handle, nullptr);
    drag(centre(handle), centre(groupRow));
    ASSERT_TRUE(QTest::qWaitFor([&] { return topIds().size() == 2 && !topIds().contains(added); }, kWaitMs));
    DraftLayerOrGroupModel* groupModel = rowLayer(entryOf(group));
    ASSERT_NE(groupModel, nullptr);
    EXPECT_EQ(engineIds(groupModel->getInternalLayerOrGroup()), QStringList{added});

    // Pick the first layer by its row and delete it.
    l1Row = rowOf(QStringLiteral("l1"));
    ASSERT_NE(l1Row, nullptr);
    ASSERT_TRUE(click(l1Row));
    ASSERT_TRUE(QTest::qWaitFor([&] { return activeId() == QStringLiteral("l1"); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return entryOf(QStringLiteral("l1")).value("active").toBool(); }, kWaitMs));
    ASSERT_TRUE(click(find(QStringLiteral("layerDeleteButton"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return topIds() == QStringList{group}; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rowIds().contains(QStringLiteral("l1")); }, kWaitMs));

    EXPECT_TRUE(panelWarnings(log).isEmpty()) << panelWarnings(log).join(QLatin1Char('\n')).toStdString();
}

TEST_F(LayerPanelTest, OpacityAndBlendModeOfTheActiveLayerReachTheEngine)
{
    orv::test::WarningLog log;
    ASSERT_TRUE(openWithPanel("LayerPanel"));
    ASSERT_TRUE(showsTopLevel({QStringLiteral("l1")}));
    DraftLayerOrGroupModel* l1 = m->getActiveLayer();
    ASSERT_NE(l1, nullptr);
    ASSERT_FLOAT_EQ(l1->getAlpha(), 1.0f);

    // A click on the left quarter of the opacity slider.
    QQuickItem* slider = find(QStringLiteral("layerOpacitySlider"));
    ASSERT_NE(slider, nullptr);
    QTest::mouseClick(window(), Qt::LeftButton, {},
                      slider->mapToScene(QPointF(slider->width() * 0.25, slider->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return l1->getAlpha() < 0.5f && l1->getAlpha() > 0.05f; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return entryOf(QStringLiteral("l1")).value("caption").toString().contains(
                  QStringLiteral("%1%").arg(qRound(l1->getAlpha() * 100))); },
        kWaitMs));

    // The blend box offers the engine's layer modes; pick "multiply" (1).
    QQuickItem* box = find(QStringLiteral("layerBlendMode"));
    ASSERT_NE(box, nullptr);
    const QVariantList modes = panel->property("blendModes").toList();
    int multiply = -1;
    for (int i = 0; i < modes.size(); ++i) {
        if (modes.at(i).toMap().value("id").toInt() == 1)
            multiply = i;
    }
    ASSERT_GE(multiply, 0);
    // Open the list with a click, walk down to the mode with the keys, take it.
    ASSERT_TRUE(click(box));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QObject* popup = box->property("popup").value<QObject*>();
        return popup && popup->property("opened").toBool();
    }, kWaitMs));
    for (int i = box->property("currentIndex").toInt(); i < multiply; ++i)
        QTest::keyClick(window(), Qt::Key_Down);
    QTest::keyClick(window(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return l1->getBlendType() == 1; }, kWaitMs));

    EXPECT_TRUE(panelWarnings(log).isEmpty()) << panelWarnings(log).join(QLatin1Char('\n')).toStdString();
}

TEST_F(LayerPanelTest, RenameMaskAndClipFromTheRowsAndButtons)
{
    orv::test::WarningLog log;
    ASSERT_TRUE(openWithPanel("LayerPanel"));
    ASSERT_TRUE(showsTopLevel({QStringLiteral("l1")}));
    DraftLayerOrGroupModel* l1 = m->getActiveLayer();
    ASSERT_NE(l1, nullptr);

    // Double-click the row, type a name, press Enter.
    QQuickItem* row = rowOf(QStringLiteral("l1"));
    ASSERT_NE(row, nullptr);
    QTest::mouseDClick(window(), Qt::LeftButton, {}, centre(row));
    QQuickItem* editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = find(QStringLiteral("layerNameEditor"), row)) != nullptr
                                              && editor->hasActiveFocus(); }, kWaitMs));
    QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
    for (char c : {'S', 'k', 'y'})
        QTest::keyClick(window(), c);
    QTest::keyClick(window(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return l1->getName() == QStringLiteral("Sky"); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return entryOf(QStringLiteral("l1")).value("name") == QStringLiteral("Sky"); },
                                kWaitMs));

    // A mask for the active layer; its thumbnail shows in the row.
    ASSERT_TRUE(click(find(QStringLiteral("layerMaskButton"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return l1->getHasMask(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return entryOf(QStringLiteral("l1")).value("hasMask").toBool(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* r = rowOf(QStringLiteral("l1"));
        return r && find(QStringLiteral("layerMaskThumb_0"), r) != nullptr;
    }, kWaitMs));

    // A new layer clipped onto the first.
    ASSERT_TRUE(click(find(QStringLiteral("layerAddButton"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return topIds().size() == 2; }, kWaitMs));
    const QString added = topIds().first();
    ASSERT_TRUE(QTest::qWaitFor([&] { return activeId() == added; }, kWaitMs));
    ASSERT_TRUE(click(find(QStringLiteral("layerClipButton"))));
    DraftLayerOrGroupModel* top = m->getActiveLayer();
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return top->isShowMask(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return entryOf(added).value("clipped").toBool(); }, kWaitMs));
    EXPECT_FALSE(entryOf(QStringLiteral("l1")).value("clipped").toBool());
    saveShot(QStringLiteral("layer-panel-mask-clip"));

    EXPECT_TRUE(panelWarnings(log).isEmpty()) << panelWarnings(log).join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace layer_panels_test
