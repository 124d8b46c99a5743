import QtQuick
import orvina 1.0

// Picture uploads into a desk folder through the program's upload manager,
// told as progress, a running flag and one report at the end. Only batches
// this window started are followed.
QtObject {
    id: uploads

    property bool mine: false
    property int failures: 0
    property string firstError: ""

    signal progress(int value)
    signal running(bool on)
    signal report(string text, bool isError)
    signal done()

    function pictures(folderId, paths) {
        if (paths.length === 0)
            return
        mine = true
        failures = 0
        firstError = ""
        running(true)
        progress(0)
        CloudDeskManager.startUploadImgFiles(2, folderId, paths)
    }
    function stop() {
        if (mine)
            CloudDeskManager.stop()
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
                uploads.firstError = text
        }
        function onSpaceNotEnough(msg) {
            if (uploads.mine)
                uploads.firstError = msg
        }
        function onRefused(reason) {
            if (!uploads.mine)
                return
            uploads.mine = false
            uploads.running(false)
            uploads.report(reason, true)
        }
        function onFinish(successCount, totalCount) {
            if (!uploads.mine)
                return
            uploads.mine = false
            uploads.running(false)
            if (successCount < totalCount || uploads.failures > 0)
                uploads.report(qsTr("%1 of %2 pictures uploaded. %3").arg(successCount).arg(totalCount)
                               .arg(uploads.firstError), true)
            else
                uploads.report(qsTr("%1 of %2 pictures uploaded.").arg(successCount).arg(totalCount), false)
            uploads.done()
        }
    }
}
