import "../component"

PlaceholderWindow {
    screenName: qsTr("Painting replay")
}
