import QtQuick
import OrvKit

// Stands for a screen that this build does not have yet.
KitWindow {
    id: window

    property string screenName

    width: 640
    height: 400
    title: screenName
    framelessHelper.useQtFrameless: typeof SettingsHelper !== "undefined" && SettingsHelper !== null
                                    && typeof SettingsHelper.useQtFrameless === "function"
                                    ? SettingsHelper.useQtFrameless() : true

    Column {
        anchors.centerIn: parent
        width: parent.width - KitTheme.unit * 16
        spacing: KitTheme.unit * 4

        KitText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: KitTheme.titlePixelSize
            text: window.screenName
        }
        KitText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            color: KitTheme.secondaryTextColor
            text: qsTr("This screen is not available yet.")
        }
        KitButton {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Close")
            onClicked: window.close()
        }
    }
}
