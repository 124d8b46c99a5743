import QtQuick
import orvina 1.0
import "qrc:/js/Shown.js" as Shown

// Uploads into a desk folder through the program's upload manager:
// pictures from the disk, brushes of the library (painting or leaf
// brushes) or drafts of the home, told as progress, a running flag and one
// report at the end. Only batches this window started are followed.
QtObject {
    id: uploads

    property bool mine: false
    property int failures: 0
    property string firstError: ""
    // What the running batch holds, for its report.
    property string what: ""

    signal progress(int value)
    signal running(bool on)
    signal report(string text, bool isError)
    signal done()

    function begin(kind) {
        mine = true
        failures = 0
        firstError = ""
        what = kind
        running(true)
        progress(0)
    }
    function pictures(folderId, paths) {
        if (paths.length === 0)
            return
        begin("pictures")
        CloudDeskManager.startUploadImgFiles(2, folderId, paths)
    }
    // cate 1: painting brushes, 5: leaf brushes.
    function brushes(cate, folderId, list) {
        if (list.length === 0)
            return
        begin("brushes")
        CloudDeskManager.startUploadBrushs(cate, folderId, list)
    }
    function drafts(folderId, list) {
        if (list.length === 0)
            return
        begin("drafts")
        CloudDeskManager.startUploadDrafts(3, folderId, list)
    }
    function stop() {
        if (mine)
            CloudDeskManager.stop()
    }
    function countText(done, total) {
        if (what === "brushes")
            return qsTr("%1 of %2 brushes uploaded.").arg(done).arg(total)
        if (what === "drafts")
            return qsTr("%1 of %2 drafts uploaded.").arg(done).arg(total)
        return qsTr("%1 of %2 pictures uploaded.").arg(done).arg(total)
    }

    property Connections manager: Connections {
        target: CloudDeskManager
        function onUploadProgress(value) {
            if (uploads.mine)
                uploads.progress(value)
        }
        function onError(index, text) {
            if (!uploads.mine)
                return
            uploads.failures += 1
            if (uploads.firstError.length === 0)
                uploads.firstError = Shown.text(text)
        }
        function onSpaceNotEnough(msg) {
            if (uploads.mine)
                uploads.firstError = Shown.text(msg)
        }
        function onRefused(reason) {
            if (!uploads.mine)
                return
            uploads.mine = false
            uploads.running(false)
            uploads.report(Shown.text(reason), true)
        }
        function onFinish(successCount, totalCount) {
            if (!uploads.mine)
                return
            uploads.mine = false
            uploads.running(false)
            if (successCount < totalCount || uploads.failures > 0)
                uploads.report(uploads.countText(successCount, totalCount) + " " + uploads.firstError, true)
            else
                uploads.report(uploads.countText(successCount, totalCount), false)
            uploads.done()
        }
    }
}
