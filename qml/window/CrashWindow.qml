import "../component"

PlaceholderWindow {
    screenName: qsTr("Crash report")
}
