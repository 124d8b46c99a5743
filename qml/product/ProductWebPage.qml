import QtQuick
import QtQuick.Layouts
import OrvKit

// A web page of the market in the program's web view. Only web addresses
// are opened; the view is loaded when the page is shown, so the other
// pages need no web runtime.
Item {
    id: page

    property string url
    readonly property bool webAddress: /^https?:\/\/[^\s]+$/i.test(url)
    property string problem: ""

    Loader {
        id: view
        objectName: "productWebLoader"
        anchors.fill: parent
        active: page.webAddress
        visible: page.problem.length === 0
        source: "ProductWebView.qml"
        onStatusChanged: if (status === Loader.Error)
                             page.problem = qsTr("The web view is not available in this installation.")
        onLoaded: item.url = Qt.binding(() => page.url)
    }
    Connections {
        target: view.item
        ignoreUnknownSignals: true
        function onFailed(text) { page.problem = text }
        function onLoadedPage() { page.problem = "" }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - KitTheme.unit * 24
        visible: !page.webAddress || page.problem.length > 0
        spacing: KitTheme.unit * 3
        KitText {
            objectName: "productWebProblem"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pixelSize: KitTheme.titlePixelSize
            text: !page.webAddress ? qsTr("This page has no web address to open.") : page.problem
        }
        KitButton {
            objectName: "productWebRetry"
            Layout.alignment: Qt.AlignHCenter
            visible: page.webAddress && view.status === Loader.Ready
            text: qsTr("Try again")
            onClicked: {
                page.problem = ""
                view.item.reload()
            }
        }
    }
}
