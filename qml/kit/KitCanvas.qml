import QtQuick

// A canvas whose paint takes the theme's colours: no binding follows what a
// paint reads, so a theme switch asks for the paint again, or the drawing
// would keep the old set's colours until its next change.
Canvas {
    readonly property bool darkTheme: KitTheme.dark
    onDarkThemeChanged: requestPaint()
}
