import "../component"

PlaceholderWindow {
    screenName: qsTr("Web page")
}
