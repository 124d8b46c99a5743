import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "qrc:/js/ShortcutTexts.js" as ShortcutTexts

// Gives a brush the key that selects it on the canvas: the next key
// pressed becomes its key, unless another action or brush holds it.
// Escape leaves the key as it was. While it is open the drawing window runs
// no shortcut.
Popup {
    id: dialog
    objectName: "brushKeyDialog"

    property string brushId: ""
    property int kind: 1
    property string brushName: ""
    property string refusal: ""
    readonly property string currentKey: (ShortcutStore.brushKeys, ShortcutStore.brushKeyOf(brushId, kind))

    function ask(brush, brushKind) {
        brushId = brush.id
        kind = brushKind
        brushName = brush.name
        refusal = ""
        open()
        catcher.forceActiveFocus()
    }

    function take(key, modifiers) {
        if (key === Qt.Key_Escape) {
            close()
            return
        }
        const text = ShortcutStore.keyText(key, modifiers)
        if (text === "" && (key === Qt.Key_Shift || key === Qt.Key_Control || key === Qt.Key_Alt || key === Qt.Key_Meta))
            return
        const result = ShortcutStore.setBrushKey(brushId, kind, brushName, text)
        if (result.ok)
            close()
        else
            refusal = ShortcutTexts.refusal(result, ShortcutStore.shownKey(text))
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: KitTheme.unit * 90
    modal: true
    focus: true
    padding: KitTheme.unit * 5
    closePolicy: Popup.NoAutoClose
    onOpened: ShortcutStore.capturing = true
    onClosed: ShortcutStore.capturing = false

    background: Rectangle {
        color: KitTheme.surfaceColor
        radius: KitTheme.radius
        border.width: 1
        border.color: KitTheme.dividerColor
    }

    contentItem: ColumnLayout {
        spacing: KitTheme.unit * 3

        // Takes every key while the dialog is open, Tab too.
        Item {
            id: catcher
            objectName: "brushKeyCatcher"
            focus: true
            Keys.onPressed: (event) => {
                event.accepted = true
                dialog.take(event.key, event.modifiers)
            }
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("Press the key that selects “%1”").arg(dialog.brushName)
            color: KitTheme.textColor
            font.pixelSize: KitTheme.fontPixelSize + 2
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "brushKeyCurrent"
            Layout.fillWidth: true
            text: dialog.currentKey !== "" ? qsTr("Its key now: %1").arg(ShortcutStore.shownKey(dialog.currentKey))
                                           : qsTr("It has no key yet. Escape leaves it so.")
            color: KitTheme.secondaryTextColor
            font.pixelSize: KitTheme.fontPixelSize - 1
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "brushKeyRefusal"
            Layout.fillWidth: true
            visible: dialog.refusal !== ""
            text: dialog.refusal
            color: KitTheme.dangerColor
            font.pixelSize: KitTheme.fontPixelSize - 1
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: KitTheme.unit * 2
            KitButton {
                objectName: "brushKeyRemove"
                text: qsTr("Remove key")
                enabled: dialog.currentKey !== ""
                onClicked: {
                    ShortcutStore.clearBrushKey(dialog.brushId, dialog.kind)
                    dialog.close()
                }
            }
            KitButton {
                objectName: "brushKeyCancel"
                text: qsTr("Cancel")
                onClicked: dialog.close()
            }
        }
    }
}
