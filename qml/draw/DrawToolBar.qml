import QtQuick
import QtQuick.Controls
import OrvKit

// The vertical bar of tools. The engine keeps the current tool; the bar
// shows the one it last reported and asks for another through toolChosen.
Rectangle {
    id: bar

    // The engine's current tool id; -1 before it reported one.
    property int currentToolId: -1
    signal toolChosen(int toolId)

    // The engine's tool ids (TOOL_ID) with our icons.
    readonly property var tools: [
        { icon: "brush", toolId: 2, tip: qsTr("Brush (B)") },
        { icon: "eraser", toolId: 3, tip: qsTr("Eraser (E)") },
        { icon: "smudge", toolId: 4, tip: qsTr("Smudge") },
        { icon: "liquefy", toolId: 11, tip: qsTr("Liquefy") },
        { icon: "select-rectangle", toolId: 9, tip: qsTr("Selection (M)") },
        { icon: "transform", toolId: 15, tip: qsTr("Transform (T)") },
        { icon: "fill", toolId: 5, tip: qsTr("Fill (G)") },
        { icon: "gradient", toolId: 14, tip: qsTr("Gradient") },
        { icon: "shape-line", toolId: 10, tip: qsTr("Shapes (U)") },
        { icon: "guides", toolId: 12, tip: qsTr("Perspective guides") },
        { icon: "eyedropper", toolId: 6, tip: qsTr("Colour picker (I)") },
        { icon: "hand", toolId: 0, tip: qsTr("Hand (H)") },
        { icon: "rotate", toolId: 1, tip: qsTr("Rotate view (R)") },
        { icon: "zoom", toolId: 16, tip: qsTr("Zoom (Z)") },
        { icon: "leaf", toolId: 13, tip: qsTr("Lasso fill") },
        { icon: "text", toolId: 20, tip: qsTr("Text") }
    ]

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
            model: bar.tools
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
