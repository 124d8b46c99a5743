import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina
import "../component"
import "qrc:/js/ShortcutTexts.js" as ShortcutTexts

// The drawing window's keyboard shortcuts: each action with its keys, a
// click on the key and then the new key changes it; named sets of keys to
// save, switch between and delete; the keys that select a brush. Every
// change is kept at once and in force in the drawing window.
Flickable {
    id: page

    // The action waiting for its new key, or "".
    property string capturing: ""
    // The last change's outcome for the painter.
    property string message: ""
    property bool messageIsError: false

    clip: true
    interactive: false
    contentWidth: width
    contentHeight: column.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {
        objectName: "shortcutsPageScrollBar"
        policy: page.contentHeight > page.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }
    WheelHandler {
        onWheel: (event) => {
            const most = Math.max(0, page.contentHeight - page.height)
            page.contentY = Math.min(most, Math.max(0, page.contentY - event.angleDelta.y / 2))
        }
    }

    onVisibleChanged: if (!visible) stopCapture()

    function tell(text, error) {
        message = text
        messageIsError = error
    }

    function outcome(result, shown, doneText) {
        if (result.ok)
            tell(doneText, false)
        else
            tell(ShortcutTexts.refusal(result, shown), true)
        return result.ok
    }

    function shownKeys(list) {
        return list && list.length > 0 ? list.map(k => ShortcutStore.shownKey(k)).join(", ") : qsTr("None")
    }

    function startCapture(action) {
        capturing = action
        tell(qsTr("Press the new key for “%1”. Escape leaves it as it was.").arg(ShortcutTexts.label(action)), false)
        keyCatcher.forceActiveFocus()
    }

    function stopCapture() {
        capturing = ""
    }

    function capture(key, modifiers) {
        if (key === Qt.Key_Escape) {
            stopCapture()
            tell("", false)
            return
        }
        const text = ShortcutStore.keyText(key, modifiers)
        // A modifier alone: the key that goes with it is still to come.
        if (text === "" && (key === Qt.Key_Shift || key === Qt.Key_Control || key === Qt.Key_Alt || key === Qt.Key_Meta))
            return
        const action = capturing
        stopCapture()
        const shown = ShortcutStore.shownKey(text)
        outcome(ShortcutStore.setActionKey(action, text), shown,
                qsTr("“%1” now has the key “%2”.").arg(ShortcutTexts.label(action)).arg(shown))
    }

    // Takes every key while an action waits for its new one, Tab too.
    Item {
        id: keyCatcher
        objectName: "shortcutKeyCatcher"
        focus: page.capturing !== ""
        Keys.onPressed: (event) => {
            if (page.capturing === "")
                return
            event.accepted = true
            page.capture(event.key, event.modifiers)
        }
        onActiveFocusChanged: if (!activeFocus) page.stopCapture()
    }

    component SectionTitle: KitText {
        Layout.fillWidth: true
        Layout.topMargin: KitTheme.unit * 3
        font.pixelSize: KitTheme.titlePixelSize
    }

    component Hint: KitText {
        Layout.fillWidth: true
        color: KitTheme.secondaryTextColor
        font.pixelSize: KitTheme.smallPixelSize
    }

    ColumnLayout {
        id: column
        width: page.width - KitTheme.unit * 4
        spacing: KitTheme.unit * 2

        KitText {
            Layout.fillWidth: true
            font.pixelSize: KitTheme.titlePixelSize
            text: qsTr("Keyboard shortcuts")
        }
        Hint { text: qsTr("Click a key and press the new one. The keys work on the canvas at once and are kept for the next start.") }
        KitText {
            objectName: "shortcutsDamaged"
            Layout.fillWidth: true
            visible: text !== ""
            color: KitTheme.dangerColor
            text: ShortcutTexts.damaged(ShortcutStore.damagedFiles)
        }
        // Its line is kept when empty, so nothing moves under the pointer
        // as it comes and goes.
        KitText {
            objectName: "shortcutsMessage"
            Layout.fillWidth: true
            color: page.messageIsError ? KitTheme.dangerColor : KitTheme.secondaryTextColor
            text: page.message
        }

        SectionTitle { text: qsTr("Sets of keys") }
        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 2
            KitTextField {
                id: presetName
                objectName: "shortcutPresetName"
                Layout.fillWidth: true
                maximumLength: 40
                placeholderText: qsTr("Name of this set")
                onAccepted: savePreset.clicked()
            }
            KitButton {
                id: savePreset
                objectName: "shortcutPresetSave"
                text: qsTr("Save set")
                enabled: presetName.text.trim() !== ""
                onClicked: {
                    const name = presetName.text.trim()
                    const result = ShortcutStore.savePreset(name)
                    if (page.outcome(result, "", result.replaced ? qsTr("“%1” now holds these keys.").arg(name)
                                                                 : qsTr("The keys are kept as “%1”.").arg(name)))
                        presetName.text = ""
                }
            }
            KitButton {
                objectName: "shortcutsReset"
                text: qsTr("Reset to defaults")
                onClicked: page.outcome(ShortcutStore.resetActions(), "", qsTr("The keys are back to their defaults."))
            }
        }
        Repeater {
            model: ShortcutStore.presets
            RowLayout {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                spacing: KitTheme.unit * 2
                KitText {
                    objectName: "shortcutPreset_" + index
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    wrapMode: Text.NoWrap
                    text: modelData.name
                }
                KitButton {
                    objectName: "shortcutPresetUse_" + index
                    text: qsTr("Use")
                    onClicked: page.outcome(ShortcutStore.usePreset(modelData.name), "",
                                            qsTr("The keys of “%1” are in use.").arg(modelData.name))
                }
                KitButton {
                    objectName: "shortcutPresetDelete_" + index
                    text: qsTr("Delete")
                    onClicked: {
                        const name = modelData.name
                        page.outcome(ShortcutStore.deletePreset(name), "", qsTr("“%1” was deleted.").arg(name))
                    }
                }
            }
        }

        SectionTitle { text: qsTr("Actions") }
        GridLayout {
            Layout.fillWidth: true
            columns: 3
            columnSpacing: KitTheme.unit * 2
            rowSpacing: KitTheme.unit
            Repeater {
                model: ShortcutStore.actions
                delegate: KitText {
                    required property string modelData
                    required property int index
                    Layout.row: index
                    Layout.column: 0
                    Layout.fillWidth: true
                    text: ShortcutTexts.label(modelData)
                }
            }
            Repeater {
                model: ShortcutStore.actions
                delegate: KitButton {
                    required property string modelData
                    required property int index
                    objectName: "shortcutKey_" + modelData
                    Layout.row: index
                    Layout.column: 1
                    Layout.preferredWidth: KitTheme.unit * 44
                    highlighted: page.capturing === modelData
                    text: page.capturing === modelData ? qsTr("Press a key…")
                                                      : page.shownKeys(ShortcutStore.keys[modelData])
                    onClicked: page.startCapture(modelData)
                }
            }
            Repeater {
                model: ShortcutStore.actions
                delegate: KitButton {
                    required property string modelData
                    required property int index
                    objectName: "shortcutClear_" + modelData
                    Layout.row: index
                    Layout.column: 2
                    text: qsTr("Clear")
                    enabled: (ShortcutStore.keys[modelData] || []).length > 0
                    onClicked: page.outcome(ShortcutStore.clearAction(modelData), "",
                                            qsTr("“%1” has no key now.").arg(ShortcutTexts.label(modelData)))
                }
            }
        }

        SectionTitle { text: qsTr("Brush keys") }
        Hint { text: qsTr("A brush row's menu in the brush panel gives the brush a key: “Set shortcut…”.") }
        Repeater {
            model: ShortcutStore.brushKeys
            RowLayout {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                spacing: KitTheme.unit * 2
                KitText {
                    objectName: "shortcutBrush_" + index
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    wrapMode: Text.NoWrap
                    text: modelData.name
                }
                KitText {
                    wrapMode: Text.NoWrap
                    text: ShortcutStore.shownKey(modelData.key)
                }
                KitButton {
                    objectName: "shortcutBrushRemove_" + index
                    text: qsTr("Remove")
                    onClicked: {
                        const name = modelData.name
                        page.outcome(ShortcutStore.clearBrushKey(modelData.brush, modelData.kind), "",
                                     qsTr("The brush “%1” has no key now.").arg(name))
                    }
                }
            }
        }
        Item { Layout.preferredHeight: KitTheme.unit * 4 }
    }
}
