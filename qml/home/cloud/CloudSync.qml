import QtQuick
import orvina 1.0
import "qrc:/js/Shown.js" as Shown

// What the home knows and does about the signed-in user's cloud drafts: the
// sync state of each draft in words, the transfers a person starts from the
// draft menus, the fetch of the server's lists, and the notices the sync
// manager sends back. No picture of its own; the bar and the badges show it.
Item {
    id: cloud

    // The home screen: its refresh, its open and its messages.
    required property Item screen

    readonly property bool signedIn: UserHelper.isLogin
    // Grows with every change the manager reports, so that bindings that
    // ask the manager ask again.
    property int revision: 0
    // The list fetch: running, and what went wrong the last time.
    property bool fetching: false
    property string fetchError
    // The server's lists (and the space limits with them) arrived once.
    property bool listed: false
    // The cloud draft that opens once its download is in.
    property string openAfterDownload
    property string openAfterDownloadName
    // The cloud changes set aside (the manager's getSetAsideEdits).
    property var setAside: []
    // The last word of what the cloud did at the person's asking (an upload
    // in, copies deleted), shown in the bar for a while.
    property string notice
    // Transfers the person started here, by draft id, and whether they went up.
    property var transfers: ({})
    // Uploads the person asked for here, by draft id, until their result
    // comes (the transfer itself is forgotten once its state settles).
    property var askedUploads: ({})
    readonly property bool anyTransfer: Object.keys(transfers).length > 0

    // Sync states of the manager.
    readonly property int stateSyncing: 1
    readonly property int stateError: 3
    readonly property int errorConflict: 81
    readonly property int errorSpaceFull: 71

    visible: false

    function changed() {
        revision += 1
    }

    function readSetAside() {
        setAside = signedIn ? CloudDraftImplManager.getSetAsideEdits() : []
    }

    // The manager tells setAsideEditsChanged when either changes the list;
    // one that finds no such edit leaves it, and the list shown was old.
    function retrySetAside(id) {
        if (!CloudDraftImplManager.retrySetAsideEdit(id))
            readSetAside()
    }

    function discardSetAside(id) {
        // Discarding undoes the edit here: the home's items change back.
        if (CloudDraftImplManager.discardSetAsideEdit(id))
            screen.loadItems()
        else
            readSetAside()
    }

    // How a draft stands with the cloud: { kind, text, progress }, kind one
    // of "", "cloud", "waiting", "queued", "syncing", "synced", "newer",
    // "failed", "conflict"; a download the store does not answer is
    // "syncing" with stalled true. The local draft may be null (a cloud-only
    // draft).
    function statusOf(draftId, localDraft) {
        // Reading the revision ties the caller's binding to the manager's reports.
        if (!signedIn || !draftId || revision < 0)
            return { kind: "", text: "", progress: -1 }
        const record = CloudDraftImplManager.getCachedCloudDraft(draftId, false)
        // Taken, and waiting for a transfer worker another download holds.
        if (transfers[draftId] === false && CloudDraftImplManager.isDownloadWaiting(draftId))
            return { kind: "queued", progress: -1, text: qsTr("Waiting for another download to finish") }
        const state = CloudDraftImplManager.getCloudDraftState(draftId)
        if (state === stateSyncing) {
            const progress = CloudDraftImplManager.getCloudDraftSyncProgressV2(draftId)
            const down = transfers[draftId] === false || localDraft === null
            // Nothing has come for a while: said until bytes come again or
            // the download's deadline ends it.
            if (down && CloudDraftImplManager.isDownloadNotAnswering(draftId))
                return { kind: "syncing", stalled: true, progress: progress,
                         text: qsTr("Downloading… %1% The cloud is not answering; still trying.").arg(progress) }
            return { kind: "syncing", progress: progress,
                     text: down ? qsTr("Downloading… %1%").arg(progress) : qsTr("Uploading… %1%").arg(progress) }
        }
        if (state === stateError) {
            const error = CloudDraftImplManager.getCloudDraftSyncError(draftId)
            const code = error ? error.first : 0
            const message = error && error.second.length > 0 ? error.second : qsTr("The last sync failed.")
            if (code === errorConflict)
                return { kind: "conflict", progress: -1, text: qsTr("Conflict: %1").arg(Shown.text(message)) }
            return { kind: "failed", progress: -1, text: qsTr("Sync failed: %1").arg(Shown.text(message)) }
        }
        if (record === null)
            return { kind: "", text: "", progress: -1 }
        if (localDraft === null)
            return { kind: "cloud", progress: -1, text: qsTr("In the cloud") }
        if (record.uploadVersion > 0 || record.remoteDraftId === 0)
            return { kind: "waiting", progress: -1, text: qsTr("Waiting to sync") }
        if (record.localVersion > 0 && record.version !== record.localVersion)
            return { kind: "newer", progress: -1, text: qsTr("Newer in the cloud") }
        return { kind: "synced", progress: -1, text: qsTr("Synced") }
    }

    function isSyncOn(localDraft) {
        return signedIn && localDraft !== null && CloudDraftImplManager.getCachedCloudDraft(localDraft.id, false) !== null
    }

    function isBusy(draftId) {
        return signedIn && CloudDraftImplManager.getCloudDraftState(draftId) === stateSyncing
    }

    function remember(draftId, up) {
        const next = Object.assign({}, transfers)
        next[draftId] = up
        transfers = next
    }

    function askUpload(draftId, asked) {
        if ((draftId in askedUploads) === asked)
            return
        const next = Object.assign({}, askedUploads)
        if (asked)
            next[draftId] = true
        else
            delete next[draftId]
        askedUploads = next
    }

    function forget(draftId) {
        if (!(draftId in transfers))
            return
        const next = Object.assign({}, transfers)
        delete next[draftId]
        transfers = next
    }

    // Switches the draft's sync on when it is off, then sends it up.
    function upload(localDraft) {
        if (!signedIn || localDraft === null)
            return
        if (!CloudDraftImplManager.isSyncOpen(localDraft))
            CloudDraftImplManager.openSync(localDraft)
        remember(localDraft.id, true)
        askUpload(localDraft.id, true)
        CloudDraftImplManager.saveLocalDraftToCloud(localDraft)
        changed()
    }

    // Switches the draft's sync off: its cloud copy goes, the draft stays here.
    function switchOff(localDraft) {
        if (localDraft === null)
            return
        if (isBusy(localDraft.id))
            CloudDraftImplManager.cancelSaveLocalDraftToCloud(localDraft.id)
        CloudDraftImplManager.closeSync(localDraft)
        forget(localDraft.id)
        askUpload(localDraft.id, false)
        screen.loadItems()
        changed()
    }

    // Brings the cloud's version of a draft here. With a local draft whose
    // own changes would be lost, the manager keeps them as a copy.
    function download(draftId, localDraft, openWhenDone, name) {
        const record = CloudDraftImplManager.getCachedCloudDraft(draftId, false)
        if (record === null) {
            screen.inform(qsTr("This draft is no longer in your cloud."))
            return false
        }
        // Never uploaded: the server has nothing to give.
        if (record.remoteDraftId <= 0) {
            screen.inform(qsTr("“%1” has not reached the cloud yet, so there is nothing to download.").arg(name))
            return false
        }
        if (openWhenDone) {
            openAfterDownload = draftId
            openAfterDownloadName = name
        }
        remember(draftId, false)
        // A record already current asks for the files again: they are missing here.
        const force = record.version === record.localVersion
        CloudDraftImplManager.loadCloudDraftToLocal(localDraft, record, force)
        changed()
        return true
    }

    // Retries what failed. An upload that ended before its file tasks
    // existed starts again; other failures go to the manager's retry, which
    // runs the draft's failed tasks again (or the queued edits).
    function retry(draftId, localDraft) {
        const record = CloudDraftImplManager.getCachedCloudDraft(draftId, false)
        // A first upload that failed early loses its record with its tasks.
        const uploadPending = localDraft !== null && (record === null || record.uploadVersion > 0)
        if (uploadPending && !CloudDraftImplManager.isSaveLocalDraftToCloud(draftId)) {
            upload(localDraft)
            return
        }
        const up = localDraft !== null && transfers[draftId] !== false
        remember(draftId, up)
        if (up)
            askUpload(draftId, true)
        CloudDraftImplManager.restartErrorTask(draftId)
        changed()
    }

    function cancel(draftId) {
        if (transfers[draftId] === false || CloudDraftImplManager.getLocalDraftById(draftId) === null)
            CloudDraftImplManager.cancelLoadCloudDraftToLocal(draftId)
        else
            CloudDraftImplManager.cancelSaveLocalDraftToCloud(draftId)
        if (openAfterDownload === draftId)
            openAfterDownload = ""
        forget(draftId)
        askUpload(draftId, false)
        changed()
    }

    // ---- Folder and draft edits: the home changes its own drafts and
    // folders first, then these send the change to the user's cloud. ----

    readonly property string rootFolderId: "__root__"

    // The cloud record of a draft or folder here, null when it is not in
    // the user's cloud.
    function draftRecord(draftId) {
        return signedIn && draftId ? CloudDraftImplManager.getCachedCloudDraft(draftId, false) : null
    }

    function folderRecords() {
        return signedIn ? screen.toArray(CloudDraftImplManager.getCloudLocalDraftFolderList()) : []
    }

    function folderRecord(folderId, records) {
        return (records || folderRecords()).find(r => r.id === folderId) || null
    }

    // List entries of the drafts and folders that are in the cloud, as the
    // sync manager takes them.
    function cloudDraftEntries(drafts) {
        const records = drafts.map(d => draftRecord(d.id)).filter(r => r !== null)
        return records.length > 0 ? screen.toArray(CloudDraftImplManager.simpleMergeDraft(records)) : []
    }

    function cloudFolderEntries(folders, records) {
        const entries = []
        for (const folder of folders) {
            const record = folderRecord(folder.id, records)
            if (record === null)
                continue
            const entry = CloudDraftImplManager.switchLocalFolder(screen.isCloudOnlyFolder(folder) ? null : folder)
            entry.setCloudDraftFolder(record)
            entries.push(entry)
        }
        return entries
    }

    // The drafts and folders below the folders, all the way down.
    function contentsOf(folders) {
        const drafts = []
        const below = []
        const visit = (folder, depth) => {
            drafts.push(...screen.toArray(folder.getSubDrafts()))
            if (depth >= 16)
                return
            for (const sub of screen.toArray(folder.getSubFolders())) {
                below.push(sub)
                visit(sub, depth + 1)
            }
        }
        for (const folder of folders)
            visit(folder, 0)
        return { drafts: drafts, folders: below }
    }

    // What of the user's cloud is below the folders of the home's tree and
    // not on this computer: the folders, and the drafts in the folders and
    // in all below them.
    function cloudOnlyInside(folders) {
        const entries = screen.folderEntries
        const ids = []
        const below = []
        for (const folder of folders) {
            const start = entries.findIndex(e => e.folder.id === folder.id)
            if (start < 0)
                continue
            for (let i = start; i === start || (i < entries.length && entries[i].depth > entries[start].depth); ++i) {
                if (ids.indexOf(entries[i].folder.id) >= 0)
                    continue
                ids.push(entries[i].folder.id)
                if (i > start && entries[i].cloudOnly)
                    below.push(entries[i].folder)
            }
        }
        const drafts = []
        for (const id of ids) {
            for (const entry of screen.toArray(CloudDraftImplManager.getBeginDrafts(id, -1))) {
                if (entry.localDraft === null && entry.cloudDraft !== null)
                    drafts.push(entry)
            }
        }
        return { folders: below, drafts: drafts }
    }

    // Whether any of them is in the user's cloud.
    function anyInCloud(drafts, folders) {
        if (!signedIn)
            return false
        const records = folderRecords()
        const inside = contentsOf(folders)
        return drafts.concat(inside.drafts).some(d => draftRecord(d.id) !== null)
            || folders.concat(inside.folders).some(f => folderRecord(f.id, records) !== null)
    }

    function renamed(item, name) {
        if (!signedIn)
            return
        if (item.isFolder) {
            const record = folderRecord(item.id)
            if (record !== null)
                CloudDraftImplManager.renameCloudFolder(record, name)
        } else {
            const record = draftRecord(item.id)
            // The new title goes up with the draft.
            if (record !== null) {
                remember(item.id, true)
                CloudDraftImplManager.renameCloudDraft(record, item, name)
            }
        }
        changed()
    }

    // Moved here into the target folder: the cloud copies follow. The
    // target's folders the cloud does not have yet are made there first,
    // from the highest down.
    function moved(drafts, folders, target) {
        if (!signedIn)
            return
        const records = folderRecords()
        const draftsThere = cloudDraftEntries(drafts)
        const foldersThere = cloudFolderEntries(folders, records)
        if (draftsThere.length === 0 && foldersThere.length === 0)
            return
        const missing = []
        let folder = target
        for (let depth = 0; folder && folder.id !== rootFolderId && folder.id.length > 0 && depth < 32; ++depth) {
            if (folderRecord(folder.id, records) !== null)
                break
            missing.unshift(folder)
            const parentEntry = screen.folderEntries.find(e => e.folder.id === folder.parentId)
            folder = parentEntry ? parentEntry.folder : null
        }
        if (missing.length > 0)
            CloudDraftImplManager.saveLocalFoldersToCloud(missing)
        // The cloud's records name the top level with the empty id, as the
        // server's lists do: a folder only in the cloud is listed there so.
        CloudDraftImplManager.moveCloudDraftAndFoldersTo(draftsThere, foldersThere,
                                                         target.id === rootFolderId ? "" : target.id)
        changed()
    }

    // Gone to the recycle bin here: the drafts, and the folders with all
    // that was below them (contentsOf, read before they went). Their cloud
    // copies are deleted as well when the person asked so; otherwise they
    // stay in the cloud, no longer linked to the drafts here.
    function removed(drafts, folders, cloudToo) {
        if (!signedIn)
            return
        for (const draft of drafts)
            forget(draft.id)
        if (cloudToo) {
            // The server deletes what a folder holds with it; here too.
            const inside = cloudOnlyInside(folders)
            CloudDraftImplManager.deleteCloudDraft(cloudDraftEntries(drafts).concat(inside.drafts))
            CloudDraftImplManager.deleteCloudFolder(cloudFolderEntries(folders.concat(inside.folders), folderRecords()))
        } else {
            CloudDraftImplManager.clearCloudDraftFromDrafts(cloudDraftEntries(drafts))
        }
        changed()
    }

    // Asks the server for the user's cloud folders and drafts.
    function fetch() {
        // A sign-out lets the manager's listeners go: each fetch of a
        // signed-in user's lists puts the home's back (once).
        CloudDraftImplManager.addOnDraftEventListener(listener)
        if (!signedIn || CloudDraftImplManager.isSyncCloud())
            return
        fetching = true
        CloudDraftImplManager.getDraftAndFolders(listCall)
    }

    function fetchFailed(text) {
        fetchError = text.length > 0 ? qsTr("The cloud could not be reached (%1). Your drafts on this computer are safe.").arg(Shown.text(text))
                                     : qsTr("The cloud could not be reached. Your drafts on this computer are safe.")
    }

    function finishDownload(draftId) {
        forget(draftId)
        screen.refresh()
        if (openAfterDownload !== draftId)
            return
        openAfterDownload = ""
        const draft = DraftManager.getDraftById(draftId)
        if (draft === null)
            screen.inform(qsTr("“%1” was downloaded but could not be found among your drafts.").arg(openAfterDownloadName))
        else
            screen.openDraft(draft)
    }

    function failDownload(draftId, message) {
        if (openAfterDownload === draftId) {
            openAfterDownload = ""
            screen.inform(qsTr("“%1” could not be downloaded: %2").arg(openAfterDownloadName).arg(Shown.text(message)))
        }
        changed()
    }

    function tell(text) {
        notice = text
        noticeTimer.restart()
    }

    // The name the home knows a draft by, or its cloud title.
    function nameOf(draftId) {
        const draft = DraftManager.getDraftById(draftId)
        if (draft !== null && draft.name.length > 0)
            return draft.name
        const record = CloudDraftImplManager.getCachedCloudDraft(draftId, false)
        return record !== null ? record.title : ""
    }

    // The manager's upload results; records that come with them are not
    // read: one sent from a worker may be gone before the signal arrives.
    // Only an upload the person started here is told of; the cover tells
    // of the others.
    function uploaded(draftId) {
        const asked = draftId in askedUploads
        askUpload(draftId, false)
        forget(draftId)
        changed()
        if (asked)
            tell(qsTr("“%1” is in your cloud now.").arg(nameOf(draftId)))
    }

    function uploadFailed(draftId, code, error) {
        const asked = draftId in askedUploads
        askUpload(draftId, false)
        forget(draftId)
        changed()
        // A full cloud is told by its own notice.
        if (!asked || code === errorSpaceFull)
            return
        const reason = error.length > 0 ? Shown.text(error) : qsTr("The last sync failed.")
        screen.inform(qsTr("“%1” could not be uploaded: %2").arg(nameOf(draftId)).arg(reason))
    }

    // Another device changed a draft that was changed here too: the cloud's
    // version takes its place, this computer's edit lives on as a copy. The
    // records are the ones the manager keeps for the home, named by their
    // cloud titles, so a draft the home is not showing is told of as well.
    function tellConflict(records) {
        const names = []
        for (const record of screen.toArray(records)) {
            if (record && record.title.length > 0)
                names.push(record.title)
        }
        screen.refresh()
        if (names.length === 0)
            return
        screen.inform(qsTr("“%1” was changed on another device as well. The cloud's version takes its place here; your version is kept as a copy named “%1-副本”.").arg(names.join("”, “")))
    }

    // The server took the deletion of cloud copies the person asked for, or
    // the deletion was given up and the drafts are in the cloud again.
    function cloudCopiesDeleted(draftIds, success) {
        changed()
        screen.loadItems()
        tell(success ? qsTr("Deleted from your cloud.")
                     : qsTr("The drafts were not deleted from your cloud; they show here again."))
    }

    NetworkCallable {
        id: listCall
        // The manager has read the answer: success is a list taken, an
        // answer refused or a server's refusal comes as an error.
        onSuccess: (result) => {
            cloud.fetchError = ""
            cloud.listed = true
        }
        onError: (status, errorString, result) => cloud.fetchFailed(errorString)
        onFinish: {
            cloud.fetching = false
            cloud.changed()
            cloud.screen.loadItems()
        }
    }

    Connections {
        target: CloudDraftImplManager
        function onDraftSyncState(draftId, state) {
            if (state !== cloud.stateSyncing && cloud.openAfterDownload !== draftId)
                cloud.forget(draftId)
            cloud.changed()
        }
        function onDraftUploadProgressChanged(draftId) { cloud.changed() }
        function onSetAsideEditsChanged() { cloud.readSetAside() }
        function onCloudEditsChanged() { cloud.changed() }
        function onDraftTransferStateChanged(draftId, isUpload, state, msg) { cloud.changed() }
        function onRefreshDraftList() { cloud.screen.loadItems() }
        function onRemoveCloudDraft(draftId) { cloud.changed() }
        function onLoadSuccess(draftId) { cloud.finishDownload(draftId) }
        function onOnLoadError(draftId, code, msg) { cloud.failDownload(draftId, msg) }
        function onSaveError(draftId, code, error) { cloud.uploadFailed(draftId, code, error) }
        // A conflict took the local draft away; the record of the cloud's
        // version follows.
        function onRemoveLocalDraft(ids) { cloud.screen.refresh() }
        function onCloudDraftConflict(records) { cloud.tellConflict(records) }
        function onDeleteCloudDraftResult(draftIds, success) { cloud.cloudCopiesDeleted(draftIds, success) }
        function onCloudMemoryNotEnough() {
            cloud.screen.inform(qsTr("Your cloud space is full. Delete drafts from the cloud or switch their sync off to make room."))
        }
        function onSaveConflictChanged() {
            cloud.screen.refresh()
            cloud.screen.inform(qsTr("A draft was changed on another device while you changed it here. Your version is kept as a copy ending in “-副本” and uploaded; the cloud's version can be downloaded from the draft."))
        }
    }

    // The manager's upload successes come through a listener: its signal
    // shares its name with an invokable, which QML finds first.
    SimpleDraftEventListener {
        id: listener
        onSaveSuccess: (draftId, cloudDraft, newLocalDraft, syncCloudDraft) => cloud.uploaded(draftId)
    }

    Connections {
        target: UserHelper
        function onIsLoginChanged() {
            cloud.fetchError = ""
            cloud.notice = ""
            cloud.listed = false
            cloud.openAfterDownload = ""
            cloud.transfers = {}
            cloud.askedUploads = {}
            if (UserHelper.isLogin)
                cloud.fetch()
            cloud.readSetAside()
            cloud.changed()
        }
        // Signed in again after the session ran out: the lists are read
        // again, and what waited for the sign-in goes on.
        function onSessionRenewed() { cloud.fetch() }
    }

    Timer {
        id: noticeTimer
        interval: 8000
        onTriggered: cloud.notice = ""
    }

    // The progress of running transfers moves a file at a time; between
    // reports the badges are read again so that a slow file shows.
    Timer {
        interval: 1000
        repeat: true
        running: cloud.anyTransfer
        onTriggered: cloud.changed()
    }

    Component.onCompleted: {
        fetch()
        readSetAside()
    }
    Component.onDestruction: CloudDraftImplManager.removeOnDraftEventListener(listener)
}
