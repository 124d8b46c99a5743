import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "ProductRecords.js" as Records
import "qrc:/js/Shown.js" as Shown

// Publishes the open draft as a work: its cover always, the painting
// process and, for an animation, its video when asked, into the factions,
// ideas and albums ticked from the server's lists and with the recommend
// type chosen. Each opening starts afresh, so a video made for an earlier
// try is not sent by mistake.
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
    width: Math.min(parent ? parent.width - KitTheme.unit * 16 : 720, KitTheme.unit * 180)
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
        controller.publishWorkPost(draftModel, 0, 0, "1", "", "0", form.recommendType, "", form.albumIds,
                                   form.factionIds, form.ideaIds, form.title, !form.withProcess)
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
            id: form
            property alias controller: publisher
            readonly property string title: titleField.text.trim()
            readonly property bool withProcess: processBox.checked
            readonly property bool withVideo: panel.canVideo && videoBox.checked
            readonly property var factionIds: factions.chosenIds
            readonly property var ideaIds: ideas.chosenIds
            readonly property var albumIds: albums.chosenIds
            readonly property string recommendType: recommendBox.currentIndex > 0
                                                    ? String(recommendBox.types[recommendBox.currentIndex - 1].value) : ""
            // The faction category shown; 0 lists the factions offered to everyone.
            property var cateId: 0
            // The faction categories the server names.
            property var cates: []

            spacing: KitTheme.unit * 3

            Component.onCompleted: {
                lists.send(c => publisher.getCates(c), data => {
                    form.cates = Records.listOf(data).filter(r => r && r.id !== undefined && r.id !== null)
                }, null)
                factions.reload()
                ideas.reload()
                albums.reload()
                lists.send(c => publisher.getRecommendTypes(c), data => {
                    recommendBox.types = Records.listOf(data).filter(t => t && (t.type !== undefined || t.id !== undefined))
                        .map(t => ({ value: t.type !== undefined ? t.type : t.id, name: Records.title(t) }))
                }, null)
            }
            ServerCall { id: lists }

            PublishController {
                id: publisher
                onPublishStart: panel.phase = "publishing"
                onPublishSuccess: panel.phase = "done"
                onPublishError: (msg) => {
                    panel.problem = msg.length > 0 ? Shown.text(msg) : qsTr("Publishing failed.")
                    panel.phase = "form"
                }
            }

            KitText {
                Layout.fillWidth: true
                font.pixelSize: KitTheme.titlePixelSize
                font.bold: true
                text: qsTr("Publish this work")
            }
            KitTextField {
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
            KitCheckBox {
                id: processBox
                objectName: "publishProcessBox"
                enabled: panel.phase === "form"
                checked: true
                text: qsTr("Let others replay how it was painted")
            }
            KitCheckBox {
                id: videoBox
                objectName: "publishVideoBox"
                visible: panel.canVideo
                enabled: panel.phase === "form"
                checked: false
                text: qsTr("Attach a video of the animation")
            }

            // Where the work goes: factions (by category or found by name),
            // ideas and the person's albums.
            RowLayout {
                Layout.fillWidth: true
                spacing: KitTheme.unit * 2
                Repeater {
                    model: [{ key: "factions", label: qsTr("Factions") }, { key: "ideas", label: qsTr("Ideas") },
                            { key: "albums", label: qsTr("Albums") }]
                    KitButton {
                        required property var modelData
                        required property int index
                        objectName: "publishTab_" + modelData.key
                        enabled: panel.phase === "form"
                        highlighted: lookups.currentIndex === index
                        text: modelData.label
                        onClicked: lookups.currentIndex = index
                    }
                }
                Item { Layout.fillWidth: true }
            }
            StackLayout {
                id: lookups
                objectName: "publishLookups"
                Layout.fillWidth: true
                Layout.preferredHeight: KitTheme.unit * 64
                enabled: panel.phase === "form"

                ColumnLayout {
                    spacing: KitTheme.unit * 2
                    Flow {
                        objectName: "publishCates"
                        Layout.fillWidth: true
                        spacing: KitTheme.unit * 2
                        Repeater {
                            model: [{ id: 0, name: qsTr("Offered") }].concat(form.cates)
                            KitButton {
                                required property var modelData
                                objectName: "publishCate_" + modelData.id
                                implicitHeight: KitTheme.unit * 7
                                highlighted: String(form.cateId) === String(modelData.id)
                                text: modelData.name !== undefined ? String(modelData.name) : String(modelData.id)
                                onClicked: {
                                    form.cateId = modelData.id
                                    factions.search("")
                                }
                            }
                        }
                    }
                    PublishLookup {
                        id: factions
                        objectName: "publishFactions"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        placeholder: qsTr("Find a faction by name")
                        emptyText: qsTr("No factions here.")
                        fetch: (keyword, page, c) => keyword.length > 0 ? publisher.serachFaction(keyword, page, c)
                                                   : Number(form.cateId) > 0 ? publisher.getByCateId(Number(form.cateId), page, c)
                                                   : publisher.getFactions(c)
                    }
                }
                PublishLookup {
                    id: ideas
                    objectName: "publishIdeas"
                    placeholder: qsTr("Find an idea by name")
                    emptyText: qsTr("No ideas found.")
                    fetch: (keyword, page, c) => keyword.length > 0 ? publisher.serachIdea(keyword, page, c)
                                               : publisher.getIdeaList(0, "", page, c)
                }
                PublishLookup {
                    id: albums
                    objectName: "publishAlbums"
                    searchable: false
                    emptyText: qsTr("You have no albums yet.")
                    fetch: (keyword, page, c) => publisher.getAlbumList(page, c)
                }
            }
            KitText {
                objectName: "publishChosen"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                color: KitTheme.secondaryTextColor
                textFormat: Text.PlainText
                text: {
                    const parts = []
                    if (factions.chosenNames.length > 0)
                        parts.push(qsTr("Factions: %1").arg(factions.chosenNames.join(", ")))
                    if (ideas.chosenNames.length > 0)
                        parts.push(qsTr("Ideas: %1").arg(ideas.chosenNames.join(", ")))
                    if (albums.chosenNames.length > 0)
                        parts.push(qsTr("Albums: %1").arg(albums.chosenNames.join(", ")))
                    return parts.length > 0 ? parts.join(" · ") : qsTr("Tick factions, ideas or albums to publish the work into them.")
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: KitTheme.unit * 3
                KitText {
                    text: qsTr("Recommend as")
                }
                KitComboBox {
                    id: recommendBox
                    objectName: "publishRecommendBox"
                    // { value, name } of each type the server offers.
                    property var types: []
                    Layout.preferredWidth: KitTheme.unit * 60
                    enabled: panel.phase === "form"
                    model: [qsTr("No recommendation")].concat(types.map(t => t.name))
                }
                Item { Layout.fillWidth: true }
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
