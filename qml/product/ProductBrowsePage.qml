import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "../home"
import "ProductRecords.js" as Records

// The market's front: what the server recommends, or what a search found,
// as a grid of products. A product opens its detail.
Item {
    id: browse

    property var products: []
    property string keyword: ""
    property int pageNo: 1
    property bool hasMore: false
    property string problem: ""

    signal productChosen(var product)

    ProductController { id: api }
    ServerCall { id: calls }

    Component.onCompleted: load()

    function failed(text) {
        browse.problem = text
    }
    function load() {
        problem = ""
        pageNo = 1
        if (keyword.length === 0) {
            calls.send(c => api.foundList(c), data => {
                browse.products = Records.listOf(data)
                browse.hasMore = false
            }, failed)
        } else {
            loadPage()
        }
    }
    function loadPage() {
        const page = pageNo
        calls.send(c => api.search(keyword, 0, page, 0, c), (data, reply) => {
            const list = Records.listOf(data)
            browse.products = page === 1 ? list : browse.products.concat(list)
            browse.hasMore = Records.hasMore(data, reply)
        }, failed)
    }
    function search(text) {
        keyword = text.trim()
        load()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 4
        spacing: KitTheme.unit * 3

        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 2
            KitText {
                objectName: "productBrowseTitle"
                Layout.fillWidth: true
                font.pixelSize: KitTheme.titlePixelSize
                font.bold: true
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                text: browse.keyword.length > 0 ? qsTr("Results for \"%1\"").arg(browse.keyword) : qsTr("Discover")
            }
            KitTextField {
                id: searchField
                objectName: "productSearchField"
                Layout.preferredWidth: KitTheme.unit * 70
                placeholderText: qsTr("Search brushes, templates and materials")
                color: KitTheme.textColor
                placeholderTextColor: KitTheme.secondaryTextColor
                font.pixelSize: KitTheme.fontPixelSize
                selectByMouse: true
                onAccepted: browse.search(text)
                background: Rectangle {
                    implicitHeight: KitTheme.unit * 8
                    radius: KitTheme.radius
                    color: KitTheme.inputColor
                    border.width: 1
                    border.color: searchField.activeFocus ? KitTheme.primaryColor : KitTheme.dividerColor
                }
            }
            HomeIconButton {
                objectName: "productSearchButton"
                iconName: "search"
                text: qsTr("Search")
                onClicked: browse.search(searchField.text)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: browse.problem.length > 0
            KitText {
                objectName: "productError"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                color: KitTheme.dangerColor
                text: browse.problem
            }
            KitButton {
                objectName: "productRetryButton"
                text: qsTr("Try again")
                onClicked: browse.load()
            }
        }

        GridView {
            id: grid
            objectName: "productGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            cellWidth: Math.max(KitTheme.unit * 50, width / Math.max(1, Math.floor(width / (KitTheme.unit * 50))))
            cellHeight: KitTheme.unit * 60
            model: browse.products
            delegate: Item {
                required property var modelData
                required property int index
                width: grid.cellWidth
                height: grid.cellHeight
                ProductCard {
                    objectName: "productCard_" + index
                    anchors.fill: parent
                    anchors.margins: KitTheme.unit * 2
                    product: parent.modelData
                    onChosen: browse.productChosen(parent.modelData)
                }
            }
            footer: Item {
                width: grid.width
                height: browse.hasMore ? KitTheme.unit * 14 : 0
                KitButton {
                    objectName: "productMoreButton"
                    anchors.centerIn: parent
                    visible: browse.hasMore
                    text: qsTr("Show more")
                    onClicked: {
                        browse.pageNo += 1
                        browse.loadPage()
                    }
                }
            }
            KitText {
                objectName: "productEmpty"
                anchors.centerIn: parent
                visible: browse.products.length === 0 && !calls.busy && browse.problem.length === 0
                color: KitTheme.secondaryTextColor
                text: browse.keyword.length > 0 ? qsTr("Nothing matches \"%1\".").arg(browse.keyword)
                                                : qsTr("Nothing to show yet.")
            }
            BusyIndicator {
                anchors.centerIn: parent
                running: calls.busy && browse.products.length === 0
                visible: running
            }
        }
    }
}
