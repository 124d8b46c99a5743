import QtQuick
import QtQuick.Layouts
import OrvKit
import ROvuZiv

// A web page with a thin loading bar and, when the page cannot be shown, a
// message in its place with a way to try again.
Item {
    id: page

    readonly property alias view: web
    readonly property alias title: web.title
    readonly property bool loading: web.loading
    // Why the last load failed; empty while the page shows.
    property string failure: ""

    // What was asked for last, so that trying again asks for it anew.
    property var _last: null

    function open(address) {
        failure = ""
        _last = { address: address }
        web.url = address
    }

    function openHtml(html, baseUrl) {
        failure = ""
        _last = { html: html, baseUrl: baseUrl }
        web.loadHtml(html, baseUrl)
    }

    // A reload would show the failed page again; the page is asked for anew.
    function retry() {
        if (_last === null)
            return
        failure = ""
        if (_last.html !== undefined) {
            web.loadHtml(_last.html, _last.baseUrl)
        } else {
            web.url = "about:blank"
            web.url = _last.address
        }
    }

    WebEngineView {
        id: web
        objectName: "webView"
        anchors.fill: parent
        onLoadingChanged: (request) => {
            if (request.status === WebEngineView.LoadFailedStatus)
                page.failure = request.errorString !== "" ? request.errorString : qsTr("error %1").arg(request.errorCode)
            else if (request.status === WebEngineView.LoadSucceededStatus)
                page.failure = ""
        }
    }

    Rectangle {
        objectName: "webLoadingBar"
        anchors.top: parent.top
        anchors.left: parent.left
        height: KitTheme.unit / 2
        width: parent.width * web.loadProgress / 100
        visible: web.loading
        color: KitTheme.primaryColor
    }

    Rectangle {
        anchors.fill: parent
        visible: page.failure !== ""
        color: KitTheme.windowColor

        ColumnLayout {
            anchors.centerIn: parent
            width: Math.min(parent.width - KitTheme.unit * 12, KitTheme.unit * 110)
            spacing: KitTheme.unit * 3

            KitIcon {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: KitTheme.unit * 10
                Layout.preferredHeight: KitTheme.unit * 10
                name: "error"
                color: KitTheme.dangerColor
            }
            KitText {
                objectName: "webFailureTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: KitTheme.titlePixelSize
                text: qsTr("The page could not be loaded")
            }
            KitText {
                objectName: "webFailureMessage"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                color: KitTheme.secondaryTextColor
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                text: qsTr("Check the network connection and try again. (%1)").arg(page.failure)
            }
            KitButton {
                objectName: "webRetryButton"
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Try again")
                onClicked: page.retry()
            }
        }
    }
}
