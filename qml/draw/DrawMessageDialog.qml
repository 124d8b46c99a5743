import QtQuick
import QtQuick.Controls
import OrvKit

// A short modal question or message over the drawing window with up to
// three answers: accept, discard (when discardText is set) and reject (when
// rejectText is set).
Dialog {
    id: dialog

    property string text
    property string acceptText: qsTr("OK")
    property string discardText
    property string rejectText
    // objectNames of the answer buttons.
    property string acceptName
    property string discardName
    property string rejectName

    signal discarded()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: rejectText.length > 0 ? Popup.CloseOnEscape : Popup.NoAutoClose
    width: Math.min(KitTheme.unit * 110, parent ? parent.width - KitTheme.unit * 8 : KitTheme.unit * 110)
    padding: KitTheme.unit * 6

    background: Rectangle {
        radius: KitTheme.radius * 2
        color: KitTheme.surfaceColor
        border.width: 1
        border.color: KitTheme.dividerColor
    }

    contentItem: KitText {
        objectName: "dialogText"
        text: dialog.text
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + KitTheme.unit * 6
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: KitTheme.unit * 6
            anchors.top: parent.top
            spacing: KitTheme.unit * 2
            KitButton {
                objectName: dialog.rejectName
                visible: dialog.rejectText.length > 0
                text: dialog.rejectText
                onClicked: dialog.reject()
            }
            KitButton {
                objectName: dialog.discardName
                visible: dialog.discardText.length > 0
                text: dialog.discardText
                onClicked: {
                    dialog.close()
                    dialog.discarded()
                }
            }
            KitButton {
                objectName: dialog.acceptName
                highlighted: true
                text: dialog.acceptText
                onClicked: dialog.accept()
            }
        }
    }
}
