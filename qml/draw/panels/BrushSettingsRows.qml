import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit

// Titled groups of a brush's settings, one row per setting. Each row reads
// the brush itself and writes a person's change straight back to it.
//
// A row is { kind, prop, text } with kind "slider" (from, to, step, format:
// "percent", "degrees", "plain" or "whole"), "switch" (invert: the switch
// shows the opposite of the value) or "blend" (table: a list of
// { name, id }). A group is { title, rows }.
ColumnLayout {
    id: rows

    property var brush: null
    property var groups: []
    // Bumped by the owner when the engine changed the brush behind its
    // properties: every row reads its value again.
    property int revision: 0

    signal changed()

    spacing: KitTheme.unit

    function shown(format, v) {
        switch (format) {
        case "degrees": return Math.round(v) + "°"
        case "plain": return v.toFixed(1)
        case "whole": return String(Math.round(v))
        default: return Math.round(v * 100) + "%"
        }
    }

    Repeater {
        model: rows.groups

        ColumnLayout {
            id: group
            required property var modelData
            Layout.fillWidth: true
            spacing: KitTheme.unit

            Text {
                Layout.topMargin: KitTheme.unit * 2
                text: group.modelData.title
                color: KitTheme.textColor
                font.pixelSize: KitTheme.fontPixelSize - 1
                font.bold: true
            }

            Repeater {
                model: group.modelData.rows

                Loader {
                    id: entry
                    required property var modelData
                    readonly property var value: (rows.revision, rows.brush ? rows.brush[modelData.prop] : 0)
                    objectName: "brushSetting_" + modelData.prop
                    Layout.fillWidth: true
                    // Only the control the row needs is made.
                    sourceComponent: modelData.kind === "slider" ? sliderRow
                                   : modelData.kind === "switch" ? switchRow : blendRow

                    function write(v) {
                        if (!rows.brush)
                            return
                        rows.brush[modelData.prop] = v
                        rows.changed()
                    }

                    Component {
                        id: sliderRow
                        BrushSlider {
                            enabled: rows.brush !== null
                            text: entry.modelData.text
                            from: entry.modelData.from !== undefined ? entry.modelData.from : 0
                            to: entry.modelData.to !== undefined ? entry.modelData.to : 1
                            stepSize: entry.modelData.step !== undefined ? entry.modelData.step : 0
                            format: function (v) { return rows.shown(entry.modelData.format, v) }
                            value: Number(entry.value)
                            onMoved: (v) => entry.write(v)
                        }
                    }

                    Component {
                        id: switchRow
                        RowLayout {
                            spacing: KitTheme.unit * 2

                            Text {
                                Layout.fillWidth: true
                                text: entry.modelData.text
                                color: KitTheme.textColor
                                font.pixelSize: KitTheme.fontPixelSize - 1
                                elide: Text.ElideRight
                            }

                            KitSwitch {
                                objectName: "brushSwitch_" + entry.modelData.prop
                                enabled: rows.brush !== null
                                padding: 0
                                checked: Boolean(entry.value) !== Boolean(entry.modelData.invert)
                                onToggled: entry.write(checked !== Boolean(entry.modelData.invert))
                            }
                        }
                    }

                    Component {
                        id: blendRow
                        RowLayout {
                            spacing: KitTheme.unit * 2

                            Text {
                                text: entry.modelData.text
                                color: KitTheme.secondaryTextColor
                                font.pixelSize: KitTheme.fontPixelSize - 2
                            }

                            KitComboBox {
                                readonly property var table: entry.modelData.table !== undefined
                                                             ? entry.modelData.table : []
                                Layout.fillWidth: true
                                enabled: rows.brush !== null
                                model: table.map(m => m.name)
                                currentIndex: {
                                    const id = Number(entry.value)
                                    for (let i = 0; i < table.length; ++i) {
                                        if (table[i].id === id)
                                            return i
                                    }
                                    return 0
                                }
                                onActivated: (index) => entry.write(table[index].id)
                            }
                        }
                    }
                }
            }
        }
    }
}
