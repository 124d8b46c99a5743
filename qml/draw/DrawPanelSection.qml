import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import OrvKit

// One collapsible panel of the right column: a header that folds it and the
// panel below at its own height.
Rectangle {
    id: section

    property string title
    property string iconName
    property bool expanded: true
    // The panel; it keeps its implicit height.
    default property alias content: holder.data

    implicitWidth: Math.max(KitTheme.unit * 70, holder.childrenRect.width)
    implicitHeight: header.height + (expanded ? holder.height : 0)
    radius: KitTheme.radius * 2
    color: KitTheme.surfaceColor
    border.width: 1
    border.color: KitTheme.dividerColor
    clip: true

    Rectangle {
        id: header
        objectName: "sectionHeader"
        width: parent.width
        height: KitTheme.unit * 8
        radius: section.radius
        color: headerArea.containsMouse ? KitTheme.hoverColor : "transparent"

        Image {
            id: glyph
            x: KitTheme.unit * 2
            anchors.verticalCenter: parent.verticalCenter
            width: KitTheme.unit * 5
            height: width
            sourceSize: Qt.size(width * 2, height * 2)
            source: section.iconName.length > 0 ? "qrc:/icons/" + section.iconName + ".svg" : ""
            visible: false
        }
        ColorOverlay {
            anchors.fill: glyph
            source: glyph
            color: KitTheme.secondaryTextColor
        }
        KitText {
            anchors.left: glyph.right
            anchors.leftMargin: KitTheme.unit * 2
            anchors.right: chevron.left
            anchors.verticalCenter: parent.verticalCenter
            text: section.title
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
        }
        KitText {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: KitTheme.unit * 3
            anchors.verticalCenter: parent.verticalCenter
            text: section.expanded ? "\u25BE" : "\u25B8"
            color: KitTheme.secondaryTextColor
        }
        MouseArea {
            id: headerArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: section.expanded = !section.expanded
        }
    }

    Item {
        id: holder
        y: header.height
        width: section.width
        height: childrenRect.height
        visible: section.expanded
    }
}
