import QtQuick

// A top-level window of the program. The router opens it for a route and
// hands it the navigation argument.
Window {
    id: window

    // The route that opened the window; empty when opened otherwise.
    property string route
    // The argument of the latest navigation to this window.
    property var argument: ({})
    readonly property KitFramelessHelper framelessHelper: KitFramelessHelper {}
    default property alias content: body.data

    // What the screen's inputs are filled with.
    property color baseColor: KitTheme.windowColor
    // One of the program's main screens: it shares their one size and place
    // (KitMainPlace) instead of keeping its own.
    property bool sharesMainPlace: false
    // The window's last size and place while neither maximised nor minimised.
    property rect normalGeometry: Qt.rect(x, y, width, height)

    // Emitted after each navigation to the window with its argument.
    signal initArgument(var argument)
    // The title bar was pressed.
    signal appBarDown()
    // A mouse button was released anywhere in the window, whatever took the
    // press; screens close their pop-ups on it.
    signal globalClickRelese()

    // The stock controls of every screen take the theme's colours. Set on
    // the window, not on an item in it: pop-ups (menus, the lists of combo
    // boxes) take the palette of their window, and with the style's own
    // near-white for the row under the pointer, its text could not be read.
    // A list's row under the pointer or chosen takes the selection colour
    // with the text colour, readable in both sets.
    palette.window: KitTheme.surfaceColor
    palette.base: window.baseColor
    palette.alternateBase: KitTheme.surfaceColor
    palette.button: KitTheme.surfaceColor
    palette.brightText: KitTheme.textColor
    palette.highlight: KitTheme.selectionColor
    palette.highlightedText: KitTheme.textColor
    palette.light: KitTheme.hoverColor
    palette.midlight: KitTheme.hoverColor
    palette.mid: KitTheme.pressedColor
    palette.dark: KitTheme.primaryColor
    palette.toolTipBase: KitTheme.surfaceColor
    palette.toolTipText: KitTheme.textColor
    // Text is set group by group: a control that cannot act shows so, the
    // rows of menus among them (a colour set for every group at once would
    // also be the disabled one's).
    palette.active.windowText: KitTheme.textColor
    palette.inactive.windowText: KitTheme.textColor
    palette.disabled.windowText: KitTheme.disabledTextColor
    palette.active.text: KitTheme.textColor
    palette.inactive.text: KitTheme.textColor
    palette.disabled.text: KitTheme.disabledTextColor
    palette.active.buttonText: KitTheme.textColor
    palette.inactive.buttonText: KitTheme.textColor
    palette.disabled.buttonText: KitTheme.disabledTextColor
    color: KitTheme.windowColor
    flags: framelessHelper.useQtFrameless ? (Qt.Window | Qt.FramelessWindowHint) : Qt.Window

    property bool _shownOnce: false
    // While a main screen takes the shared place, its own moves are not news.
    property bool _takingPlace: false
    onVisibleChanged: {
        if (visible && sharesMainPlace) {
            _takingPlace = true
            KitMainPlace.take(window)
            _takingPlace = false
        }
        if (!visible || _shownOnce)
            return
        _shownOnce = true
        if (framelessHelper.startupOpacityEnabled)
            startupFade.start()
    }
    function _placeChanged() {
        if (visibility === Window.Windowed)
            normalGeometry = Qt.rect(x, y, width, height)
        if (sharesMainPlace && visible && !_takingPlace)
            KitMainPlace.keep(window)
    }
    Component.onCompleted: {
        if (sharesMainPlace) {
            _takingPlace = true
            KitMainPlace.take(window)
            _takingPlace = false
        }
    }
    onXChanged: _placeChanged()
    onYChanged: _placeChanged()
    onWidthChanged: _placeChanged()
    onHeightChanged: _placeChanged()
    onVisibilityChanged: _placeChanged()
    NumberAnimation {
        id: startupFade
        target: window
        property: "opacity"
        from: 0
        to: 1
        duration: 200
    }

    KitAppBar {
        id: appBar
        visible: window.framelessHelper.useQtFrameless
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        hostWindow: window
        helper: window.framelessHelper
        onBarPressed: window.appBarDown()
    }

    Item {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: appBar.visible ? appBar.bottom : parent.top
        anchors.bottom: parent.bottom
    }

    // Edges for resizing a frameless window; a framed one has the system's.
    Repeater {
        model: window.framelessHelper.useQtFrameless && window.visibility === Window.Windowed
               ? [Qt.LeftEdge, Qt.RightEdge, Qt.TopEdge, Qt.BottomEdge,
                  Qt.LeftEdge | Qt.TopEdge, Qt.RightEdge | Qt.TopEdge,
                  Qt.LeftEdge | Qt.BottomEdge, Qt.RightEdge | Qt.BottomEdge]
               : []
        MouseArea {
            required property int modelData
            readonly property int grip: KitTheme.unit
            readonly property bool atLeft: modelData & Qt.LeftEdge
            readonly property bool atRight: modelData & Qt.RightEdge
            readonly property bool atTop: modelData & Qt.TopEdge
            readonly property bool atBottom: modelData & Qt.BottomEdge
            x: atRight ? window.width - grip : 0
            y: atBottom ? window.height - grip : 0
            width: atLeft || atRight ? grip : window.width
            height: atTop || atBottom ? grip : window.height
            z: 1
            cursorShape: (atLeft && atTop) || (atRight && atBottom) ? Qt.SizeFDiagCursor
                       : (atRight && atTop) || (atLeft && atBottom) ? Qt.SizeBDiagCursor
                       : atLeft || atRight ? Qt.SizeHorCursor : Qt.SizeVerCursor
            onPressed: window.startSystemResize(modelData)
        }
    }

    // Sees every press and release without taking them from the items below.
    Item {
        anchors.fill: parent
        z: 2
        PointHandler {
            acceptedButtons: Qt.AllButtons
            onActiveChanged: if (!active) window.globalClickRelese()
        }
    }
}
