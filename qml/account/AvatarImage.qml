import QtQuick
import Qt5Compat.GraphicalEffects
import OrvKit

// A round picture of the user, or the first letter of their name when there
// is no picture that can be shown.
Rectangle {
    id: avatar

    // A picture address (http(s) or a local file); object keys are not shown.
    property string source
    property string name

    readonly property bool showsPicture: picture.status === Image.Ready

    implicitWidth: KitTheme.unit * 8
    implicitHeight: implicitWidth
    radius: width / 2
    color: KitTheme.primaryColor

    Text {
        anchors.centerIn: parent
        visible: !avatar.showsPicture
        text: avatar.name.length > 0 ? avatar.name.charAt(0).toUpperCase() : "?"
        color: KitTheme.textOnPrimaryColor
        font.pixelSize: Math.max(KitTheme.smallPixelSize, Math.round(avatar.height * 0.45))
        font.bold: true
    }
    Image {
        id: picture
        objectName: "avatarPicture"
        anchors.fill: parent
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: false
        sourceSize.width: 300
        sourceSize.height: 300
        source: /^(https?:|file:)/.test(avatar.source) ? avatar.source : ""
        visible: false
    }
    // The picture cut to the circle.
    OpacityMask {
        anchors.fill: parent
        visible: avatar.showsPicture
        source: picture
        maskSource: Rectangle {
            width: avatar.width
            height: avatar.height
            radius: avatar.radius
            visible: false
        }
    }
}
