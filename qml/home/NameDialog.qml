import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit

// Asks for a name: of a new folder, or a new name for a draft or folder.
HomePopup {
    id: dialog

    property var action: null
    readonly property string trimmed: nameField.text.trim()

    objectName: "nameDialog"
    width: Math.min(parent ? parent.width - KitTheme.unit * 16 : 420, KitTheme.unit * 105)

    function ask(title, current, action) {
        dialog.title = title
        dialog.action = action
        nameField.text = current
        open()
        nameField.selectAll()
        nameField.forceActiveFocus()
    }

    function accept() {
        if (trimmed.length === 0)
            return
        const action = dialog.action
        const name = trimmed
        close()
        if (action !== null)
            action(name)
    }

    KitTextField {
        id: nameField
        objectName: "nameField"
        // A width of its own: the field's implicit width follows its text.
        Layout.fillWidth: true
        Layout.preferredWidth: dialog.availableWidth
        font.pixelSize: KitTheme.fontPixelSize
        color: KitTheme.textColor
        maximumLength: 100
        selectByMouse: true
        onAccepted: dialog.accept()
        background: Rectangle {
            implicitHeight: KitTheme.unit * 9
            radius: KitTheme.radius
            color: KitTheme.windowColor
            border.width: 1
            border.color: nameField.activeFocus ? KitTheme.primaryColor : KitTheme.dividerColor
        }
    }

    buttons: [
        KitButton {
            objectName: "nameCancel"
            text: qsTr("Cancel")
            onClicked: dialog.close()
        },
        KitButton {
            objectName: "nameAccept"
            highlighted: true
            enabled: dialog.trimmed.length > 0
            text: qsTr("OK")
            onClicked: dialog.accept()
        }
    ]
}
