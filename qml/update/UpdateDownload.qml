import QtQuick
import orvina
import "UpdateInfo.js" as UpdateInfo
import "qrc:/js/Shown.js" as Shown

// Downloads an installer with its signature into the download folder and
// hands it to the update helper. A download cut short, by the user or the
// network, goes on where it stopped the next time.
QtObject {
    id: download

    // The installer's address.
    property string url
    // "idle", "downloading", "handing", "done", "cancelled" or "failed".
    property string phase: "idle"
    property real received: 0
    property real total: 0
    property string errorText: ""
    property string installerPath: ""

    readonly property bool busy: phase === "downloading" || phase === "handing"

    // The helper is ready and waits for the program to end.
    signal handedOver()

    property UpdateController controller: UpdateController {
        onInstallerStartFinished: (success, errorCode) => download.handOverDone(success, errorCode)
    }

    // While it lives the transfers run; destroying it stops them.
    property QtObject _transfer: null
    property bool _cancelled: false

    readonly property Component _transferComponent: Component { QtObject {} }
    readonly property Component _replyComponent: Component { NetworkCallable {} }

    function start() {
        if (busy)
            return
        errorText = ""
        if (!UpdateInfo.downloadable(url)) {
            fail(qsTr("The update's download address is not valid."))
            return
        }
        const folder = controller.getDownloadPath()
        if (folder === "") {
            fail(qsTr("There is no folder to download the update into. Check that the data folder can be written."))
            return
        }
        installerPath = folder + "/orvina_installer.exe"
        _cancelled = false
        _transfer = _transferComponent.createObject(download)
        received = 0
        total = 0
        phase = "downloading"
        fetch(url, installerPath, true, UpdateInfo.installerMaxBytes, function() {
            fetch(UpdateInfo.signatureUrl(url), installerPath + ".p7s", false, UpdateInfo.signatureMaxBytes, handOver)
        })
    }

    // Stops a running download; the part already here is kept.
    function cancel() {
        if (phase !== "downloading")
            return
        _cancelled = true
        _endTransfer()
    }

    function fetch(address, path, resumable, maxBytes, next) {
        const reply = _replyComponent.createObject(download)
        reply.downloadProgress.connect(function(recv, all) {
            // The signature's own progress would make the bar jump back.
            if (resumable) {
                received = recv
                total = all
            }
        })
        reply.success.connect(function() {
            if (_cancelled)
                phase = "cancelled"
            else if (phase === "downloading")
                next()
        })
        reply.error.connect(function(status, message) {
            if (_cancelled)
                phase = "cancelled"
            else
                fail(qsTr("The download failed: %1").arg(message !== "" ? Shown.text(message) : qsTr("HTTP status %1").arg(status)))
        })
        reply.finish.connect(function() { reply.destroy() })
        Network.get(address).toDownload(path, resumable)
            .setMaxBytes(maxBytes)
            .setRetry(3).setTimeout(60000).bind(_transfer).go(reply)
    }

    function handOver() {
        _endTransfer()
        phase = "handing"
        controller.startInstaller(installerPath)
    }

    function handOverDone(success, errorCode) {
        if (phase !== "handing")
            return
        if (success) {
            phase = "done"
            handedOver()
        } else {
            fail(helperMessage(errorCode))
        }
    }

    function helperMessage(errorCode) {
        if (errorCode === "ERROR:15")
            return qsTr("The downloaded installer is not signed by Orvina's publisher, so it was not started.")
        if (errorCode === "helper_missing")
            return qsTr("The update helper is missing from Orvina's folder. Please reinstall Orvina.")
        return qsTr("The update could not be started (%1).").arg(errorCode)
    }

    function fail(text) {
        _endTransfer()
        errorText = text
        phase = "failed"
    }

    function _endTransfer() {
        if (_transfer !== null) {
            _transfer.destroy()
            _transfer = null
        }
    }
}
