import QtQuick
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "ConfigFile.js" as ConfigFile

// The painter's own gradient maps, kept for every draft and start in the
// configuration folder's "gradientMap.json": Save keeps the two colours
// shown, a click on a kept map takes its colours, Remove drops the chosen
// one. A file that cannot be read is set aside and the list starts empty.
ColumnLayout {
    id: presets
    objectName: "gradientMapPresets"

    // The colours shown, dark end first, which Save keeps.
    property color dark: "#000000"
    property color light: "#FFFFFF"
    property var maps: []
    property int chosenIndex: -1
    property string notice: ""

    readonly property string fileName: "gradientMap.json"
    readonly property int limit: 32

    signal used(color dark, color light)

    spacing: KitTheme.unit

    function hexOf(c) {
        return String(Qt.rgba(c.r, c.g, c.b, 1)).toUpperCase()
    }

    function load() {
        const read = ConfigFile.read(paths, fileName, "maps", m => {
            if (m === null || typeof m !== "object" || !ConfigFile.isColour(m.dark) || !ConfigFile.isColour(m.light))
                return null
            return { dark: m.dark.toUpperCase(), light: m.light.toUpperCase() }
        }, limit)
        maps = read.items
        if (read.damaged)
            notice = qsTr("The gradient map file could not be read. It was set aside and an empty list started.")
    }

    function store(list) {
        if (!ConfigFile.write(paths, fileName, "maps", list)) {
            notice = qsTr("The gradient maps could not be saved.")
            return false
        }
        maps = list
        notice = ""
        return true
    }

    function save() {
        const map = { dark: hexOf(dark), light: hexOf(light) }
        const list = maps.filter(m => m.dark !== map.dark || m.light !== map.light)
        list.push(map)
        if (list.length > limit) {
            notice = qsTr("The list of gradient maps is full: remove one first.")
            return
        }
        if (store(list))
            chosenIndex = list.length - 1
    }

    function remove() {
        if (chosenIndex < 0 || chosenIndex >= maps.length)
            return
        const list = maps.slice()
        list.splice(chosenIndex, 1)
        if (store(list))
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
            text: qsTr("My gradient maps")
            color: KitTheme.secondaryTextColor
            font.pixelSize: KitTheme.fontPixelSize - 1
        }

        KitButton {
            objectName: "gradientMapSave"
            text: qsTr("Save")
            onClicked: presets.save()
        }

        KitButton {
            objectName: "gradientMapRemove"
            text: qsTr("Remove")
            enabled: presets.chosenIndex >= 0 && presets.chosenIndex < presets.maps.length
            onClicked: presets.remove()
        }
    }

    Flow {
        Layout.fillWidth: true
        spacing: KitTheme.unit

        Repeater {
            model: presets.maps

            Rectangle {
                required property var modelData
                required property int index
                objectName: "gradientMap_" + index
                width: KitTheme.unit * 14
                height: KitTheme.unit * 6
                radius: KitTheme.radius
                border.width: presets.chosenIndex === index ? 2 : 1
                border.color: presets.chosenIndex === index ? KitTheme.primaryColor : KitTheme.dividerColor
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: modelData.dark }
                    GradientStop { position: 1; color: modelData.light }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        presets.chosenIndex = index
                        presets.used(modelData.dark, modelData.light)
                    }
                }
            }
        }

        Text {
            visible: presets.maps.length === 0
            text: qsTr("Save a gradient to use it again in any draft.")
            color: KitTheme.disabledTextColor
            font.pixelSize: KitTheme.fontPixelSize - 2
        }
    }

    KitText {
        objectName: "gradientMapNotice"
        Layout.fillWidth: true
        visible: presets.notice.length > 0
        text: presets.notice
        color: KitTheme.dangerColor
    }
}
