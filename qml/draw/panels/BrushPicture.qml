import QtQuick
import OrvKit

// One picture the brush paints with (its tip or its texture), read from the
// screen picture the settings hand it; read again each time a new one
// arrives.
Item {
    id: picture

    // The picture holder and the name it is read under.
    property var provider: null
    property string providerName
    // False when the brush has no such picture: the text shows instead.
    property bool shown: false
    property string emptyText

    implicitWidth: KitTheme.unit * 32
    implicitHeight: KitTheme.unit * 32
    Component.onCompleted: reload()

    function reload() {
        image.source = ""
        if (shown)
            image.source = "image://" + providerName
    }
    onShownChanged: reload()

    Connections {
        target: picture.provider
        function onCallQmlRefeshImg() { picture.reload() }
    }

    // Tips are dark pictures: a light ground keeps them readable in the
    // dark theme.
    Rectangle {
        id: ground
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.height
        height: parent.height
        radius: KitTheme.radius
        color: KitTheme.checkerLightColor
        visible: picture.shown

        Image {
            id: image
            objectName: picture.objectName + "Image"
            anchors.fill: parent
            anchors.margins: KitTheme.unit
            fillMode: Image.PreserveAspectFit
            cache: false
        }
    }

    Text {
        anchors.centerIn: parent
        width: parent.width
        visible: !picture.shown
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        text: picture.emptyText
        color: KitTheme.secondaryTextColor
        font.pixelSize: KitTheme.fontPixelSize - 1
    }
}
