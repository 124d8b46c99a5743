import QtQuick
import QtQuick.Layouts
import OrvKit
import "../home"

// Moves between the market's pages; back from a detail or a web page.
Rectangle {
    id: bar

    property string page
    property bool canGoBack: false

    signal pageChosen(string name)
    signal backAsked()

    readonly property var pages: [
        { name: "home", text: qsTr("Discover") },
        { name: "mine", text: qsTr("My uploads") },
        { name: "help", text: qsTr("Help") },
        { name: "guide", text: qsTr("Usage guide") }
    ]

    implicitHeight: KitTheme.unit * 12
    color: KitTheme.panelHeaderColor

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: KitTheme.unit * 3
        anchors.rightMargin: KitTheme.unit * 3
        spacing: KitTheme.unit * 2

        HomeIconButton {
            objectName: "productBackButton"
            visible: bar.canGoBack
            iconName: "back"
            text: qsTr("Back")
            onClicked: bar.backAsked()
        }
        Repeater {
            model: bar.pages
            KitButton {
                required property var modelData
                objectName: "productNav_" + modelData.name
                text: modelData.text
                highlighted: bar.page === modelData.name
                onClicked: bar.pageChosen(modelData.name)
            }
        }
        Item { Layout.fillWidth: true }
    }
}
