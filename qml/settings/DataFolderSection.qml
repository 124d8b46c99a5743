import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import OrvKit
import "qrc:/js/Shown.js" as Shown

// Where the program keeps its drafts and other data, and the way to move it:
// the chosen place is checked here, then the program closes and the next
// start copies the data over (or, when the place already holds the
// program's data, simply uses it).
Item {
    id: section

    readonly property var settings: typeof SettingsHelper !== "undefined" ? SettingsHelper : null
    readonly property var appInfo: typeof AppInfo !== "undefined" ? AppInfo : null
    readonly property string rootDir: settings !== null ? settings.rootDir : ""
    // "idle", "measuring" (size and free space), "confirmMove",
    // "confirmUse" (a place that already holds data).
    property string phase: "idle"
    // The folder the user picked, as a URL, while it is being checked.
    property url pickedFolder: ""
    property string message: ""
    // While measuring: the size came, the space check runs.
    property bool sizeKnown: false
    onPhaseChanged: if (phase !== "measuring") sizeKnown = false

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    function localPath(url) {
        const text = String(url)
        if (text.startsWith("file://"))
            return decodeURIComponent(text.substring("file://".length))
        return text
    }

    function trimmed(path) {
        let p = String(path)
        while (p.length > 1 && (p.endsWith("/") || p.endsWith("\\")))
            p = p.substring(0, p.length - 1)
        return p
    }

    function say(text) {
        message = Shown.text(text)
        messageTimer.restart()
    }

    // The checks before a move, in the order the program relies on.
    function chooseFolder(url) {
        if (settings === null || appInfo === null || phase !== "idle")
            return
        const folder = trimmed(localPath(url))
        if (folder === "")
            return
        pickedFolder = url
        const target = folder + "/OrvinaPro"
        if (settings.isStoragePathInApplicationDir(target)) {
            say(qsTr("草稿存储路径不能位于软件安装目录或其子目录中，请选择其他位置。"))
            return
        }
        if (appInfo.folderOfRoot(rootDir, url)) {
            say(qsTr("请选择当前目录之外的文件夹作为保存位置!"))
            return
        }
        if (appInfo.isWorkspaceReady(url)) {
            if (appInfo.workspaceItemCount(url) > 20) {
                say(qsTr("目标目录已存在，请选择其他位置"))
                return
            }
            phase = "confirmUse"
            return
        }
        message = ""
        phase = "measuring"
        appInfo.getFolderSizeAsync(rootDir)
    }

    function cancel() {
        phase = "idle"
    }

    function confirm() {
        const folder = trimmed(localPath(pickedFolder))
        if (phase === "confirmUse") {
            settings.saveRootDir(folder + "/OrvinaPro")
            FluRouter.exit(777)
        } else if (phase === "confirmMove") {
            appInfo.newFolder = pickedFolder
            FluRouter.exit(931)
        }
    }

    Connections {
        target: section.appInfo
        ignoreUnknownSignals: true
        function onFolderSizeCompleted(size) {
            if (section.phase !== "measuring" || section.sizeKnown)
                return
            section.sizeKnown = true
            section.appInfo.calculateSapceSync(size, section.pickedFolder)
        }
        function onCalculateSapceCompleted(result) {
            if (section.phase !== "measuring" || !section.sizeKnown)
                return
            section.sizeKnown = false
            if (result) {
                section.phase = "confirmMove"
            } else {
                section.phase = "idle"
                section.say(qsTr("There is not enough free space there for the data."))
            }
        }
    }
    Timer {
        id: messageTimer
        interval: 4000
        onTriggered: section.message = ""
    }

    FolderDialog {
        id: folderDialog
        objectName: "dataFolderDialog"
        title: qsTr("Choose where Orvina keeps its data")
        onAccepted: section.chooseFolder(selectedFolder)
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: KitTheme.unit * 3

        KitText {
            Layout.fillWidth: true
            color: KitTheme.secondaryTextColor
            text: qsTr("Drafts, brushes, settings and logs are kept in this folder.")
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: pathRow.implicitHeight + KitTheme.unit * 4
            radius: KitTheme.radius
            color: KitTheme.inputColor
            border.width: 1
            border.color: KitTheme.borderColor
            RowLayout {
                id: pathRow
                anchors.fill: parent
                anchors.margins: KitTheme.unit * 2
                spacing: KitTheme.unit * 2
                SettingsIcon { name: "data-folder" }
                KitText {
                    objectName: "dataFolderPath"
                    Layout.fillWidth: true
                    wrapMode: Text.WrapAnywhere
                    text: section.rootDir !== "" ? section.rootDir : qsTr("Unknown")
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 3
            KitButton {
                objectName: "dataFolderButton"
                enabled: section.phase === "idle" && section.settings !== null && section.appInfo !== null
                text: qsTr("Move to another folder…")
                onClicked: folderDialog.open()
            }
            BusyIndicator {
                objectName: "dataFolderBusy"
                visible: section.phase === "measuring"
                running: visible
                implicitWidth: KitTheme.controlHeight
                implicitHeight: KitTheme.controlHeight
            }
            KitText {
                Layout.fillWidth: true
                visible: section.phase === "measuring"
                color: KitTheme.secondaryTextColor
                text: qsTr("Checking the free space…")
            }
        }
        KitText {
            objectName: "dataFolderMessage"
            Layout.fillWidth: true
            visible: text !== ""
            color: KitTheme.dangerColor
            text: section.message
        }

        // The question before the program closes.
        Rectangle {
            objectName: "dataFolderConfirm"
            Layout.fillWidth: true
            visible: section.phase === "confirmMove" || section.phase === "confirmUse"
            implicitHeight: confirmColumn.implicitHeight + KitTheme.unit * 8
            radius: KitTheme.largeRadius
            color: KitTheme.panelHeaderColor
            border.width: 1
            border.color: KitTheme.warningColor
            ColumnLayout {
                id: confirmColumn
                anchors.fill: parent
                anchors.margins: KitTheme.unit * 4
                spacing: KitTheme.unit * 3
                KitText {
                    objectName: "dataFolderQuestion"
                    Layout.fillWidth: true
                    text: section.phase === "confirmUse"
                          ? qsTr("检测到目标位置已存在有效数据，是否直接应用该路径并重启？")
                          : qsTr("Orvina closes now and moves the data to\n%1\nwhen it starts again. This can take a while for many drafts. Save your open drafts first.")
                            .arg(section.trimmed(section.localPath(section.pickedFolder)) + "/OrvinaPro")
                }
                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    spacing: KitTheme.unit * 2
                    KitButton {
                        objectName: "dataFolderCancel"
                        text: qsTr("Cancel")
                        onClicked: section.cancel()
                    }
                    KitButton {
                        objectName: "dataFolderApply"
                        highlighted: true
                        text: section.phase === "confirmUse" ? qsTr("Use it and restart") : qsTr("Close and move")
                        onClicked: section.confirm()
                    }
                }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
