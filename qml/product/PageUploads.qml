import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "../home"
import "UploadSources.js" as Sources
import "qrc:/js/Shown.js" as Shown

// The uploads a market page asks for through the page channel. Only a page
// of the market's own site may ask, one upload at a time. The person is
// asked first and chooses what goes (pictures or a video from the disk,
// brushes of the library, drafts for a template): the page names no file.
// The upload then runs with progress and a way to cancel, and the page is
// told how it ended: finished(requestId, ok, the stored keys as JSON text,
// a message).
Item {
    id: uploads

    readonly property string siteUrl: typeof AppInfo !== "undefined" && AppInfo !== null ? AppInfo.h5Url : ""
    // The request being asked about or run: { id, kind, config }; null when idle.
    property var request: null
    property bool running: false
    property int nextId: 1
    property string problem: ""

    signal finished(int requestId, bool ok, string data, string message)
    signal progressed(int requestId, int value)

    readonly property var kindNames: ({ 1: qsTr("a brush package made of your brushes"),
                                        2: qsTr("pictures from your computer"),
                                        3: qsTr("a template made of your drafts"),
                                        4: qsTr("a video from your computer") })

    function originOf(address) {
        const found = /^(https?:\/\/[^\/?#]+)/i.exec(String(address))
        return found ? found[1].toLowerCase() : ""
    }

    // What the page may configure, copied by name; anything else is left
    // behind. The controller checks the key's folder and suffix again.
    function cleanConfig(config) {
        if (config === null || typeof config !== "object" || Array.isArray(config))
            return null
        const clean = {}
        for (const key of ["ossBucket", "ossScene", "ossType", "space", "maxCount", "maxSize"]) {
            const n = Number(config[key] === undefined ? 0 : config[key])
            if (!Number.isInteger(n) || n < 0 || n > 1000000)
                return null
            clean[key] = n
        }
        for (const key of ["folderName", "suffix"]) {
            const value = config[key] === undefined ? "" : config[key]
            if (typeof value !== "string" || value.length > 128)
                return null
            clean[key] = value
        }
        return clean
    }

    // From the page: the request's id; refusals reach the page once it has it.
    function ask(kind, config, pageUrl) {
        const id = nextId++
        const refuse = (why) => Qt.callLater(() => uploads.finished(id, false, "[]", why))
        const origin = originOf(siteUrl)
        if (origin === "" || originOf(pageUrl) !== origin) {
            console.warn("PageUploads: an upload asked for by a page of another site was refused")
            refuse("refused: not a page of the market")
            return id
        }
        const clean = cleanConfig(config)
        if (kindNames[kind] === undefined || clean === null) {
            refuse("refused: the request is not understood")
            return id
        }
        if (request !== null) {
            refuse("refused: another upload is under way")
            return id
        }
        request = { id: id, kind: kind, config: clean, origin: origin }
        problem = ""
        confirmDialog.choose(qsTr("Upload for this page?"),
                             qsTr("The market page at %1 asks to upload %2. Nothing is sent until you choose what goes.")
                             .arg(origin).arg(kindNames[kind]),
                             qsTr("Choose…"), () => uploads.choose(), "", null)
        return id
    }

    function end(ok, data, message) {
        if (request === null)
            return
        const id = request.id
        request = null
        running = false
        finished(id, ok, JSON.stringify(data), message)
    }

    // The person agreed: now what goes.
    function choose() {
        const kind = request.kind
        if (kind === 1)
            chooser.show(qsTr("Brushes for the page"), Sources.brushRows(BrushManager, 1))
        else if (kind === 3)
            chooser.show(qsTr("Drafts for the page"), Sources.draftRows(DraftManager.getRootFolder(), qsTr("Drafts")),
                         d => Sources.draftDetail(d, path => KitFiles.exists(Qt.url("file://" + path))))
        else if (kind === 2)
            pictureDialog.open()
        else
            videoDialog.open()
    }

    function run(values) {
        if (request === null)
            return
        const most = request.config.maxCount
        if (values.length === 0) {
            end(false, [], "cancelled by the person")
            return
        }
        if (most > 0 && values.length > most) {
            problem = qsTr("This page takes at most %1. Nothing was sent.").arg(most)
            end(false, [], "refused: more than maxCount")
            return
        }
        running = true
        const kind = request.kind
        if (kind === 1)
            api.uploadBrush(request.config, values)
        else if (kind === 3)
            api.uploadDraft(request.config, values)
        else if (kind === 2)
            api.uploadImage(request.config, values)
        else
            api.uploadVideo(request.config, values)
    }

    ProductController {
        id: api
        onProgressValueChanged: if (uploads.request !== null) uploads.progressed(uploads.request.id, progressValue)
        onUploadError: (msg) => {
            uploads.problem = Shown.text(msg)
            // The page gets the message as the service gave it.
            uploads.end(false, [], msg)
        }
        onUploadSuccess: (data, type) => uploads.end(true, data, "")
    }

    HomeMessageDialog {
        id: confirmDialog
        objectName: "pageUploadConfirm"
        // Closed without choosing: the page hears that nothing goes.
        onClosed: Qt.callLater(() => {
            if (uploads.request !== null && !uploads.running && !chooser.visible && !pictureDialog.visible
                    && !videoDialog.visible)
                uploads.end(false, [], "cancelled by the person")
        })
    }
    ChooserPopup {
        id: chooser
        objectName: "pageUploadChooser"
        emptyText: qsTr("There is nothing of this kind to upload yet.")
        onChosen: (values) => uploads.run(values)
        onClosed: Qt.callLater(() => {
            if (uploads.request !== null && !uploads.running)
                uploads.end(false, [], "cancelled by the person")
        })
    }
    KitFileDialog {
        id: pictureDialog
        objectName: "pageUploadPictures"
        title: qsTr("Pictures for the page")
        fileMode: KitFileDialog.OpenFiles
        nameFilters: [qsTr("Pictures (*.png *.jpg *.jpeg *.gif *.webp *.bmp)")]
        onAccepted: uploads.run(selectedFiles.map(u => String(u)))
        onRejected: uploads.end(false, [], "cancelled by the person")
    }
    KitFileDialog {
        id: videoDialog
        objectName: "pageUploadVideo"
        title: qsTr("Video for the page")
        fileMode: KitFileDialog.OpenFile
        nameFilters: [qsTr("Videos (*.mp4 *.mov *.webm *.mkv)")]
        onAccepted: uploads.run([String(selectedFile)])
        onRejected: uploads.end(false, [], "cancelled by the person")
    }

    // The running upload, over the foot of the page.
    Rectangle {
        objectName: "pageUploadCard"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: KitTheme.unit * 6
        width: Math.min(parent.width - KitTheme.unit * 12, KitTheme.unit * 130)
        height: cardRow.implicitHeight + KitTheme.unit * 6
        visible: uploads.running || uploads.problem.length > 0
        radius: KitTheme.radius * 2
        color: KitTheme.surfaceColor
        border.width: 1
        border.color: KitTheme.dividerColor
        RowLayout {
            id: cardRow
            anchors.fill: parent
            anchors.margins: KitTheme.unit * 3
            spacing: KitTheme.unit * 3
            KitText {
                objectName: "pageUploadText"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                color: uploads.running ? KitTheme.textColor : KitTheme.dangerColor
                text: uploads.running ? qsTr("Uploading for the page…") : uploads.problem
            }
            ProgressBar {
                objectName: "pageUploadProgress"
                visible: uploads.running
                Layout.preferredWidth: KitTheme.unit * 50
                from: 0
                to: 100
                value: api.progressValue
            }
            KitButton {
                objectName: "pageUploadCancel"
                visible: uploads.running
                text: qsTr("Cancel")
                onClicked: api.cancelUpload()
            }
            KitButton {
                objectName: "pageUploadDismiss"
                visible: !uploads.running
                text: qsTr("Close")
                onClicked: uploads.problem = ""
            }
        }
    }
}
