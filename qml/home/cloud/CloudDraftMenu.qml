import QtQuick
import QtQuick.Controls

// The menu of a draft that is only in the cloud: bring it here and open it,
// bring it here only, or stop or retry its download.
Menu {
    id: menu

    required property CloudSync sync
    // The list entry the menu was opened on.
    property var target: null

    readonly property string targetId: target ? target.id : ""
    readonly property var status: sync.revision >= 0 && target ? sync.statusOf(targetId, null) : ({ kind: "" })

    objectName: "cloudDraftMenu"

    MenuItem {
        objectName: "cloudMenuOpen"
        text: qsTr("Download and open")
        enabled: menu.status.kind !== "syncing"
        onTriggered: menu.sync.download(menu.targetId, null, true, menu.target.name)
    }
    MenuItem {
        objectName: "cloudMenuDownload"
        text: qsTr("Download")
        enabled: menu.status.kind !== "syncing"
        onTriggered: menu.sync.download(menu.targetId, null, false, menu.target.name)
    }
    MenuItem {
        objectName: "cloudMenuCancel"
        text: qsTr("Cancel download")
        enabled: menu.status.kind === "syncing"
        onTriggered: menu.sync.cancel(menu.targetId)
    }
}
