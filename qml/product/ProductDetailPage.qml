import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import "../home"
import "ProductRecords.js" as Records

// One product: its cover, title, author, price and description, and its
// own page on the market's web site.
Item {
    id: detail

    property var product: null
    // The product page's address without the id; empty when there is none.
    property string productPageBase
    readonly property bool known: product !== null && product !== undefined
    readonly property string productId: known && product.id !== undefined ? String(product.id) : ""

    signal pageAsked(string url)

    KitText {
        objectName: "productDetailMissing"
        anchors.centerIn: parent
        visible: !detail.known
        color: KitTheme.secondaryTextColor
        font.pixelSize: KitTheme.titlePixelSize
        text: qsTr("No product chosen — pick one under Discover.")
    }

    RowLayout {
        visible: detail.known
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 6
        spacing: KitTheme.unit * 6

        Rectangle {
            Layout.preferredWidth: parent.width * 0.5
            Layout.fillHeight: true
            radius: KitTheme.radius
            color: KitTheme.surfaceColor
            border.width: 1
            border.color: KitTheme.dividerColor
            Image {
                id: cover
                objectName: "productDetailCover"
                anchors.fill: parent
                anchors.margins: KitTheme.unit * 2
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                source: Records.cover(detail.product)
                sourceSize.width: width
            }
            HomeIcon {
                anchors.centerIn: parent
                width: KitTheme.unit * 12
                height: width
                visible: cover.status !== Image.Ready
                name: "market"
                color: KitTheme.secondaryTextColor
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: KitTheme.unit * 3
            KitText {
                objectName: "productDetailTitle"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                font.pixelSize: KitTheme.headlinePixelSize
                font.bold: true
                text: Records.title(detail.product).length > 0 ? Records.title(detail.product)
                                                                : qsTr("Product %1").arg(detail.productId)
            }
            KitText {
                objectName: "productDetailAuthor"
                Layout.fillWidth: true
                visible: text.length > 0
                color: KitTheme.secondaryTextColor
                text: Records.author(detail.product).length > 0 ? qsTr("By %1").arg(Records.author(detail.product)) : ""
            }
            KitText {
                objectName: "productDetailPrice"
                visible: String(Records.price(detail.product)).length > 0
                color: KitTheme.warningColor
                font.pixelSize: KitTheme.titlePixelSize
                text: "¥" + Records.price(detail.product)
            }
            ScrollView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                KitText {
                    objectName: "productDetailDescription"
                    width: detail.width * 0.4
                    wrapMode: Text.WordWrap
                    text: Records.description(detail.product)
                }
            }
            KitButton {
                objectName: "productOpenPageButton"
                highlighted: true
                enabled: detail.productPageBase.length > 0 && detail.productId.length > 0
                text: qsTr("Open the product page")
                onClicked: detail.pageAsked(detail.productPageBase + encodeURIComponent(detail.productId))
            }
        }
    }
}
