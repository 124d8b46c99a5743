import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import "../update"
import "../update/UpdateInfo.js" as UpdateInfo

// Tells the user of a newer version with its notes, downloads the installer
// with its progress and hands it to the update helper, which installs it
// once Orvina has ended.
KitWindow {
    id: window

    objectName: "updateWindow"
    // The offer as UpdateInfo.parse reads it.
    property var offer: null
    readonly property bool forced: offer !== null && offer.force
    readonly property string phase: loader.phase

    width: 520
    height: 460
    minimumWidth: 420
    minimumHeight: 360
    title: qsTr("Update Orvina")
    framelessHelper.useQtFrameless: typeof SettingsHelper !== "undefined" && SettingsHelper !== null
                                    && typeof SettingsHelper.useQtFrameless === "function"
                                    ? SettingsHelper.useQtFrameless() : true

    UpdateDownload {
        id: loader
        url: window.offer !== null ? window.offer.url : ""
        onHandedOver: window.quitForInstall()
    }

    // The helper waits for Orvina to end before it runs the installer.
    function quitForInstall() {
        FluRouter.exit(0)
    }

    function skipVersion() {
        if (typeof SettingsHelper !== "undefined" && SettingsHelper !== null)
            SettingsHelper.saveIgnoredUpdateVersion(String(offer.code))
        window.close()
    }

    function progressText() {
        if (loader.total > 0)
            return qsTr("Downloading… %1 MB of %2 MB (%3%)")
                .arg(UpdateInfo.megabytes(loader.received)).arg(UpdateInfo.megabytes(loader.total))
                .arg(Math.floor(100 * loader.received / loader.total))
        return qsTr("Downloading… %1 MB").arg(UpdateInfo.megabytes(loader.received))
    }

    onInitArgument: (argument) => {
        if (argument && argument.offer)
            offer = argument.offer
    }

    onClosing: (close) => {
        // An update that cannot be skipped leaves only installing or quitting.
        if (forced && loader.phase !== "done") {
            close.accepted = false
            forcedNote.visible = true
            return
        }
        loader.cancel()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 6
        spacing: KitTheme.unit * 3

        KitText {
            objectName: "updateHeadline"
            Layout.fillWidth: true
            font.pixelSize: KitTheme.titlePixelSize
            text: window.offer !== null ? qsTr("Orvina %1 is available").arg(window.offer.name) : ""
        }
        KitText {
            objectName: "updateCurrentVersion"
            Layout.fillWidth: true
            color: KitTheme.secondaryTextColor
            text: typeof AppInfo !== "undefined" && AppInfo !== null
                  ? qsTr("You have version %1.").arg(AppInfo.version) : ""
        }
        KitText {
            Layout.fillWidth: true
            font.bold: true
            text: qsTr("What's new")
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: KitTheme.radius
            color: KitTheme.inputColor
            border.color: KitTheme.dividerColor
            ScrollView {
                id: notesView
                anchors.fill: parent
                anchors.margins: KitTheme.unit * 3
                clip: true
                contentWidth: availableWidth
                KitText {
                    objectName: "updateNotes"
                    width: notesView.availableWidth
                    textFormat: Text.PlainText
                    text: window.offer !== null ? window.offer.notes : ""
                }
            }
        }

        UpdateProgressBar {
            objectName: "updateProgressBar"
            Layout.fillWidth: true
            visible: loader.phase === "downloading" || loader.phase === "handing"
            indeterminate: loader.phase === "handing" || loader.total <= 0
            value: loader.total > 0 ? loader.received / loader.total : 0
        }
        KitText {
            objectName: "updateProgressText"
            Layout.fillWidth: true
            visible: loader.phase === "downloading" || loader.phase === "handing"
            color: KitTheme.secondaryTextColor
            text: loader.phase === "handing" ? qsTr("Checking the installer…") : window.progressText()
        }
        KitText {
            objectName: "updateMessage"
            Layout.fillWidth: true
            visible: text !== ""
            color: loader.phase === "failed" ? KitTheme.dangerColor : KitTheme.secondaryTextColor
            text: loader.phase === "failed" ? loader.errorText
                : loader.phase === "cancelled" ? qsTr("The download was stopped. It goes on from where it stopped when you start it again.")
                : loader.phase === "done" ? qsTr("Orvina closes now so that the update can be installed.")
                : ""
        }
        KitText {
            id: forcedNote
            objectName: "updateForcedNote"
            Layout.fillWidth: true
            visible: false
            color: KitTheme.warningColor
            text: qsTr("This update is required to go on using Orvina. Install it now, or quit Orvina.")
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 2

            KitButton {
                objectName: "skipVersionButton"
                visible: window.offer !== null && window.offer.showIgnore && !window.forced && !loader.busy
                         && loader.phase !== "done"
                text: qsTr("Skip this version")
                onClicked: window.skipVersion()
            }
            Item { Layout.fillWidth: true }
            KitButton {
                objectName: "quitButton"
                visible: window.forced && !loader.busy && loader.phase !== "done"
                text: qsTr("Quit Orvina")
                onClicked: FluRouter.exit(0)
            }
            KitButton {
                objectName: "laterButton"
                visible: !window.forced && !loader.busy && loader.phase !== "done"
                text: qsTr("Later")
                onClicked: window.close()
            }
            KitButton {
                objectName: "cancelDownloadButton"
                visible: loader.phase === "downloading"
                text: qsTr("Cancel")
                onClicked: loader.cancel()
            }
            KitButton {
                objectName: "updateButton"
                visible: !loader.busy && loader.phase !== "done"
                highlighted: true
                text: loader.phase === "failed" ? qsTr("Try again")
                    : loader.phase === "cancelled" ? qsTr("Resume download")
                    : qsTr("Update now")
                onClicked: loader.start()
            }
        }
    }
}
