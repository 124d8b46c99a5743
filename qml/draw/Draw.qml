import "../component"

PlaceholderWindow {
    screenName: qsTr("Canvas")
}
