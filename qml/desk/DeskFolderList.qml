import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import "../home"

// The folders of a category, "not in a folder" first. A folder's menu
// renames, moves it up or down, or deletes it.
Rectangle {
    id: list

    property var folders: []
    property int folderId: 0
    property var nameOf: (folder) => folder.name

    signal folderChosen(int id)
    signal renameAsked(var folder)
    signal deleteAsked(var folder)
    signal shiftAsked(var folder, int step)

    color: KitTheme.panelColor
    radius: KitTheme.radius
    border.width: 1
    border.color: KitTheme.dividerColor

    ListView {
        id: view
        objectName: "deskFolderList"
        anchors.fill: parent
        anchors.margins: KitTheme.unit
        clip: true
        model: list.folders
        spacing: 2
        delegate: ItemDelegate {
            id: row
            required property var modelData
            required property int index
            objectName: "deskFolder_" + modelData.id
            width: view.width
            height: KitTheme.unit * 10
            highlighted: list.folderId === modelData.id
            onClicked: list.folderChosen(modelData.id)
            background: Rectangle {
                radius: KitTheme.radius
                color: row.highlighted ? KitTheme.selectionColor : row.hovered ? KitTheme.hoverColor : "transparent"
            }
            contentItem: RowLayout {
                spacing: KitTheme.unit * 2
                HomeIcon {
                    name: "folder"
                    color: KitTheme.iconColor
                }
                KitText {
                    objectName: "deskFolderName"
                    Layout.fillWidth: true
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                    text: list.nameOf(row.modelData)
                }
                KitText {
                    color: KitTheme.secondaryTextColor
                    font.pixelSize: KitTheme.smallPixelSize
                    text: row.modelData.fileCount !== undefined ? row.modelData.fileCount : ""
                }
                HomeIconButton {
                    objectName: "deskFolderMenuButton"
                    visible: row.modelData.id !== 0
                    iconName: "more"
                    tip: qsTr("Folder actions")
                    onClicked: {
                        folderMenu.folder = row.modelData
                        folderMenu.index = row.index
                        folderMenu.popup()
                    }
                }
            }
        }
    }

    Menu {
        id: folderMenu
        objectName: "deskFolderMenu"
        property var folder: null
        property int index: 0
        MenuItem {
            objectName: "deskFolderRename"
            text: qsTr("Rename")
            onTriggered: list.renameAsked(folderMenu.folder)
        }
        MenuItem {
            objectName: "deskFolderUp"
            text: qsTr("Move up")
            enabled: folderMenu.index > 1
            onTriggered: list.shiftAsked(folderMenu.folder, -1)
        }
        MenuItem {
            objectName: "deskFolderDown"
            text: qsTr("Move down")
            enabled: folderMenu.index < list.folders.length - 1
            onTriggered: list.shiftAsked(folderMenu.folder, 1)
        }
        MenuItem {
            objectName: "deskFolderDelete"
            text: qsTr("Delete")
            onTriggered: list.deleteAsked(folderMenu.folder)
        }
    }
}
