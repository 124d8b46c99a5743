import "../component"

PlaceholderWindow {
    screenName: qsTr("Bind phone number")
}
