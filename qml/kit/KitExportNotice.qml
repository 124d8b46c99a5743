import QtQuick
import QtQuick.Layouts
import OrvKit

// Says where an export went: the file's name and the folder that holds it,
// with a button that shows the folder. It stays a while or until closed,
// and each export says it again, to the same name as before too.
Rectangle {
    id: notice

    // The written file.
    property string path
    // How long it stays, in milliseconds.
    property int stayMs: 10000

    function show(written) {
        path = written
        visible = true
        stay.restart()
        // A second export to the same file shows as news, not as the old note.
        arrival.restart()
    }

    visible: false
    width: Math.min(row.implicitWidth + KitTheme.unit * 6, parent ? parent.width - KitTheme.unit * 16 : 640)
    height: row.implicitHeight + KitTheme.unit * 4
    radius: KitTheme.radius * 2
    color: KitTheme.surfaceColor
    border.width: 1
    border.color: KitTheme.successColor

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: KitTheme.unit * 4
        anchors.rightMargin: KitTheme.unit * 2
        spacing: KitTheme.unit * 3

        KitIcon {
            name: "check"
            color: KitTheme.successColor
        }
        KitText {
            objectName: "exportNoticeText"
            Layout.fillWidth: true
            text: qsTr("Saved “%1” in %2").arg(KitFiles.fileName(notice.path)).arg(KitFiles.folderOf(notice.path))
            elide: Text.ElideMiddle
        }
        KitButton {
            objectName: "exportNoticeShowFolder"
            text: qsTr("Show folder")
            onClicked: KitFiles.showInFolder(notice.path)
        }
        KitIconButton {
            objectName: "exportNoticeClose"
            iconName: "close"
            tip: qsTr("Close")
            onClicked: notice.visible = false
        }
    }

    Timer {
        id: stay
        interval: notice.stayMs
        onTriggered: notice.visible = false
    }
    SequentialAnimation {
        id: arrival
        NumberAnimation { target: notice; property: "opacity"; from: 0.3; to: 1; duration: 250 }
    }
}
