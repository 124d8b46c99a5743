import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0

// Publishes the open draft as a work: its cover always, the painting
// process and, for an animation, its video when asked. Each opening starts afresh, so a
// video made for an earlier try is not sent by mistake.
Popup {
    id: panel

    property var draftModel: null
    // A video can be made of animations only.
    property bool canVideo: false
    // "form", "video", "publishing", "done".
    property string phase: "form"
    property string problem: ""
    readonly property var controller: body.item ? body.item.controller : null

    objectName: "publishPanel"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - KitTheme.unit * 16 : 520, KitTheme.unit * 130)
    modal: true
    focus: true
    padding: KitTheme.unit * 6
    closePolicy: phase === "form" || phase === "done" ? Popup.CloseOnEscape : Popup.NoAutoClose

    onAboutToShow: {
        phase = "form"
        problem = ""
    }

    // The drawing screen hands over the end of each export; true when it
    // was this panel's video.
    function exportFinished(ok, error, path) {
        if (phase !== "video" || controller === null || path !== controller.videoPath())
            return false
        if (!ok) {
            problem = error.length > 0 ? error : qsTr("The video of the animation could not be made.")
            phase = "form"
            return true
        }
        send()
        return true
    }

    function publish() {
        problem = ""
        if (draftModel === null || controller === null) {
            problem = qsTr("Open a draft to publish it.")
            return
        }
        if (body.item.withVideo && !controller.existsVideo()) {
            phase = "video"
            controller.exportVideo()
            return
        }
        send()
    }
    function send() {
        phase = "publishing"
        const form = body.item
        controller.publishWorkPost(draftModel, 0, 0, "1", "", "0", "", "", [], [], [], form.title, !form.withProcess)
    }

    background: Rectangle {
        color: KitTheme.surfaceColor
        radius: KitTheme.radius * 2
        border.width: 1
        border.color: KitTheme.dividerColor
    }

    contentItem: Loader {
        id: body
        active: panel.opened || panel.visible
        sourceComponent: ColumnLayout {
            property alias controller: publisher
            readonly property string title: titleField.text.trim()
            readonly property bool withProcess: processBox.checked
            readonly property bool withVideo: panel.canVideo && videoBox.checked

            spacing: KitTheme.unit * 4

            PublishController {
                id: publisher
                onPublishStart: panel.phase = "publishing"
                onPublishSuccess: panel.phase = "done"
                onPublishError: (msg) => {
                    panel.problem = msg.length > 0 ? msg : qsTr("Publishing failed.")
                    panel.phase = "form"
                }
            }

            KitText {
                Layout.fillWidth: true
                font.pixelSize: KitTheme.titlePixelSize
                font.bold: true
                text: qsTr("Publish this work")
            }
            TextField {
                id: titleField
                objectName: "publishTitleField"
                Layout.fillWidth: true
                enabled: panel.phase === "form"
                text: panel.draftModel ? panel.draftModel.name : ""
                placeholderText: qsTr("Title")
                maximumLength: 60
                color: KitTheme.textColor
                placeholderTextColor: KitTheme.secondaryTextColor
                font.pixelSize: KitTheme.fontPixelSize
                selectByMouse: true
                background: Rectangle {
                    implicitHeight: KitTheme.unit * 9
                    radius: KitTheme.radius
                    color: KitTheme.inputColor
                    border.width: 1
                    border.color: titleField.activeFocus ? KitTheme.primaryColor : KitTheme.dividerColor
                }
            }
            CheckBox {
                id: processBox
                objectName: "publishProcessBox"
                enabled: panel.phase === "form"
                checked: true
                text: qsTr("Let others replay how it was painted")
                palette.windowText: KitTheme.textColor
            }
            CheckBox {
                id: videoBox
                objectName: "publishVideoBox"
                visible: panel.canVideo
                enabled: panel.phase === "form"
                checked: false
                text: qsTr("Attach a video of the animation")
                palette.windowText: KitTheme.textColor
            }
            KitText {
                objectName: "publishStatus"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                visible: text.length > 0
                color: panel.problem.length > 0 ? KitTheme.dangerColor
                     : panel.phase === "done" ? KitTheme.successColor : KitTheme.secondaryTextColor
                text: panel.problem.length > 0 ? panel.problem
                    : panel.phase === "video" ? qsTr("Making the video of the animation…")
                    : panel.phase === "publishing" ? qsTr("Publishing…")
                    : panel.phase === "done" ? qsTr("Your work is published.") : ""
            }
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: panel.phase === "video" || panel.phase === "publishing"
                visible: running
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: KitTheme.unit * 2
                KitButton {
                    objectName: "publishCloseButton"
                    enabled: panel.phase === "form" || panel.phase === "done"
                    text: panel.phase === "done" ? qsTr("Close") : qsTr("Cancel")
                    onClicked: panel.close()
                }
                KitButton {
                    objectName: "publishButton"
                    visible: panel.phase !== "done"
                    highlighted: true
                    enabled: panel.phase === "form"
                    text: qsTr("Publish")
                    onClicked: panel.publish()
                }
            }
        }
    }
}
