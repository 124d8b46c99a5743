import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "cloud"
import "../account"
import "../desk"
import "../component"

// The draft box: folders at the left, the covers of the chosen folder in
// the middle, new canvas, import and settings at the top.
Item {
    id: home

    readonly property int captionPixelSize: 12
    readonly property color dangerColor: "#E0443E"

    // The window hidden while a draft is open.
    property Window hostWindow: null
    // The maker's banners above the covers.
    property var banners: []

    property var rootFolder: null
    property var recycleRoot: null
    // Tree order, root first: { folder, depth, name, cloudOnly }. For a
    // signed-in user the tree holds the folders only in the user's cloud as
    // well (cloudOnly, folder a stand-in made by cloudFolderOf).
    property var folderEntries: []
    property string currentFolderId
    property bool inRecycleBin: false
    // The drafts of the chosen folder, or what the recycle bin holds, in
    // the order chosen. Drafts that are only in the user's cloud come as list
    // entries; the model reads and sorts off the GUI thread.
    readonly property alias items: itemsModel
    // 0: newest first, 1: by name.
    property int sortMode: 0
    property bool selecting: false
    property var selectedIds: []
    // Changes with every reload so that covers are read again.
    property int generation: 0

    property bool busy: false
    property string busyText
    // Fraction done, or -1 while the length of the job is unknown.
    property real progress: -1
    property int importsRunning: 0
    property int exportsRunning: 0

    readonly property var currentFolder: {
        const entry = folderEntries.find(e => e.folder.id === currentFolderId)
        return entry ? entry.folder : rootFolder
    }
    readonly property string folderTitle: inRecycleBin ? qsTr("Recycle bin")
                                        : currentFolder && currentFolder !== rootFolder ? currentFolder.name
                                        : qsTr("Drafts")

    signal settingsAsked()

    Component.onCompleted: refresh()

    function toArray(list) {
        const out = []
        if (list)
            for (let i = 0; i < list.length; ++i)
                out.push(list[i])
        return out
    }

    // A folder that is only in the user's cloud, answering what the home
    // asks of a folder: it holds nothing on this computer.
    function cloudFolderOf(row) {
        return { id: row.id, name: row.name, parentId: row.parentId, isFolder: true, cloudOnly: true,
                 subCount: 0, recycleTime: 0, getSubFolders: () => [], getSubDrafts: () => [] }
    }

    function isCloudOnlyFolder(folder) {
        return folder !== null && folder !== undefined && folder.cloudOnly === true
    }

    // The folder on this computer: a folder only in the cloud is made here
    // first, at the same place, with the folders above it it needs.
    function localFolderOf(folder) {
        return isCloudOnlyFolder(folder) ? CloudDraftImplManager.localFolderForCloudFolder(folder.id) : folder
    }

    // Reads the folder tree again: the local folders and, signed in, those
    // only in the cloud. Folders nest only as deep as a person can follow.
    function reloadFolders() {
        if (rootFolder === null)
            rootFolder = DraftManager.getRootFolder()
        if (recycleRoot === null)
            recycleRoot = DraftManager.getRecyclebinRoot()
        const entries = [{ folder: rootFolder, depth: 0, name: qsTr("Drafts"), cloudOnly: false }]
        for (const row of toArray(CloudDraftImplManager.getFolderTree(16)))
            entries.push({ folder: row.cloudOnly ? cloudFolderOf(row) : row.folder, depth: row.depth,
                           name: row.name, cloudOnly: row.cloudOnly })
        folderEntries = entries
        if (!entries.some(e => e.folder.id === currentFolderId))
            currentFolderId = rootFolder.id
    }

    // Reads folders and drafts from the store again.
    function refresh() {
        generation += 1
        reloadFolders()
        loadItems()
    }

    // The page is shown again (back from a draft): what another computer
    // changed in the user's cloud is asked for as well.
    function shownAgain() {
        refresh()
        cloud.fetch()
    }

    // The cloud's lists changed: its folders and drafts are read again.
    function reloadCloudLists() {
        reloadFolders()
        loadItems()
    }

    // Folders first; newest first or by name, drafts made at one moment (a
    // copy keeps its source's time) by name.
    function loadItems() {
        itemsModel.load(inRecycleBin || !currentFolder ? "" : currentFolder.id, inRecycleBin, sortMode)
    }

    HomeItemsModel {
        id: itemsModel
        objectName: "homeItems"
        onLoaded: home.selectedIds = home.selectedIds.filter(id => itemsModel.contains(id))
    }

    function chooseFolder(folder) {
        inRecycleBin = false
        currentFolderId = folder.id
        selecting = false
        selectedIds = []
        loadItems()
    }

    function chooseRecycleBin() {
        inRecycleBin = true
        selecting = false
        selectedIds = []
        loadItems()
    }

    function isSelected(id) {
        return selectedIds.indexOf(id) >= 0
    }

    function toggleSelected(id) {
        selectedIds = isSelected(id) ? selectedIds.filter(s => s !== id) : selectedIds.concat([id])
    }

    // A list entry of a draft that is in the cloud and not on this computer.
    function isCloudOnly(item) {
        return item.cloudDraft !== undefined && item.localDraft === null
    }

    // How the draft stands with the signed-in user's cloud, in words.
    function syncText(id, localDraft) {
        return cloud.statusOf(id, localDraft).text
    }

    function selectedItems() {
        return toArray(itemsModel.itemsOf(selectedIds))
    }

    function draftsOf(list) {
        return list.filter(i => !i.isFolder)
    }

    function foldersOf(list) {
        return list.filter(i => i.isFolder)
    }

    function offerNotices(popups) {
        startNotice.offer(popups)
    }

    function inform(text, title) {
        messageDialog.inform(title !== undefined ? title : qsTr("Drafts"), text)
    }

    // Runs fn after the busy sign has had a frame to show.
    function runBusy(text, fn) {
        busyText = text
        progress = -1
        busy = true
        busyTimer.job = fn
        busyTimer.restart()
    }

    Timer {
        id: busyTimer
        property var job: null
        interval: 50
        onTriggered: {
            const job = busyTimer.job
            busyTimer.job = null
            try {
                job()
            } finally {
                if (home.importsRunning === 0 && home.exportsRunning === 0)
                    home.busy = false
            }
        }
    }

    function sizeText(bytes) {
        if (bytes < 1024)
            return qsTr("%1 B").arg(bytes)
        if (bytes < 1024 * 1024)
            return qsTr("%1 KB").arg((bytes / 1024).toFixed(1))
        if (bytes < 1024 * 1024 * 1024)
            return qsTr("%1 MB").arg((bytes / 1024 / 1024).toFixed(1))
        return qsTr("%1 GB").arg((bytes / 1024 / 1024 / 1024).toFixed(2))
    }

    function detailOf(item) {
        if (item.isFolder)
            return qsTr("Folder, %n item(s)", "", item.subCount)
        // A cloud entry's values are read from its record, whose changes a
        // refresh of the lists tells.
        if (isCloudOnly(item)) {
            const state = syncText(item.id, null)
            const size = item.cloudDraft ? item.cloudDraft.fileSize : 0
            return size > 0 ? qsTr("%1 · %2").arg(state).arg(sizeText(size)) : state
        }
        const local = qsTr("%1 × %2 px · %3").arg(item.canvasWidth).arg(item.canvasHeight).arg(sizeText(item.size))
        const sync = inRecycleBin ? "" : syncText(item.id, item)
        return sync.length > 0 ? qsTr("%1 · %2").arg(local).arg(sync) : local
    }

    function dateOf(item) {
        if (isCloudOnly(item)) {
            const changed = item.cloudDraft ? item.cloudDraft.modifyTime : 0
            if (changed <= 0)
                return ""
            return qsTr("Changed %1").arg(new Date(changed).toLocaleString(Qt.locale(), Locale.ShortFormat))
        }
        const ms = item.isFolder ? item.recycleTime : (inRecycleBin ? item.recycleTime : item.createTime)
        if (ms <= 0)
            return ""
        const when = new Date(ms).toLocaleString(Qt.locale(), Locale.ShortFormat)
        return inRecycleBin ? qsTr("Deleted %1").arg(when) : qsTr("Created %1").arg(when)
    }

    // A cloud draft's cover comes through the cover cache, by draft version;
    // the address is only needed until the cache holds the picture.
    function cloudCoverOf(entry) {
        const cloud = entry.cloudDraft
        // Never given a cover: nothing to fetch or to find in the cache.
        if (cloud.cover.length === 0)
            return ""
        const versionKey = cloud.version > 0 ? "&version=" + cloud.version
                         : cloud.updateTime > 0 ? "&updateTime=" + cloud.updateTime : ""
        if (versionKey.length === 0)
            return ""
        const url = CloudDraftImplManager.getCloudDraftCoverUrl(cloud)
        const radius = KitTheme.radius * Screen.devicePixelRatio
        return "image://draftCoverImage/?coverUrl=" + encodeURIComponent(encodeURIComponent(url))
               + "&draftId=" + encodeURIComponent(entry.id) + versionKey + "&radius=" + radius
    }

    function coverOf(item) {
        if (isCloudOnly(item))
            return cloudCoverOf(item)
        if (item.isFolder || item.coverPath.length === 0 || !paths.fileExist(item.coverPath))
            return ""
        // The provider decodes the address once more after the query.
        const source = encodeURIComponent(encodeURIComponent(item.coverPath))
        const radius = KitTheme.radius * Screen.devicePixelRatio
        return "image://roundedImage/?source=" + source + "&radius=" + radius + "&rev=" + generation
    }

    // Opens the draft in the drawing window and hides the home until it
    // comes back; with repair the drawing window repairs it as soon as its
    // opening ends.
    function openDraft(draft, repair) {
        // Brought here first; it opens when its download is in.
        if (isCloudOnly(draft))
            return cloud.download(draft.id, null, true, draft.name)
        const fresh = DraftManager.getDraftById(draft.id)
        if (fresh === null) {
            inform(qsTr("This draft no longer exists."))
            refresh()
            return false
        }
        if (!paths.fileExist(fresh.getPath() + "/info")) {
            inform(qsTr("“%1” cannot be opened: its files are missing or damaged. “Rescue a copy…” in its menu makes a new draft of its layers.").arg(fresh.name))
            return false
        }
        const window = FluRouter.navigate("/draw", { draftId: fresh.id, repair: repair === true })
        if (window === null) {
            inform(qsTr("The drawing screen could not be opened."))
            return false
        }
        if (hostWindow !== null)
            hostWindow.visible = false
        return true
    }

    // Plays the draft's recorded painting process in a window of its own;
    // the home hides until it comes back.
    function openTimeLapse(draft) {
        const fresh = DraftManager.getDraftById(draft.id)
        if (fresh === null) {
            inform(qsTr("This draft no longer exists."))
            refresh()
            return false
        }
        if (!paths.fileExist(fresh.getPath() + "/info")) {
            inform(qsTr("“%1” cannot be played: its files are missing or damaged.").arg(fresh.name))
            return false
        }
        const window = FluRouter.navigate("/paintVideo", { draftId: fresh.id })
        if (window === null) {
            inform(qsTr("The time-lapse could not be opened."))
            return false
        }
        if (hostWindow !== null)
            hostWindow.visible = false
        return true
    }

    function clearSources() {
        params.setCreateFromPsd("")
        params.setCreateFromGif("")
        params.setCreateFromImages([])
        params.setIsAnimDraft(false)
    }

    function targetFolder() {
        return inRecycleBin ? rootFolder : localFolderOf(currentFolder)
    }

    function createCanvas(choice) {
        clearSources()
        params.setWidth(choice.width)
        params.setHeight(choice.height)
        params.setPPi(choice.ppi)
        params.setUnit(choice.unit)
        params.setType(choice.type)
        params.setTitle(choice.title)
        params.setBackgroundIndex(choice.backgroundIndex)
        params.setWigglyDraw(false)
        const animation = choice.animation === true
        params.setIsAnimDraft(animation)
        params.setAnimFrameRate(animation ? choice.frameRate : 8)
        params.setAnimTimeSec(animation ? choice.lengthSec : 30)
        // Display P3 where the window's display shows it, else sRGB.
        params.setColorSpace(ColorSpaceManager.getDefaultIccName())
        const draft = DraftManager.createDraft(params, targetFolder())
        if (draft === null) {
            inform(qsTr("The canvas could not be created. Check that the data folder has free space."))
            return null
        }
        if (inRecycleBin)
            chooseFolder(rootFolder)
        refresh()
        openDraft(draft)
        return draft
    }

    function localPath(url) {
        const text = String(url)
        return text.startsWith("file://") ? decodeURIComponent(text.substring(7)) : text
    }

    function fileName(url) {
        const text = decodeURIComponent(String(url))
        return text.substring(text.lastIndexOf("/") + 1)
    }

    function suffixOf(url) {
        const name = fileName(url)
        const dot = name.lastIndexOf(".")
        return dot < 0 ? "" : name.substring(dot + 1).toLowerCase()
    }

    // Whether the picture can be read, decoded at a tiny size.
    function readablePicture(url) {
        probe.source = ""
        probe.source = url
        const ok = probe.status === Image.Ready
        probe.source = ""
        return ok
    }

    // Makes a draft of each picture, PSD or GIF, and imports each draft package.
    // A single picture opens at once.
    function importFiles(urls) {
        const failed = []
        const created = []
        for (let i = 0; i < urls.length; ++i) {
            const url = urls[i]
            const suffix = suffixOf(url)
            if (suffix === "orv") {
                importPackage(url)
                continue
            }
            const path = localPath(url)
            // A PSD is read by the engine as the draft opens; it says what it cannot take.
            const readable = paths.fileExist(path) && (suffix === "psd" || readablePicture(url))
            if (!readable) {
                failed.push(fileName(url))
                continue
            }
            clearSources()
            // A picture is drawn in sRGB: a draft made from one keeps it,
            // whatever the display the last new canvas took its space from.
            params.setColorSpace("sRGB_IEC61966-2-1")
            params.setTitle(fileName(url).replace(/\.[^.]*$/, ""))
            if (suffix === "psd") {
                params.setCreateFromPsd(path)
            } else if (suffix === "gif") {
                params.setCreateFromGif(path)
                params.setIsAnimDraft(true)
            } else {
                params.setCreateFromImages([path])
            }
            const draft = DraftManager.createDraft(params, targetFolder())
            if (draft === null)
                failed.push(fileName(url))
            else
                created.push(draft)
        }
        if (created.length > 0) {
            if (inRecycleBin)
                chooseFolder(rootFolder)
            refresh()
        }
        if (failed.length > 0)
            inform(qsTr("These files could not be read as pictures: %1").arg(failed.join(", ")))
        else if (created.length === 1 && urls.length === 1)
            openDraft(created[0])
    }

    // The chosen folder, when it is a draft folder itself, and the draft
    // folders directly inside it: each holds the draft's "info" file. Those
    // on the home already are not offered.
    function offerRestore(url) {
        const candidates = [KitFiles.localPath(url)].concat(DraftManager.localDraftFolders(url))
        restoreDialog.offer(candidates.filter(path => KitFiles.exists(Qt.url("file://" + path + "/info"))
                                                      && !DraftManager.getDraftById(KitFiles.fileName(path))))
    }

    function restoreDrafts(paths) {
        const target = targetFolder()
        const failed = []
        let restored = 0
        for (const path of paths) {
            if (DraftManager.createDraftFromLocal(path, target))
                restored += 1
            else
                failed.push(KitFiles.fileName(path))
        }
        if (restored > 0) {
            if (inRecycleBin)
                chooseFolder(rootFolder)
            refresh()
        }
        const told = restored === 1 ? qsTr("1 draft was restored.") : qsTr("%1 drafts were restored.").arg(restored)
        if (failed.length > 0)
            inform(told + " " + qsTr("These folders could not be restored as drafts: %1").arg(failed.join(", ")))
        else
            inform(told)
    }

    function importPackage(url) {
        const path = localPath(url)
        importsRunning += 1
        busyText = qsTr("Importing %1…").arg(fileName(url))
        progress = -1
        busy = true
        DraftManager.importOrvFileAsync(path, targetFolder())
    }

    // Asks where the package goes, named after the first draft.
    function askExportPackage(drafts) {
        if (drafts.length === 0)
            return
        exportDialog.drafts = drafts
        exportDialog.fileName = drafts[0].name + ".orv"
        exportDialog.open()
    }

    function exportPackage(drafts, path) {
        exportsRunning += 1
        busyText = qsTr("Exporting to %1…").arg(fileName(path))
        progress = -1
        busy = true
        selecting = false
        DraftManager.exportDraftsAsync(drafts, path)
    }

    function askRepair(draft) {
        messageDialog.confirm(qsTr("Repair"),
                              qsTr("“%1” is drawn again from its recorded painting process. Layers that still read whole are kept; a draft that cannot be opened is rebuilt as a new draft beside it and stays as it is.").arg(draft.name),
                              qsTr("Repair"), function() { home.openDraft(draft, true) })
    }

    function askRescue(draft) {
        messageDialog.confirm(qsTr("Rescue a copy"),
                              qsTr("A new draft is made from the layers of “%1”, without its history. The draft itself stays as it is.").arg(draft.name),
                              qsTr("Rescue a copy"), function() { home.rescue(draft) })
    }

    function rescue(draft) {
        runBusy(qsTr("Rescuing…"), function() {
            const copy = DraftManager.rescueDraft(draft)
            if (copy === null) {
                home.inform(qsTr("Nothing could be rescued from “%1”: it holds no layer pictures that can be read.").arg(draft.name))
                return
            }
            home.refresh()
            home.inform(qsTr("“%1” was added to your drafts.").arg(copy.name))
        })
    }

    // The cloud drafts and folders known for the signed-in user changed
    // (sign-in, sign-out, a list from the server, an edit the server took).
    Connections {
        target: CloudDraftImplManager
        function onDraftListsChanged() { Qt.callLater(home.reloadCloudLists) }
        function onFolderNameChanged() { Qt.callLater(home.reloadCloudLists) }
    }

    Connections {
        target: DraftManager
        function onExportDraftsProgress(path, done, total) {
            if (home.exportsRunning > 0 && home.importsRunning === 0 && total > 0)
                home.progress = done / total
        }
        function onExportDraftsReady(path, ok) {
            if (home.exportsRunning === 0)
                return
            home.exportsRunning -= 1
            if (home.exportsRunning === 0 && home.importsRunning === 0) {
                home.busy = false
                home.progress = -1
            }
            if (ok)
                exportNotice.show(path)
            else
                home.inform(qsTr("The draft package could not be written to %1. Check that the folder can be written to and has free space.").arg(path))
        }
        function onImportOrvFileProgress(path, done, total) {
            if (home.importsRunning > 0 && total > 0)
                home.progress = done / total
        }
        function onImportOrvFileReady(result) {
            // Another window's import (the cloud desk's templates): the
            // drafts are shown again, what went wrong is that window's to say.
            if (home.importsRunning === 0) {
                home.refresh()
                return
            }
            home.importsRunning -= 1
            if (home.importsRunning === 0 && home.exportsRunning === 0) {
                home.busy = false
                home.progress = -1
            }
            const drafts = result[0]
            const message = result[1]
            home.refresh()
            if (message.length > 0)
                home.inform(message)
            else if (!drafts || drafts.length === 0)
                home.inform(qsTr("The package held no draft that could be imported."))
        }
    }

    function renameItem(item) {
        nameDialog.ask(item.isFolder ? qsTr("Rename folder") : qsTr("Rename draft"), item.name, function(name) {
            item.name = name
            cloud.renamed(item, name)
            if (item.isFolder)
                home.refresh()
            else
                home.loadItems()
        })
    }

    // Folder ids the given folders cannot go into: themselves and everything
    // below them.
    function blockedBy(folders) {
        const blocked = []
        for (const folder of folders) {
            const start = folderEntries.findIndex(e => e.folder.id === folder.id)
            if (start < 0)
                continue
            blocked.push(folder.id)
            for (let i = start + 1; i < folderEntries.length && folderEntries[i].depth > folderEntries[start].depth; ++i)
                blocked.push(folderEntries[i].folder.id)
        }
        return blocked
    }

    function moveDrafts(drafts) {
        if (drafts.length === 0)
            return
        folderPicker.pick(qsTr("Move %n draft(s) to", "", drafts.length), qsTr("Move here"), folderEntries,
                          [currentFolderId], function(target) {
            const folder = home.localFolderOf(target)
            if (!DraftManager.move(drafts, [], folder))
                home.inform(qsTr("The drafts could not be moved."))
            else
                cloud.moved(drafts, [], folder)
            home.selecting = false
            home.refresh()
        })
    }

    function moveFolder(folder) {
        const parentEntry = folderEntries.find(e => e.folder.id === folder.parentId)
        const blocked = blockedBy([folder]).concat(parentEntry ? [parentEntry.folder.id] : [])
        folderPicker.pick(qsTr("Move “%1” into").arg(folder.name), qsTr("Move here"), folderEntries, blocked,
                          function(target) {
            // A folder only in the cloud moves there alone.
            if (home.isCloudOnlyFolder(folder)) {
                cloud.moved([], [folder], target)
            } else {
                const local = home.localFolderOf(target)
                if (!DraftManager.move([], [folder], local))
                    home.inform(qsTr("The folder could not be moved."))
                else
                    cloud.moved([], [folder], local)
            }
            home.refresh()
        })
    }

    function copyDrafts(drafts) {
        if (drafts.length === 0)
            return
        folderPicker.pick(qsTr("Copy %n draft(s) to", "", drafts.length), qsTr("Copy here"), folderEntries, [],
                          function(target) {
            home.runBusy(qsTr("Copying…"), function() {
                if (!DraftManager.copyDrafts(drafts, home.localFolderOf(target)))
                    home.inform(qsTr("The drafts could not be copied."))
                home.selecting = false
                home.refresh()
            })
        })
    }

    // Asks what becomes of the cloud copies of what goes to the recycle bin:
    // kept in the cloud (accept), or deleted there too.
    function askCloudCopies(title, text, remove) {
        messageDialog.choose(title, text, qsTr("Keep in the cloud"), function() { remove(false) },
                             qsTr("Delete from the cloud too"), function() { remove(true) })
    }

    function deleteDrafts(drafts) {
        if (drafts.length === 0)
            return
        const remove = function(cloudToo) {
            if (!DraftManager.remove(drafts, []))
                home.inform(qsTr("The drafts could not be moved to the recycle bin."))
            else
                cloud.removed(drafts, [], cloudToo)
            home.selecting = false
            home.refresh()
        }
        const inCloud = drafts.filter(d => cloud.draftRecord(d.id) !== null).length
        if (inCloud === 0) {
            remove(false)
            return
        }
        askCloudCopies(qsTr("Move to recycle bin"),
                       qsTr("%n of the drafts going to the recycle bin are also in your cloud. Keep their cloud copies, or delete them from the cloud as well? Deleted there, they are gone from your other devices too.", "", inCloud),
                       remove)
    }

    function deleteFolder(folder) {
        // Nothing of it is here: it goes from the cloud, with all it holds.
        if (isCloudOnlyFolder(folder)) {
            messageDialog.confirm(qsTr("Delete from the cloud"),
                                  qsTr("“%1” is only in your cloud. It is deleted there with everything in it, and so from your other devices too.").arg(folder.name),
                                  qsTr("Delete from the cloud"), function() {
                cloud.removed([], [folder], true)
                home.refresh()
            })
            return
        }
        // What it holds, read while it is still in its place.
        const inside = cloud.contentsOf([folder])
        const remove = function(cloudToo) {
            if (!DraftManager.removeFolder(folder))
                home.inform(qsTr("The folder could not be moved to the recycle bin."))
            else
                cloud.removed(inside.drafts, [folder].concat(inside.folders), cloudToo)
            home.refresh()
        }
        const title = qsTr("Move folder to recycle bin")
        const text = qsTr("“%1” and everything in it go to the recycle bin, where they can be recovered.").arg(folder.name)
        if (cloud.anyInCloud([], [folder]))
            askCloudCopies(title, text + "\n\n" + qsTr("It is also in your cloud. Keep the cloud copy, or delete it from the cloud as well? Deleted there, it is gone from your other devices too."), remove)
        else
            messageDialog.confirm(title, text, qsTr("Move to recycle bin"), function() { remove(false) })
    }

    function recoverItems(list) {
        if (list.length === 0)
            return
        if (!DraftManager.recover(draftsOf(list), foldersOf(list)))
            inform(qsTr("Some items could not be recovered."))
        selecting = false
        refresh()
    }

    function deleteForever(list) {
        if (list.length === 0)
            return
        messageDialog.confirm(qsTr("Delete for good"),
                              qsTr("%n item(s) will be removed from the disk. This cannot be undone.", "", list.length),
                              qsTr("Delete for good"), function() {
            home.runBusy(qsTr("Deleting…"), function() {
                if (!DraftManager.deleteFromDisk(home.draftsOf(list), home.foldersOf(list)))
                    home.inform(qsTr("Some items could not be deleted."))
                home.selecting = false
                home.refresh()
            })
        })
    }

    function emptyRecycleBin() {
        messageDialog.confirm(qsTr("Empty recycle bin"),
                              qsTr("Everything in the recycle bin will be removed from the disk. This cannot be undone."),
                              qsTr("Empty"), function() {
            home.runBusy(qsTr("Emptying the recycle bin…"), function() {
                if (!DraftManager.clearRecyclebin())
                    home.inform(qsTr("The recycle bin could not be emptied."))
                home.refresh()
            })
        })
    }

    function newFolder(parentFolder) {
        nameDialog.ask(qsTr("New folder"), qsTr("New folder"), function(name) {
            const folder = DraftManager.createFolder(name, home.localFolderOf(parentFolder))
            if (folder === null || folder.id.length === 0)
                home.inform(qsTr("The folder could not be made."))
            home.refresh()
        })
    }

    function showMenu(item, tile, x, y) {
        // Opened on the home, not on the tile: a reload of the list (a sync
        // ending meanwhile) replaces the tiles under an open menu.
        const at = tile.mapToItem(home, x, y)
        // The local actions have nothing to work on for a cloud-only draft.
        if (isCloudOnly(item)) {
            cloudMenu.target = item
            cloudMenu.popup(home, at.x, at.y)
            return
        }
        menuTarget = item
        const menu = inRecycleBin ? recycleMenu : draftMenu
        menu.popup(home, at.x, at.y)
    }

    property var menuTarget: null
    // How the menu's draft stands with the cloud, and its cloud record.
    readonly property var cloudStatus: menuTarget !== null && !menuTarget.isFolder && !inRecycleBin
                                       ? cloud.statusOf(menuTarget.id, menuTarget) : ({ kind: "" })
    readonly property var menuCloudRecord: cloudStatus.kind !== "" && cloud.revision >= 0
                                           ? CloudDraftImplManager.getCachedCloudDraft(menuTarget.id, false) : null

    // Runs fn on each draft the menu works on.
    function cloudEach(fn) {
        for (const draft of draftsOf(menuItems()))
            fn(draft)
    }

    function askTakeCloudVersion(draft) {
        messageDialog.confirm(qsTr("Get the cloud's version"),
                              qsTr("The version of “%1” in your cloud takes its place here. If it was changed here too, this computer's version is kept as a copy.").arg(draft.name),
                              qsTr("Get it"), function() { cloud.download(draft.id, draft, false, draft.name) })
    }

    function askSyncOff(draft) {
        messageDialog.confirm(qsTr("Stop syncing"),
                              qsTr("“%1” stays on this computer; its copy in your cloud is deleted.").arg(draft.name),
                              qsTr("Stop syncing"), function() { cloud.switchOff(draft) })
    }
    // The items an action from the menu works on: the selection when the
    // menu's item is part of it, else that item alone.
    function menuItems() {
        if (menuTarget === null)
            return []
        if (selecting && isSelected(menuTarget.id))
            return selectedItems()
        return [menuTarget]
    }

    NewDraftParamsModel { id: params; objectName: "newDraftParams" }
    DrawPath { id: paths }

    Image {
        id: probe
        visible: false
        asynchronous: false
        cache: false
        sourceSize: Qt.size(8, 8)
    }

    Shortcut {
        sequence: StandardKey.New
        onActivated: newCanvasDialog.open()
    }
    Shortcut {
        sequences: [StandardKey.Delete]
        enabled: home.selecting && home.selectedIds.length > 0 && !home.inRecycleBin
        onActivated: home.deleteDrafts(home.selectedItems())
    }
    Shortcut {
        sequence: "Esc"
        enabled: home.selecting
        onActivated: home.selecting = false
    }

    FolderColumn {
        id: folderColumn
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: KitTheme.unit * 60
        entries: home.folderEntries
        currentId: home.currentFolderId
        recycleBinChosen: home.inRecycleBin
        onFolderChosen: (folder) => home.chooseFolder(folder)
        onRecycleBinChosenByUser: home.chooseRecycleBin()
        onNewFolderAsked: (parentFolder) => home.newFolder(parentFolder)
        onRestoreAsked: {
            // Draft folders live in the drafts folder of the data root; a
            // draft lost from the list is most likely found there.
            const drafts = DraftEngineManager.getDraftsDirPath()
            if (drafts !== "")
                restoreFolderDialog.currentFolder = Qt.url("file://" + drafts)
            restoreFolderDialog.open()
        }
        onRenameFolderAsked: (folder) => home.renameItem(folder)
        onMoveFolderAsked: (folder) => home.moveFolder(folder)
        onDeleteFolderAsked: (folder) => home.deleteFolder(folder)
    }

    Rectangle {
        anchors.left: folderColumn.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: KitTheme.dividerColor
    }

    ColumnLayout {
        anchors.left: folderColumn.right
        anchors.leftMargin: 1
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        spacing: 0

        // The top bar: where the person is, and what can be started here.
        // Its own height keeps the covers below at one place whatever the
        // heights of its controls.
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: KitTheme.unit * 10
            Layout.margins: KitTheme.unit * 3
            spacing: KitTheme.unit * 2

            Text {
                objectName: "folderTitle"
                Layout.fillWidth: true
                text: home.folderTitle
                elide: Text.ElideRight
                color: KitTheme.textColor
                font.pixelSize: KitTheme.titlePixelSize
                font.bold: true
            }
            KitComboBox {
                id: sortBox
                objectName: "sortBox"
                Layout.preferredWidth: KitTheme.unit * 36
                model: [qsTr("Newest first"), qsTr("By name")]
                currentIndex: home.sortMode
                onActivated: (index) => {
                    home.sortMode = index
                    home.loadItems()
                }
            }
            HomeIconButton {
                objectName: "selectButton"
                iconName: "check"
                text: home.selecting ? qsTr("Done") : qsTr("Select")
                highlighted: home.selecting
                enabled: itemsModel.count > 0 || home.selecting
                onClicked: {
                    home.selecting = !home.selecting
                    home.selectedIds = []
                }
            }
            HomeIconButton {
                objectName: "emptyRecycleBinButton"
                visible: home.inRecycleBin
                enabled: itemsModel.count > 0
                iconName: "delete-forever"
                text: qsTr("Empty")
                danger: home.dangerColor
                onClicked: home.emptyRecycleBin()
            }
            Rectangle {
                implicitWidth: 1
                implicitHeight: KitTheme.unit * 6
                color: KitTheme.dividerColor
            }
            HomeIconButton {
                objectName: "marketButton"
                iconName: "market"
                tip: qsTr("Market: products and works")
                onClicked: FluRouter.navigate("/product/home", {})
            }
            HomeIconButton {
                objectName: "cloudDeskButton"
                iconName: "cloud"
                tip: qsTr("Cloud desk: your brushes, pictures and templates on the server")
                onClicked: deskOpener.open()
            }
            DeskOpener { id: deskOpener }
            HomeIconButton {
                objectName: "classroomButton"
                iconName: "course"
                tip: qsTr("Classroom: painting courses")
                onClicked: classroomOpener.open()
            }
            DeskOpener {
                id: classroomOpener
                source: "qrc:/course/ClassroomWindow.qml"
            }
            HomeIconButton {
                objectName: "importButton"
                iconName: "import"
                text: qsTr("Import")
                tip: qsTr("Make drafts from pictures, GIFs or draft packages")
                onClicked: importDialog.open()
            }
            HomeIconButton {
                objectName: "newCanvasButton"
                iconName: "new-canvas"
                text: qsTr("New canvas")
                highlighted: true
                onClicked: newCanvasDialog.open()
            }
            AccountButton { }
            HomeIconButton {
                objectName: "settingsButton"
                iconName: "settings"
                tip: qsTr("Settings")
                onClicked: home.settingsAsked()
            }
        }

        CloudBar {
            Layout.fillWidth: true
            Layout.leftMargin: KitTheme.unit * 3
            Layout.rightMargin: KitTheme.unit * 3
            Layout.bottomMargin: KitTheme.unit * 2
            sync: cloud
        }

        SetAsideEdits {
            Layout.fillWidth: true
            Layout.leftMargin: KitTheme.unit * 3
            Layout.rightMargin: KitTheme.unit * 3
            Layout.bottomMargin: KitTheme.unit * 2
            sync: cloud
        }

        HomeBanners {
            Layout.fillWidth: true
            Layout.leftMargin: KitTheme.unit * 3
            Layout.rightMargin: KitTheme.unit * 3
            Layout.bottomMargin: visible ? KitTheme.unit * 2 : 0
            Layout.preferredHeight: implicitHeight
            banners: home.banners
        }

        // What a selection can do, shown while selecting.
        Rectangle {
            objectName: "selectionBar"
            Layout.fillWidth: true
            Layout.leftMargin: KitTheme.unit * 3
            Layout.rightMargin: KitTheme.unit * 3
            visible: home.selecting
            implicitHeight: KitTheme.unit * 11
            radius: KitTheme.radius
            color: KitTheme.surfaceColor

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: KitTheme.unit * 3
                anchors.rightMargin: KitTheme.unit * 2
                spacing: KitTheme.unit * 2
                Text {
                    objectName: "selectionCount"
                    Layout.fillWidth: true
                    text: qsTr("%n selected", "", home.selectedIds.length)
                    elide: Text.ElideRight
                    color: KitTheme.textColor
                    font.pixelSize: KitTheme.fontPixelSize
                }
                HomeIconButton {
                    objectName: "selectAllButton"
                    text: home.selectedIds.length === itemsModel.count ? qsTr("Select none") : qsTr("Select all")
                    onClicked: home.selectedIds = home.selectedIds.length === itemsModel.count
                                                  ? [] : itemsModel.ids()
                }
                HomeIconButton {
                    objectName: "selectionMove"
                    visible: !home.inRecycleBin
                    enabled: home.selectedIds.length > 0
                    iconName: "folder-move"
                    text: qsTr("Move")
                    onClicked: home.moveDrafts(home.selectedItems())
                }
                HomeIconButton {
                    objectName: "selectionCopy"
                    visible: !home.inRecycleBin
                    enabled: home.selectedIds.length > 0
                    iconName: "copy"
                    text: qsTr("Copy")
                    onClicked: home.copyDrafts(home.selectedItems())
                }
                HomeIconButton {
                    objectName: "selectionDelete"
                    visible: !home.inRecycleBin
                    enabled: home.selectedIds.length > 0
                    iconName: "delete"
                    text: qsTr("Delete")
                    danger: home.dangerColor
                    onClicked: home.deleteDrafts(home.selectedItems())
                }
                HomeIconButton {
                    objectName: "selectionRecover"
                    visible: home.inRecycleBin
                    enabled: home.selectedIds.length > 0
                    iconName: "recover"
                    text: qsTr("Recover")
                    onClicked: home.recoverItems(home.selectedItems())
                }
                HomeIconButton {
                    objectName: "selectionDeleteForever"
                    visible: home.inRecycleBin
                    enabled: home.selectedIds.length > 0
                    iconName: "delete-forever"
                    text: qsTr("Delete for good")
                    danger: home.dangerColor
                    onClicked: home.deleteForever(home.selectedItems())
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The personal theme's picture behind the covers, softened so
            // their names stay readable.
            Image {
                objectName: "homeThemeBackground"
                anchors.fill: parent
                visible: source.toString() !== ""
                source: DrawThemeManager.backgroundSource
                fillMode: Image.PreserveAspectCrop
                opacity: 0.6
                clip: true
            }

            GridView {
                id: grid
                objectName: "draftGrid"
                anchors.fill: parent
                anchors.margins: KitTheme.unit
                clip: true
                model: itemsModel
                boundsBehavior: Flickable.StopAtBounds
                readonly property int columns: Math.max(1, Math.floor(width / (KitTheme.unit * 55)))
                cellWidth: Math.floor(width / columns)
                cellHeight: (cellWidth - KitTheme.unit * 10) * 3 / 4 + KitTheme.unit * 28
                ScrollBar.vertical: ScrollBar {}

                // A cell makes its cover over the next frames, a slice of a
                // frame at a time: a list that comes fills the grid at once,
                // and made in one go its covers held the window for longer
                // than a frame.
                delegate: Item {
                    id: coverCell
                    required property var modelData
                    required property int index
                    width: grid.cellWidth
                    height: grid.cellHeight
                    // A cell the grid lets go of (or a home that goes) stops
                    // making its cover: the window would go on with it in a
                    // context already gone, and complain.
                    Component.onDestruction: coverLoader.active = false

                    Loader {
                        id: coverLoader
                        anchors.fill: parent
                        asynchronous: true
                        sourceComponent: DraftCover {
                            id: coverTile
                            modelData: coverCell.modelData
                            index: coverCell.index
                            selecting: home.selecting
                            selected: home.isSelected(modelData.id)
                            coverSource: home.coverOf(modelData)
                            detailText: home.detailOf(modelData)
                            dateText: home.dateOf(modelData)
                            onActivated: {
                                if (home.inRecycleBin)
                                    home.showMenu(modelData, coverTile, width / 2, height / 2)
                                else
                                    home.openDraft(modelData)
                            }
                            onToggled: if (!home.isCloudOnly(modelData)) home.toggleSelected(modelData.id)
                            onMenuAsked: (x, y) => home.showMenu(modelData, coverTile, x, y)

                            CloudBadge {
                                x: KitTheme.unit * 5
                                y: KitTheme.unit * 5
                                status: home.inRecycleBin ? ({ kind: "", text: "", progress: -1 })
                                        : cloud.statusOf(coverTile.modelData.id,
                                                         home.isCloudOnly(coverTile.modelData) ? null : coverTile.modelData)
                            }
                        }
                    }
                }
            }

            Column {
                objectName: "emptyState"
                anchors.centerIn: parent
                width: Math.min(parent.width - KitTheme.unit * 16, KitTheme.unit * 110)
                visible: itemsModel.count === 0
                spacing: KitTheme.unit * 3
                HomeIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: KitTheme.unit * 12
                    height: width
                    name: home.inRecycleBin ? "recycle-bin" : "new-canvas"
                    color: KitTheme.disabledTextColor
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: KitTheme.secondaryTextColor
                    font.pixelSize: KitTheme.fontPixelSize
                    text: home.inRecycleBin
                          ? qsTr("The recycle bin is empty. Deleted drafts wait here until you delete them for good.")
                          : qsTr("No drafts here yet — make a new canvas or import a picture.")
                }
                KitButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: !home.inRecycleBin
                    highlighted: true
                    text: qsTr("New canvas")
                    onClicked: newCanvasDialog.open()
                }
            }
        }

        // Long work: what runs, and how far it got.
        Rectangle {
            objectName: "busyBar"
            Layout.fillWidth: true
            visible: home.busy
            implicitHeight: KitTheme.unit * 12
            color: KitTheme.appBarColor

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: KitTheme.unit * 4
                anchors.rightMargin: KitTheme.unit * 4
                spacing: KitTheme.unit * 3
                BusyIndicator {
                    objectName: "busyIndicator"
                    Layout.preferredWidth: KitTheme.unit * 8
                    Layout.preferredHeight: KitTheme.unit * 8
                    running: home.busy
                }
                Text {
                    text: home.busyText
                    elide: Text.ElideRight
                    color: KitTheme.textColor
                    font.pixelSize: KitTheme.fontPixelSize
                    Layout.maximumWidth: KitTheme.unit * 80
                }
                ProgressBar {
                    objectName: "progressBar"
                    Layout.fillWidth: true
                    from: 0
                    to: 1
                    indeterminate: home.progress < 0
                    value: Math.max(0, home.progress)
                }
            }
        }
    }

    KitMenu {
        id: draftMenu
        objectName: "draftMenu"
        MenuItem {
            objectName: "menuOpen"
            text: qsTr("Open")
            enabled: !home.selecting || home.menuItems().length === 1
            onTriggered: home.openDraft(home.menuTarget)
        }
        MenuItem {
            objectName: "menuRename"
            text: qsTr("Rename…")
            onTriggered: home.renameItem(home.menuTarget)
        }
        MenuSeparator {}
        MenuItem {
            objectName: "menuMove"
            text: qsTr("Move to folder…")
            onTriggered: home.moveDrafts(home.menuItems())
        }
        MenuItem {
            objectName: "menuCopy"
            text: qsTr("Copy to folder…")
            onTriggered: home.copyDrafts(home.menuItems())
        }
        MenuSeparator {}
        MenuItem {
            objectName: "menuDelete"
            text: qsTr("Move to recycle bin")
            onTriggered: home.deleteDrafts(home.menuItems())
        }
        // The rarer actions come last.
        MenuSeparator {}
        MenuItem {
            objectName: "menuTimeLapse"
            text: qsTr("Play the time-lapse")
            enabled: home.menuTarget !== null && !home.menuTarget.isFolder
                     && (!home.selecting || home.menuItems().length === 1)
            onTriggered: home.openTimeLapse(home.menuTarget)
        }
        MenuItem {
            objectName: "menuExport"
            text: qsTr("Export as draft package…")
            enabled: home.menuTarget !== null && home.draftsOf(home.menuItems()).length > 0
            onTriggered: home.askExportPackage(home.draftsOf(home.menuItems()))
        }
        MenuItem {
            objectName: "menuRepair"
            text: qsTr("Repair from the painting process…")
            enabled: home.menuTarget !== null && !home.menuTarget.isFolder
                     && (!home.selecting || home.menuItems().length === 1)
            onTriggered: home.askRepair(home.menuTarget)
        }
        MenuItem {
            objectName: "menuRescue"
            text: qsTr("Rescue a copy…")
            enabled: home.menuTarget !== null && !home.menuTarget.isFolder
                     && (!home.selecting || home.menuItems().length === 1)
            onTriggered: home.askRescue(home.menuTarget)
        }
        // The draft's cloud sync, for a signed-in user.
        MenuSeparator {
            visible: cloud.signedIn
            height: visible ? implicitHeight : 0
        }
        CloudMenuItem {
            objectName: "menuCloudUpload"
            shown: home.cloudStatus.kind !== "syncing"
            text: home.cloudStatus.kind === "" ? qsTr("Sync to the cloud") : qsTr("Upload now")
            onTriggered: home.cloudEach(d => cloud.upload(d))
        }
        CloudMenuItem {
            objectName: "menuCloudRetry"
            shown: home.cloudStatus.kind === "failed" || home.cloudStatus.kind === "conflict"
            text: qsTr("Retry sync")
            onTriggered: cloud.retry(home.menuTarget.id, home.menuTarget)
        }
        CloudMenuItem {
            objectName: "menuCloudCancel"
            shown: home.cloudStatus.kind === "syncing"
            text: qsTr("Cancel sync")
            onTriggered: cloud.cancel(home.menuTarget.id)
        }
        CloudMenuItem {
            objectName: "menuCloudTake"
            shown: home.menuCloudRecord !== null && home.menuCloudRecord.remoteDraftId > 0
                   && home.cloudStatus.kind !== "syncing"
            text: qsTr("Get the cloud's version")
            onTriggered: home.askTakeCloudVersion(home.menuTarget)
        }
        CloudMenuItem {
            objectName: "menuCloudOff"
            shown: home.cloudStatus.kind !== ""
            text: qsTr("Stop syncing…")
            onTriggered: home.askSyncOff(home.menuTarget)
        }
    }

    Menu {
        id: recycleMenu
        objectName: "recycleMenu"
        MenuItem {
            objectName: "menuRecover"
            text: qsTr("Recover")
            onTriggered: home.recoverItems(home.menuItems())
        }
        MenuItem {
            objectName: "menuDeleteForever"
            text: qsTr("Delete for good…")
            onTriggered: home.deleteForever(home.menuItems())
        }
    }

    CloudSync {
        id: cloud
        objectName: "cloudSync"
        screen: home
    }
    CloudDraftMenu {
        id: cloudMenu
        sync: cloud
    }

    NewCanvasDialog {
        id: newCanvasDialog
        onCreateRequested: (choice) => home.createCanvas(choice)
    }
    NameDialog { id: nameDialog }
    FolderPickerDialog { id: folderPicker }
    HomeMessageDialog { id: messageDialog }
    StartNotice { id: startNotice }
    RestoreDraftsDialog {
        id: restoreDialog
        onRestoreAsked: (paths) => home.restoreDrafts(paths)
    }
    KitFileDialog {
        id: restoreFolderDialog
        objectName: "restoreFolderDialog"
        title: qsTr("Choose the folder that holds the draft folders")
        fileMode: KitFileDialog.OpenFolder
        acceptLabel: qsTr("Look here")
        onAccepted: home.offerRestore(selectedFile)
    }
    KitExportNotice {
        id: exportNotice
        objectName: "exportNotice"
        z: 10
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: KitTheme.unit * 8
    }

    KitFileDialog {
        id: importDialog
        objectName: "importDialog"
        title: qsTr("Import")
        fileMode: KitFileDialog.OpenFiles
        acceptLabel: qsTr("Import")
        nameFilters: [qsTr("Pictures, PSDs, GIFs and draft packages (*.png *.jpg *.jpeg *.bmp *.webp *.psd *.gif *.orv)"),
                      qsTr("Pictures (*.png *.jpg *.jpeg *.bmp *.webp)"),
                      qsTr("Photoshop documents (*.psd)"),
                      qsTr("GIF animations (*.gif)"),
                      qsTr("Draft packages (*.orv)")]
        onAccepted: home.importFiles(selectedFiles)
    }

    KitFileDialog {
        id: exportDialog
        objectName: "exportPackageDialog"
        // The drafts the package will hold.
        property var drafts: []
        title: qsTr("Export as draft package")
        fileMode: KitFileDialog.SaveFile
        acceptLabel: qsTr("Export")
        defaultSuffix: "orv"
        nameFilters: [qsTr("Draft packages (*.orv)")]
        onAccepted: home.exportPackage(drafts, KitFiles.localPath(selectedFile))
    }
}
