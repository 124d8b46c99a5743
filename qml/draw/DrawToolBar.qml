import QtQuick
import QtQuick.Controls
import OrvKit
import orvina 1.0
import "panels/ConfigFile.js" as ConfigFile
import "qrc:/js/ShortcutTexts.js" as ShortcutTexts

// The vertical bar of tools. The engine keeps the current tool; the bar
// shows the one it last reported and asks for another through toolChosen.
// The painter hides tools and orders them from the bar's context menu; the
// arrangement is kept in the configuration folder's "toolbar.json".
Rectangle {
    id: bar

    // The engine's current tool id; -1 before it reported one.
    property int currentToolId: -1
    signal toolChosen(int toolId)
    // A kept arrangement that could not be read or saved, said to the painter.
    signal refused(string message)

    readonly property string fileName: "toolbar.json"
    // The tools in the painter's order: { tool: icon, shown }.
    property var arrangement: defaultArrangement()
    readonly property var shownTools: arrangement.filter(a => a.shown).map(a => toolOf(a.tool))

    // The engine's tool ids (TOOL_ID) with our icons and the shortcut
    // actions that choose them; each tip names the action's keys as the
    // painter set them.
    readonly property var tools: [
        { icon: "brush", toolId: 2, action: "brush" },
        { icon: "eraser", toolId: 3, action: "eraser" },
        { icon: "smudge", toolId: 4, action: "smudge" },
        { icon: "liquefy", toolId: 11, action: "liquefy" },
        { icon: "select-rectangle", toolId: 9, action: "selection" },
        { icon: "transform", toolId: 15, action: "transform" },
        { icon: "fill", toolId: 5, action: "fill" },
        { icon: "gradient", toolId: 14, action: "gradient" },
        { icon: "shape-line", toolId: 10, action: "shapes" },
        { icon: "guides", toolId: 12, action: "guides" },
        { icon: "eyedropper", toolId: 6, action: "picker" },
        { icon: "hand", toolId: 0, action: "hand" },
        { icon: "rotate", toolId: 1, action: "rotate" },
        { icon: "zoom", toolId: 16, action: "zoom" },
        { icon: "leaf", toolId: 13, action: "lasso" },
        { icon: "text", toolId: 20, action: "text" }
    ].map(t => Object.assign(t, {
        tip: ShortcutTexts.withKeys(ShortcutTexts.label(t.action), ShortcutStore.shownKeys[t.action])
    }))

    function defaultArrangement() {
        return tools.map(t => ({ tool: t.icon, shown: true }))
    }

    function toolOf(name) {
        return tools.find(t => t.icon === name) || null
    }

    // A file that names a tool twice, an unknown one or hides them all is
    // set aside and the defaults are written in its place; tools it does
    // not name yet come last, shown.
    function load() {
        const seen = {}
        const read = ConfigFile.read(paths, fileName, "tools", e => {
            if (e === null || typeof e !== "object" || typeof e.tool !== "string" || typeof e.shown !== "boolean"
                    || toolOf(e.tool) === null || seen[e.tool])
                return null
            seen[e.tool] = true
            return { tool: e.tool, shown: e.shown }
        }, tools.length)
        let damaged = read.damaged
        if (!damaged && read.items.length > 0 && !read.items.some(a => a.shown)) {
            paths.backup(fileName, "damaged")
            damaged = true
        }
        if (damaged) {
            arrangement = defaultArrangement()
            ConfigFile.write(paths, fileName, "tools", arrangement)
            refused(qsTr("The tool bar's file could not be read. It was set aside and the tool bar starts as it comes."))
            return
        }
        arrangement = read.items.concat(tools.filter(t => !seen[t.icon]).map(t => ({ tool: t.icon, shown: true })))
    }

    function store(list) {
        if (!ConfigFile.write(paths, fileName, "tools", list)) {
            editor.notice = qsTr("The tool bar could not be saved.")
            editor.rows = editorRows()
            return false
        }
        arrangement = list
        editor.notice = ""
        return true
    }

    function editorRows() {
        return arrangement.map(a => ({ key: a.tool, label: toolOf(a.tool).tip, icon: a.tool, on: a.shown }))
    }

    function customize() {
        editor.notice = ""
        editor.rows = editorRows()
        editor.open()
    }

    Component.onCompleted: load()

    DrawPath {
        id: paths
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => barMenu.popup(bar, point.position.x, point.position.y)
    }

    KitMenu {
        id: barMenu
        objectName: "toolBarMenu"
        MenuItem {
            objectName: "toolBarCustomize"
            text: qsTr("Customize tool bar…")
            onTriggered: bar.customize()
        }
    }

    DrawListEditor {
        id: editor
        objectName: "toolBarEditor"
        namePrefix: "toolBarEditor"
        title: qsTr("Tool bar")
        leastOn: 1
        onEdited: (rows) => bar.store(rows.map(r => ({ tool: r.key, shown: r.on })))
        onResetAsked: {
            if (bar.store(bar.defaultArrangement()))
                rows = bar.editorRows()
        }
    }

    implicitWidth: column.implicitWidth + KitTheme.unit * 2
    implicitHeight: column.implicitHeight + KitTheme.unit * 2
    radius: KitTheme.radius * 2
    color: KitTheme.surfaceColor
    border.width: 1
    border.color: KitTheme.dividerColor

    Column {
        id: column
        anchors.centerIn: parent
        spacing: KitTheme.unit / 2

        Repeater {
            model: bar.shownTools
            DrawIconButton {
                required property var modelData
                objectName: "tool_" + modelData.icon
                iconName: modelData.icon
                toolTip: modelData.tip
                checked: bar.currentToolId === modelData.toolId
                onClicked: bar.toolChosen(modelData.toolId)
            }
        }
    }
}
