import "../component"

PlaceholderWindow {
    screenName: qsTr("Test")
}
