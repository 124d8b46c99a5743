import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "../home"
import "UploadSources.js" as Sources
import "qrc:/js/Shown.js" as Shown

// The person's own things for the market: cover pictures and a video of a
// product, a brush package made of brushes of the library, or a template
// made of drafts on the home. Each goes into the market's store, with
// progress and a way to cancel, and the stored keys are listed for the
// product.
Item {
    id: mine

    // "media", "brushes" or "template".
    property string kind: "media"
    // Where the market keeps product files: commodity space, by kind of file.
    readonly property var mediaConfig: config("*")
    readonly property var brushConfig: config(".bru")
    readonly property var templateConfig: config(".orv")
    property var pictures: []
    property string video: ""
    property var brushes: []
    property var drafts: []
    property var results: []
    property string problem: ""
    property bool busy: false
    // The video follows the pictures in one run.
    property bool videoPending: false
    readonly property bool ready: kind === "media" ? pictures.length > 0 || video.length > 0
                                : kind === "brushes" ? brushes.length > 0 : drafts.length > 0

    function config(suffix) {
        return { "ossBucket": 0, "ossScene": 3, "ossType": 3, "space": 3, "maxCount": 9, "maxSize": 500,
                 "folderName": "product", "suffix": suffix }
    }

    ProductController {
        id: api
        onUploadStart: mine.problem = ""
        onUploadError: (msg) => {
            mine.problem = Shown.text(msg)
            mine.busy = false
            mine.videoPending = false
        }
        onUploadSuccess: (data, type) => {
            const added = []
            for (let i = 0; i < data.length; ++i)
                added.push(mine.describe(data[i], type))
            mine.results = mine.results.concat(added)
            if (mine.videoPending) {
                mine.videoPending = false
                api.uploadVideo(mine.mediaConfig, [mine.video])
            } else {
                mine.busy = false
            }
        }
    }

    function describe(item, type) {
        if (type === 4)
            return { kind: qsTr("Video"), key: String(item.fileUrl), extra: qsTr("cover %1").arg(item.coverImageUrl) }
        if (type === 1)
            return { kind: qsTr("Brushes"), key: String(item.brushPath), extra: (item.names || []).join(", ") }
        if (type === 3)
            return { kind: qsTr("Template"), key: String(item.draftPath), extra: (item.names || []).join(", ") }
        return { kind: qsTr("Picture"), key: String(item.url), extra: item.imgWidth + " × " + item.imgHeight }
    }
    function start() {
        results = []
        problem = ""
        busy = true
        if (kind === "brushes") {
            api.uploadBrush(brushConfig, brushes)
        } else if (kind === "template") {
            api.uploadDraft(templateConfig, drafts)
        } else if (pictures.length > 0) {
            videoPending = video.length > 0
            api.uploadImage(mediaConfig, pictures)
        } else {
            videoPending = false
            api.uploadVideo(mediaConfig, [video])
        }
    }
    function fileName(url) {
        const text = decodeURIComponent(String(url))
        return text.substring(text.lastIndexOf("/") + 1)
    }
    function chooseBrushes() {
        brushChooser.show(qsTr("Brushes for the package"), Sources.brushRows(BrushManager, 1))
    }
    function chooseDrafts() {
        draftChooser.show(qsTr("Drafts for the template"), Sources.draftRows(DraftManager.getRootFolder(), qsTr("Drafts")),
                          d => Sources.draftDetail(d, path => KitFiles.exists(Qt.url("file://" + path))))
    }

    component ChoiceRow: RowLayout {
        property alias buttonName: chooseButton.objectName
        property alias buttonIcon: chooseButton.iconName
        property alias buttonText: chooseButton.text
        property alias labelName: choiceText.objectName
        property alias label: choiceText.text
        signal asked()
        spacing: KitTheme.unit * 2
        HomeIconButton {
            id: chooseButton
            Layout.preferredWidth: KitTheme.unit * 44
            enabled: !mine.busy
            onClicked: parent.asked()
        }
        KitText {
            id: choiceText
            Layout.preferredWidth: KitTheme.unit * 120
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            color: KitTheme.secondaryTextColor
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 6
        spacing: KitTheme.unit * 4

        KitText {
            font.pixelSize: KitTheme.titlePixelSize
            font.bold: true
            text: qsTr("Upload to the market")
        }
        KitText {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: KitTheme.secondaryTextColor
            text: qsTr("Put the cover pictures and a video of your product, a package of your brushes or a template made of your drafts into the market's store. To publish a work, open it and choose Publish in the drawing screen.")
        }

        RowLayout {
            spacing: KitTheme.unit * 2
            Repeater {
                model: [{ key: "media", label: qsTr("Pictures and video") }, { key: "brushes", label: qsTr("Brush package") },
                        { key: "template", label: qsTr("Template") }]
                KitButton {
                    required property var modelData
                    objectName: "productKind_" + modelData.key
                    enabled: !mine.busy
                    highlighted: mine.kind === modelData.key
                    text: modelData.label
                    onClicked: {
                        mine.kind = modelData.key
                        mine.problem = ""
                    }
                }
            }
        }

        ColumnLayout {
            visible: mine.kind === "media"
            spacing: KitTheme.unit * 4
            ChoiceRow {
                buttonName: "productChoosePictures"
                buttonIcon: "import"
                buttonText: qsTr("Cover pictures…")
                labelName: "productPictureNames"
                label: mine.pictures.length === 0 ? qsTr("No pictures chosen") : mine.pictures.map(mine.fileName).join(", ")
                onAsked: pictureDialog.open()
            }
            ChoiceRow {
                buttonName: "productChooseVideo"
                buttonIcon: "play"
                buttonText: qsTr("Video…")
                labelName: "productVideoName"
                label: mine.video.length === 0 ? qsTr("No video chosen") : mine.fileName(mine.video)
                onAsked: videoDialog.open()
            }
        }
        ChoiceRow {
            visible: mine.kind === "brushes"
            buttonName: "productChooseBrushes"
            buttonIcon: "brush"
            buttonText: qsTr("Brushes…")
            labelName: "productBrushNames"
            label: mine.brushes.length === 0 ? qsTr("No brushes chosen") : mine.brushes.map(b => b.name).join(", ")
            onAsked: mine.chooseBrushes()
        }
        ChoiceRow {
            visible: mine.kind === "template"
            buttonName: "productChooseDrafts"
            buttonIcon: "file"
            buttonText: qsTr("Drafts…")
            labelName: "productDraftNames"
            label: mine.drafts.length === 0 ? qsTr("No drafts chosen") : mine.drafts.map(d => d.name).join(", ")
            onAsked: mine.chooseDrafts()
        }

        RowLayout {
            spacing: KitTheme.unit * 3
            KitButton {
                objectName: "productUploadButton"
                highlighted: true
                enabled: !mine.busy && mine.ready
                text: qsTr("Upload")
                onClicked: mine.start()
            }
            KitButton {
                objectName: "productCancelButton"
                visible: mine.busy
                text: qsTr("Cancel")
                onClicked: api.cancelUpload()
            }
            ProgressBar {
                objectName: "productUploadProgress"
                visible: mine.busy
                Layout.preferredWidth: KitTheme.unit * 60
                from: 0
                to: 100
                value: api.progressValue
            }
        }
        KitText {
            objectName: "productUploadError"
            Layout.fillWidth: true
            visible: mine.problem.length > 0
            wrapMode: Text.WordWrap
            color: KitTheme.dangerColor
            text: mine.problem
        }

        ListView {
            id: resultList
            objectName: "productUploadResults"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: mine.results
            spacing: KitTheme.unit
            delegate: RowLayout {
                required property var modelData
                width: resultList.width
                spacing: KitTheme.unit * 3
                KitText {
                    Layout.preferredWidth: KitTheme.unit * 20
                    color: KitTheme.successColor
                    text: modelData.kind
                }
                KitText {
                    objectName: "productUploadedKey"
                    Layout.fillWidth: true
                    wrapMode: Text.NoWrap
                    elide: Text.ElideMiddle
                    text: modelData.key
                }
                KitText {
                    Layout.maximumWidth: resultList.width / 3
                    elide: Text.ElideRight
                    color: KitTheme.secondaryTextColor
                    text: modelData.extra
                }
            }
        }
    }

    KitFileDialog {
        id: pictureDialog
        objectName: "productPictureDialog"
        title: qsTr("Cover pictures")
        fileMode: KitFileDialog.OpenFiles
        nameFilters: [qsTr("Pictures (*.png *.jpg *.jpeg *.gif *.webp *.bmp)")]
        onAccepted: mine.pictures = selectedFiles.map(u => String(u))
    }
    KitFileDialog {
        id: videoDialog
        objectName: "productVideoDialog"
        title: qsTr("Video")
        fileMode: KitFileDialog.OpenFile
        nameFilters: [qsTr("Videos (*.mp4 *.mov *.webm *.mkv)")]
        onAccepted: mine.video = String(selectedFile)
    }
    ChooserPopup {
        id: brushChooser
        objectName: "productBrushChooser"
        emptyText: qsTr("The brush library has no brushes yet.")
        countText: (n) => qsTr("%n brush(es) chosen", "", n)
        onChosen: (values) => mine.brushes = values
    }
    ChooserPopup {
        id: draftChooser
        objectName: "productDraftChooser"
        emptyText: qsTr("There are no drafts on the home yet.")
        countText: (n) => qsTr("%n draft(s) chosen", "", n)
        onChosen: (values) => mine.drafts = values
    }
}
