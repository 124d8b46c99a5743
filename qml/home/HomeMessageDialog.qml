import QtQuick
import QtQuick.Layouts
import OrvKit
import "qrc:/js/Shown.js" as Shown

// Tells the person what happened, or asks before something that cannot be
// undone. With an action it offers cancel and accept; without, only OK. A
// choice adds a second way on beside accept.
HomePopup {
    id: dialog

    property string text
    property string acceptText
    property var action: null
    property string otherText
    property var otherAction: null

    objectName: "messageDialog"
    width: Math.min(parent ? parent.width - KitTheme.unit * 16 : 480, KitTheme.unit * 120)

    function inform(title, text) {
        dialog.title = Shown.text(title)
        dialog.text = Shown.text(text)
        dialog.action = null
        dialog.otherAction = null
        open()
    }

    function confirm(title, text, acceptText, action) {
        choose(title, text, acceptText, action, "", null)
    }

    // The other way is the one that reaches further; accept is the safe one.
    function choose(title, text, acceptText, action, otherText, otherAction) {
        dialog.title = title
        dialog.text = text
        dialog.acceptText = acceptText
        dialog.action = action
        dialog.otherText = otherText
        dialog.otherAction = otherAction
        open()
    }

    KitText {
        objectName: "messageText"
        // A width of its own: one taken from the wrapped text's size would
        // feed back into the layout.
        Layout.fillWidth: true
        Layout.preferredWidth: dialog.availableWidth
        text: dialog.text
    }

    buttons: [
        KitButton {
            objectName: "messageCancel"
            visible: dialog.action !== null
            text: qsTr("Cancel")
            onClicked: dialog.close()
        },
        KitButton {
            objectName: "messageOther"
            visible: dialog.otherAction !== null
            text: dialog.otherText
            onClicked: {
                const action = dialog.otherAction
                dialog.close()
                action()
            }
        },
        KitButton {
            objectName: dialog.action !== null ? "messageAccept" : "messageOk"
            highlighted: true
            text: dialog.action !== null ? dialog.acceptText : qsTr("OK")
            onClicked: {
                const action = dialog.action
                dialog.close()
                if (action !== null)
                    action()
            }
        }
    ]
}
