import QtQuick
import QtQuick.Controls
import orvina 1.0
import OrvKit

// One row of the layer list: eye, thumbnail (or group fold), mask
// thumbnail, name with blend mode and opacity, lock and clip marks, and a
// drag handle. The row only reports what the person did; LayerPanel acts.
Rectangle {
    id: row

    // One entry of LayerPanel.rows.
    property var entry: ({
        layer: null, depth: 0, name: "", isGroup: false, expanded: false, visible: true, parentVisible: true,
        locked: false, lockAlpha: false, clipped: false, hasMask: false, maskActive: false, maskOpened: false,
        active: false, caption: ""
    })
    required property int index

    readonly property var layerModel: entry.layer
    property bool dropAbove: false
    property bool dropBelow: false
    property bool dropInto: false

    signal activateRequested()
    signal maskActivateRequested()
    signal visibilityToggled()
    signal expandToggled()
    signal renameRequested(string name)
    signal menuRequested(real x, real y)
    signal dragStarted()
    signal dragMoved(real sceneY)
    signal dragEnded(real sceneY)
    signal dragCancelled()

    readonly property color checkerLight: "#FFFFFF"
    readonly property color checkerDark: "#D0D0D0"

    objectName: "layerRow_" + index
    implicitHeight: KitTheme.unit * 12
    color: entry.active ? Qt.rgba(KitTheme.primaryColor.r, KitTheme.primaryColor.g, KitTheme.primaryColor.b, 0.25)
         : hover.hovered ? KitTheme.hoverColor : "transparent"
    border.width: dropInto ? 2 : 0
    border.color: KitTheme.primaryColor

    function startRename() {
        nameEditor.text = entry.name
        nameEditor.visible = true
        nameEditor.forceActiveFocus()
        nameEditor.selectAll()
    }

    HoverHandler { id: hover }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: function(mouse) {
            if (mouse.button === Qt.RightButton)
                row.menuRequested(mouse.x, mouse.y)
            else
                row.activateRequested()
        }
        onDoubleClicked: function(mouse) {
            if (mouse.button === Qt.LeftButton)
                row.startRename()
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 2
        color: KitTheme.primaryColor
        visible: row.dropAbove
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 2
        color: KitTheme.primaryColor
        visible: row.dropBelow
    }

    Row {
        id: content
        anchors.fill: parent
        anchors.leftMargin: KitTheme.unit + row.entry.depth * KitTheme.unit * 4
        anchors.rightMargin: KitTheme.unit
        spacing: KitTheme.unit

        LayerIconButton {
            objectName: "layerEye_" + row.index
            anchors.verticalCenter: parent.verticalCenter
            iconName: row.entry.visible ? "eye" : "eye-off"
            tip: row.entry.visible ? qsTr("Hide") : qsTr("Show")
            opacity: row.entry.parentVisible ? 1.0 : 0.4
            onClicked: row.visibilityToggled()
        }

        Item {
            width: KitTheme.unit * 3
            height: parent.height
            visible: row.entry.clipped
            LayerGlyph {
                anchors.centerIn: parent
                width: KitTheme.unit * 3
                height: width
                iconName: "clip"
                tint: KitTheme.secondaryTextColor
            }
        }

        Item {
            id: thumbBox
            width: KitTheme.unit * 10
            height: KitTheme.unit * 10
            anchors.verticalCenter: parent.verticalCenter

            Rectangle {
                anchors.fill: parent
                visible: !row.entry.isGroup
                color: row.checkerLight
                border.width: row.entry.active && !row.entry.maskActive ? 2 : 1
                border.color: row.entry.active && !row.entry.maskActive ? KitTheme.primaryColor : KitTheme.dividerColor
                Grid {
                    anchors.fill: parent
                    anchors.margins: 1
                    columns: 4
                    clip: true
                    Repeater {
                        model: 16
                        Rectangle {
                            required property int index
                            width: (thumbBox.width - 2) / 4
                            height: (thumbBox.height - 2) / 4
                            color: (Math.floor(index / 4) + index) % 2 ? row.checkerDark : row.checkerLight
                        }
                    }
                }
                ImageItem {
                    id: thumbImage
                    anchors.fill: parent
                    anchors.margins: 1
                    preserveAspectFit: true
                    // A model the singleton has let go keeps the last picture.
                    source: row.layerModel ? row.layerModel.thumb : thumbImage.source
                }
            }
            LayerIconButton {
                anchors.fill: parent
                visible: row.entry.isGroup
                objectName: "layerFold_" + row.index
                iconName: "group"
                iconSize: 22
                checked: row.entry.expanded
                tip: row.entry.expanded ? qsTr("Fold group") : qsTr("Unfold group")
                onClicked: row.expandToggled()
            }
            MouseArea {
                anchors.fill: parent
                visible: !row.entry.isGroup
                onClicked: row.activateRequested()
            }
        }

        Rectangle {
            width: KitTheme.unit * 10
            height: KitTheme.unit * 10
            anchors.verticalCenter: parent.verticalCenter
            visible: row.entry.hasMask
            color: "#000000"
            border.width: row.entry.maskActive ? 2 : 1
            border.color: row.entry.maskActive ? KitTheme.primaryColor : KitTheme.dividerColor
            opacity: row.entry.maskOpened ? 1.0 : 0.5
            ImageItem {
                id: maskImage
                anchors.fill: parent
                anchors.margins: 1
                preserveAspectFit: true
                source: row.layerModel ? row.layerModel.maskThumb : maskImage.source
            }
            MouseArea {
                objectName: "layerMaskThumb_" + row.index
                anchors.fill: parent
                onClicked: row.maskActivateRequested()
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - x - lockGlyph.width - handle.width - KitTheme.unit * 2
            spacing: 0
            Text {
                width: parent.width
                text: row.entry.name
                color: KitTheme.textColor
                font.pixelSize: KitTheme.fontPixelSize - 1
                elide: Text.ElideRight
                visible: !nameEditor.visible
            }
            KitTextField {
                id: nameEditor
                objectName: "layerNameEditor"
                width: parent.width
                visible: false
                font.pixelSize: KitTheme.fontPixelSize - 1
                selectByMouse: true
                onAccepted: {
                    visible = false
                    if (text.trim().length > 0 && text !== row.entry.name)
                        row.renameRequested(text.trim())
                }
                onActiveFocusChanged: if (!activeFocus) visible = false
                Keys.onEscapePressed: visible = false
            }
            Text {
                width: parent.width
                text: row.entry.caption
                color: KitTheme.secondaryTextColor
                font.pixelSize: KitTheme.fontPixelSize - 3
                elide: Text.ElideRight
            }
        }

        LayerGlyph {
            id: lockGlyph
            anchors.verticalCenter: parent.verticalCenter
            width: row.entry.locked || row.entry.lockAlpha ? KitTheme.unit * 4 : 0
            height: KitTheme.unit * 4
            iconName: "lock"
            visible: width > 0
            tint: row.entry.locked ? KitTheme.textColor : KitTheme.secondaryTextColor
        }

        Item {
            id: handle
            objectName: "layerHandle_" + row.index
            width: KitTheme.unit * 6
            height: parent.height
            LayerGlyph {
                anchors.centerIn: parent
                width: KitTheme.unit * 4
                height: width
                iconName: "drag-handle"
                tint: KitTheme.secondaryTextColor
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.OpenHandCursor
                preventStealing: true
                property bool dragging: false
                onPressed: function(mouse) {
                    dragging = true
                    row.dragStarted()
                }
                onPositionChanged: function(mouse) {
                    if (dragging)
                        row.dragMoved(mapToItem(null, mouse.x, mouse.y).y)
                }
                onReleased: function(mouse) {
                    if (!dragging)
                        return
                    dragging = false
                    row.dragEnded(mapToItem(null, mouse.x, mouse.y).y)
                }
                onCanceled: {
                    dragging = false
                    row.dragCancelled()
                }
            }
        }
    }
}
