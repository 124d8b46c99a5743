import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import "../home"

// The files of the chosen folder or of a search, as covers with their
// names; the chosen file can be downloaded, renamed, moved or deleted.
ColumnLayout {
    id: grid

    property var files: []
    property var folders: []
    property var nameOf: (folder) => folder.name
    property int selectedFileId: -1
    readonly property var selectedFile: {
        for (const f of files)
            if (f.id === selectedFileId)
                return f
        return null
    }
    property bool hasMore: false
    property bool busy: false
    property string emptyText

    signal fileChosen(int id)
    signal moreAsked()
    signal downloadAsked(var file)
    signal renameAsked(var file)
    signal deleteAsked(var file)
    signal moveAsked(var file, int target)

    spacing: KitTheme.unit * 2

    function sizeText(bytes) {
        const n = Number(bytes) || 0
        if (n >= 1048576)
            return (n / 1048576).toFixed(1) + " MB"
        if (n >= 1024)
            return Math.round(n / 1024) + " KB"
        return n + " B"
    }

    // What the chosen file can do.
    RowLayout {
        Layout.fillWidth: true
        spacing: KitTheme.unit * 2
        KitText {
            objectName: "deskSelectedName"
            Layout.fillWidth: true
            wrapMode: Text.NoWrap
            elide: Text.ElideMiddle
            color: grid.selectedFile ? KitTheme.textColor : KitTheme.secondaryTextColor
            text: grid.selectedFile ? grid.selectedFile.fileName : qsTr("Choose a file to download, rename, move or delete it")
        }
        HomeIconButton {
            objectName: "deskDownloadButton"
            enabled: grid.selectedFile !== null
            iconName: "import"
            text: qsTr("Download")
            onClicked: grid.downloadAsked(grid.selectedFile)
        }
        HomeIconButton {
            objectName: "deskRenameFileButton"
            enabled: grid.selectedFile !== null
            iconName: "rename"
            tip: qsTr("Rename")
            onClicked: grid.renameAsked(grid.selectedFile)
        }
        HomeIconButton {
            id: moveButton
            objectName: "deskMoveFileButton"
            enabled: grid.selectedFile !== null
            iconName: "folder-move"
            tip: qsTr("Move to folder")
            onClicked: moveMenu.open()
            Menu {
                id: moveMenu
                objectName: "deskMoveMenu"
                y: moveButton.height
                Instantiator {
                    model: grid.folders
                    delegate: MenuItem {
                        required property var modelData
                        objectName: "deskMoveTo_" + modelData.id
                        text: grid.nameOf(modelData)
                        enabled: grid.selectedFile !== null && grid.selectedFile.folderId !== modelData.id
                        onTriggered: grid.moveAsked(grid.selectedFile, modelData.id)
                    }
                    onObjectAdded: (index, object) => moveMenu.insertItem(index, object)
                    onObjectRemoved: (index, object) => moveMenu.removeItem(object)
                }
            }
        }
        HomeIconButton {
            objectName: "deskDeleteFileButton"
            enabled: grid.selectedFile !== null
            iconName: "delete"
            tip: qsTr("Delete")
            onClicked: grid.deleteAsked(grid.selectedFile)
        }
    }

    GridView {
        id: view
        objectName: "deskFileGrid"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        cellWidth: KitTheme.unit * 40
        cellHeight: KitTheme.unit * 46
        model: grid.files
        delegate: Item {
            id: cell
            required property var modelData
            objectName: "deskFile_" + modelData.id
            width: view.cellWidth
            height: view.cellHeight
            Rectangle {
                anchors.fill: parent
                anchors.margins: KitTheme.unit
                radius: KitTheme.radius
                color: grid.selectedFileId === cell.modelData.id ? KitTheme.selectionColor
                     : area.containsMouse ? KitTheme.hoverColor : KitTheme.surfaceColor
                border.width: grid.selectedFileId === cell.modelData.id ? 2 : 1
                border.color: grid.selectedFileId === cell.modelData.id ? KitTheme.selectionBorderColor
                                                                       : KitTheme.dividerColor
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: KitTheme.unit * 2
                    spacing: KitTheme.unit
                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Image {
                            id: cover
                            anchors.fill: parent
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                            // Only addresses the person's desk gave; a bare key has no picture.
                            source: /^https?:\/\//i.test(String(cell.modelData.coverUrl || ""))
                                    ? cell.modelData.coverUrl : ""
                            sourceSize.width: width
                        }
                        HomeIcon {
                            anchors.centerIn: parent
                            visible: cover.status !== Image.Ready
                            name: "file"
                            color: KitTheme.secondaryTextColor
                        }
                    }
                    KitText {
                        objectName: "deskFileName"
                        Layout.fillWidth: true
                        wrapMode: Text.NoWrap
                        elide: Text.ElideMiddle
                        text: cell.modelData.fileName
                    }
                    KitText {
                        Layout.fillWidth: true
                        color: KitTheme.secondaryTextColor
                        font.pixelSize: KitTheme.smallPixelSize
                        text: grid.sizeText(cell.modelData.fileSize)
                    }
                }
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                onClicked: grid.fileChosen(cell.modelData.id)
                onDoubleClicked: grid.downloadAsked(cell.modelData)
            }
        }
        footer: Item {
            width: view.width
            height: grid.hasMore ? KitTheme.unit * 12 : 0
            KitButton {
                objectName: "deskMoreButton"
                anchors.centerIn: parent
                visible: grid.hasMore
                text: qsTr("Show more")
                onClicked: grid.moreAsked()
            }
        }
        KitText {
            objectName: "deskEmpty"
            anchors.centerIn: parent
            width: parent.width - KitTheme.unit * 8
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            visible: grid.files.length === 0 && !grid.busy
            color: KitTheme.secondaryTextColor
            text: grid.emptyText
        }
        BusyIndicator {
            anchors.centerIn: parent
            running: grid.busy && grid.files.length === 0
            visible: running
        }
    }
}
