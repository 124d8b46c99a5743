import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import ".."

// The signed-in user's cloud at a glance, below the top bar: how the drafts
// stand, how much of the space is used, and what went wrong reaching it.
Rectangle {
    id: bar

    required property CloudSync sync

    // Read again with every change the manager reports.
    readonly property int overall: sync.revision >= 0 ? CloudDraftImplManager.getDraftCloudState() : 0
    readonly property string usedText: sync.revision >= 0
                                       ? qsTr("%1 of %2 used").arg(CloudDraftImplManager.getDraftCloudUseSize())
                                                              .arg(CloudDraftImplManager.getDraftCloudMaxSize())
                                       : ""
    readonly property int usedPercent: sync.revision >= 0 ? CloudDraftImplManager.getDraftCloudUsedProgress() : 0
    // Known once the server has told the limits.
    readonly property bool hasQuota: sync.listed
    readonly property string stateText: {
        if (sync.fetching)
            return qsTr("Checking your cloud…")
        if (sync.openAfterDownload.length > 0)
            return qsTr("Downloading “%1” to open it…").arg(sync.openAfterDownloadName)
        switch (overall) {
        case 1: return qsTr("Syncing…")
        case 3: return qsTr("Some drafts could not be synced; their covers say why.")
        default: return qsTr("Cloud drafts are up to date")
        }
    }

    objectName: "cloudBar"
    visible: sync.signedIn
    implicitHeight: KitTheme.unit * 10
    radius: KitTheme.radius
    color: KitTheme.surfaceColor

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: KitTheme.unit * 3
        anchors.rightMargin: KitTheme.unit * 2
        spacing: KitTheme.unit * 2

        HomeIcon {
            Layout.preferredWidth: KitTheme.unit * 5
            Layout.preferredHeight: KitTheme.unit * 5
            name: "cloud"
            color: bar.sync.fetchError.length > 0 || bar.overall === 3 ? KitTheme.dangerColor : KitTheme.primaryColor
        }
        Text {
            objectName: "cloudStateText"
            Layout.fillWidth: true
            Layout.minimumWidth: KitTheme.unit * 20
            text: bar.sync.fetchError.length > 0 ? bar.sync.fetchError : bar.stateText
            elide: Text.ElideRight
            color: bar.sync.fetchError.length > 0 ? KitTheme.dangerColor : KitTheme.textColor
            font.pixelSize: KitTheme.fontPixelSize
        }
        // What the cloud did last at the person's asking, for a while.
        Text {
            objectName: "cloudNoticeText"
            visible: bar.sync.notice.length > 0
            text: bar.sync.notice
            elide: Text.ElideRight
            Layout.maximumWidth: KitTheme.unit * 90
            color: KitTheme.primaryColor
            font.pixelSize: KitTheme.fontPixelSize
        }
        HomeIconButton {
            objectName: "cloudCancelOpen"
            visible: bar.sync.openAfterDownload.length > 0
            text: qsTr("Cancel")
            onClicked: bar.sync.cancel(bar.sync.openAfterDownload)
        }
        Text {
            objectName: "cloudUsedText"
            visible: bar.hasQuota
            text: bar.usedText
            color: KitTheme.secondaryTextColor
            font.pixelSize: 12
        }
        ProgressBar {
            objectName: "cloudUsedBar"
            visible: bar.hasQuota
            Layout.preferredWidth: KitTheme.unit * 24
            from: 0
            to: 100
            value: bar.usedPercent
        }
        HomeIconButton {
            objectName: "cloudRefreshButton"
            text: bar.sync.fetchError.length > 0 ? qsTr("Try again") : qsTr("Refresh")
            tip: qsTr("Fetch your cloud drafts again")
            onClicked: bar.sync.fetch()
        }
    }
}
