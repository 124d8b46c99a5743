import QtQuick
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "ConfigFile.js" as ConfigFile

// The painter's colour card: swatches kept across drafts and starts in the
// configuration folder's "colorCard" file. Clicking one paints with it;
// Add puts the colour in use on the card, Remove takes the chosen one off.
// A file that cannot be read is set aside as a backup, the card starts
// empty, and the panel says so.
ColumnLayout {
    id: card
    objectName: "colourCard"

    // The colour in use, which Add puts on the card.
    property color current: "#000000"
    property var colours: []
    property int chosenIndex: -1
    property string notice: ""

    readonly property string fileName: "colorCard"
    readonly property int limit: 64

    signal used(color colour)

    spacing: KitTheme.unit

    function hexOf(c) {
        return String(Qt.rgba(c.r, c.g, c.b, 1)).toUpperCase()
    }

    function load() {
        const read = ConfigFile.read(paths, fileName, "colours",
                                     c => ConfigFile.isColour(c) ? c.toUpperCase() : null, limit)
        colours = read.items.filter((c, i) => read.items.indexOf(c) === i)
        if (read.damaged)
            notice = qsTr("The colour card file could not be read. It was set aside and an empty card started.")
    }

    function save(list) {
        if (!ConfigFile.write(paths, fileName, "colours", list)) {
            notice = qsTr("The colour card could not be saved.")
            return false
        }
        colours = list
        notice = ""
        return true
    }

    function add() {
        const name = hexOf(current)
        const list = colours.filter(c => c !== name)
        list.push(name)
        if (list.length > limit) {
            notice = qsTr("The colour card is full: remove a colour first.")
            return
        }
        if (save(list))
            chosenIndex = list.length - 1
    }

    function remove() {
        if (chosenIndex < 0 || chosenIndex >= colours.length)
            return
        const list = colours.slice()
        list.splice(chosenIndex, 1)
        if (save(list))
            chosenIndex = -1
    }

    DrawPath {
        id: paths
    }

    Component.onCompleted: load()

    RowLayout {
        Layout.fillWidth: true
        spacing: KitTheme.unit * 2

        Text {
            Layout.fillWidth: true
            text: qsTr("Colour card")
            color: KitTheme.secondaryTextColor
            font.pixelSize: KitTheme.fontPixelSize - 2
        }

        KitButton {
            objectName: "colourCardAdd"
            text: qsTr("Add")
            onClicked: card.add()
        }

        KitButton {
            objectName: "colourCardRemove"
            text: qsTr("Remove")
            enabled: card.chosenIndex >= 0 && card.chosenIndex < card.colours.length
            onClicked: card.remove()
        }
    }

    Flow {
        Layout.fillWidth: true
        spacing: KitTheme.unit

        Repeater {
            model: card.colours

            ColourSwatch {
                required property string modelData
                required property int index
                objectName: "colourCard_" + index
                width: KitTheme.unit * 6
                height: KitTheme.unit * 6
                swatch: modelData
                tip: modelData
                chosen: card.chosenIndex === index
                onClicked: {
                    card.chosenIndex = index
                    card.used(Qt.color(modelData))
                }
            }
        }

        Text {
            visible: card.colours.length === 0
            text: qsTr("Add colours here to keep them for every draft.")
            color: KitTheme.disabledTextColor
            font.pixelSize: KitTheme.fontPixelSize - 2
        }
    }

    KitText {
        objectName: "colourCardNotice"
        Layout.fillWidth: true
        visible: card.notice.length > 0
        text: card.notice
        color: KitTheme.dangerColor
    }
}
