import "../component"

PlaceholderWindow {
    screenName: qsTr("Product")
}
