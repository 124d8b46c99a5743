import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit

// A small editor of an ordered list of choices, each with a tick: the tool
// bar's buttons, the quick menu's entries. Every tick and move is handed
// over at once through edited; Reset asks the owner for its defaults.
Popup {
    id: editor

    property string title
    // Prefix of the rows' objectNames.
    property string namePrefix: "listEditor"
    // The rows in order: { key, label, icon, on }.
    property var rows: []
    // So many rows keep their tick: the last of them cannot be unticked.
    property int leastOn: 0
    property string notice: ""

    signal edited(var rows)
    signal resetAsked()

    readonly property int ticked: rows.filter(r => r.on).length

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: KitTheme.unit * 90
    height: parent ? Math.min(parent.height - KitTheme.unit * 16, implicitHeight) : implicitHeight
    padding: KitTheme.unit * 4

    function toggle(index) {
        const list = rows.slice()
        const row = Object.assign({}, list[index])
        if (row.on && ticked <= leastOn)
            return
        row.on = !row.on
        list[index] = row
        rows = list
        edited(list)
    }

    function move(index, by) {
        const to = index + by
        if (to < 0 || to >= rows.length)
            return
        const list = rows.slice()
        const row = list[index]
        list[index] = list[to]
        list[to] = row
        rows = list
        edited(list)
    }

    background: Rectangle {
        radius: KitTheme.radius * 2
        color: KitTheme.surfaceColor
        border.width: 1
        border.color: KitTheme.dividerColor
    }

    contentItem: ColumnLayout {
        spacing: KitTheme.unit * 2

        KitText {
            Layout.fillWidth: true
            text: editor.title
            font.weight: Font.DemiBold
        }

        ListView {
            id: list
            objectName: editor.namePrefix + "List"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            model: editor.rows
            ScrollBar.vertical: ScrollBar { policy: list.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

            delegate: Item {
                id: row
                required property var modelData
                required property int index
                objectName: editor.namePrefix + "Row_" + modelData.key
                width: list.width
                height: KitTheme.unit * 9

                RowLayout {
                    anchors.fill: parent
                    anchors.rightMargin: list.interactive ? KitTheme.unit * 3 : 0
                    spacing: KitTheme.unit

                    KitCheckBox {
                        objectName: editor.namePrefix + "Check_" + row.modelData.key
                        Layout.fillWidth: true
                        text: row.modelData.label
                        checked: row.modelData.on
                        enabled: !row.modelData.on || editor.ticked > editor.leastOn
                        onToggled: editor.toggle(row.index)
                    }

                    KitIcon {
                        name: row.modelData.icon
                    }

                    KitIconButton {
                        objectName: editor.namePrefix + "Up_" + row.modelData.key
                        iconName: "back"
                        iconRotation: 90
                        tip: qsTr("Move up")
                        enabled: row.index > 0
                        onClicked: editor.move(row.index, -1)
                    }

                    KitIconButton {
                        objectName: editor.namePrefix + "Down_" + row.modelData.key
                        iconName: "back"
                        iconRotation: -90
                        tip: qsTr("Move down")
                        enabled: row.index < editor.rows.length - 1
                        onClicked: editor.move(row.index, 1)
                    }
                }
            }
        }

        KitText {
            objectName: editor.namePrefix + "Notice"
            Layout.fillWidth: true
            visible: editor.notice.length > 0
            text: editor.notice
            color: KitTheme.dangerColor
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 2

            KitButton {
                objectName: editor.namePrefix + "Reset"
                text: qsTr("Reset")
                onClicked: editor.resetAsked()
            }

            Item {
                Layout.fillWidth: true
            }

            KitButton {
                objectName: editor.namePrefix + "Done"
                text: qsTr("Done")
                onClicked: editor.close()
            }
        }
    }
}
