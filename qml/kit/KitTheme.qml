pragma Singleton
import QtQuick

// The one set of colours and sizes of the program, light and dark.
QtObject {
    property bool dark: true

    readonly property color primaryColor: "#00A2FF"
    readonly property color primaryPressedColor: "#0086D4"
    readonly property color windowColor: dark ? "#1E1F22" : "#F4F5F7"
    readonly property color surfaceColor: dark ? "#2A2B2F" : "#FFFFFF"
    readonly property color appBarColor: dark ? "#26272B" : "#E9EBEF"
    readonly property color textColor: dark ? "#E8E8EA" : "#1E1F22"
    readonly property color secondaryTextColor: dark ? "#A0A2A8" : "#5F6168"
    readonly property color disabledTextColor: dark ? "#5F6168" : "#A0A2A8"
    readonly property color dividerColor: dark ? "#3A3B40" : "#D5D7DC"
    readonly property color hoverColor: dark ? "#34353A" : "#DDE0E5"
    readonly property color pressedColor: dark ? "#3E3F45" : "#CDD1D8"
    readonly property color closeHoverColor: "#E0443E"

    // Spacing and sizes follow a 4 px grid.
    readonly property int unit: 4
    readonly property int appBarHeight: 32
    readonly property int radius: 4
    readonly property int fontPixelSize: 14
    readonly property int titlePixelSize: 18
}
