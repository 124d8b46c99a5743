import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import OrvKit
import "qrc:/js/Shown.js" as Shown

// Moves data that an old version left directly in the shared data folder
// into the program's own folder, then asks for a restart.
KitWindow {
    id: window

    readonly property var settings: typeof SettingsHelper !== "undefined" ? SettingsHelper : null
    // "working", "failed" or "done".
    property string phase: "working"
    property string errorText: ""

    width: 520
    height: 300
    minimumWidth: 400
    minimumHeight: 240
    title: qsTr("草稿数据修复")
    framelessHelper.useQtFrameless: settings !== null && typeof settings.useQtFrameless === "function"
                                    ? settings.useQtFrameless() : true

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

    Component.onCompleted: {
        if (settings === null) {
            errorText = qsTr("设置不可用")
            phase = "failed"
            return
        }
        settings.startFixDataLocation()
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - KitTheme.unit * 16
        spacing: KitTheme.unit * 4

        BusyIndicator {
            objectName: "fixBusy"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: window.phase === "working"
            running: visible
        }
        // Tinted: the icon files are drawn in black.
        Image {
            objectName: "fixIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: window.phase !== "working"
            width: KitTheme.unit * 12
            height: width
            sourceSize: Qt.size(width, height)
            source: window.phase === "failed" ? "qrc:/icons/error.svg" : "qrc:/icons/check.svg"
            layer.enabled: true
            layer.effect: ColorOverlay {
                color: window.phase === "failed" ? KitTheme.dangerColor : KitTheme.successColor
            }
        }
        KitText {
            objectName: "fixMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: window.phase === "done" ? qsTr("草稿数据修复完成，需要重新启动软件以完成修复。")
                : window.phase === "failed" ? qsTr("草稿数据修复失败，请联系客服处理。") + "\n" + window.errorText
                : qsTr("正在修复草稿数据，请稍候…")
        }
        KitButton {
            objectName: "restartButton"
            visible: window.phase === "done"
            highlighted: true
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("立刻重启")
            onClicked: FluRouter.exit(777)
        }
        KitButton {
            objectName: "confirmButton"
            visible: window.phase === "failed"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("确认")
            onClicked: window.close()
        }
    }
}
