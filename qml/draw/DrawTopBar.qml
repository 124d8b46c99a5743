import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQml.Models
import OrvKit
import orvina 1.0
import "qrc:/js/ShortcutTexts.js" as ShortcutTexts

// The thin bar over the canvas: leaving, history, saving, exporting, the
// canvas actions, filters and the way to settings.
Rectangle {
    id: bar

    property string title
    property bool canUndo: false
    property bool canRedo: false
    // A draft is open and ready for work.
    property bool ready: false
    property bool panelsHidden: false
    // The draft has frames (an animation, or a still draft with its frame
    // strip): it also exports as GIF, as a picture sequence and as a video.
    property bool animationExport: false
    // A still draft can be turned into frames; framesOpen shows its strip.
    property bool framesAvailable: false
    property bool framesOpen: false

    // The export formats the engine takes; the animation ones work only for
    // a draft with frames. The list stays the same, so the menu never
    // rebuilds its entries.
    readonly property var exportFormats: [
        { format: "PNG", text: qsTr("PNG image") },
        { format: "JPG", text: qsTr("JPEG image") },
        { format: "TIFF", text: qsTr("TIFF image") },
        { format: "PDF", text: qsTr("PDF document") },
        { format: "PSD", text: qsTr("Photoshop document (PSD)") },
        { format: "ORV", text: qsTr("Draft package (.orv)") },
        { format: "GIF", text: qsTr("Animated GIF"), animation: true },
        { format: "FRAMES", text: qsTr("Image sequence (PNG)"), animation: true },
        { format: "MP4", text: qsTr("MP4 video (H.264)"), animation: true },
        { format: "MOV", text: qsTr("QuickTime video (MOV)"), animation: true }
    ]
    // The filters on offer: { name, title } in menu order.
    property var filters: []

    signal backRequested()
    signal undoRequested()
    signal redoRequested()
    signal saveRequested()
    signal saveAndCloseRequested()
    signal exportRequested(string format)
    signal publishRequested()
    signal importRequested()
    signal flipRequested(bool horizontal)
    signal resizeRequested()
    signal resetViewRequested()
    signal filterRequested(string name)
    signal settingsRequested()
    signal hidePanelsToggled()
    signal framesToggled()
    signal repairRequested()

    implicitHeight: KitTheme.unit * 11
    color: KitTheme.appBarColor

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: KitTheme.dividerColor
    }

    component Divider: Rectangle {
        implicitWidth: 1
        implicitHeight: KitTheme.unit * 6
        color: KitTheme.dividerColor
        Layout.leftMargin: KitTheme.unit
        Layout.rightMargin: KitTheme.unit
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: KitTheme.unit * 2
        anchors.rightMargin: KitTheme.unit * 2
        spacing: KitTheme.unit

        DrawIconButton {

            tipBelow: true
            objectName: "backButton"
            iconName: "back"
            toolTip: qsTr("Back to drafts")
            onClicked: bar.backRequested()
        }
        KitText {
            objectName: "draftTitle"
            text: bar.title
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            Layout.maximumWidth: KitTheme.unit * 50
            Layout.leftMargin: KitTheme.unit
        }
        Divider {}
        DrawIconButton {
            tipBelow: true
            objectName: "undoButton"
            iconName: "undo"
            toolTip: ShortcutTexts.withKeys(qsTr("Undo"), ShortcutStore.shownKeys.undo)
            enabled: bar.ready && bar.canUndo
            onClicked: bar.undoRequested()
        }
        DrawIconButton {
            tipBelow: true
            objectName: "redoButton"
            iconName: "redo"
            toolTip: ShortcutTexts.withKeys(qsTr("Redo"), ShortcutStore.shownKeys.redo)
            enabled: bar.ready && bar.canRedo
            onClicked: bar.redoRequested()
        }
        Divider {}
        DrawIconButton {
            tipBelow: true
            objectName: "saveButton"
            iconName: "save"
            toolTip: ShortcutTexts.withKeys(qsTr("Save"), ShortcutStore.shownKeys.save)
            enabled: bar.ready
            onClicked: bar.saveRequested()
        }
        DrawIconButton {
            tipBelow: true
            objectName: "saveCloseButton"
            iconName: "check"
            toolTip: qsTr("Save and close")
            enabled: bar.ready
            onClicked: bar.saveAndCloseRequested()
        }
        DrawIconButton {
            tipBelow: true
            id: exportButton
            objectName: "exportButton"
            iconName: "export"
            toolTip: qsTr("Export")
            enabled: bar.ready
            onClicked: exportMenu.open()
            Menu {
                id: exportMenu
                objectName: "exportMenu"
                y: exportButton.height
                Instantiator {
                    model: bar.exportFormats
                    onObjectAdded: (index, object) => exportMenu.insertItem(index, object)
                    onObjectRemoved: (index, object) => exportMenu.removeItem(object)
                    MenuItem {
                        required property var modelData
                        objectName: "export_" + modelData.format
                        // Greyed for a still draft, and saying why: they need frames.
                        enabled: modelData.animation !== true || bar.animationExport
                        text: enabled ? modelData.text : qsTr("%1 (for animations)").arg(modelData.text)
                        onTriggered: bar.exportRequested(modelData.format)
                    }
                }
            }
        }
        DrawIconButton {
            tipBelow: true
            objectName: "publishWorkButton"
            iconName: "publish"
            toolTip: qsTr("Publish as a work")
            enabled: bar.ready
            onClicked: bar.publishRequested()
        }
        DrawIconButton {
            tipBelow: true
            objectName: "importButton"
            iconName: "import"
            toolTip: qsTr("Place an image")
            enabled: bar.ready
            onClicked: bar.importRequested()
        }
        Divider {}
        DrawIconButton {
            tipBelow: true
            objectName: "flipHorizontalButton"
            iconName: "flip-horizontal"
            toolTip: qsTr("Flip canvas horizontally")
            enabled: bar.ready
            onClicked: bar.flipRequested(true)
        }
        DrawIconButton {
            tipBelow: true
            objectName: "flipVerticalButton"
            iconName: "flip-vertical"
            toolTip: qsTr("Flip canvas vertically")
            enabled: bar.ready
            onClicked: bar.flipRequested(false)
        }
        DrawIconButton {
            tipBelow: true
            objectName: "resizeCanvasButton"
            iconName: "resize-canvas"
            toolTip: qsTr("Canvas size")
            enabled: bar.ready
            onClicked: bar.resizeRequested()
        }
        DrawIconButton {
            tipBelow: true
            objectName: "resetViewButton"
            iconName: "reset-view"
            toolTip: ShortcutTexts.withKeys(qsTr("Reset view"), ShortcutStore.shownKeys.resetView)
            enabled: bar.ready
            onClicked: bar.resetViewRequested()
        }
        DrawIconButton {
            tipBelow: true
            id: filtersButton
            objectName: "filtersButton"
            iconName: "filters"
            toolTip: qsTr("Filters")
            enabled: bar.ready
            onClicked: filtersMenu.open()
            Menu {
                id: filtersMenu
                objectName: "filtersMenu"
                y: filtersButton.height
                Instantiator {
                    model: bar.filters
                    onObjectAdded: (index, object) => filtersMenu.insertItem(index, object)
                    onObjectRemoved: (index, object) => filtersMenu.removeItem(object)
                    MenuItem {
                        required property var modelData
                        objectName: "filter_" + modelData.name
                        text: modelData.title
                        onTriggered: bar.filterRequested(modelData.name)
                    }
                }
            }
        }

        Divider { visible: framesButton.visible }
        DrawIconButton {
            tipBelow: true
            id: framesButton
            objectName: "framesButton"
            iconName: "frames"
            toolTip: bar.framesOpen ? qsTr("Hide the frames") : qsTr("Frames (make a GIF)")
            visible: bar.framesAvailable
            enabled: bar.ready
            checked: bar.framesOpen
            onClicked: bar.framesToggled()
        }

        Item { Layout.fillWidth: true }

        DrawIconButton {

            tipBelow: true
            objectName: "repairButton"
            iconName: "recover"
            toolTip: qsTr("Repair the draft from its painting process")
            enabled: bar.ready
            onClicked: bar.repairRequested()
        }

        DrawIconButton {

            tipBelow: true
            objectName: "hidePanelsButton"
            iconName: "hide-panels"
            toolTip: ShortcutTexts.withKeys(qsTr("Hide panels"), ShortcutStore.shownKeys.togglePanels)
            checked: bar.panelsHidden
            onClicked: bar.hidePanelsToggled()
        }
        DrawIconButton {
            tipBelow: true
            objectName: "settingsButton"
            iconName: "settings"
            toolTip: qsTr("Settings")
            onClicked: bar.settingsRequested()
        }
    }
}
