import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import "../devtools"

// What a developer asks for when a user reports a problem: the version and
// device, the server addresses, the log and the engine's undo cache.
KitWindow {
    id: window

    objectName: "developerWindow"
    readonly property var app: typeof AppInfo !== "undefined" ? AppInfo : null
    readonly property var settings: typeof SettingsHelper !== "undefined" ? SettingsHelper : null
    // The client description without the session token, which is never shown.
    property var info: ({})
    property string systemInfo: ""
    property real undoCacheBytes: 0
    readonly property string logFolder: settings !== null ? settings.rootDir + "/log" : ""

    width: 720
    height: 640
    minimumWidth: 520
    minimumHeight: 400
    title: qsTr("Developer options")
    framelessHelper.useQtFrameless: settings !== null && typeof settings.useQtFrameless === "function"
                                    ? settings.useQtFrameless() : true

    function refresh() {
        if (app === null)
            return
        const described = app.getInfo()
        delete described.token
        info = described
        systemInfo = app.getSystemInfo()
        undoCacheBytes = app.getUndoRedoCacheBytes()
    }

    function megabytes(bytes) {
        return qsTr("%1 MB").arg((bytes / (1024 * 1024)).toFixed(1))
    }

    onInitArgument: refresh()

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        contentHeight: column.implicitHeight + KitTheme.unit * 12

        ColumnLayout {
            id: column
            width: scroller.availableWidth - KitTheme.unit * 12
            x: KitTheme.unit * 6
            y: KitTheme.unit * 6
            spacing: KitTheme.unit * 4

            DevSection {
                title: qsTr("Version and device")
                InfoRow {
                    objectName: "devVersion"
                    label: qsTr("Version")
                    value: window.app !== null ? "%1 (%2)".arg(window.app.version).arg(window.app.versionCode) : ""
                }
                InfoRow { objectName: "devChannel"; label: qsTr("Channel"); value: window.info.channel || "" }
                InfoRow { objectName: "devDeviceId"; label: qsTr("Device id"); value: window.info.deviceId || "" }
                InfoRow { objectName: "devSystem"; label: qsTr("System"); value: window.info.os_version || "" }
                InfoRow {
                    objectName: "devMachine"
                    label: qsTr("Machine")
                    value: [window.info.device_brand, window.info.device_model].filter(v => v).join(" ")
                }
                InfoRow {
                    objectName: "devUserId"
                    label: qsTr("User id")
                    value: window.info.userId !== undefined ? String(window.info.userId) : ""
                }
                InfoRow { objectName: "devGraphics"; label: qsTr("Graphics and engine"); value: window.systemInfo }
            }

            DevSection {
                title: qsTr("Servers")
                InfoRow { objectName: "devApiUrl"; label: qsTr("API"); value: window.app !== null ? window.app.baseUrl : "" }
                InfoRow { objectName: "devWebUrl"; label: qsTr("Web content"); value: window.app !== null ? window.app.h5Url : "" }
            }

            DevSection {
                title: qsTr("Log")
                InfoRow { objectName: "devLogFolder"; label: qsTr("Log folder"); value: window.logFolder }
                DevSwitch {
                    objectName: "devFullLog"
                    label: qsTr("Full engine log (until Orvina ends)")
                    checked: window.app !== null && window.app.logLevel === 3
                    onToggled: (on) => window.app.logLevel = on ? 3 : 2
                }
                RowLayout {
                    spacing: KitTheme.unit * 2
                    KitButton {
                        objectName: "devOpenLogFolder"
                        text: qsTr("Open log folder")
                        onClicked: Qt.openUrlExternally("file://" + window.logFolder)
                    }
                    KitButton {
                        objectName: "devClearLog"
                        text: qsTr("Empty today's log")
                        onClicked: window.app.clearLogContent()
                    }
                }
            }

            DevSection {
                title: qsTr("Undo cache")
                InfoRow { objectName: "devUndoCache"; label: qsTr("Size"); value: window.megabytes(window.undoCacheBytes) }
                KitButton {
                    objectName: "devClearUndoCache"
                    text: qsTr("Empty the undo cache")
                    onClicked: {
                        window.app.clarUndoRedoCacheBytes()
                        window.undoCacheBytes = window.app.getUndoRedoCacheBytes()
                    }
                }
            }

            RowLayout {
                spacing: KitTheme.unit * 2
                KitButton {
                    objectName: "devTestTools"
                    text: qsTr("Test tools…")
                    onClicked: FluRouter.navigate("/test", {})
                }
                KitButton {
                    objectName: "devAboutQt"
                    text: qsTr("About Qt")
                    onClicked: window.app.aboutQt()
                }
            }
        }
    }
}
