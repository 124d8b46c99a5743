import QtQuick
import QtQuick.Layouts
import OrvKit
import "../web"
import "../web/WebAddress.js" as WebAddress

// A web page inside Orvina, opened with {url, title}; a path is taken from
// Orvina's own web content.
KitWindow {
    id: window

    objectName: "webWindow"
    // The title the opener gave; the page's own title when none.
    property string givenTitle: ""
    property string address: ""
    // Set when the opener's address cannot be opened.
    property string refusal: ""

    width: 1024
    height: 720
    minimumWidth: 480
    minimumHeight: 360
    title: givenTitle !== "" ? givenTitle : page.title !== "" ? page.title : qsTr("Web page")
    framelessHelper.useQtFrameless: typeof SettingsHelper !== "undefined" && SettingsHelper !== null
                                    && typeof SettingsHelper.useQtFrameless === "function"
                                    ? SettingsHelper.useQtFrameless() : true

    onInitArgument: (argument) => {
        givenTitle = argument && argument.title ? String(argument.title) : ""
        const webBase = typeof AppInfo !== "undefined" && AppInfo !== null ? AppInfo.h5Url : ""
        address = WebAddress.resolve(argument ? argument.url : "", webBase)
        refusal = address === "" ? qsTr("This address cannot be opened here.") : ""
        if (address !== "")
            page.open(address)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: KitTheme.unit * 2
            spacing: KitTheme.unit

            KitIconButton {
                objectName: "webBackButton"
                iconName: "back"
                tip: qsTr("Back")
                enabled: page.view.canGoBack
                onClicked: page.view.goBack()
            }
            KitIconButton {
                objectName: "webForwardButton"
                iconName: "back"
                iconRotation: 180
                tip: qsTr("Forward")
                enabled: page.view.canGoForward
                onClicked: page.view.goForward()
            }
            KitIconButton {
                objectName: "webReloadButton"
                iconName: "loop"
                tip: qsTr("Reload")
                enabled: window.address !== ""
                onClicked: page.retry()
            }
            KitText {
                objectName: "webAddress"
                Layout.fillWidth: true
                wrapMode: Text.NoWrap
                elide: Text.ElideMiddle
                color: KitTheme.secondaryTextColor
                textFormat: Text.PlainText
                text: page.view.url.toString()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: KitTheme.dividerColor
        }

        WebPage {
            id: page
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: window.refusal === ""
        }
        KitText {
            objectName: "webRefusal"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: window.refusal !== ""
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: window.refusal
        }
    }
}
