import "../component"

PlaceholderWindow {
    screenName: qsTr("Course")
}
