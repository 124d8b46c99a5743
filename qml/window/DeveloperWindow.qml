import "../component"

PlaceholderWindow {
    screenName: qsTr("Developer options")
}
