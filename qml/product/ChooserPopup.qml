import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit

// Picks things of the program's own for an upload: rows to tick, in groups
// under headers. show(title, rows, describe) opens it with rows of
// { header: text } or { key, label, detail, cover (a file path or ""),
// value }; describe(value), when given, returns { detail, cover } instead,
// asked only for the rows shown, once each. chosen(values) tells the values
// ticked, in the rows' order, when the person confirms.
Popup {
    id: chooser

    property string title
    property string emptyText
    // The text under the list, from the count ticked.
    property var countText: (n) => qsTr("%n chosen", "", n)
    property var rows: []
    property var ticked: ({})
    readonly property int tickedCount: Object.keys(ticked).length
    // The { detail, cover } of the row at an index: its own, or what
    // describe said of it, asked once (the answers are kept outside any
    // property, so keeping one changes no binding). The row is read from
    // rows itself: the list view's copy of a row does not hold the objects
    // a describe reads.
    property var detailsOf: (at) => rows[at]

    signal chosen(var values)

    function show(heading, list, describe) {
        title = heading
        ticked = ({})
        // No row is shown while the rows and how they are described change
        // together.
        rows = []
        if (describe) {
            const said = []
            detailsOf = (at) => said[at] !== undefined ? said[at] : (said[at] = describe(list[at].value))
        } else {
            detailsOf = (at) => list[at]
        }
        rows = list
        open()
    }
    function toggle(row) {
        const next = Object.assign({}, ticked)
        if (next[row.key] !== undefined)
            delete next[row.key]
        else
            next[row.key] = true
        ticked = next
    }
    function confirm() {
        const values = rows.filter(r => r.header === undefined && ticked[r.key] !== undefined).map(r => r.value)
        close()
        chosen(values)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - KitTheme.unit * 16 : 480, KitTheme.unit * 120)
    height: Math.min(parent ? parent.height - KitTheme.unit * 16 : 560, KitTheme.unit * 140)
    modal: true
    focus: true
    padding: KitTheme.unit * 5
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        color: KitTheme.surfaceColor
        radius: KitTheme.radius * 2
        border.width: 1
        border.color: KitTheme.dividerColor
    }

    contentItem: ColumnLayout {
        spacing: KitTheme.unit * 3
        KitText {
            Layout.fillWidth: true
            font.pixelSize: KitTheme.titlePixelSize
            font.bold: true
            text: chooser.title
        }
        ListView {
            id: list
            objectName: chooser.objectName + "List"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: chooser.rows
            ScrollBar.vertical: ScrollBar {}
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                readonly property bool isHeader: modelData.header !== undefined
                readonly property bool isTicked: !isHeader && chooser.ticked[modelData.key] !== undefined
                readonly property var details: isHeader ? ({}) : chooser.detailsOf(index)
                objectName: chooser.objectName + "Row_" + index
                width: list.width - KitTheme.unit * 3
                height: isHeader ? KitTheme.unit * 8 : (details.cover ? KitTheme.unit * 15 : KitTheme.unit * 9)
                KitText {
                    visible: row.isHeader
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: KitTheme.unit
                    color: KitTheme.secondaryTextColor
                    font.pixelSize: KitTheme.smallPixelSize
                    font.bold: true
                    textFormat: Text.PlainText
                    text: row.isHeader ? row.modelData.header : ""
                }
                Rectangle {
                    visible: !row.isHeader
                    anchors.fill: parent
                    anchors.bottomMargin: KitTheme.unit
                    radius: KitTheme.radius
                    color: row.isTicked ? KitTheme.selectionColor : rowArea.containsMouse ? KitTheme.hoverColor
                                                                                       : KitTheme.inputColor
                    border.width: row.isTicked ? 1 : 0
                    border.color: KitTheme.selectionBorderColor
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: KitTheme.unit * 3
                        anchors.rightMargin: KitTheme.unit * 3
                        spacing: KitTheme.unit * 2
                        Rectangle {
                            Layout.preferredWidth: KitTheme.unit * 4
                            Layout.preferredHeight: KitTheme.unit * 4
                            radius: 2
                            color: row.isTicked ? KitTheme.primaryColor : "transparent"
                            border.width: row.isTicked ? 0 : 1
                            border.color: KitTheme.borderColor
                            KitText {
                                anchors.centerIn: parent
                                visible: row.isTicked
                                color: KitTheme.textOnPrimaryColor
                                font.pixelSize: KitTheme.smallPixelSize
                                text: "✓"
                            }
                        }
                        Image {
                            visible: !row.isHeader && !!row.details.cover
                            Layout.preferredWidth: KitTheme.unit * 16
                            Layout.preferredHeight: KitTheme.unit * 12
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                            source: visible ? "file://" + row.details.cover : ""
                            sourceSize.width: width
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            KitText {
                                Layout.fillWidth: true
                                wrapMode: Text.NoWrap
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                text: row.isHeader ? "" : row.modelData.label
                            }
                            KitText {
                                Layout.fillWidth: true
                                visible: text.length > 0
                                wrapMode: Text.NoWrap
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                color: KitTheme.secondaryTextColor
                                font.pixelSize: KitTheme.smallPixelSize
                                text: row.isHeader || !row.details.detail ? "" : row.details.detail
                            }
                        }
                    }
                    MouseArea {
                        id: rowArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: chooser.toggle(row.modelData)
                    }
                }
            }
            KitText {
                anchors.centerIn: parent
                visible: chooser.rows.length === 0
                color: KitTheme.secondaryTextColor
                text: chooser.emptyText
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 2
            KitText {
                Layout.fillWidth: true
                color: KitTheme.secondaryTextColor
                text: chooser.countText(chooser.tickedCount)
            }
            KitButton {
                objectName: chooser.objectName + "Cancel"
                text: qsTr("Cancel")
                onClicked: chooser.close()
            }
            KitButton {
                objectName: chooser.objectName + "Ok"
                highlighted: true
                enabled: chooser.tickedCount > 0
                text: qsTr("Choose")
                onClicked: chooser.confirm()
            }
        }
    }
}
