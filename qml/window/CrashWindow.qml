import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import OrvKit

// Tells the user that the program closed unexpectedly and asks whether its
// crash report may be sent, and whether Orvina's recent logs and the update
// helper's logs may go with it. Nothing is sent here: the report's answer is
// kept with the stored crash report path, which the next start's upload
// reads (an empty path means "do not send"); the logs' answer is kept as the
// consent to send logs, and the main window sends them when it opens. Uses
// only the shared context objects, so it also runs in crash-prompt mode,
// where no native type is registered.
KitWindow {
    id: window

    readonly property var settings: typeof SettingsHelper !== "undefined" ? SettingsHelper : null
    // The report the prompt is about; empty when none was saved.
    property string crashFilePath: ""
    // "" until the user answers, then "send" or "skip".
    property string choice: ""

    width: 520
    height: 380
    minimumWidth: 420
    minimumHeight: 300
    title: qsTr("Orvina closed unexpectedly")
    framelessHelper.useQtFrameless: settings !== null && typeof settings.useQtFrameless === "function"
                                    ? settings.useQtFrameless() : true

    function normalised(path) {
        return String(path === undefined || path === null ? "" : path).replace(/\\/g, "/")
    }

    // A path from the command line is taken only when it names a dump in the
    // program's own dump folder: the upload sends whatever the record names.
    function acceptedReport(path) {
        const p = normalised(path)
        if (p === "" || settings === null || settings.rootDir === "")
            return ""
        const folder = normalised(settings.rootDir) + "/dmp/"
        if (!p.startsWith(folder) || !p.endsWith(".dmp"))
            return ""
        const rest = p.substring(folder.length)
        if (rest.split("/").some(part => part === "" || part === "." || part === ".."))
            return ""
        return p
    }

    function pickReport(argument) {
        const given = argument && argument.crashFilePath !== undefined ? acceptedReport(argument.crashFilePath) : ""
        if (given !== "")
            return given
        return settings !== null && typeof settings.getCrashFilePath === "function"
               ? normalised(settings.getCrashFilePath()) : ""
    }

    function fileNameOf(path) {
        const p = normalised(path)
        return p.substring(p.lastIndexOf("/") + 1)
    }

    // send: the crash report goes, and the logs with it when their box is
    // ticked; "don't send" sends neither and takes back an earlier consent
    // to send the logs.
    function answer(send) {
        if (choice !== "")
            return
        choice = send ? "send" : "skip"
        if (settings !== null && crashFilePath !== "") {
            settings.saveCrashFilePath(send ? crashFilePath : "")
            settings.saveCrashUploadConsent(send ? crashFilePath : "")
        }
        if (settings !== null && !send)
            settings.saveLogUploadConsent(false)
        goOn(send && logsBox.checked)
    }

    // On to the program: the main window when this start has one, told
    // whether to send the logs; in crash-prompt mode the prompt is all there
    // is, and closing it ends it.
    function goOn(sendLogs) {
        if (settings !== null && sendLogs)
            settings.saveLogUploadConsent(true)
        if (FluRouter.routes["/"] === "qrc:/main.qml")
            FluRouter.navigate("/", sendLogs ? { sendLogs: true } : {})
        window.close()
    }

    onInitArgument: (argument) => {
        if (choice === "")
            crashFilePath = pickReport(argument)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 6
        spacing: KitTheme.unit * 4

        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 3

            Image {
                Layout.preferredWidth: KitTheme.unit * 10
                Layout.preferredHeight: KitTheme.unit * 10
                Layout.alignment: Qt.AlignTop
                source: "qrc:/icons/warning.svg"
                sourceSize: Qt.size(KitTheme.unit * 10, KitTheme.unit * 10)
                // The icons are drawn in black; the overlay gives the colour.
                layer.enabled: true
                layer.effect: ColorOverlay { color: KitTheme.warningColor }
            }
            KitText {
                objectName: "crashHeadline"
                Layout.fillWidth: true
                font.pixelSize: KitTheme.titlePixelSize
                text: qsTr("Orvina closed unexpectedly last time")
            }
        }

        KitText {
            objectName: "crashMessage"
            Layout.fillWidth: true
            text: window.crashFilePath !== ""
                  ? qsTr("A crash report was saved. Sending it helps us find and fix the cause. It holds technical details about Orvina and this computer; your drawings are not part of it. Nothing is sent unless you choose to.")
                  : qsTr("No crash report was saved this time. You can go on working.")
        }
        KitText {
            objectName: "crashReportName"
            Layout.fillWidth: true
            visible: window.crashFilePath !== ""
            color: KitTheme.secondaryTextColor
            font.pixelSize: KitTheme.smallPixelSize
            elide: Text.ElideMiddle
            wrapMode: Text.NoWrap
            text: qsTr("Report: %1").arg(window.fileNameOf(window.crashFilePath))
        }

        KitCheckBox {
            id: logsBox
            objectName: "sendLogsBox"
            Layout.fillWidth: true
            visible: window.crashFilePath !== ""
            checked: false
            text: qsTr("Also send Orvina's recent logs and the update logs")
            font.pixelSize: KitTheme.smallPixelSize
        }

        Item { Layout.fillHeight: true }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: KitTheme.unit * 2

            KitButton {
                objectName: "dontSendButton"
                visible: window.crashFilePath !== ""
                text: qsTr("Don't send")
                onClicked: window.answer(false)
            }
            KitButton {
                objectName: "sendReportButton"
                visible: window.crashFilePath !== ""
                highlighted: true
                text: qsTr("Send report and continue")
                onClicked: window.answer(true)
            }
            KitButton {
                objectName: "continueButton"
                visible: window.crashFilePath === ""
                highlighted: true
                text: qsTr("Continue")
                onClicked: window.goOn(false)
            }
        }
    }
}
