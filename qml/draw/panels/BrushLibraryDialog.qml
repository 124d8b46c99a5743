import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0

// Asks for a name (askName) or for a yes to a step that cannot be taken
// back (confirm), over the whole window. The answer goes to the function
// the caller handed in; nothing is called when the person cancels.
Popup {
    id: dialog
    objectName: "brushLibraryDialog"

    property string title
    property string message
    property string acceptLabel: qsTr("OK")
    property bool danger: false
    property bool asksName: false
    property var answer: null
    // The new brush's tip, shown above its name (null: none asked for, ""
    // a round tip). The picture comes through the new-brush screen picture.
    property var tipPath: null

    // tip: the tip picture's path when the name is a new brush's.
    function askName(titleText, startName, label, fn, tip) {
        title = titleText
        message = ""
        acceptLabel = label
        danger = false
        asksName = true
        answer = fn
        if (tip !== undefined && tip !== "")
            createBrushShapeProvider.sendImage(BrushManager.readImage(tip, 128, 128))
        tipPath = tip === undefined ? null : tip
        nameField.text = startName
        open()
        nameField.selectAll()
        nameField.forceActiveFocus()
    }

    function confirm(titleText, messageText, label, fn) {
        title = titleText
        message = messageText
        acceptLabel = label
        danger = true
        asksName = false
        answer = fn
        tipPath = null
        open()
        column.forceActiveFocus()
    }

    function accept() {
        const name = nameField.text.trim()
        if (asksName && name === "")
            return
        const fn = answer
        answer = null
        close()
        if (fn)
            fn(name)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: KitTheme.unit * 90
    modal: true
    focus: true
    padding: KitTheme.unit * 5
    closePolicy: Popup.CloseOnEscape
    onClosed: answer = null

    background: Rectangle {
        color: KitTheme.surfaceColor
        radius: KitTheme.radius
        border.width: 1
        border.color: KitTheme.dividerColor
    }

    contentItem: ColumnLayout {
        id: column
        spacing: KitTheme.unit * 3
        // Enter answers a confirmation; the name field answers on its own.
        Keys.onReturnPressed: dialog.accept()
        Keys.onEnterPressed: dialog.accept()

        Text {
            Layout.fillWidth: true
            text: dialog.title
            color: KitTheme.textColor
            font.pixelSize: KitTheme.fontPixelSize + 1
            font.bold: true
            elide: Text.ElideRight
        }

        Text {
            Layout.fillWidth: true
            visible: dialog.message !== ""
            text: dialog.message
            color: KitTheme.secondaryTextColor
            font.pixelSize: KitTheme.fontPixelSize
            wrapMode: Text.Wrap
        }

        BrushPicture {
            objectName: "brushNewTipPicture"
            Layout.fillWidth: true
            Layout.preferredHeight: KitTheme.unit * 24
            visible: dialog.tipPath !== null
            provider: createBrushShapeProvider
            providerName: "createBrushShapeProvider"
            shown: dialog.tipPath !== null && dialog.tipPath !== ""
            emptyText: qsTr("A round tip, no picture")
        }

        KitTextField {
            id: nameField
            objectName: "brushLibraryNameField"
            Layout.fillWidth: true
            visible: dialog.asksName
            maximumLength: 60
            color: KitTheme.textColor
            font.pixelSize: KitTheme.fontPixelSize
            selectByMouse: true
            onAccepted: dialog.accept()
            background: Rectangle {
                color: KitTheme.inputColor
                radius: KitTheme.radius
                border.width: 1
                border.color: nameField.activeFocus ? KitTheme.primaryColor : KitTheme.dividerColor
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: KitTheme.unit * 2

            KitButton {
                objectName: "brushLibraryCancel"
                text: qsTr("Cancel")
                onClicked: dialog.close()
            }
            KitButton {
                objectName: "brushLibraryAccept"
                text: dialog.acceptLabel
                highlighted: true
                enabled: !dialog.asksName || nameField.text.trim() !== ""
                onClicked: dialog.accept()
            }
        }
    }
}
