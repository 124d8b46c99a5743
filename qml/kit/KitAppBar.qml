import QtQuick

// The title bar a frameless KitWindow draws for itself.
Rectangle {
    id: bar

    required property Window hostWindow
    required property KitFramelessHelper helper
    signal barPressed()

    readonly property bool maximized: hostWindow.visibility === Window.Maximized

    height: KitTheme.appBarHeight
    color: KitTheme.appBarColor

    function toggleMaximized() {
        if (bar.maximized)
            bar.hostWindow.showNormal()
        else
            bar.hostWindow.showMaximized()
    }

    MouseArea {
        id: dragArea
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        property point pressPoint

        onPressed: (mouse) => {
            bar.barPressed()
            pressPoint = Qt.point(mouse.x, mouse.y)
            if (!bar.maximized)
                bar.hostWindow.startSystemMove()
        }
        onPositionChanged: (mouse) => {
            if (!pressed || !bar.maximized || !bar.helper.dragToRestoreEnabled)
                return
            // A short jitter while double-clicking must not restore the window.
            if (Math.abs(mouse.x - pressPoint.x) + Math.abs(mouse.y - pressPoint.y) < 8)
                return
            bar.hostWindow.showNormal()
            bar.hostWindow.startSystemMove()
        }
        onDoubleClicked: bar.toggleMaximized()
    }

    KitText {
        anchors.left: parent.left
        anchors.leftMargin: KitTheme.unit * 3
        anchors.right: buttons.left
        anchors.verticalCenter: parent.verticalCenter
        text: bar.hostWindow.title
        color: KitTheme.secondaryTextColor
        elide: Text.ElideRight
        wrapMode: Text.NoWrap
    }

    component CaptionButton: Rectangle {
        id: captionButton
        property color hoverColor: KitTheme.hoverColor
        signal clicked()
        width: KitTheme.unit * 11
        height: KitTheme.appBarHeight
        color: area.pressed ? KitTheme.pressedColor : area.containsMouse ? hoverColor : "transparent"
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            onClicked: captionButton.clicked()
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        height: parent.height

        CaptionButton {
            onClicked: bar.hostWindow.showMinimized()
            Rectangle {
                anchors.centerIn: parent
                width: 10; height: 1
                color: KitTheme.textColor
            }
        }
        CaptionButton {
            onClicked: bar.toggleMaximized()
            Rectangle {
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: bar.maximized ? 1 : 0
                anchors.verticalCenterOffset: bar.maximized ? -1 : 0
                width: bar.maximized ? 8 : 10; height: width
                color: "transparent"
                border.width: 1
                border.color: KitTheme.textColor
            }
            Rectangle {
                visible: bar.maximized
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: -1
                anchors.verticalCenterOffset: 1
                width: 8; height: 8
                color: parent.color
                border.width: 1
                border.color: KitTheme.textColor
            }
        }
        CaptionButton {
            hoverColor: KitTheme.closeHoverColor
            onClicked: bar.hostWindow.close()
            Repeater {
                model: [45, -45]
                Rectangle {
                    required property int modelData
                    anchors.centerIn: parent
                    width: 13; height: 1
                    rotation: modelData
                    antialiasing: true
                    color: KitTheme.textColor
                }
            }
        }
    }
}
