import QtQuick
import QtQuick.Layouts
import OrvKit

// The maker's banners above the covers: one picture at a time, turning
// every few seconds; a click opens the banner's page in a web window. Hidden
// while there are none.
Item {
    id: strip

    // Each {id, image, title, link}, as the server's dictionary lists them.
    property var banners: []
    property int current: 0

    objectName: "homeBanners"
    visible: banners.length > 0
    implicitHeight: visible ? KitTheme.unit * 30 : 0
    clip: true

    onBannersChanged: current = 0

    function open(banner) {
        if (banner && typeof banner.link === "string" && banner.link !== "")
            FluRouter.navigate("/web", { url: banner.link, title: banner.title ? String(banner.title) : "" })
    }

    Timer {
        interval: 5000
        repeat: true
        running: strip.visible && strip.banners.length > 1
        onTriggered: strip.current = (strip.current + 1) % strip.banners.length
    }

    Rectangle {
        anchors.fill: parent
        radius: KitTheme.radius * 2
        color: KitTheme.surfaceColor
        border.width: 1
        border.color: KitTheme.dividerColor
    }

    Repeater {
        model: strip.banners
        delegate: Image {
            required property var modelData
            required property int index
            objectName: "homeBanner" + index
            anchors.fill: parent
            anchors.margins: 1
            visible: index === strip.current
            source: modelData && typeof modelData.image === "string" ? modelData.image : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: true
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 1
        height: KitTheme.unit * 8
        color: "#80000000"
        visible: titleText.text !== ""
        KitText {
            id: titleText
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: KitTheme.unit * 3
            anchors.right: parent.right
            anchors.rightMargin: KitTheme.unit * 3 + (dots.visible ? dots.width + KitTheme.unit * 3 : 0)
            elide: Text.ElideRight
            color: "white"
            text: {
                const b = strip.banners[strip.current]
                return b && b.title ? String(b.title) : ""
            }
        }
    }

    Row {
        id: dots
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: KitTheme.unit * 3
        spacing: KitTheme.unit * 2
        visible: strip.banners.length > 1
        Repeater {
            model: strip.banners.length
            delegate: Rectangle {
                required property int index
                width: KitTheme.unit * 2
                height: width
                radius: width / 2
                color: index === strip.current ? "white" : "#80FFFFFF"
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -KitTheme.unit
                    onClicked: strip.current = index
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        z: -1
        cursorShape: Qt.PointingHandCursor
        onClicked: strip.open(strip.banners[strip.current])
    }
}
