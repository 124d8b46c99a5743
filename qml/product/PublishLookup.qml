import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import "ProductRecords.js" as Records

// One look-up of the publish panel: what the server lists (or finds for the
// words typed), a page at a time, each row ticked to send the work there.
// fetch(keyword, pageNo, callable) makes the server call.
ColumnLayout {
    id: lookup

    property var fetch: null
    property bool searchable: true
    property string placeholder
    property string emptyText
    // Whether several rows may be ticked, or one at most.
    property bool several: true

    property string keyword: ""
    property int pageNo: 1
    property bool hasMore: false
    property var rows: []
    property string problem: ""
    // Ticked rows by id, with their names for the summary.
    property var chosen: ({})
    readonly property var chosenIds: Object.keys(chosen).map(id => chosen[id].id)
    readonly property var chosenNames: Object.keys(chosen).map(id => chosen[id].name)
    // Each new listing outdates the answers still on their way.
    property int asked: 0

    spacing: KitTheme.unit * 2

    ServerCall { id: calls }

    function reload() {
        pageNo = 1
        rows = []
        load()
    }
    function load() {
        if (fetch === null)
            return
        problem = ""
        const ticket = ++asked
        const page = pageNo
        calls.send(c => lookup.fetch(lookup.keyword, page, c), (data, reply) => {
            if (ticket !== lookup.asked)
                return
            const list = Records.listOf(data).filter(r => r && r.id !== undefined && r.id !== null)
            lookup.rows = page === 1 ? list : lookup.rows.concat(list)
            lookup.hasMore = Records.hasMore(data, reply) && list.length > 0
        }, text => {
            if (ticket === lookup.asked)
                lookup.problem = text
        })
    }
    function search(text) {
        keyword = text.trim()
        reload()
    }
    function more() {
        pageNo += 1
        load()
    }
    function isChosen(row) { return chosen[String(row.id)] !== undefined }
    function toggle(row) {
        const key = String(row.id)
        const next = several ? Object.assign({}, chosen) : ({})
        if (chosen[key] !== undefined)
            delete next[key]
        else
            next[key] = { id: row.id, name: Records.title(row) }
        chosen = next
    }
    function clear() {
        chosen = ({})
        keyword = ""
        searchField.text = ""
    }

    RowLayout {
        Layout.fillWidth: true
        visible: lookup.searchable
        spacing: KitTheme.unit * 2
        KitTextField {
            id: searchField
            objectName: lookup.objectName + "Search"
            Layout.fillWidth: true
            placeholderText: lookup.placeholder
            color: KitTheme.textColor
            placeholderTextColor: KitTheme.secondaryTextColor
            font.pixelSize: KitTheme.fontPixelSize
            selectByMouse: true
            onAccepted: lookup.search(text)
            background: Rectangle {
                implicitHeight: KitTheme.unit * 8
                radius: KitTheme.radius
                color: KitTheme.inputColor
                border.width: 1
                border.color: searchField.activeFocus ? KitTheme.primaryColor : KitTheme.dividerColor
            }
        }
        KitButton {
            objectName: lookup.objectName + "SearchButton"
            text: qsTr("Search")
            onClicked: lookup.search(searchField.text)
        }
    }

    ListView {
        id: list
        objectName: lookup.objectName + "List"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: KitTheme.unit * 20
        clip: true
        model: lookup.rows
        spacing: KitTheme.unit
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            id: row
            required property var modelData
            required property int index
            readonly property bool ticked: lookup.isChosen(modelData)
            objectName: lookup.objectName + "Row_" + index
            width: list.width - KitTheme.unit * 3
            height: KitTheme.unit * 9
            radius: KitTheme.radius
            color: ticked ? KitTheme.selectionColor : rowArea.containsMouse ? KitTheme.hoverColor : KitTheme.inputColor
            border.width: ticked ? 1 : 0
            border.color: KitTheme.selectionBorderColor
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: KitTheme.unit * 3
                anchors.rightMargin: KitTheme.unit * 3
                spacing: KitTheme.unit * 2
                Rectangle {
                    Layout.preferredWidth: KitTheme.unit * 4
                    Layout.preferredHeight: KitTheme.unit * 4
                    radius: lookup.several ? 2 : width / 2
                    color: row.ticked ? KitTheme.primaryColor : "transparent"
                    border.width: row.ticked ? 0 : 1
                    border.color: KitTheme.borderColor
                    KitText {
                        anchors.centerIn: parent
                        visible: row.ticked
                        color: KitTheme.textOnPrimaryColor
                        font.pixelSize: KitTheme.smallPixelSize
                        text: "✓"
                    }
                }
                KitText {
                    Layout.fillWidth: true
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: Records.title(row.modelData)
                }
            }
            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: lookup.toggle(row.modelData)
            }
        }
        footer: Item {
            width: list.width
            height: lookup.hasMore ? KitTheme.unit * 11 : 0
            KitButton {
                objectName: lookup.objectName + "More"
                anchors.centerIn: parent
                visible: lookup.hasMore
                enabled: !calls.busy
                text: qsTr("Show more")
                onClicked: lookup.more()
            }
        }
        KitText {
            anchors.centerIn: parent
            width: parent.width - KitTheme.unit * 8
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            visible: lookup.rows.length === 0 && !calls.busy
            color: lookup.problem.length > 0 ? KitTheme.dangerColor : KitTheme.secondaryTextColor
            text: lookup.problem.length > 0 ? lookup.problem : lookup.emptyText
        }
        BusyIndicator {
            anchors.centerIn: parent
            running: calls.busy && lookup.rows.length === 0
            visible: running
        }
    }
}
