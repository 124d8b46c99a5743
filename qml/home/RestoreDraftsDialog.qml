import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit

// The draft folders found in a folder on the disk, offered for restoring
// onto the home: each ticked to begin with; restore() takes the ticked ones.
HomePopup {
    id: dialog

    // Absolute paths of the folders found.
    property var folders: []
    property var ticked: []

    signal restoreAsked(var paths)

    objectName: "restoreDraftsDialog"
    title: qsTr("Restore drafts")
    width: Math.min(parent ? parent.width - KitTheme.unit * 16 : 480, KitTheme.unit * 130)

    function offer(paths) {
        folders = paths
        ticked = paths.slice()
        open()
    }

    function baseName(path) {
        const parts = String(path).split("/")
        return parts[parts.length - 1]
    }

    KitText {
        Layout.fillWidth: true
        Layout.preferredWidth: dialog.availableWidth
        text: dialog.folders.length > 0
              ? qsTr("These folders were found. Tick the drafts to put back on the home:")
              : qsTr("No draft folders were found in this folder.")
    }

    ListView {
        objectName: "restoreDraftsList"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(contentHeight, KitTheme.unit * 80)
        clip: true
        model: dialog.folders
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: KitCheckBox {
            required property var modelData
            required property int index
            objectName: "restoreDraftsRow" + index
            width: ListView.view.width
            text: dialog.baseName(modelData)
            checked: dialog.ticked.indexOf(modelData) >= 0
            onToggled: dialog.ticked = checked ? dialog.ticked.concat([modelData])
                                               : dialog.ticked.filter(p => p !== modelData)
        }
    }

    buttons: [
        KitButton {
            objectName: "restoreDraftsCancel"
            text: qsTr("Cancel")
            onClicked: dialog.close()
        },
        KitButton {
            objectName: "restoreDraftsAccept"
            visible: dialog.folders.length > 0
            highlighted: true
            enabled: dialog.ticked.length > 0
            text: qsTr("Restore")
            onClicked: {
                const paths = dialog.folders.filter(p => dialog.ticked.indexOf(p) >= 0)
                dialog.close()
                dialog.restoreAsked(paths)
            }
        }
    ]
}
