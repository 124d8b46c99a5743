import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "../product"

// The administrators' replay of a published work: the work's number asks
// the server for its details, its draft archive is downloaded into the data
// folder and unpacked there once, and the time-lapse page plays it.
Item {
    id: section

    // "idle", "asking" (the details), "downloading", "unpacking".
    property string phase: "idle"
    property string message: ""
    property bool messageIsError: false
    // The work being downloaded and unpacked.
    property string workId: ""
    property string unpackError: ""

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    // A work's number names one folder of the data folder.
    function safeId(id) {
        return id.length > 0 && id !== "." && id !== ".." && !/[\/\\:\u0000]/.test(id)
    }

    function say(text, isError) {
        message = text
        messageIsError = isError
    }

    function replay() {
        if (phase !== "idle")
            return
        const typed = idField.text.trim()
        if (!safeId(typed)) {
            say(qsTr("Type the number of a published work."), true)
            return
        }
        say("", false)
        phase = "asking"
        calls.send(c => work.detail2Admin(typed, c), data => section.received(typed, data), section.failed)
    }

    function received(typed, data) {
        const id = data && data.id !== undefined && data.id !== null && String(data.id).length > 0
                   ? String(data.id) : typed
        if (!safeId(id)) {
            failed(qsTr("The server's answer names no usable work."))
            return
        }
        if (work.existWork(id)) {
            phase = "idle"
            openReplay(id)
            return
        }
        const pic = data && data.pic ? data.pic : null
        const filePath = pic && pic.filePath !== undefined && pic.filePath !== null ? String(pic.filePath) : ""
        if (filePath.length === 0) {
            phase = "idle"
            say("数据丢失，无法正常回访！", true)
            return
        }
        if (!/^https?:\/\//i.test(filePath)) {
            failed(qsTr("The work's archive has no address to download from."))
            return
        }
        workId = id
        unpackError = ""
        phase = "downloading"
        progress.open()
        const zip = work.getWorkCachePath() + "/" + id + ".zip"
        calls.send(c => downloader.downloadFile(filePath, zip, c), saved => {
            section.phase = "unpacking"
            work.startWork(String(saved), id)
        }, section.failed, true)
    }

    function failed(text) {
        phase = "idle"
        progress.close()
        say(text, true)
    }

    function openReplay(id) {
        const window = FluRouter.navigate("/paintVideo",
                                          { workId: id, workFolder: work.getWorkCachePath() + "/" + id })
        if (window === null || window === undefined)
            say(qsTr("The replay could not be opened."), true)
        else
            say(qsTr("Work %1 is playing in the time-lapse window.").arg(id), false)
    }

    WorkController {
        id: work
        onWorkError: (text) => section.unpackError = text
        onWorkEnd: {
            const id = section.workId
            section.phase = "idle"
            progress.close()
            if (section.unpackError.length === 0 && work.existWork(id))
                section.openReplay(id)
            else
                section.say(qsTr("The work could not be unpacked: %1")
                            .arg(section.unpackError.length > 0 ? section.unpackError : id), true)
        }
    }
    // The screens' downloader.
    MaterialCloudController { id: downloader }
    ServerCall { id: calls }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: KitTheme.unit * 3

        KitText {
            Layout.fillWidth: true
            font.pixelSize: KitTheme.titlePixelSize
            text: qsTr("Replay a work")
        }
        KitText {
            Layout.fillWidth: true
            color: KitTheme.secondaryTextColor
            font.pixelSize: KitTheme.smallPixelSize
            text: qsTr("Plays how a published work was painted. Its draft is downloaded into the data folder once and kept there.")
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 3
            KitTextField {
                id: idField
                objectName: "workReplayId"
                Layout.fillWidth: true
                maximumLength: 64
                placeholderText: qsTr("Work number")
                color: KitTheme.textColor
                font.pixelSize: KitTheme.fontPixelSize
                selectByMouse: true
                enabled: section.phase === "idle"
                onAccepted: section.replay()
                background: Rectangle {
                    color: KitTheme.inputColor
                    radius: KitTheme.radius
                    border.width: 1
                    border.color: idField.activeFocus ? KitTheme.primaryColor : KitTheme.dividerColor
                }
            }
            KitButton {
                objectName: "workReplayStart"
                highlighted: true
                enabled: section.phase === "idle"
                text: qsTr("Replay")
                onClicked: section.replay()
            }
        }
        KitText {
            objectName: "workReplayMessage"
            Layout.fillWidth: true
            visible: text.length > 0
            color: section.messageIsError ? KitTheme.dangerColor : KitTheme.secondaryTextColor
            text: section.message
        }
        Item { Layout.fillHeight: true }
    }

    Popup {
        id: progress
        objectName: "workReplayProgress"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        padding: KitTheme.unit * 6
        background: Rectangle {
            color: KitTheme.surfaceColor
            radius: KitTheme.radius
            border.width: 1
            border.color: KitTheme.dividerColor
        }
        contentItem: RowLayout {
            spacing: KitTheme.unit * 4
            BusyIndicator {
                running: progress.visible
                Layout.preferredWidth: KitTheme.unit * 10
                Layout.preferredHeight: KitTheme.unit * 10
            }
            KitText {
                text: section.phase === "unpacking" ? qsTr("Unpacking work %1…").arg(section.workId)
                                                    : qsTr("Downloading work %1…").arg(section.workId)
            }
        }
    }
}
