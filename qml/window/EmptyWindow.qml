import "../component"

PlaceholderWindow {
    screenName: qsTr("Orvina")
}
