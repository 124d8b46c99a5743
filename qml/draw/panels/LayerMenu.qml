import QtQuick
import QtQuick.Controls
import orvina 1.0

// The actions on one layer or group, opened by a right click on its row or
// by the panel's "more" button. Every action goes to DraftLayerManager or
// to the layer's own model; changed() asks the panel to read the tree.
Menu {
    id: menu

    property var target: null
    property var targetEntry: null
    // The row whose name editor a rename opens.
    property Item targetRow: null
    readonly property bool isGroup: targetEntry ? targetEntry.isGroup : false
    readonly property bool hasMask: targetEntry ? targetEntry.hasMask : false

    signal changed()

    function run(fn) {
        if (!target || !target.getIsValid())
            return
        fn(target)
        changed()
    }

    MenuItem {
        objectName: "layerMenuRename"
        text: qsTr("Rename")
        enabled: menu.targetRow !== null
        onTriggered: menu.targetRow.startRename()
    }
    MenuItem {
        objectName: "layerMenuDuplicate"
        text: qsTr("Duplicate")
        onTriggered: menu.run(function(m) { DraftLayerManager.copyLayer(m) })
    }
    MenuItem {
        objectName: "layerMenuMerge"
        text: menu.isGroup ? qsTr("Merge group") : qsTr("Merge down")
        onTriggered: menu.run(function(m) {
            if (menu.isGroup)
                DraftLayerManager.mergeLayerGroup(m)
            else
                DraftLayerManager.mergeLayerDown(m)
        })
    }
    MenuItem {
        objectName: "layerMenuUngroup"
        text: qsTr("Ungroup")
        enabled: menu.isGroup
        onTriggered: menu.run(function(m) { DraftLayerManager.releaseLayerGroup(m) })
    }
    MenuItem {
        objectName: "layerMenuIntoGroup"
        text: qsTr("Put into a new group")
        onTriggered: menu.run(function(m) { DraftLayerManager.moveItemsToNewGroup([m]) })
    }
    MenuSeparator {}
    MenuItem {
        objectName: "layerMenuLock"
        text: menu.targetEntry && menu.targetEntry.locked ? qsTr("Unlock") : qsTr("Lock")
        onTriggered: menu.run(function(m) { DraftLayerManager.setLayerLock(m, !m.getIsLock()) })
    }
    MenuItem {
        objectName: "layerMenuLockAlpha"
        text: qsTr("Lock transparency")
        checkable: true
        checked: menu.targetEntry ? menu.targetEntry.lockAlpha : false
        enabled: !menu.isGroup
        onTriggered: menu.run(function(m) { DraftLayerManager.lockLayerAlpha(m, !m.getIsLockAlpha(), false) })
    }
    MenuItem {
        objectName: "layerMenuClip"
        text: qsTr("Clip to the layer below")
        checkable: true
        checked: menu.targetEntry ? menu.targetEntry.clipped : false
        onTriggered: menu.run(function(m) { DraftLayerManager.setLayerClipMask(m) })
    }
    MenuItem {
        objectName: "layerMenuRefer"
        text: qsTr("Use as reference layer")
        checkable: true
        checked: menu.target ? DraftLayerManager.currentReferId.length > 0
                               && DraftLayerManager.currentReferId === menu.target.getId() : false
        enabled: !menu.isGroup
        onTriggered: menu.run(function(m) {
            if (DraftLayerManager.currentReferId === m.getId())
                m.unRefer()
            else
                m.setRefer()
        })
    }
    MenuSeparator {}
    MenuItem {
        objectName: "layerMenuSelect"
        text: qsTr("Select layer content")
        enabled: !menu.isGroup
        onTriggered: menu.run(function(m) { DraftLayerManager.createSelectAreaFromLayer(m) })
    }
    MenuItem {
        objectName: "layerMenuClear"
        text: qsTr("Clear content")
        enabled: !menu.isGroup
        onTriggered: menu.run(function(m) { DraftLayerManager.clearLayerContent(m) })
    }
    MenuItem {
        objectName: "layerMenuFlipH"
        text: qsTr("Flip horizontally")
        enabled: !menu.isGroup
        onTriggered: menu.run(function(m) { DraftLayerManager.flipLayer(m, true) })
    }
    MenuItem {
        objectName: "layerMenuFlipV"
        text: qsTr("Flip vertically")
        enabled: !menu.isGroup
        onTriggered: menu.run(function(m) { DraftLayerManager.flipLayer(m, false) })
    }
    MenuSeparator {}
    MenuItem {
        objectName: "layerMenuMask"
        text: menu.hasMask ? qsTr("Delete mask") : qsTr("Add mask")
        onTriggered: menu.run(function(m) { m.setHasMask(!m.getHasMask()) })
    }
    MenuItem {
        objectName: "layerMenuMaskOpened"
        text: qsTr("Mask enabled")
        checkable: true
        checked: menu.targetEntry ? menu.targetEntry.maskOpened : false
        enabled: menu.hasMask
        onTriggered: menu.run(function(m) { m.setIsMaskOpened(!m.getIsMaskOpened()) })
    }
    MenuItem {
        objectName: "layerMenuMaskInvert"
        text: qsTr("Invert mask")
        enabled: menu.hasMask
        onTriggered: menu.run(function(m) { m.reverseLayerMask() })
    }
    MenuItem {
        objectName: "layerMenuMaskClear"
        text: qsTr("Clear mask")
        enabled: menu.hasMask
        onTriggered: menu.run(function(m) { m.clearLayerMask() })
    }
    MenuItem {
        objectName: "layerMenuMaskApply"
        text: qsTr("Apply mask")
        enabled: menu.hasMask
        onTriggered: menu.run(function(m) { m.applyLayerMaskToLayer() })
    }
    MenuSeparator {}
    MenuItem {
        objectName: "layerMenuDelete"
        text: qsTr("Delete")
        onTriggered: menu.run(function(m) { DraftLayerManager.removeLayer(m) })
    }

}
