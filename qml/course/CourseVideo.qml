import QtQuick
import QtQuick.Layouts
import QtMultimedia
import OrvKit

// A course's video: its cover until the person plays it, then the video
// with play and pause, where it is, and how long it runs.
Rectangle {
    id: player

    property url source
    property url cover

    color: "black"
    radius: KitTheme.radius

    function timeText(ms) {
        const s = Math.max(0, Math.floor(ms / 1000))
        const m = Math.floor(s / 60)
        return m + ":" + String(s % 60).padStart(2, "0")
    }

    MediaPlayer {
        id: media
        objectName: "courseVideoPlayer"
        source: player.source
        videoOutput: output
        audioOutput: AudioOutput {}
    }

    VideoOutput {
        id: output
        objectName: "courseVideoOutput"
        anchors.fill: parent
        anchors.bottomMargin: controls.height
        fillMode: VideoOutput.PreserveAspectFit
    }

    Image {
        objectName: "courseVideoCover"
        anchors.fill: output
        visible: media.playbackState === MediaPlayer.StoppedState && status === Image.Ready
        source: player.cover
        fillMode: Image.PreserveAspectFit
        asynchronous: true
    }

    KitText {
        objectName: "courseVideoProblem"
        anchors.centerIn: output
        width: output.width - KitTheme.unit * 8
        horizontalAlignment: Text.AlignHCenter
        visible: media.error !== MediaPlayer.NoError
        color: "white"
        text: qsTr("The video cannot be played: %1").arg(media.errorString)
    }

    MouseArea {
        anchors.fill: output
        onClicked: media.playbackState === MediaPlayer.PlayingState ? media.pause() : media.play()
    }

    RowLayout {
        id: controls
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: KitTheme.unit
        height: KitTheme.controlHeight
        spacing: KitTheme.unit * 2

        KitButton {
            objectName: "courseVideoPlay"
            highlighted: media.playbackState !== MediaPlayer.PlayingState
            text: media.playbackState === MediaPlayer.PlayingState ? qsTr("Pause") : qsTr("Play")
            onClicked: media.playbackState === MediaPlayer.PlayingState ? media.pause() : media.play()
        }
        KitSlider {
            objectName: "courseVideoPosition"
            Layout.fillWidth: true
            from: 0
            to: Math.max(1, media.duration)
            value: media.position
            enabled: media.seekable
            onMoved: media.position = value
        }
        KitText {
            objectName: "courseVideoTime"
            color: "white"
            text: player.timeText(media.position) + " / " + player.timeText(media.duration)
        }
    }
}
