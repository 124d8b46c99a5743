import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import OrvKit
import "qrc:/js/Shown.js" as Shown

// Moves the data folder to the place chosen before the restart, shows how
// far the copy is, and restarts the program once the move is done.
KitWindow {
    id: window

    readonly property var settings: typeof SettingsHelper !== "undefined" ? SettingsHelper : null
    // The folder the user chose; the data goes into its "OrvinaPro".
    property string newFolder: ""
    // "working", "failed" or "done".
    property string phase: "working"
    property string errorText: ""
    readonly property int progress: settings ? settings.transferFolderProgress : 0
    property bool _started: false

    width: 560
    height: 400
    minimumWidth: 440
    minimumHeight: 360
    title: qsTr("迁移存储路径")
    framelessHelper.useQtFrameless: settings !== null && typeof settings.useQtFrameless === "function"
                                    ? settings.useQtFrameless() : true

    function targetText(folder) {
        let path = String(folder)
        while (path.length > 1 && (path.endsWith("/") || path.endsWith("\\")))
            path = path.substring(0, path.length - 1)
        return path + "/OrvinaPro"
    }

    // One move per window, whatever navigates to it again.
    function start(folder) {
        if (_started)
            return
        _started = true
        newFolder = folder === undefined || folder === null ? "" : String(folder)
        phase = "working"
        if (settings === null) {
            errorText = qsTr("设置不可用")
            phase = "failed"
            return
        }
        settings.transferFolder(newFolder)
    }

    onInitArgument: (argument) => start(argument ? argument.newFolder : "")

    // The copy cannot be stopped half-way; the window stays until it ends.
    onClosing: (close) => {
        if (phase === "working")
            close.accepted = false
    }

    Connections {
        target: window.settings
        ignoreUnknownSignals: true
        function onTransferError(val) {
            window.errorText = Shown.text(val)
            window.phase = "failed"
        }
        function onTransferSuccess() {
            window.phase = "done"
        }
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - KitTheme.unit * 16
        spacing: KitTheme.unit * 4

        // Tinted: the icon files are drawn in black.
        Image {
            objectName: "transferIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            width: KitTheme.unit * 12
            height: width
            sourceSize: Qt.size(width, height)
            source: window.phase === "failed" ? "qrc:/icons/error.svg"
                  : window.phase === "done" ? "qrc:/icons/check.svg" : "qrc:/icons/data-folder.svg"
            layer.enabled: true
            layer.effect: ColorOverlay {
                color: window.phase === "failed" ? KitTheme.dangerColor
                     : window.phase === "done" ? KitTheme.successColor : KitTheme.primaryColor
            }
        }
        KitText {
            objectName: "transferTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: KitTheme.titlePixelSize
            text: window.phase === "failed" ? qsTr("迁移失败")
                : window.phase === "done" ? qsTr("已完成")
                : qsTr("正在迁移数据，请勿关闭软件")
        }
        KitText {
            objectName: "transferTarget"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            color: KitTheme.secondaryTextColor
            wrapMode: Text.WrapAnywhere
            text: window.targetText(window.newFolder)
        }
        ProgressBar {
            id: bar
            objectName: "transferProgressBar"
            visible: window.phase !== "failed"
            width: parent.width
            from: 0
            to: 100
            value: window.progress
            background: Rectangle {
                implicitHeight: KitTheme.unit * 2
                radius: height / 2
                color: KitTheme.dividerColor
            }
            contentItem: Item {
                implicitHeight: KitTheme.unit * 2
                Rectangle {
                    width: bar.visualPosition * parent.width
                    height: parent.height
                    radius: height / 2
                    color: window.phase === "done" ? KitTheme.successColor : KitTheme.primaryColor
                }
            }
        }
        KitText {
            objectName: "transferProgress"
            visible: window.phase !== "failed"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: window.progress + "%"
        }
        KitText {
            objectName: "transferResult"
            visible: window.phase === "done"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            color: KitTheme.secondaryTextColor
            text: qsTr("Your data now lives in the new folder. Restart Orvina to go on working.")
        }
        KitText {
            objectName: "transferMessage"
            visible: window.phase === "failed"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
            text: window.errorText
        }
        KitText {
            objectName: "transferKept"
            visible: window.phase === "failed"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            color: KitTheme.secondaryTextColor
            text: qsTr("Your data stays where it was.")
        }
        KitButton {
            objectName: "cancelButton"
            visible: window.phase === "failed"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("取消")
            onClicked: window.close()
        }
        KitButton {
            objectName: "finishButton"
            visible: window.phase === "done"
            highlighted: true
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("完成")
            onClicked: FluRouter.exit(777)
        }
    }
}
