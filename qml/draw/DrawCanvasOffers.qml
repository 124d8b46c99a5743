import QtQuick
import OrvKit
import orvina 1.0

// What the canvas offers over itself as the engine reports it: a kept
// symmetry or guide can be turned off from a button on the canvas, and a
// tap on a grid's rotation handle offers to reset the rotation where the
// handle is, and the layer picker lists the layers under its press.
Item {
    id: offers

    property bool mirrorLocked: false
    property bool guideLocked: false
    // The rotation handle's place in the canvas item, while its reset is offered.
    property point resetAt: Qt.point(0, 0)
    property bool resetOffered: false

    function offerRotationReset(x, y) {
        resetAt = Qt.point(x, y)
        resetOffered = true
    }

    // The layers under a press of the layer picker, to choose the one to work on.
    property var layersOffered: []
    property point layersAt: Qt.point(0, 0)

    function offerLayers(pos, layers) {
        layersAt = pos
        layersOffered = layers
    }

    // A press elsewhere, a tool change or a closed draft takes the offer back.
    function withdraw() {
        resetOffered = false
        layersOffered = []
    }

    signal mirrorOffAsked()

    // Below the middle of the canvas, clear of the tool's own bar at the top
    // and of the notes at the window's foot.
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: KitTheme.unit * 16
        spacing: KitTheme.unit * 2

        KitButton {
            objectName: "mirrorOffButton"
            visible: offers.mirrorLocked
            text: qsTr("Turn off symmetry")
            onClicked: offers.mirrorOffAsked()
        }

        KitButton {
            objectName: "guideOffButton"
            visible: offers.guideLocked
            text: qsTr("Turn off guides")
            onClicked: DraftToolManager.endAssistLine(false)
        }
    }

    KitButton {
        objectName: "guideRotationResetButton"
        visible: offers.resetOffered
        text: qsTr("Reset rotation")
        x: Math.max(0, Math.min(offers.width - width, offers.resetAt.x - width / 2))
        y: Math.max(0, Math.min(offers.height - height, offers.resetAt.y - height - KitTheme.unit * 4))
        onClicked: {
            offers.resetOffered = false
            DraftToolManager.resetAssistLineRotation()
        }
    }

    Rectangle {
        objectName: "activeLayersList"
        visible: offers.layersOffered.length > 0
        width: layerColumn.width + KitTheme.unit * 2
        height: layerColumn.height + KitTheme.unit * 2
        x: Math.max(0, Math.min(offers.width - width, offers.layersAt.x + KitTheme.unit * 2))
        y: Math.max(0, Math.min(offers.height - height, offers.layersAt.y + KitTheme.unit * 2))
        radius: KitTheme.radius
        color: KitTheme.surfaceColor
        border.width: 1
        border.color: KitTheme.dividerColor

        Column {
            id: layerColumn
            x: KitTheme.unit
            y: KitTheme.unit
            spacing: KitTheme.unit

            Repeater {
                model: offers.layersOffered

                KitButton {
                    required property var modelData
                    required property int index
                    objectName: "activeLayerChoice_" + index
                    width: Math.max(implicitWidth, KitTheme.unit * 40)
                    text: modelData ? modelData.name : ""
                    highlighted: modelData && DraftLayerManager.activeItem
                                 && DraftLayerManager.activeItem.id === modelData.id
                    onClicked: {
                        const layer = modelData
                        offers.layersOffered = []
                        DraftLayerManager.setActiveLayer(layer, false, false)
                    }
                }
            }
        }
    }
}
