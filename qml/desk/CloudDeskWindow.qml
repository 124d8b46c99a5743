import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "../product"
import "../product/UploadSources.js" as Sources
import "../home"
import "qrc:/js/Shown.js" as Shown

// The cloud desk: the signed-in person's brushes, pictures and templates on
// the server, in folders. Lists, searches, makes, renames, moves and deletes
// folders and files; uploads pictures from the disk, brushes of the brush
// library and drafts of the home; downloads pictures into the download
// folder, brushes into the brush library (those bought in the market as
// the market's) and templates onto the home.
KitWindow {
    id: desk

    readonly property var categories: [
        { cate: 2, name: qsTr("Pictures") },
        { cate: 1, name: qsTr("Brushes") },
        { cate: 5, name: qsTr("Leaf brushes") },
        { cate: 3, name: qsTr("Templates") }
    ]
    property int cate: 2
    // The chosen folder; 0 holds the files in no folder.
    property int folderId: 0
    property var folders: []
    property var files: []
    property int pageNo: 1
    property bool hasMore: false
    // Each new listing outdates the answers still on their way for the one
    // before: a slow answer for the folder left must not fill the one chosen.
    property int filesAsked: 0
    property int foldersAsked: 0
    // The search shown instead of a folder, while not empty.
    property string searchText: ""
    // The search's order (see the file grid).
    property int sort: 0
    property string downloadFolder: api.getDownloadPath()
    property int selectedFileId: -1
    readonly property var selectedFile: fileById(selectedFileId)
    property string info: ""
    property string message: ""
    property bool messageIsError: false
    property bool uploading: false
    property int uploadProgress: 0
    // Downloaded templates waiting for the draft store to take them in.
    property var draftImports: []
    // Downloaded brush files queued in the brush library, by import ticket.
    property var brushImports: ({})
    readonly property bool signedIn: typeof UserHelper !== "undefined" && UserHelper !== null && UserHelper.isLogin

    width: 1040
    height: 680
    minimumWidth: 800
    minimumHeight: 520
    title: qsTr("Cloud desk")
    framelessHelper.useQtFrameless: typeof SettingsHelper !== "undefined" && SettingsHelper !== null
                                    && typeof SettingsHelper.useQtFrameless === "function"
                                    ? SettingsHelper.useQtFrameless() : true

    MaterialCloudController { id: api }
    ServerCall { id: calls }
    DeskUploads {
        id: uploads
        onProgress: (value) => desk.uploadProgress = value
        onRunning: (on) => desk.uploading = on
        onReport: (text, isError) => desk.say(text, isError)
        onDone: desk.reloadFiles()
    }

    Component.onCompleted: if (signedIn) reload()
    onSignedInChanged: if (signedIn) reload()

    function say(text, isError) {
        message = Shown.text(text)
        messageIsError = isError
    }
    function fail(text) { say(text, true) }

    function fileById(id) {
        for (const f of files)
            if (f.id === id)
                return f
        return null
    }
    function folderName(folder) {
        return folder.id === 0 ? qsTr("Not in a folder") : folder.name
    }

    function reload() {
        loadFolders()
        reloadFiles()
        calls.send(c => api.getCloudInfo(1, c), data => desk.info = data && data.description ? data.description : "",
                   null)
    }
    function loadFolders() {
        const asked = ++foldersAsked
        calls.send(c => api.getFolders(cate, 1, 1, 50, 50, c), data => {
            if (asked !== desk.foldersAsked)
                return
            desk.folders = Array.isArray(data) ? data : []
            if (!desk.folders.some(f => f.id === desk.folderId))
                desk.folderId = 0
        }, text => {
            if (asked === desk.foldersAsked)
                desk.fail(text)
        })
    }
    function reloadFiles() {
        filesAsked += 1
        pageNo = 1
        files = []
        selectedFileId = -1
        loadPage()
    }
    function loadPage() {
        const asked = filesAsked
        const page = pageNo
        const take = (data, reply) => {
            if (asked !== desk.filesAsked)
                return
            const list = Array.isArray(data) ? data : []
            desk.files = page === 1 ? list : desk.files.concat(list)
            desk.hasMore = reply.hasMore === true
        }
        const refused = text => {
            if (asked === desk.filesAsked)
                desk.fail(text)
        }
        if (searchText.length > 0)
            calls.send(c => api.searchFiles(cate, sort, page, 50, searchText, c), take, refused)
        else
            calls.send(c => api.getFiles(cate, folderId, page, 50, c), take, refused)
    }
    function loadMore() {
        pageNo += 1
        loadPage()
    }
    function chooseCate(value) {
        if (cate === value)
            return
        cate = value
        folderId = 0
        searchText = ""
        topBar.clearSearch()
        say("", false)
        reload()
    }
    function chooseFolder(id) {
        folderId = id
        searchText = ""
        topBar.clearSearch()
        reloadFiles()
    }
    function chooseSort(value) {
        sort = value
        if (searchText.length > 0)
            reloadFiles()
    }
    function search(text) {
        searchText = text.trim()
        reloadFiles()
    }

    // After a change: the folders and the files shown again, and a word.
    function changed(text) {
        say(text, false)
        loadFolders()
        reloadFiles()
    }

    function newFolder() {
        nameDialog.ask(qsTr("New folder"), "", name =>
            calls.send(c => api.createFolder(cate, name, c), () => desk.changed(qsTr("Folder \"%1\" made").arg(name)),
                       fail))
    }
    function renameFolder(folder) {
        nameDialog.ask(qsTr("Rename folder"), folder.name, name =>
            calls.send(c => api.rename(1, cate, folder.id, name, c), () => desk.changed(qsTr("Folder renamed")), fail))
    }
    function deleteFolder(folder) {
        messageDialog.confirm(qsTr("Delete folder"),
                              qsTr("Delete \"%1\" and the files in it from the cloud desk? This cannot be undone.")
                              .arg(folder.name), qsTr("Delete"), () =>
            calls.send(c => api.delFolderOrFile(1, cate, [folder.id], c), () => {
                if (desk.folderId === folder.id)
                    desk.folderId = 0
                desk.changed(qsTr("Folder deleted"))
            }, fail))
    }
    // Moves a folder one place up (-1) or down (+1) among the folders.
    function shiftFolder(folder, step) {
        const list = folders.filter(f => f.id !== 0)
        const at = list.findIndex(f => f.id === folder.id)
        const to = at + step
        if (at < 0 || to < 0 || to >= list.length)
            return
        list.splice(at, 1)
        list.splice(to, 0, folder)
        const prev = to > 0 ? list[to - 1].id : 0
        const next = to + 1 < list.length ? list[to + 1].id : 0
        calls.send(c => api.moveFolder(cate, folder.id, prev, next, c), () => desk.loadFolders(), fail)
    }

    function renameFile(file) {
        nameDialog.ask(qsTr("Rename file"), file.fileName, name =>
            calls.send(c => api.rename(2, cate, file.id, name, c), () => desk.changed(qsTr("File renamed")), fail))
    }
    function deleteFile(file) {
        messageDialog.confirm(qsTr("Delete file"),
                              qsTr("Delete \"%1\" from the cloud desk? This cannot be undone.").arg(file.fileName),
                              qsTr("Delete"), () =>
            calls.send(c => api.delFolderOrFile(2, cate, [file.id], c), () => desk.changed(qsTr("File deleted")),
                       fail))
    }
    function moveFile(file, target) {
        if (target === file.folderId)
            return
        calls.send(c => api.moveFile(cate, target, file.id, 0, 0, c), () => desk.changed(qsTr("File moved")), fail)
    }
    // Dragged to another's place: placed between its new neighbours.
    function reorderFile(file, to) {
        const list = files.filter(f => f.id !== file.id)
        list.splice(to, 0, file)
        const prev = to > 0 ? list[to - 1].id : 0
        const next = to + 1 < list.length ? list[to + 1].id : 0
        files = list
        calls.send(c => api.moveFile(cate, desk.folderId, file.id, prev, next, c), () => desk.reloadFiles(),
                   text => {
                       desk.fail(text)
                       desk.reloadFiles()
                   })
    }
    function chooseDownloadFolder(url) {
        const path = KitFiles.localPath(url)
        if (path.length === 0)
            return
        api.setDownloadPath(path)
        downloadFolder = api.getDownloadPath()
        say(qsTr("Pictures are downloaded into %1 now.").arg(downloadFolder), false)
    }
    // Pictures go into the download folder; brushes into the brush library
    // and templates onto the home, each through a file of the desk's own.
    function downloadFile(file) {
        const url = String(file.fileUrl || "")
        if (!/^https?:\/\//i.test(url)) {
            fail(qsTr("This file has no address to download from."))
            return
        }
        const into = cate === 2 ? api.getDownloadPath() : api.getTempPath(cate)
        const suffix = cate === 3 ? ".orv" : cate === 5 ? ".lbru" : cate === 1 ? ".bru" : ""
        const path = freePath(into, safeName(file.fileName, suffix))
        if (path.length === 0) {
            fail(qsTr("The download folder cannot be used."))
            return
        }
        const kind = cate
        const market = Number(file.source) === 2
        say(qsTr("Downloading \"%1\"…").arg(file.fileName), false)
        calls.send(c => api.downloadFile(url, path, c),
                   saved => desk.downloaded(kind, String(saved), file.fileName, market), fail, true)
    }
    // market: the file came from the market.
    function downloaded(kind, path, name, market) {
        if (kind === 2) {
            say(qsTr("Saved to %1").arg(path), false)
        } else if (kind === 3) {
            draftImports = draftImports.concat([name])
            say(qsTr("Putting \"%1\" on the home…").arg(name), false)
            DraftManager.importOrvFileAsync(path, DraftManager.getRootFolder())
        } else if (market) {
            // Brushes bought in the market are taken in as the market's, at
            // once, and shown in the brush panels.
            const before = BrushManager.brushIds.length
            if (BrushManager.importMarketBrushes(path)) {
                const ids = BrushManager.brushIds.slice(before)
                if (ids.length > 0)
                    BrushManager.positionBrushOrGroup(ids[0])
                say(qsTr("\"%1\" was added to the brush library.").arg(name), false)
            } else {
                fail(qsTr("\"%1\" could not be added to the brush library: the file is not a brush package.").arg(name))
            }
        } else {
            const imports = Object.assign({}, brushImports)
            imports[BrushManager.importBrushesSync(path)] = name
            brushImports = imports
        }
    }
    function upload() {
        if (cate === 2)
            pictureDialog.open()
        else if (cate === 3)
            chooser.show(qsTr("Drafts to upload"), Sources.draftRows(DraftManager.getRootFolder(), qsTr("Drafts")),
                         d => Sources.draftDetail(d, path => KitFiles.exists(Qt.url("file://" + path))))
        else
            chooser.show(cate === 5 ? qsTr("Leaf brushes to upload") : qsTr("Brushes to upload"),
                         Sources.brushRows(BrushManager, cate === 5 ? 4 : 1))
    }
    function uploadChosen(values) {
        if (cate === 3)
            uploads.drafts(folderId, values)
        else
            uploads.brushes(cate, folderId, values)
    }
    // A path in the folder for the name that replaces no file there.
    function freePath(folder, name) {
        if (folder.length === 0)
            return ""
        const dot = name.lastIndexOf(".")
        const stem = dot > 0 ? name.substring(0, dot) : name
        const suffix = dot > 0 ? name.substring(dot) : ""
        for (let n = 1; n < 1000; ++n) {
            const path = folder + "/" + (n === 1 ? name : stem + " (" + n + ")" + suffix)
            if (!KitFiles.exists(Qt.url("file://" + path)))
                return path
        }
        return ""
    }
    // A file name from the server as one plain name in the download folder.
    // suffix: what the name must end with to be read back ("" for any).
    function safeName(name, suffix) {
        let plain = String(name || "").replace(/[\/\\:*?"<>|\u0000-\u001f]/g, "_").trim()
        if (plain.length === 0 || plain === "." || plain === "..")
            plain = "file"
        if (suffix && !plain.toLowerCase().endsWith(suffix))
            plain += suffix
        return plain
    }
    function uploadPictures(urls) {
        uploads.pictures(folderId, urls.map(u => KitFiles.localPath(u)))
    }

    // Signed out: the desk belongs to an account.
    ColumnLayout {
        objectName: "deskSignedOut"
        visible: !desk.signedIn
        anchors.centerIn: parent
        spacing: KitTheme.unit * 3
        KitText {
            Layout.alignment: Qt.AlignHCenter
            font.pixelSize: KitTheme.titlePixelSize
            text: qsTr("Sign in to use the cloud desk")
        }
        KitText {
            Layout.alignment: Qt.AlignHCenter
            color: KitTheme.secondaryTextColor
            text: qsTr("Your brushes, pictures and templates are kept on the server for your account.")
        }
    }

    ColumnLayout {
        visible: desk.signedIn
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 3
        spacing: KitTheme.unit * 3

        DeskTopBar {
            id: topBar
            Layout.fillWidth: true
            categories: desk.categories
            cate: desk.cate
            uploading: desk.uploading
            onCateChosen: (value) => desk.chooseCate(value)
            onNewFolderAsked: desk.newFolder()
            onUploadAsked: desk.upload()
            onSearchAsked: (text) => desk.search(text)
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: KitTheme.unit * 3

            DeskFolderList {
                Layout.preferredWidth: KitTheme.unit * 60
                Layout.fillHeight: true
                folders: desk.folders
                folderId: desk.searchText.length > 0 ? -1 : desk.folderId
                nameOf: desk.folderName
                onFolderChosen: (id) => desk.chooseFolder(id)
                onRenameAsked: (folder) => desk.renameFolder(folder)
                onDeleteAsked: (folder) => desk.deleteFolder(folder)
                onShiftAsked: (folder, step) => desk.shiftFolder(folder, step)
            }

            DeskFileGrid {
                id: fileGrid
                objectName: "deskFiles"
                Layout.fillWidth: true
                Layout.fillHeight: true
                files: desk.files
                folders: desk.folders
                nameOf: desk.folderName
                selectedFileId: desk.selectedFileId
                hasMore: desk.hasMore
                busy: calls.busy
                emptyText: desk.searchText.length > 0 ? qsTr("No file matches \"%1\".").arg(desk.searchText)
                                                       : qsTr("No files here yet — upload some or move files in.")
                onFileChosen: (id) => desk.selectedFileId = id
                onMoreAsked: desk.loadMore()
                onDownloadAsked: (file) => desk.downloadFile(file)
                onRenameAsked: (file) => desk.renameFile(file)
                onDeleteAsked: (file) => desk.deleteFile(file)
                onMoveAsked: (file, target) => desk.moveFile(file, target)
                reorderable: desk.searchText.length === 0
                searching: desk.searchText.length > 0
                sort: desk.sort
                onSortChosen: (value) => desk.chooseSort(value)
                downloadsPictures: desk.cate === 2
                downloadFolder: desk.downloadFolder
                onReorderAsked: (file, to) => desk.reorderFile(file, to)
                onDownloadFolderAsked: {
                    downloadFolderDialog.currentFolder = Qt.url("file://" + KitFiles.folderOf(desk.downloadFolder))
                    downloadFolderDialog.open()
                }
            }
        }

        // What happened last, and the progress of an upload.
        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 3
            KitText {
                objectName: "deskMessage"
                Layout.fillWidth: true
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                color: desk.messageIsError ? KitTheme.dangerColor : KitTheme.secondaryTextColor
                text: desk.message
            }
            KitText {
                objectName: "deskInfo"
                visible: !desk.uploading
                wrapMode: Text.NoWrap
                color: KitTheme.secondaryTextColor
                text: desk.info
            }
            ProgressBar {
                objectName: "deskUploadProgress"
                visible: desk.uploading
                Layout.preferredWidth: KitTheme.unit * 50
                from: 0
                to: 100
                value: desk.uploadProgress
            }
            KitButton {
                objectName: "deskStopUploadButton"
                visible: desk.uploading
                text: qsTr("Stop")
                onClicked: uploads.stop()
            }
        }
    }

    // The draft store took a downloaded template in (or not).
    Connections {
        target: DraftManager
        function onImportOrvFileReady(result) {
            if (desk.draftImports.length === 0)
                return
            const name = desk.draftImports[0]
            desk.draftImports = desk.draftImports.slice(1)
            const drafts = result[0]
            const message = result[1]
            if (drafts && drafts.length > 0 && message.length === 0)
                desk.say(qsTr("\"%1\" is on the home now.").arg(name), false)
            else
                desk.fail(message.length > 0 ? message : qsTr("\"%1\" held no draft that could be put on the home.").arg(name))
        }
    }

    // The brush library took a downloaded brush file in (or not).
    Connections {
        target: BrushManager
        function onImportFinish(success, ticket) {
            if (!(ticket in desk.brushImports))
                return
            const imports = Object.assign({}, desk.brushImports)
            const name = imports[ticket]
            delete imports[ticket]
            desk.brushImports = imports
            if (success)
                desk.say(qsTr("\"%1\" was added to the brush library.").arg(name), false)
            else
                desk.fail(qsTr("\"%1\" could not be added to the brush library: the file is not a brush package.").arg(name))
        }
    }

    ChooserPopup {
        id: chooser
        objectName: "deskChooser"
        emptyText: desk.cate === 3 ? qsTr("There are no drafts on the home yet.")
                                   : qsTr("The brush library has no brushes of this kind yet.")
        onChosen: (values) => desk.uploadChosen(values)
    }
    NameDialog { id: nameDialog; objectName: "deskNameDialog" }
    HomeMessageDialog { id: messageDialog; objectName: "deskMessageDialog" }
    KitFileDialog {
        id: pictureDialog
        objectName: "deskPictureDialog"
        title: qsTr("Upload pictures")
        fileMode: KitFileDialog.OpenFiles
        nameFilters: [qsTr("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.webp)")]
        onAccepted: desk.uploadPictures(selectedFiles)
    }
    KitFileDialog {
        id: downloadFolderDialog
        objectName: "deskDownloadFolderDialog"
        title: qsTr("Choose where downloaded pictures go")
        fileMode: KitFileDialog.OpenFolder
        acceptLabel: qsTr("Choose")
        onAccepted: desk.chooseDownloadFolder(selectedFile)
    }
}
