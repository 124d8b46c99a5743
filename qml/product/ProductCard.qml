import QtQuick
import QtQuick.Layouts
import OrvKit
import "../home"
import "ProductRecords.js" as Records

// One product in the market's grid: its cover, title, author and price.
Rectangle {
    id: card

    property var product
    signal chosen()

    radius: KitTheme.radius
    color: area.containsMouse ? KitTheme.hoverColor : KitTheme.surfaceColor
    border.width: 1
    border.color: KitTheme.dividerColor

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 2
        spacing: KitTheme.unit
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Image {
                id: cover
                objectName: "productCardCover"
                anchors.fill: parent
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                clip: true
                source: Records.cover(card.product)
                sourceSize.width: width
            }
            HomeIcon {
                anchors.centerIn: parent
                visible: cover.status !== Image.Ready
                name: "market"
                color: KitTheme.secondaryTextColor
            }
        }
        KitText {
            objectName: "productCardTitle"
            Layout.fillWidth: true
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            font.bold: true
            text: Records.title(card.product)
        }
        RowLayout {
            Layout.fillWidth: true
            KitText {
                Layout.fillWidth: true
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                color: KitTheme.secondaryTextColor
                font.pixelSize: KitTheme.smallPixelSize
                text: Records.author(card.product)
            }
            KitText {
                visible: String(Records.price(card.product)).length > 0
                color: KitTheme.warningColor
                font.pixelSize: KitTheme.smallPixelSize
                text: "¥" + Records.price(card.product)
            }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.chosen()
    }
}
