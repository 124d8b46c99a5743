import QtQuick
import QtQuick.Controls
import OrvKit

// A thin bar for the installer's download; an unknown size shows the bar
// running without a figure.
ProgressBar {
    id: bar

    property color fillColor: KitTheme.primaryColor

    from: 0
    to: 1
    background: Rectangle {
        implicitHeight: KitTheme.unit * 2
        radius: height / 2
        color: KitTheme.dividerColor
    }
    contentItem: Item {
        implicitHeight: KitTheme.unit * 2
        clip: true
        Rectangle {
            visible: !bar.indeterminate
            width: bar.visualPosition * parent.width
            height: parent.height
            radius: height / 2
            color: bar.fillColor
        }
        Rectangle {
            id: runner
            visible: bar.indeterminate
            width: parent.width / 4
            height: parent.height
            radius: height / 2
            color: bar.fillColor
            NumberAnimation on x {
                running: bar.indeterminate && bar.visible
                loops: Animation.Infinite
                from: -runner.width
                to: runner.parent.width
                duration: 1200
            }
        }
    }
}
