pragma Singleton
import QtQuick

// The one set of colours and sizes of the program, light and dark.
QtObject {
    id: theme

    property bool dark: true

    // Flips between the two sets; the caller keeps the choice.
    function toggle() {
        theme.dark = !theme.dark
    }

    // Accent: the one colour that says "active", "chosen", "go".
    readonly property color primaryColor: "#00A2FF"
    readonly property color primaryPressedColor: "#0086D4"
    readonly property color primaryHoverColor: "#33B5FF"
    readonly property color accentColor: primaryColor
    readonly property color textOnPrimaryColor: "#FFFFFF"

    // Surfaces, from the window down to the controls on a panel.
    readonly property color windowColor: dark ? "#1E1F22" : "#F4F5F7"
    readonly property color surfaceColor: dark ? "#2A2B2F" : "#FFFFFF"
    readonly property color panelColor: dark ? "#25262A" : "#FBFBFC"
    readonly property color panelHeaderColor: dark ? "#2E2F34" : "#EEF0F3"
    readonly property color inputColor: dark ? "#1A1B1E" : "#FFFFFF"
    readonly property color appBarColor: dark ? "#26272B" : "#E9EBEF"
    readonly property color toolTipColor: dark ? "#3A3B40" : "#2A2B2F"
    readonly property color toolTipTextColor: "#F4F5F7"
    // Around and under the canvas: neutral so it does not tint the picture.
    readonly property color canvasSurroundColor: dark ? "#3C3C3C" : "#D2D2D2"
    readonly property color checkerLightColor: "#FFFFFF"
    readonly property color checkerDarkColor: "#CCCCCC"
    // Dims what lies behind a dialog.
    readonly property color scrimColor: dark ? "#99000000" : "#66000000"
    readonly property color shadowColor: dark ? "#80000000" : "#33000000"

    // Text and icons.
    readonly property color textColor: dark ? "#E8E8EA" : "#1E1F22"
    readonly property color secondaryTextColor: dark ? "#A0A2A8" : "#5F6168"
    readonly property color disabledTextColor: dark ? "#5F6168" : "#A0A2A8"
    readonly property color iconColor: dark ? "#D0D1D5" : "#3A3B40"
    readonly property color linkColor: primaryColor

    // Lines, states and the chosen item.
    readonly property color dividerColor: dark ? "#3A3B40" : "#D5D7DC"
    readonly property color borderColor: dark ? "#46474D" : "#C4C7CE"
    readonly property color focusBorderColor: primaryColor
    readonly property color hoverColor: dark ? "#34353A" : "#DDE0E5"
    readonly property color pressedColor: dark ? "#3E3F45" : "#CDD1D8"
    readonly property color selectionColor: dark ? "#1F4E6E" : "#CCE9FB"
    readonly property color selectionBorderColor: primaryColor
    readonly property color closeHoverColor: "#E0443E"

    // Outcomes.
    readonly property color dangerColor: dark ? "#F0605A" : "#D93A34"
    readonly property color dangerPressedColor: dark ? "#D84A44" : "#B82E29"
    readonly property color warningColor: dark ? "#F2B84B" : "#B87800"
    readonly property color successColor: dark ? "#4CC38A" : "#1E8E57"
    readonly property color infoColor: primaryColor

    // Spacing and sizes follow a 4 px grid.
    readonly property int unit: 4
    readonly property int appBarHeight: 32
    readonly property int radius: 4
    readonly property int largeRadius: 8
    readonly property int iconSize: 20
    readonly property int smallIconSize: 16
    readonly property int controlHeight: 32
    readonly property int fontPixelSize: 14
    readonly property int smallPixelSize: 12
    readonly property int titlePixelSize: 18
    readonly property int headlinePixelSize: 22
    readonly property string fontFamily: "WenQuanYi Micro Hei"
}
