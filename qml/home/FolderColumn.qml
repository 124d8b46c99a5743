import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit

// The narrow column at the left: the draft folders as a tree, the recycle
// bin below them, and the button that makes a folder.
Rectangle {
    id: column

    // Tree order, root first: { folder, depth, name, cloudOnly }.
    property var entries: []
    // Id of the chosen folder; empty while the recycle bin is chosen.
    property string currentId
    property bool recycleBinChosen: false

    signal folderChosen(var folder)
    signal recycleBinChosenByUser()
    signal newFolderAsked(var parentFolder)
    signal restoreAsked()
    signal renameFolderAsked(var folder)
    signal moveFolderAsked(var folder)
    signal deleteFolderAsked(var folder)

    objectName: "folderTree"
    color: KitTheme.surfaceColor

    component Entry: Rectangle {
        id: entry
        property string iconName
        property string label
        property int depth: 0
        property bool chosen: false
        // Only in the user's cloud: marked so.
        property bool cloudOnly: false
        signal clicked()
        signal menuAsked(real x, real y)

        height: KitTheme.unit * 9
        radius: KitTheme.radius
        color: chosen ? KitTheme.pressedColor : entryArea.containsMouse ? KitTheme.hoverColor : "transparent"

        Rectangle {
            visible: entry.chosen
            width: 3
            height: parent.height - KitTheme.unit * 3
            anchors.verticalCenter: parent.verticalCenter
            radius: 1
            color: KitTheme.primaryColor
        }
        HomeIcon {
            id: entryIcon
            anchors.verticalCenter: parent.verticalCenter
            x: KitTheme.unit * (3 + 4 * entry.depth)
            name: entry.iconName
            color: entry.chosen ? KitTheme.primaryColor : KitTheme.secondaryTextColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: entryIcon.right
            anchors.leftMargin: KitTheme.unit * 2
            anchors.right: cloudMark.visible ? cloudMark.left : parent.right
            anchors.rightMargin: KitTheme.unit * 2
            text: entry.label
            elide: Text.ElideRight
            color: KitTheme.textColor
            font.pixelSize: KitTheme.fontPixelSize
        }
        HomeIcon {
            id: cloudMark
            objectName: "folderCloudMark"
            visible: entry.cloudOnly
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: KitTheme.unit * 2
            name: "cloud"
            color: KitTheme.secondaryTextColor
        }
        MouseArea {
            id: entryArea
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            // A press of a real mouse, and one held long: a click, taken
            // when it ends.
            property bool byMouse: false
            property bool mouseHeld: false
            function clickedBy(button, x, y) {
                if (button === Qt.RightButton)
                    entry.menuAsked(x, y)
                else
                    entry.clicked()
            }
            onPressed: (mouse) => {
                mouseHeld = false
                byMouse = mouse.source === Qt.MouseEventNotSynthesized
            }
            onClicked: (mouse) => clickedBy(mouse.button, mouse.x, mouse.y)
            // A touch's or a pen's long press; a mouse has its right button.
            onPressAndHold: (mouse) => {
                if (byMouse)
                    mouseHeld = true
                else
                    entry.menuAsked(mouse.x, mouse.y)
            }
            onReleased: (mouse) => {
                if (mouseHeld && containsMouse)
                    clickedBy(mouse.button, mouse.x, mouse.y)
                mouseHeld = false
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 2
        spacing: KitTheme.unit

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: KitTheme.unit * 2
            Text {
                Layout.fillWidth: true
                text: qsTr("Folders")
                elide: Text.ElideRight
                color: KitTheme.secondaryTextColor
                font.pixelSize: KitTheme.fontPixelSize
                font.bold: true
            }
            HomeIconButton {
                objectName: "restoreDraftsButton"
                iconName: "recover"
                tip: qsTr("Restore drafts from draft folders on the disk")
                enabled: !column.recycleBinChosen
                onClicked: column.restoreAsked()
            }
            HomeIconButton {
                objectName: "newFolderButton"
                iconName: "folder-new"
                tip: qsTr("New folder in the chosen folder")
                enabled: !column.recycleBinChosen
                onClicked: {
                    const chosen = column.entries.find(e => e.folder.id === column.currentId)
                    column.newFolderAsked(chosen ? chosen.folder : null)
                }
            }
        }

        ListView {
            id: list
            objectName: "folderList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 2
            model: column.entries
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: Entry {
                id: folderEntry
                required property var modelData
                required property int index
                objectName: "folderEntry_" + index
                width: ListView.view.width
                depth: modelData.depth
                iconName: modelData.depth === 0 ? "home" : "folder"
                label: modelData.name
                cloudOnly: modelData.cloudOnly === true
                chosen: !column.recycleBinChosen && modelData.folder.id === column.currentId
                onClicked: column.folderChosen(modelData.folder)
                onMenuAsked: (x, y) => {
                    folderMenu.folder = modelData.folder
                    folderMenu.isRoot = modelData.depth === 0
                    folderMenu.cloudOnly = modelData.cloudOnly === true
                    folderMenu.popup(folderEntry, x, y)
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: KitTheme.dividerColor
        }

        Entry {
            objectName: "recycleBinEntry"
            Layout.fillWidth: true
            iconName: "recycle-bin"
            label: qsTr("Recycle bin")
            chosen: column.recycleBinChosen
            onClicked: column.recycleBinChosenByUser()
        }
    }

    Menu {
        id: folderMenu
        objectName: "folderMenu"
        property var folder: null
        property bool isRoot: false
        property bool cloudOnly: false
        MenuItem {
            objectName: "folderMenuNew"
            text: qsTr("New folder inside")
            onTriggered: column.newFolderAsked(folderMenu.folder)
        }
        MenuItem {
            objectName: "folderMenuRename"
            enabled: !folderMenu.isRoot
            text: qsTr("Rename…")
            onTriggered: column.renameFolderAsked(folderMenu.folder)
        }
        MenuItem {
            objectName: "folderMenuMove"
            enabled: !folderMenu.isRoot
            text: qsTr("Move to folder…")
            onTriggered: column.moveFolderAsked(folderMenu.folder)
        }
        MenuItem {
            objectName: "folderMenuDelete"
            enabled: !folderMenu.isRoot
            text: folderMenu.cloudOnly ? qsTr("Delete from the cloud…") : qsTr("Move to recycle bin")
            onTriggered: column.deleteFolderAsked(folderMenu.folder)
        }
    }
}
