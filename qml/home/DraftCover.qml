import QtQuick
import QtQuick.Controls
import OrvKit

// One tile of the cover grid: the cover in the canvas's shape, the name, the
// size and the date. A folder (only in the recycle bin) shows a folder sign.
Item {
    id: tile

    required property var modelData
    required property int index

    readonly property int captionPixelSize: 12
    readonly property color paperColor: "#FFFFFF"

    // Set by the grid.
    property bool selecting: false
    property bool selected: false
    property string coverSource
    property string detailText
    property string dateText

    readonly property bool isFolder: modelData.isFolder
    // A cloud entry names itself after its cloud record, which a refresh of
    // the lists updates under the same entry: read again when it does.
    readonly property string shownName: {
        const record = modelData.cloudDraft
        if (record)
            void record.title
        return modelData.name
    }
    readonly property real canvasRatio: !isFolder && modelData.canvasWidth > 0 && modelData.canvasHeight > 0
                                        ? modelData.canvasWidth / modelData.canvasHeight : 4 / 3

    signal activated()
    signal toggled()
    // Right click or long press; the point is in the tile.
    signal menuAsked(real x, real y)

    objectName: "draftCover_" + index

    Rectangle {
        id: card
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 2
        radius: KitTheme.radius * 2
        color: area.containsMouse ? KitTheme.hoverColor : KitTheme.surfaceColor
        border.width: tile.selected ? 2 : 1
        border.color: tile.selected ? KitTheme.primaryColor : KitTheme.dividerColor

        Item {
            id: coverBox
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: KitTheme.unit * 3
            height: width * 3 / 4

            // The canvas's outline, shown until (or instead of) the cover.
            Rectangle {
                anchors.centerIn: parent
                visible: !tile.isFolder && cover.status !== Image.Ready
                width: Math.min(parent.width, parent.height * tile.canvasRatio)
                height: width / tile.canvasRatio
                color: tile.paperColor
                border.width: 1
                border.color: KitTheme.dividerColor
            }
            Image {
                id: cover
                objectName: "coverImage"
                anchors.fill: parent
                visible: !tile.isFolder
                source: tile.isFolder ? "" : tile.coverSource
                sourceSize: Qt.size(width, height)
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                cache: false
            }
            // Made only for a folder: an icon costs a tinting effect, and a
            // grid of covers is made at once when a list comes.
            Loader {
                anchors.centerIn: parent
                active: tile.isFolder
                width: parent.height / 2
                height: width
                sourceComponent: HomeIcon {
                    name: "folder"
                    color: KitTheme.secondaryTextColor
                }
            }
            BusyIndicator {
                anchors.centerIn: parent
                width: KitTheme.unit * 8
                height: width
                running: cover.status === Image.Loading
                visible: running
            }
        }

        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: coverBox.bottom
            anchors.margins: KitTheme.unit * 3
            spacing: KitTheme.unit

            Text {
                objectName: "coverName"
                width: parent.width
                text: tile.shownName
                color: KitTheme.textColor
                font.pixelSize: KitTheme.fontPixelSize
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                text: tile.detailText
                color: KitTheme.secondaryTextColor
                font.pixelSize: tile.captionPixelSize
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                text: tile.dateText
                color: KitTheme.secondaryTextColor
                font.pixelSize: tile.captionPixelSize
                elide: Text.ElideRight
            }
        }

        Rectangle {
            objectName: "coverCheck"
            visible: tile.selecting
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: KitTheme.unit * 2
            width: KitTheme.unit * 6
            height: width
            radius: width / 2
            color: tile.selected ? KitTheme.primaryColor : KitTheme.surfaceColor
            border.width: tile.selected ? 0 : 1
            border.color: KitTheme.secondaryTextColor
            Loader {
                anchors.centerIn: parent
                active: tile.selected
                width: KitTheme.unit * 4
                height: width
                sourceComponent: HomeIcon {
                    name: "check"
                    color: "#FFFFFF"
                }
            }
        }
    }

    MouseArea {
        id: area
        anchors.fill: card
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        pressAndHoldInterval: 600
        property bool held: false
        // A press of a real mouse (not a touch's or a pen's), and one held
        // as long: a click, taken when it ends.
        property bool byMouse: false
        property bool mouseHeld: false
        function clickedBy(button) {
            if (button === Qt.RightButton)
                tile.menuAsked(mouseX + card.x, mouseY + card.y)
            else if (tile.selecting)
                tile.toggled()
            else
                tile.activated()
        }
        onPressed: (mouse) => {
            held = false
            mouseHeld = false
            byMouse = mouse.source === Qt.MouseEventNotSynthesized
        }
        // A touch's or a pen's long press. A mouse has its right button, and
        // a click a busy program takes late is no long press.
        onPressAndHold: (mouse) => {
            if (byMouse) {
                mouseHeld = true
                return
            }
            held = true
            tile.menuAsked(mouse.x + card.x, mouse.y + card.y)
        }
        onReleased: (mouse) => {
            if (mouseHeld && containsMouse)
                clickedBy(mouse.button)
            mouseHeld = false
        }
        onClicked: (mouse) => {
            if (!held)
                clickedBy(mouse.button)
        }
    }
}
