import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import orvina 1.0
import OrvKit
import "qrc:/js/Shown.js" as Shown

// The canvas papers: picking one lays it under the canvas at once, and the
// sliders change its strengths while they move (a paper without a setting
// has it at -1 and the slider is off). Closing keeps what was chosen.
Popup {
    id: popup

    property var selected: null
    property bool touched: false

    objectName: "layerPaperPopup"
    width: KitTheme.unit * 90
    height: KitTheme.unit * 110
    modal: true
    focus: true
    padding: KitTheme.unit * 3

    onOpened: {
        selected = null
        touched = false
        papers.loadData()
    }
    onClosed: {
        if (touched)
            DraftLayerManager.endBgPaper(true)
    }

    background: Rectangle {
        color: KitTheme.surfaceColor
        radius: KitTheme.radius
        border.width: 1
        border.color: KitTheme.dividerColor
    }

    BackGroundParamListModel {
        id: papers
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: KitTheme.unit * 2

        KitText {
            text: qsTr("Paper")
            font.pixelSize: KitTheme.titlePixelSize
        }

        GridView {
            id: grid
            objectName: "layerPaperGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            cellWidth: KitTheme.unit * 20
            cellHeight: KitTheme.unit * 22
            model: papers
            ScrollBar.vertical: ScrollBar {}

            delegate: Item {
                id: cell
                required property int index
                required property var qtObject
                required property int sourceIndex
                required property string iconPath
                required property string name
                readonly property bool current: sourceIndex === papers.currentIndex

                objectName: "layerPaper_" + index
                width: grid.cellWidth
                height: grid.cellHeight

                onCurrentChanged: if (current) popup.selected = qtObject
                Component.onCompleted: if (current) popup.selected = qtObject

                Rectangle {
                    anchors.fill: parent
                    anchors.margins: KitTheme.unit
                    radius: KitTheme.radius
                    color: cell.current ? KitTheme.pressedColor : "transparent"
                    border.width: cell.current ? 2 : 0
                    border.color: KitTheme.primaryColor

                    Column {
                        anchors.centerIn: parent
                        spacing: KitTheme.unit
                        Image {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: KitTheme.unit * 14
                            height: width
                            source: cell.iconPath
                        }
                        Text {
                            width: KitTheme.unit * 17
                            horizontalAlignment: Text.AlignHCenter
                            text: Shown.text(cell.name)
                            color: KitTheme.textColor
                            font.pixelSize: KitTheme.fontPixelSize - 2
                            elide: Text.ElideRight
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            if (cell.current)
                                return
                            popup.touched = true
                            papers.currentIndex = cell.sourceIndex
                        }
                    }
                }
            }
        }

        Repeater {
            model: [
                { key: "alphaPercent", label: qsTr("Strength") },
                { key: "lightPercent", label: qsTr("Light") },
                { key: "shadowPercent", label: qsTr("Shadow") },
                { key: "depositionPercent", label: qsTr("Deposit") },
                { key: "scalePercent", label: qsTr("Scale") }
            ]
            delegate: RowLayout {
                required property var modelData
                readonly property real stored: popup.selected ? popup.selected[modelData.key] : -1
                Layout.fillWidth: true
                spacing: KitTheme.unit * 2
                enabled: stored >= 0

                Text {
                    Layout.preferredWidth: KitTheme.unit * 18
                    text: modelData.label
                    color: KitTheme.textColor
                    font.pixelSize: KitTheme.fontPixelSize - 1
                    elide: Text.ElideRight
                }
                KitSlider {
                    objectName: "layerPaper_" + modelData.key
                    Layout.fillWidth: true
                    from: 0
                    to: 100
                    value: Math.max(0, stored * 100)
                    onMoved: {
                        if (!popup.selected)
                            return
                        popup.selected[modelData.key] = value / 100
                        popup.touched = true
                    }
                }
            }
        }

        KitButton {
            Layout.alignment: Qt.AlignRight
            text: qsTr("Done")
            highlighted: true
            onClicked: popup.close()
        }
    }
}
