import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.folderlistmodel
import Qt5Compat.GraphicalEffects
import OrvKit

// Chooses files to open or the file to save, in the program's colours. The
// caller sets fileMode, title and nameFilters ("Pictures (*.png *.jpg)"),
// for saving also defaultSuffix and a suggested fileName, and calls open().
// accepted() follows with selectedFile and selectedFiles; rejected() when
// the person cancels. Saving over a file that exists asks first. Choosing
// a folder shows only folders and takes the one chosen, or the one open.
Popup {
    id: dialog

    enum Mode { OpenFile, OpenFiles, SaveFile, OpenFolder }

    property int fileMode: KitFileDialog.OpenFile
    property string title
    property var nameFilters: []
    property int filterIndex: 0
    // Added to a name typed without any suffix.
    property string defaultSuffix
    // The name the save field starts with.
    property string fileName
    property url currentFolder
    property url selectedFile
    property var selectedFiles: []
    property string acceptLabel: saving ? qsTr("Save") : qsTr("Open")
    // The caller's own choices, shown under the name and type; none when null.
    property Component options: null

    readonly property bool saving: fileMode === KitFileDialog.SaveFile
    readonly property bool choosingFolder: fileMode === KitFileDialog.OpenFolder
    // Rows of the folder list the person chose, in the order chosen.
    property var chosenRows: []
    // A name typed that cannot be used, or a folder that cannot be read.
    property string problem
    // The file waiting for the answer to "replace it?".
    property url pendingFile
    property bool acceptedThisTime: false

    signal accepted()
    signal rejected()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - KitTheme.unit * 16 : 640, KitTheme.unit * 160)
    height: Math.min(parent ? parent.height - KitTheme.unit * 16 : 480, KitTheme.unit * 130)
    modal: true
    focus: true
    padding: KitTheme.unit * 5
    closePolicy: Popup.CloseOnEscape

    // The stock controls inside take the theme's colours.
    palette.window: KitTheme.surfaceColor
    palette.windowText: KitTheme.textColor
    palette.base: KitTheme.inputColor
    palette.alternateBase: KitTheme.surfaceColor
    palette.text: KitTheme.textColor
    palette.button: KitTheme.surfaceColor
    palette.buttonText: KitTheme.textColor
    palette.brightText: KitTheme.textColor
    palette.highlight: KitTheme.selectionColor
    palette.highlightedText: KitTheme.textColor
    palette.light: KitTheme.hoverColor
    palette.midlight: KitTheme.hoverColor
    palette.mid: KitTheme.pressedColor
    palette.dark: KitTheme.borderColor
    palette.shadow: KitTheme.shadowColor
    palette.placeholderText: KitTheme.disabledTextColor

    Overlay.modal: Rectangle { color: KitTheme.scrimColor }

    background: Rectangle {
        color: KitTheme.surfaceColor
        radius: KitTheme.largeRadius
        border.width: 1
        border.color: KitTheme.dividerColor
    }

    // "Pictures (*.png *.jpg)" gives ["*.png", "*.jpg"]; no filter, all files.
    function globsOf(filter) {
        if (filter === undefined || filter === null || String(filter).length === 0)
            return ["*"]
        const text = String(filter)
        const open = text.lastIndexOf("(")
        const close = text.lastIndexOf(")")
        const inner = open >= 0 && close > open ? text.substring(open + 1, close) : text
        const globs = inner.split(/\s+/).filter(g => g.length > 0)
        return globs.length > 0 ? globs : ["*"]
    }

    function sizeText(bytes) {
        if (bytes < 1024)
            return qsTr("%1 B").arg(bytes)
        if (bytes < 1024 * 1024)
            return qsTr("%1 KB").arg((bytes / 1024).toFixed(1))
        if (bytes < 1024 * 1024 * 1024)
            return qsTr("%1 MB").arg((bytes / 1024 / 1024).toFixed(1))
        return qsTr("%1 GB").arg((bytes / 1024 / 1024 / 1024).toFixed(2))
    }

    function enterFolder(folder) {
        if (!KitFiles.isFolder(folder)) {
            problem = qsTr("This folder cannot be opened.")
            return
        }
        currentFolder = folder
        chosenRows = []
        problem = ""
    }

    // The path field follows the folder shown again, after what was typed.
    function showFolder() {
        pathField.text = Qt.binding(() => KitFiles.localPath(dialog.currentFolder))
    }

    // Reads the folder again: files made since it was read show up.
    function reread() {
        const folder = currentFolder
        currentFolder = ""
        currentFolder = folder
    }

    // Where the path field leads: a folder opens (the one shown is read
    // again), a file is taken as if chosen in the list.
    function goTo(text) {
        problem = ""
        const place = KitFiles.typedPath(text, currentFolder)
        if (place.toString().length === 0) {
            showFolder()
            return
        }
        if (KitFiles.isFolder(place)) {
            if (place.toString() === currentFolder.toString())
                reread()
            else
                enterFolder(place)
            showFolder()
            list.forceActiveFocus()
            return
        }
        const folder = KitFiles.parentFolder(place)
        if (saving && KitFiles.isFolder(folder) && !KitFiles.exists(place)) {
            enterFolder(folder)
            nameField.text = KitFiles.fileName(KitFiles.localPath(place))
            nameField.forceActiveFocus()
            return
        }
        if (!KitFiles.exists(place) || choosingFolder) {
            problem = qsTr("There is no such folder or file.")
            return
        }
        if (saving) {
            enterFolder(folder)
            nameField.text = KitFiles.fileName(KitFiles.localPath(place))
            acceptChoice()
            return
        }
        currentFolder = folder
        finish([place])
    }

    function isChosen(row) {
        return chosenRows.indexOf(row) >= 0
    }

    // A click on a row: files go into the name field when saving; with
    // Ctrl several files can be chosen to open.
    function choose(row, modifiers) {
        problem = ""
        const isDir = folderModel.isFolder(row)
        if (saving) {
            chosenRows = [row]
            if (!isDir)
                nameField.text = folderModel.get(row, "fileName")
            return
        }
        if (fileMode === KitFileDialog.OpenFiles && !isDir && (modifiers & Qt.ControlModifier)) {
            const files = chosenRows.filter(r => !folderModel.isFolder(r))
            chosenRows = isChosen(row) ? files.filter(r => r !== row) : files.concat([row])
            return
        }
        chosenRows = [row]
    }

    function activate(row) {
        if (folderModel.isFolder(row)) {
            enterFolder(folderModel.get(row, "fileUrl"))
            return
        }
        chosenRows = [row]
        if (saving)
            nameField.text = folderModel.get(row, "fileName")
        acceptChoice()
    }

    function acceptChoice() {
        problem = ""
        if (saving) {
            const name = nameField.text.trim()
            let target = KitFiles.fileIn(currentFolder, name)
            if (target.toString().length === 0) {
                problem = name.length === 0 ? qsTr("Type a name for the file.")
                                            : qsTr("A file name cannot hold “/” or be “.” or “..”.")
                return
            }
            if (KitFiles.isFolder(target)) {
                enterFolder(target)
                nameField.text = ""
                return
            }
            if (defaultSuffix.length > 0 && name.lastIndexOf(".") <= 0)
                target = KitFiles.fileIn(currentFolder, name + "." + defaultSuffix)
            if (KitFiles.isFolder(target)) {
                problem = qsTr("A folder of this name is here already.")
                return
            }
            if (KitFiles.exists(target)) {
                pendingFile = target
                replaceDialog.open()
                return
            }
            finish([target])
            return
        }
        const rows = chosenRows.slice()
        if (choosingFolder) {
            finish([rows.length === 1 ? folderModel.get(rows[0], "fileUrl") : currentFolder])
            return
        }
        if (rows.length === 1 && folderModel.isFolder(rows[0])) {
            enterFolder(folderModel.get(rows[0], "fileUrl"))
            return
        }
        const urls = rows.filter(r => !folderModel.isFolder(r)).map(r => folderModel.get(r, "fileUrl"))
        if (urls.length === 0)
            return
        finish(fileMode === KitFileDialog.OpenFile ? [urls[0]] : urls)
    }

    function finish(urls) {
        selectedFiles = urls
        selectedFile = urls[0]
        KitFiles.rememberFolder(currentFolder)
        acceptedThisTime = true
        close()
        accepted()
    }

    onAboutToShow: {
        acceptedThisTime = false
        problem = ""
        chosenRows = []
        if (!KitFiles.isFolder(currentFolder))
            currentFolder = KitFiles.startFolder()
        else
            reread()
        nameField.text = fileName
        filterIndex = Math.max(0, Math.min(filterIndex, nameFilters.length - 1))
    }
    onOpened: {
        if (saving) {
            nameField.forceActiveFocus()
            // The name without its suffix is what a person retypes.
            const dot = nameField.text.lastIndexOf(".")
            nameField.select(0, dot > 0 ? dot : nameField.text.length)
        } else {
            list.forceActiveFocus()
        }
    }
    onClosed: {
        replaceDialog.close()
        if (!acceptedThisTime)
            rejected()
    }

    FolderListModel {
        id: folderModel
        folder: dialog.currentFolder
        nameFilters: dialog.globsOf(dialog.nameFilters[dialog.filterIndex])
        showDirsFirst: true
        showFiles: !dialog.choosingFolder
        showDotAndDotDot: false
        showHidden: false
        caseSensitive: false
        sortCaseSensitive: false
        onFolderChanged: dialog.chosenRows = []
    }

    contentItem: ColumnLayout {
        spacing: KitTheme.unit * 3

        Text {
            Layout.fillWidth: true
            visible: dialog.title.length > 0
            text: dialog.title
            color: KitTheme.textColor
            font.pixelSize: KitTheme.titlePixelSize
            font.bold: true
            elide: Text.ElideRight
        }

        // Where the list is, and the ways up and home.
        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 2

            KitIconButton {
                objectName: "fileDialogUp"
                iconName: "back"
                iconRotation: 90
                tip: qsTr("Up one folder")
                enabled: KitFiles.parentFolder(dialog.currentFolder).toString() !== dialog.currentFolder.toString()
                onClicked: dialog.enterFolder(KitFiles.parentFolder(dialog.currentFolder))
            }
            KitIconButton {
                objectName: "fileDialogHome"
                iconName: "home"
                tip: qsTr("Home folder")
                onClicked: dialog.enterFolder(KitFiles.homeFolder())
            }
            // The folder shown, or a folder or file typed or pasted here.
            KitTextField {
                id: pathField
                objectName: "fileDialogPath"
                Layout.fillWidth: true
                text: KitFiles.localPath(dialog.currentFolder)
                font.pixelSize: KitTheme.fontPixelSize - 1
                onAccepted: dialog.goTo(text)
                Keys.onEscapePressed: {
                    dialog.showFolder()
                    list.forceActiveFocus()
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: KitTheme.radius
            color: KitTheme.inputColor
            border.width: 1
            border.color: KitTheme.dividerColor

            ListView {
                id: list
                objectName: "fileDialogList"
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                model: folderModel
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationEnabled: true
                ScrollBar.vertical: ScrollBar {}

                delegate: Rectangle {
                    id: entry
                    required property int index
                    required property string fileName
                    required property bool fileIsDir
                    required property var fileSize
                    readonly property bool chosen: dialog.isChosen(index)

                    objectName: "fileDialogEntry_" + fileName
                    width: ListView.view.width
                    height: KitTheme.unit * 9
                    color: chosen ? KitTheme.selectionColor
                         : entryArea.containsMouse ? KitTheme.hoverColor : "transparent"

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: KitTheme.unit * 3
                        anchors.rightMargin: KitTheme.unit * 3
                        spacing: KitTheme.unit * 2

                        KitIcon {
                            name: entry.fileIsDir ? "folder" : "file"
                            color: entry.fileIsDir ? KitTheme.primaryColor : KitTheme.secondaryTextColor
                        }
                        Text {
                            Layout.fillWidth: true
                            text: entry.fileName
                            color: KitTheme.textColor
                            font.pixelSize: KitTheme.fontPixelSize
                            elide: Text.ElideMiddle
                        }
                        Text {
                            visible: !entry.fileIsDir
                            text: dialog.sizeText(Number(entry.fileSize))
                            color: KitTheme.secondaryTextColor
                            font.pixelSize: KitTheme.smallPixelSize
                        }
                    }
                    MouseArea {
                        id: entryArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: (mouse) => dialog.choose(entry.index, mouse.modifiers)
                        onDoubleClicked: dialog.activate(entry.index)
                    }
                }

                Keys.onReturnPressed: dialog.acceptChoice()
                Keys.onEnterPressed: dialog.acceptChoice()

                Text {
                    anchors.centerIn: parent
                    width: parent.width - KitTheme.unit * 8
                    visible: list.count === 0 && folderModel.status === FolderListModel.Ready
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: qsTr("Nothing here to choose.")
                    color: KitTheme.secondaryTextColor
                    font.pixelSize: KitTheme.fontPixelSize - 1
                }
            }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: KitTheme.unit * 3
            rowSpacing: KitTheme.unit * 2

            Text {
                visible: dialog.saving
                text: qsTr("File name")
                color: KitTheme.secondaryTextColor
                font.pixelSize: KitTheme.fontPixelSize - 1
            }
            TextField {
                id: nameField
                objectName: "fileDialogName"
                visible: dialog.saving
                Layout.fillWidth: true
                selectByMouse: true
                color: KitTheme.textColor
                selectionColor: KitTheme.primaryColor
                selectedTextColor: KitTheme.textOnPrimaryColor
                font.pixelSize: KitTheme.fontPixelSize
                background: Rectangle {
                    implicitHeight: KitTheme.controlHeight
                    radius: KitTheme.radius
                    color: KitTheme.inputColor
                    border.width: 1
                    border.color: nameField.activeFocus ? KitTheme.focusBorderColor : KitTheme.borderColor
                }
                onTextEdited: dialog.problem = ""
                onAccepted: dialog.acceptChoice()
            }

            Text {
                visible: dialog.nameFilters.length > 0
                text: qsTr("Type")
                color: KitTheme.secondaryTextColor
                font.pixelSize: KitTheme.fontPixelSize - 1
            }
            ComboBox {
                objectName: "fileDialogFilter"
                visible: dialog.nameFilters.length > 0
                Layout.fillWidth: true
                model: dialog.nameFilters
                currentIndex: dialog.filterIndex
                font.pixelSize: KitTheme.fontPixelSize - 1
                onActivated: (index) => {
                    dialog.filterIndex = index
                    dialog.chosenRows = []
                }
            }
        }

        Loader {
            objectName: "fileDialogOptions"
            Layout.fillWidth: true
            active: dialog.options !== null
            visible: active
            sourceComponent: dialog.options
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 2

            Text {
                objectName: "fileDialogProblem"
                Layout.fillWidth: true
                text: dialog.problem
                color: KitTheme.dangerColor
                font.pixelSize: KitTheme.fontPixelSize - 1
                wrapMode: Text.Wrap
            }
            KitButton {
                objectName: "fileDialogCancel"
                text: qsTr("Cancel")
                onClicked: dialog.close()
            }
            KitButton {
                objectName: "fileDialogAccept"
                highlighted: true
                text: dialog.acceptLabel
                enabled: dialog.saving ? nameField.text.trim().length > 0
                                       : dialog.choosingFolder || dialog.chosenRows.length > 0
                onClicked: dialog.acceptChoice()
            }
        }
    }

    Popup {
        id: replaceDialog
        objectName: "fileDialogReplace"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(dialog.width - KitTheme.unit * 8, KitTheme.unit * 110)
        modal: true
        focus: true
        padding: KitTheme.unit * 6
        closePolicy: Popup.CloseOnEscape
        background: Rectangle {
            color: KitTheme.surfaceColor
            radius: KitTheme.largeRadius
            border.width: 1
            border.color: KitTheme.dividerColor
        }
        contentItem: ColumnLayout {
            spacing: KitTheme.unit * 4
            KitText {
                objectName: "fileDialogReplaceText"
                Layout.fillWidth: true
                Layout.preferredWidth: replaceDialog.availableWidth
                text: qsTr("“%1” already exists. Replace it?")
                      .arg(KitFiles.localPath(dialog.pendingFile).split("/").pop())
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: KitTheme.unit * 2
                KitButton {
                    objectName: "fileDialogReplaceCancel"
                    text: qsTr("Cancel")
                    onClicked: replaceDialog.close()
                }
                KitButton {
                    objectName: "fileDialogReplaceAccept"
                    highlighted: true
                    text: qsTr("Replace")
                    onClicked: {
                        const target = dialog.pendingFile
                        replaceDialog.close()
                        dialog.finish([target])
                    }
                }
            }
        }
    }
}
