import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import orvina 1.0
import OrvKit

// Reference images beside the canvas: a board with the images the person
// added to this draft, or a second small view of the canvas itself, each
// optionally in grey or mirrored. Images are copied into the draft by the
// engine, so they come back when the draft is opened again.
// draftModel: the DraftModel of the open draft (the draw screen sets it);
// the panel reads the stored reference settings from it and writes the
// open and board/canvas choice back. Without it the board still works.
Item {
    id: panel

    property var draftModel: null
    property var referInfo: null
    // The board (true) or the canvas view (false).
    property bool showImages: true
    property bool loading: false
    // Images added or known from the draft, for the empty-board hint.
    property int imageCount: 0

    objectName: "referencePanel"
    implicitWidth: 280
    implicitHeight: 320

    function setUp() {
        referInfo = draftModel ? DraftToolManager.getReferInfo(draftModel) : null
        if (referInfo && !referInfo.openRefer)
            referInfo.openRefer = true
        showImages = referInfo ? referInfo.switchImage : true
        imageCount = referInfo ? referInfo.referImages.length : 0
        storeFlags()
        initialLoad.restart()
    }

    function storeFlags() {
        if (draftModel && referInfo)
            DraftToolManager.setReferInfo(draftModel, panel.visible, referInfo.switchImage)
    }

    function showBoard(images) {
        showImages = images
        if (referInfo)
            referInfo.switchImage = images
        storeFlags()
    }

    function addFiles(urls) {
        var paths = []
        for (var i = 0; i < urls.length; ++i) {
            var u = urls[i].toString()
            paths.push(u.indexOf("file://") === 0 ? decodeURIComponent(u.substring(7)) : u)
        }
        if (paths.length === 0)
            return
        showBoard(true)
        board.addImages(paths)
        imageCount += paths.length
        if (referInfo)
            referInfo.referImages = referInfo.referImages.concat(paths)
    }

    function clearBoard() {
        board.clearImages()
        imageCount = 0
        if (referInfo)
            referInfo.referImages = []
    }

    onDraftModelChanged: setUp()
    onVisibleChanged: storeFlags()
    Component.onCompleted: setUp()

    // The board loads the draft's own images once it is set up.
    Timer {
        id: initialLoad
        interval: 100
        onTriggered: board.addImages([])
    }

    KitFileDialog {
        id: fileDialog
        objectName: "referenceImagesDialog"
        title: qsTr("Add reference images")
        fileMode: KitFileDialog.OpenFiles
        acceptLabel: qsTr("Add")
        nameFilters: [qsTr("Images (*.png *.jpg *.jpeg *.bmp *.webp *.gif)")]
        onAccepted: panel.addFiles(selectedFiles)
    }

    Rectangle {
        anchors.fill: parent
        color: KitTheme.surfaceColor
        radius: KitTheme.radius
    }

    // Presses on the panel's empty parts never reach the canvas below.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: function(wheel) { wheel.accepted = true }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 2
        spacing: KitTheme.unit * 2

        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit

            TabBar {
                id: tabs
                Layout.fillWidth: true
                currentIndex: panel.showImages ? 0 : 1
                TabButton {
                    objectName: "referenceImagesTab"
                    text: qsTr("Images")
                    onClicked: panel.showBoard(true)
                }
                TabButton {
                    objectName: "referenceCanvasTab"
                    text: qsTr("Canvas")
                    onClicked: panel.showBoard(false)
                }
            }
        }

        StackLayout {
            id: stack
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: KitTheme.unit * 30
            currentIndex: panel.showImages ? 0 : 1

            Item {
                OrvReferImagesView {
                    id: board
                    objectName: "referenceBoard"
                    anchors.fill: parent
                    onStartAddImage: panel.loading = true
                    onEndAddImage: panel.loading = false
                }
                BusyIndicator {
                    objectName: "referenceBusy"
                    anchors.centerIn: parent
                    running: panel.loading
                    visible: running
                }
                Text {
                    anchors.centerIn: parent
                    width: parent.width - KitTheme.unit * 8
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    visible: !panel.loading && panel.imageCount === 0
                    text: qsTr("Add pictures to paint from with the import button.")
                    color: KitTheme.secondaryTextColor
                    font.pixelSize: KitTheme.fontPixelSize - 1
                }
            }
            OrvCanvasThumbView {
                id: canvasView
                objectName: "referenceCanvasView"
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit

            LayerIconButton {
                objectName: "referenceAddButton"
                iconName: "import"
                tip: qsTr("Add images")
                onClicked: fileDialog.open()
            }
            LayerIconButton {
                objectName: "referenceClearButton"
                iconName: "delete"
                tip: qsTr("Remove all images")
                enabled: panel.showImages
                onClicked: panel.clearBoard()
            }
            LayerIconButton {
                objectName: "referenceGreyButton"
                iconName: "theme-dark"
                tip: qsTr("Show in grey")
                checkable: true
                checked: panel.referInfo ? (panel.showImages ? panel.referInfo.referImageNoColor
                                                             : panel.referInfo.referCanvasNoColor) : false
                onClicked: {
                    if (panel.showImages) {
                        board.setNoColor(checked)
                        if (panel.referInfo)
                            panel.referInfo.referImageNoColor = checked
                    } else {
                        canvasView.setNoColor(checked)
                        if (panel.referInfo)
                            panel.referInfo.referCanvasNoColor = checked
                    }
                }
            }
            LayerIconButton {
                objectName: "referenceFlipButton"
                iconName: "flip-horizontal"
                tip: qsTr("Mirror")
                checkable: true
                checked: panel.referInfo ? (panel.showImages ? panel.referInfo.referImageHoriFlip
                                                             : panel.referInfo.referCanvasHoriFlip) : false
                onClicked: {
                    if (panel.showImages) {
                        board.horiFlip()
                        if (panel.referInfo)
                            panel.referInfo.referImageHoriFlip = checked
                    } else {
                        canvasView.horiFlip()
                        if (panel.referInfo)
                            panel.referInfo.referCanvasHoriFlip = checked
                    }
                }
            }
            Item { Layout.fillWidth: true }
            LayerIconButton {
                objectName: "referenceFitButton"
                iconName: "reset-view"
                tip: qsTr("Fit to the panel")
                onClicked: {
                    if (panel.showImages)
                        board.fitView(1)
                    else
                        canvasView.fitView(1)
                }
            }
            LayerIconButton {
                objectName: "referenceUprightButton"
                iconName: "rotate"
                tip: qsTr("Undo the turning")
                onClicked: {
                    if (panel.showImages)
                        board.fitView(2)
                    else
                        canvasView.fitView(2)
                }
            }
        }
    }
}
