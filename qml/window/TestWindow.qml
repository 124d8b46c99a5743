import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import "../devtools"

// Ways to make Orvina fail on purpose, to see that crash reports, the hang
// watchdog and the drawing tips work. Each failure asks once more first.
KitWindow {
    id: window

    objectName: "testWindow"
    readonly property var app: typeof AppInfo !== "undefined" ? AppInfo : null
    // The failure waiting for the user's yes: "crash", "fatal", "wait" or "thread".
    property string asked: ""
    property bool hangDumps: true

    width: 600
    height: 560
    minimumWidth: 480
    minimumHeight: 400
    title: qsTr("Test tools")
    framelessHelper.useQtFrameless: typeof SettingsHelper !== "undefined" && SettingsHelper !== null
                                    && typeof SettingsHelper.useQtFrameless === "function"
                                    ? SettingsHelper.useQtFrameless() : true

    readonly property var failures: ({
        crash: qsTr("Orvina will crash at once, as on a fault in its code. A crash report is written."),
        fatal: qsTr("Orvina will stop with a fatal error message. A crash report is written."),
        wait: qsTr("Orvina's main thread will stop answering for good; the hang watchdog should notice it."),
        thread: qsTr("A background thread will stay busy until Orvina ends.")
    })

    function ask(failure) {
        asked = failure
    }

    function confirm() {
        const failure = asked
        asked = ""
        if (app === null)
            return
        if (failure === "crash") app.testCrash()
        else if (failure === "fatal") app.testFatal()
        else if (failure === "wait") app.testWait()
        else if (failure === "thread") app.testThread()
    }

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
                title: qsTr("Failures")
                Flow {
                    Layout.fillWidth: true
                    spacing: KitTheme.unit * 2
                    Repeater {
                        model: [
                            { failure: "crash", label: qsTr("Crash") },
                            { failure: "fatal", label: qsTr("Fatal error") },
                            { failure: "wait", label: qsTr("Freeze the main thread") },
                            { failure: "thread", label: qsTr("Busy background thread") }
                        ]
                        KitButton {
                            required property var modelData
                            objectName: "test_" + modelData.failure
                            enabled: window.asked === ""
                            text: modelData.label
                            onClicked: window.ask(modelData.failure)
                        }
                    }
                }
                Rectangle {
                    objectName: "testConfirmBar"
                    Layout.fillWidth: true
                    visible: window.asked !== ""
                    implicitHeight: confirmRow.implicitHeight + KitTheme.unit * 4
                    radius: KitTheme.radius
                    color: KitTheme.surfaceColor
                    border.color: KitTheme.warningColor
                    RowLayout {
                        id: confirmRow
                        anchors.fill: parent
                        anchors.margins: KitTheme.unit * 2
                        spacing: KitTheme.unit * 2
                        KitText {
                            objectName: "testConfirmText"
                            Layout.fillWidth: true
                            text: window.asked !== "" ? window.failures[window.asked] : ""
                        }
                        KitButton {
                            objectName: "testConfirmNo"
                            text: qsTr("Cancel")
                            onClicked: window.asked = ""
                        }
                        KitButton {
                            objectName: "testConfirmYes"
                            highlighted: true
                            text: qsTr("Go on")
                            onClicked: window.confirm()
                        }
                    }
                }
            }

            DevSection {
                title: qsTr("Hang watchdog")
                DevSwitch {
                    objectName: "testHangTest"
                    label: qsTr("Block the main thread for 10 s every 5 s")
                    checked: window.app !== null && window.app.hangDetectionTestEnabled
                    onToggled: (on) => window.app.hangDetectionTestEnabled = on
                }
                DevSwitch {
                    objectName: "testHangDumps"
                    label: qsTr("Write a report when Orvina hangs")
                    checked: window.hangDumps
                    onToggled: (on) => {
                        window.hangDumps = on
                        window.app.setHangDumpEnabled(on)
                    }
                }
                KitButton {
                    objectName: "testArmWatchdog"
                    text: qsTr("Restart the watchdog")
                    onClicked: window.app.openWatchdog()
                }
            }

            DevSection {
                title: qsTr("Drawing")
                KitButton {
                    objectName: "testShowDrawTips"
                    text: qsTr("Show the drawing tips bar")
                    onClicked: {
                        window.app.drawTipsBlocked = false
                        window.app.showDrawTips = true
                    }
                }
            }
        }
    }
}
