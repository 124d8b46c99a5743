import QtQuick
import OrvKit

// Asks for a verification code; after one was sent it counts down before it
// may be asked for again.
KitButton {
    id: button

    property int waitSeconds: 60
    property int secondsLeft: 0
    property bool sentOnce: false
    property bool busy: false

    // The code was sent: start the count-down.
    function sent() {
        sentOnce = true
        secondsLeft = waitSeconds
        countdown.restart()
    }

    enabled: !busy && secondsLeft === 0
    text: busy ? qsTr("Sending…")
        : secondsLeft > 0 ? qsTr("Resend (%1 s)").arg(secondsLeft)
        : sentOnce ? qsTr("Resend code") : qsTr("Get code")

    Timer {
        id: countdown
        interval: 1000
        repeat: true
        onTriggered: {
            button.secondsLeft = Math.max(0, button.secondsLeft - 1)
            if (button.secondsLeft === 0)
                stop()
        }
    }
}
