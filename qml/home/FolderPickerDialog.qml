import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit

// Lets the person choose the folder drafts or a folder go to.
HomePopup {
    id: dialog

    // The folders to offer, tree order: { folder, depth, name, cloudOnly }.
    property var entries: []
    // Ids of folders that cannot take the items (a folder and its own
    // sub-folders, the folder they are in already).
    property var excluded: []
    property string acceptText
    property var action: null
    property int chosen: -1

    objectName: "folderPickerDialog"
    width: Math.min(parent ? parent.width - KitTheme.unit * 16 : 420, KitTheme.unit * 105)

    function pick(title, acceptText, entries, excluded, action) {
        dialog.title = title
        dialog.acceptText = acceptText
        dialog.entries = entries
        dialog.excluded = excluded
        dialog.action = action
        dialog.chosen = -1
        open()
    }

    function selectable(index) {
        return index >= 0 && index < entries.length && excluded.indexOf(entries[index].folder.id) < 0
    }

    ListView {
        objectName: "folderPickerList"
        Layout.fillWidth: true
        // From the entries rather than the view's count or contentHeight,
        // which change while the view lays out its rows (a polish loop).
        Layout.preferredHeight: Math.min(dialog.entries.length * rowHeight, KitTheme.unit * 90)
        readonly property int rowHeight: KitTheme.unit * 9
        clip: true
        model: dialog.entries
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: Rectangle {
            id: row
            required property var modelData
            required property int index
            readonly property bool usable: dialog.selectable(index)

            objectName: "folderPickerRow_" + index
            width: ListView.view.width
            height: ListView.view.rowHeight
            radius: KitTheme.radius
            color: dialog.chosen === index ? KitTheme.primaryColor
                 : rowArea.containsMouse && usable ? KitTheme.hoverColor : "transparent"

            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: KitTheme.unit * (2 + 4 * row.modelData.depth)
                spacing: KitTheme.unit * 2
                HomeIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.modelData.cloudOnly === true ? "cloud" : "folder"
                    color: !row.usable ? KitTheme.disabledTextColor
                         : dialog.chosen === row.index ? "#FFFFFF" : KitTheme.secondaryTextColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.name
                    font.pixelSize: KitTheme.fontPixelSize
                    color: !row.usable ? KitTheme.disabledTextColor
                         : dialog.chosen === row.index ? "#FFFFFF" : KitTheme.textColor
                }
            }
            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: if (row.usable) dialog.chosen = row.index
                onDoubleClicked: if (row.usable) { dialog.chosen = row.index; dialog.accept() }
            }
        }
    }

    function accept() {
        if (!selectable(chosen))
            return
        const action = dialog.action
        const folder = entries[chosen].folder
        close()
        if (action !== null)
            action(folder)
    }

    buttons: [
        KitButton {
            objectName: "folderPickerCancel"
            text: qsTr("Cancel")
            onClicked: dialog.close()
        },
        KitButton {
            objectName: "folderPickerAccept"
            highlighted: true
            enabled: dialog.selectable(dialog.chosen)
            text: dialog.acceptText
            onClicked: dialog.accept()
        }
    ]
}
