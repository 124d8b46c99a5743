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
    // Files can be put in another order by dragging one onto another's
    // place: not in a search's results, whose order is the server's.
    property bool reorderable: true
    // A search's order, sent with it: 0 newest first, 1 oldest first, 2 by
    // name. Chosen while a search is shown.
    property bool searching: false
    property int sort: 0
    property bool downloadsPictures: false
    property string downloadFolder

    signal fileChosen(int id)
    signal moreAsked()
    signal downloadAsked(var file)
    signal renameAsked(var file)
    signal deleteAsked(var file)
    signal moveAsked(var file, int target)
    signal reorderAsked(var file, int to)
    signal sortChosen(int value)
    signal downloadFolderAsked()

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
        KitComboBox {
            objectName: "deskSortBox"
            visible: grid.searching
            Layout.preferredWidth: KitTheme.unit * 36
            model: [qsTr("Newest first"), qsTr("Oldest first"), qsTr("By name")]
            currentIndex: grid.sort
            onActivated: (index) => grid.sortChosen(index)
        }
        KitText {
            objectName: "deskSelectedName"
            Layout.fillWidth: true
            wrapMode: Text.NoWrap
            elide: Text.ElideMiddle
            color: grid.selectedFile ? KitTheme.textColor : KitTheme.secondaryTextColor
            text: grid.selectedFile ? grid.selectedFile.fileName : qsTr("Choose a file to download, rename, move or delete it")
        }
        HomeIconButton {
            objectName: "deskDownloadFolderButton"
            visible: grid.downloadsPictures
            iconName: "data-folder"
            tip: qsTr("Pictures are downloaded into %1 — choose another folder").arg(grid.downloadFolder)
            onClicked: grid.downloadFolderAsked()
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
        // The file being dragged and the place it would go.
        property int dragFrom: -1
        property int dropAt: -1
        delegate: Item {
            id: cell
            required property var modelData
            required property int index
            objectName: "deskFile_" + modelData.id
            width: view.cellWidth
            height: view.cellHeight
            opacity: view.dragFrom === index ? 0.4 : 1
            Rectangle {
                objectName: "deskDropMark"
                visible: view.dragFrom >= 0 && view.dropAt === cell.index && view.dropAt !== view.dragFrom
                z: 2
                width: 3
                height: parent.height - KitTheme.unit * 2
                anchors.verticalCenter: parent.verticalCenter
                x: view.dropAt > view.dragFrom ? parent.width - width : 0
                color: KitTheme.primaryColor
            }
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
                property point pressedAt
                onPressed: (mouse) => pressedAt = Qt.point(mouse.x, mouse.y)
                onPositionChanged: (mouse) => {
                    if (!pressed || !grid.reorderable)
                        return
                    if (view.dragFrom < 0 && Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y) > KitTheme.unit * 4)
                        view.dragFrom = cell.index
                    if (view.dragFrom >= 0) {
                        const p = mapToItem(view.contentItem, mouse.x, mouse.y)
                        view.dropAt = view.indexAt(p.x, p.y)
                    }
                }
                onReleased: {
                    const from = view.dragFrom
                    const to = view.dropAt
                    view.dragFrom = -1
                    view.dropAt = -1
                    if (from >= 0 && to >= 0 && to !== from)
                        grid.reorderAsked(grid.files[from], to)
                }
                onCanceled: {
                    view.dragFrom = -1
                    view.dropAt = -1
                }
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
