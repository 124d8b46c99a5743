import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import ".."
import "qrc:/js/Shown.js" as Shown

// Cloud changes that could not be made: each with what it was and what the
// server said, to send again or to give up (which undoes it here). Nothing
// is undone before the person chooses.
Rectangle {
    id: panel

    required property CloudSync sync

    objectName: "setAsideEdits"
    visible: sync.signedIn && sync.setAside.length > 0
    implicitHeight: column.implicitHeight + KitTheme.unit * 4
    radius: KitTheme.radius
    color: KitTheme.surfaceColor
    border.color: KitTheme.dangerColor
    border.width: 1

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 2
        spacing: KitTheme.unit

        Text {
            Layout.fillWidth: true
            text: qsTr("These cloud changes could not be made. Your drafts here are unchanged; send them again or give them up.")
            wrapMode: Text.WordWrap
            color: KitTheme.dangerColor
            font.pixelSize: KitTheme.fontPixelSize
        }

        Repeater {
            model: panel.sync.setAside
            delegate: RowLayout {
                required property var modelData
                required property int index
                objectName: "setAsideEdit_" + index
                Layout.fillWidth: true
                spacing: KitTheme.unit * 2

                Text {
                    objectName: "setAsideText_" + index
                    Layout.fillWidth: true
                    // What the edit was and the server's words, in the
                    // person's language where they are texts of ours.
                    text: modelData.waiting
                          ? qsTr("%1 — waits for the change above").arg(Shown.text(modelData.what))
                          : qsTr("%1 — the server said: %2").arg(Shown.text(modelData.what)).arg(Shown.text(modelData.message))
                    elide: Text.ElideRight
                    color: KitTheme.textColor
                    font.pixelSize: KitTheme.fontPixelSize
                }
                HomeIconButton {
                    objectName: "setAsideRetry_" + index
                    visible: !modelData.waiting
                    text: qsTr("Retry")
                    tip: qsTr("Send this change to the cloud again")
                    onClicked: panel.sync.retrySetAside(modelData.id)
                }
                HomeIconButton {
                    objectName: "setAsideDiscard_" + index
                    visible: !modelData.waiting
                    text: qsTr("Discard")
                    tip: qsTr("Give this change up and undo it here")
                    onClicked: panel.sync.discardSetAside(modelData.id)
                }
            }
        }
    }
}
