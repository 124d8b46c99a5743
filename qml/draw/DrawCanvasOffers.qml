import QtQuick
import OrvKit
import orvina 1.0

// What the canvas offers over itself as the engine reports it: a kept
// symmetry or guide can be turned off from a button on the canvas, and a
// tap on a grid's rotation handle offers to reset the rotation where the
// handle is.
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

    // A press elsewhere, a tool change or a closed draft takes the offer back.
    function withdraw() {
        resetOffered = false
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
}
