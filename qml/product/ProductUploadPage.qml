import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "../home"

// The person's own product media: cover pictures and a video are put in
// the market's store, and the stored keys are listed for the product.
Item {
    id: mine

    // Where the market keeps product media.
    readonly property var uploadConfig: ({
        "ossBucket": 0, "ossScene": 3, "ossType": 3, "space": 3, "maxCount": 9,
        "maxSize": 500, "folderName": "product", "suffix": "*"
    })
    property var pictures: []
    property string video: ""
    property var results: []
    property string problem: ""
    property bool busy: false
    // The video follows the pictures in one run.
    property bool videoPending: false

    ProductController {
        id: api
        onUploadStart: mine.problem = ""
        onUploadError: (msg) => {
            mine.problem = msg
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
                api.uploadVideo(mine.uploadConfig, [mine.video])
            } else {
                mine.busy = false
            }
        }
    }

    function describe(item, type) {
        if (type === 4)
            return { kind: qsTr("Video"), key: String(item.fileUrl), extra: qsTr("cover %1").arg(item.coverImageUrl) }
        return { kind: qsTr("Picture"), key: String(item.url), extra: item.imgWidth + " × " + item.imgHeight }
    }
    function start() {
        results = []
        problem = ""
        busy = true
        if (pictures.length > 0) {
            videoPending = video.length > 0
            api.uploadImage(uploadConfig, pictures)
        } else {
            videoPending = false
            api.uploadVideo(uploadConfig, [video])
        }
    }
    function fileName(url) {
        const text = decodeURIComponent(String(url))
        return text.substring(text.lastIndexOf("/") + 1)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 6
        spacing: KitTheme.unit * 4

        KitText {
            font.pixelSize: KitTheme.titlePixelSize
            font.bold: true
            text: qsTr("Upload product media")
        }
        KitText {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: KitTheme.secondaryTextColor
            text: qsTr("Choose the cover pictures and a video of your product. To publish a work, open it and choose Publish in the drawing screen.")
        }

        RowLayout {
            spacing: KitTheme.unit * 2
            HomeIconButton {
                objectName: "productChoosePictures"
                iconName: "import"
                text: qsTr("Cover pictures…")
                enabled: !mine.busy
                onClicked: pictureDialog.open()
            }
            KitText {
                objectName: "productPictureNames"
                Layout.preferredWidth: KitTheme.unit * 120
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                color: KitTheme.secondaryTextColor
                text: mine.pictures.length === 0 ? qsTr("No pictures chosen")
                                                 : mine.pictures.map(mine.fileName).join(", ")
            }
        }
        RowLayout {
            spacing: KitTheme.unit * 2
            HomeIconButton {
                objectName: "productChooseVideo"
                iconName: "play"
                text: qsTr("Video…")
                enabled: !mine.busy
                onClicked: videoDialog.open()
            }
            KitText {
                objectName: "productVideoName"
                Layout.preferredWidth: KitTheme.unit * 120
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                color: KitTheme.secondaryTextColor
                text: mine.video.length === 0 ? qsTr("No video chosen") : mine.fileName(mine.video)
            }
        }

        RowLayout {
            spacing: KitTheme.unit * 3
            KitButton {
                objectName: "productUploadButton"
                highlighted: true
                enabled: !mine.busy && (mine.pictures.length > 0 || mine.video.length > 0)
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
                    Layout.preferredWidth: KitTheme.unit * 16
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
}
