import QtQuick
import ROvuZiv

// The program's web view on one market page; says when the page did not
// load.
Item {
    id: holder

    property alias url: web.url

    signal failed(string text)
    signal loadedPage()

    function reload() { web.reload() }

    WebEngineView {
        id: web
        objectName: "productWebView"
        anchors.fill: parent
        onLoadingChanged: (request) => {
            if (request.status === WebEngineView.LoadFailedStatus)
                holder.failed(qsTr("The page could not be loaded. Check the network connection and try again."))
            else if (request.status === WebEngineView.LoadSucceededStatus)
                holder.loadedPage()
        }
    }
}
