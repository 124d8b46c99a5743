import QtQuick

Text {
    color: KitTheme.textColor
    font.pixelSize: KitTheme.fontPixelSize
    wrapMode: Text.Wrap
}
