import QtQuick
import QtQuick.Controls
import OrvKit
import ".."

// A draft's standing with the cloud, on its cover: a small pill with the
// cloud sign and a word, a bar while it moves, the whole text as a tip.
Rectangle {
    id: badge

    // What CloudSync.statusOf gives.
    property var status: ({ kind: "", text: "", progress: -1 })

    readonly property bool stalled: status.stalled === true
    readonly property color tint: {
        if (stalled)
            return KitTheme.warningColor
        switch (status.kind) {
        case "synced": return KitTheme.successColor
        case "failed": return KitTheme.dangerColor
        case "conflict":
        case "newer": return KitTheme.warningColor
        case "waiting":
        case "queued": return KitTheme.secondaryTextColor
        default: return KitTheme.primaryColor
        }
    }
    readonly property string word: {
        if (stalled)
            return qsTr("No answer %1%").arg(Math.max(0, status.progress))
        switch (status.kind) {
        case "synced": return qsTr("Synced")
        case "syncing": return qsTr("%1%").arg(Math.max(0, status.progress))
        case "waiting": return qsTr("Waiting")
        case "queued": return qsTr("Queued")
        case "failed": return qsTr("Failed")
        case "conflict": return qsTr("Conflict")
        case "newer": return qsTr("Newer in cloud")
        default: return qsTr("Cloud")
        }
    }

    objectName: "cloudBadge"
    visible: status.kind.length > 0
    implicitWidth: row.implicitWidth + KitTheme.unit * 4
    implicitHeight: KitTheme.unit * 6
    radius: height / 2
    color: KitTheme.surfaceColor
    border.width: 1
    border.color: tint

    Row {
        id: row
        anchors.centerIn: parent
        spacing: KitTheme.unit
        HomeIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: KitTheme.unit * 4
            height: width
            name: "cloud"
            color: badge.tint
        }
        Text {
            objectName: "cloudBadgeText"
            anchors.verticalCenter: parent.verticalCenter
            text: badge.word
            color: badge.tint
            font.pixelSize: 11
        }
    }

    // How far a transfer got.
    Rectangle {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.leftMargin: badge.radius
        visible: badge.status.kind === "syncing"
        width: (parent.width - 2 * badge.radius) * Math.max(0, badge.status.progress) / 100
        height: 2
        color: badge.tint
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && status.text.length > 0
    ToolTip.text: status.text
    ToolTip.delay: 400
}
