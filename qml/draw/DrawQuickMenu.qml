import QtQuick
import QtQuick.Controls
import OrvKit
import orvina 1.0
import "panels/ConfigFile.js" as ConfigFile

// The painter's quick menu: the actions and tools they chose, in their
// order, at the pointer where the middle button (a pen's second barrel
// button) was pressed on the canvas. The entries are kept in the
// configuration folder's "quick_menu.json"; the menu's last row edits them.
Popup {
    id: menu
    objectName: "quickMenu"

    // The tool bar's tools, which the menu offers too.
    property var tools: []
    property int currentToolId: -1

    signal actionChosen(string key)
    signal toolChosen(int toolId)
    // A kept menu that could not be read or saved, said to the painter.
    signal refused(string message)

    readonly property string fileName: "quick_menu.json"
    readonly property var actions: [
        { key: "undo", icon: "undo", label: qsTr("Undo") },
        { key: "redo", icon: "redo", label: qsTr("Redo") },
        { key: "save", icon: "save", label: qsTr("Save") },
        { key: "hidePanels", icon: "hide-panels", label: qsTr("Hide or show the panels") },
        { key: "resetView", icon: "reset-view", label: qsTr("Reset the view") },
        { key: "flipHorizontal", icon: "flip-horizontal", label: qsTr("Flip horizontally") }
    ]
    readonly property var catalogue: actions.concat(tools.map(t => ({
        key: "tool:" + t.icon, icon: t.icon, label: t.tip, toolId: t.toolId
    })))
    readonly property var defaults: ["undo", "redo", "tool:brush", "tool:eraser", "tool:eyedropper", "tool:hand"]
    // The chosen entries' keys, in order.
    property var entries: defaults
    readonly property var shownEntries: entries.map(k => entryOf(k)).filter(e => e !== null)

    parent: Overlay.overlay
    // Escape closes it.
    focus: true
    padding: KitTheme.unit
    width: KitTheme.unit * 64
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function entryOf(key) {
        return catalogue.find(e => e.key === key) || null
    }

    // Opens with its corner at the point of the window, kept inside it.
    function openAt(point) {
        const area = parent ? parent : null
        x = area ? Math.max(0, Math.min(point.x, area.width - width)) : point.x
        y = area ? Math.max(0, Math.min(point.y, area.height - implicitHeight)) : point.y
        open()
    }

    function run(entry) {
        close()
        if (entry.toolId !== undefined)
            toolChosen(entry.toolId)
        else
            actionChosen(entry.key)
    }

    // A file naming an entry twice or one the program does not offer is
    // set aside and the defaults are written in its place.
    function load() {
        // Never written: the menu the program comes with.
        if (!paths.fileExist(paths.getUserPath() + "/" + fileName))
            return
        const seen = {}
        const read = ConfigFile.read(paths, fileName, "entries", k => {
            if (typeof k !== "string" || entryOf(k) === null || seen[k])
                return null
            seen[k] = true
            return k
        }, catalogue.length)
        if (read.damaged) {
            entries = defaults
            ConfigFile.write(paths, fileName, "entries", entries)
            refused(qsTr("The quick menu's file could not be read. It was set aside and the quick menu starts as it comes."))
            return
        }
        entries = read.items
    }

    function editorRows() {
        const rest = catalogue.filter(e => entries.indexOf(e.key) < 0).map(e => ({ key: e.key, on: false }))
        return entries.map(k => ({ key: k, on: true })).concat(rest).map(r => {
            const e = entryOf(r.key)
            return { key: r.key, label: e.label, icon: e.icon, on: r.on }
        })
    }

    function store(list) {
        if (!ConfigFile.write(paths, fileName, "entries", list)) {
            editor.notice = qsTr("The quick menu could not be saved.")
            editor.rows = editorRows()
            return false
        }
        entries = list
        editor.notice = ""
        return true
    }

    function edit() {
        close()
        editor.notice = ""
        editor.rows = editorRows()
        editor.open()
    }

    // Read at the drawing screen's start.
    Component.onCompleted: load()

    DrawPath {
        id: paths
    }

    DrawListEditor {
        id: editor
        objectName: "quickMenuEditor"
        namePrefix: "quickMenuEditor"
        title: qsTr("Quick menu")
        onEdited: (rows) => menu.store(rows.filter(r => r.on).map(r => r.key))
        onResetAsked: {
            if (menu.store(menu.defaults))
                rows = menu.editorRows()
        }
    }

    background: Rectangle {
        radius: KitTheme.radius * 2
        color: KitTheme.surfaceColor
        border.width: 1
        border.color: KitTheme.dividerColor
    }

    contentItem: Column {
        Repeater {
            model: menu.shownEntries

            ItemDelegate {
                required property var modelData
                objectName: "quickMenu_" + modelData.key
                width: menu.availableWidth
                height: KitTheme.unit * 9
                highlighted: modelData.toolId !== undefined && modelData.toolId === menu.currentToolId
                focusPolicy: Qt.NoFocus
                leftPadding: KitTheme.unit * 3
                background: Rectangle {
                    radius: KitTheme.radius
                    color: parent.highlighted ? Qt.rgba(KitTheme.primaryColor.r, KitTheme.primaryColor.g, KitTheme.primaryColor.b, 0.25)
                         : parent.down ? KitTheme.pressedColor
                         : parent.hovered ? KitTheme.hoverColor : "transparent"
                }
                contentItem: Row {
                    spacing: KitTheme.unit * 3
                    KitIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: modelData.icon
                    }
                    KitText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.label
                    }
                }
                onClicked: menu.run(modelData)
            }
        }

        Rectangle {
            width: menu.availableWidth
            height: 1
            color: KitTheme.dividerColor
            visible: menu.shownEntries.length > 0
        }

        ItemDelegate {
            objectName: "quickMenuEdit"
            width: menu.availableWidth
            height: KitTheme.unit * 9
            focusPolicy: Qt.NoFocus
            leftPadding: KitTheme.unit * 3
            background: Rectangle {
                radius: KitTheme.radius
                color: parent.down ? KitTheme.pressedColor : parent.hovered ? KitTheme.hoverColor : "transparent"
            }
            contentItem: KitText {
                text: qsTr("Edit quick menu…")
                color: KitTheme.secondaryTextColor
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: menu.edit()
        }
    }
}
