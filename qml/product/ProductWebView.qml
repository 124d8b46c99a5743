import QtQuick
import QtWebChannel
import ROvuZiv

// The program's web view on one market page; says when the page did not
// load. The page reaches the program through the page channel as the
// object "orvina": requestUpload(kind, config) asks for an upload (kind 1
// brushes, 2 pictures, 3 a template, 4 a video; config as the market's
// upload configuration) and answers the request's id; uploadProgress(id,
// percent) and uploadFinished(id, ok, keys as JSON text, message) follow.
// takeTemplate({url, sellerId, sellerNick, name}) hands over a bought
// template's package and answers the request's id; templateTaken(id, ok,
// message) follows. templatesPresent(ids) answers which of the given draft
// ids are on the home already. takeBrushes({url, name, leaf}) hands over a
// brush file of bought brushes and answers the request's id;
// brushesTaken(id, ok, message) follows.
Item {
    id: holder

    property alias url: web.url

    signal failed(string text)
    signal loadedPage()

    function reload() { web.reload() }

    QtObject {
        id: bridge
        WebChannel.id: "orvina"
        signal uploadProgress(int requestId, int percent)
        signal uploadFinished(int requestId, bool ok, string data, string message)
        signal templateTaken(int requestId, bool ok, string message)
        signal brushesTaken(int requestId, bool ok, string message)
        // The asking page is the one shown when the call arrives.
        function requestUpload(kind: int, config: var): int {
            return uploads.ask(kind, config, String(web.url))
        }
        function takeTemplate(config: var): int {
            return templates.take(config, String(web.url))
        }
        function templatesPresent(ids: var): var {
            return templates.present(ids, String(web.url))
        }
        function takeBrushes(config: var): int {
            return brushes.take(config, String(web.url))
        }
    }
    WebChannel {
        id: channel
        registeredObjects: [bridge]
    }

    WebEngineView {
        id: web
        objectName: "productWebView"
        anchors.fill: parent
        webChannel: channel
        onLoadingChanged: (request) => {
            if (request.status === WebEngineView.LoadFailedStatus)
                holder.failed(qsTr("The page could not be loaded. Check the network connection and try again."))
            else if (request.status === WebEngineView.LoadSucceededStatus)
                holder.loadedPage()
        }
    }

    PageTemplates {
        id: templates
        onTaken: (requestId, ok, message) => bridge.templateTaken(requestId, ok, message)
    }

    PageBrushes {
        id: brushes
        onTaken: (requestId, ok, message) => bridge.brushesTaken(requestId, ok, message)
    }

    PageUploads {
        id: uploads
        anchors.fill: parent
        onProgressed: (requestId, value) => bridge.uploadProgress(requestId, value)
        onFinished: (requestId, ok, data, message) => bridge.uploadFinished(requestId, ok, data, message)
    }
}
