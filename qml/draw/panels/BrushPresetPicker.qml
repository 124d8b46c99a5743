import QtQuick
import QtQuick.Controls
import OrvKit
import orvina 1.0

// The program's own brush tips (shapes) or textures as a grid of pictures,
// and a picture of the painter's own from a file. The pictures are made in
// the background; choosing one gives it to the brush and turns the tip or
// the texture on. The brush keeps a copy of a picked file in the library's
// textures, so the file may move or go later.
Item {
    id: picker

    property var brush: null
    // Tips when set, textures otherwise.
    property bool shapes: true

    readonly property var images: shapes ? imageListProvider : imageTexListProvider
    readonly property string providerName: shapes ? "imageListProvider" : "imageTexListProvider"
    readonly property int cell: KitTheme.unit * (shapes ? 12 : 16)
    property int count: 0
    property var names: []
    readonly property string chosenPath: brush ? (shapes ? brush.maskTexPath : brush.texPath) : ""

    signal picked()

    implicitWidth: KitTheme.unit * 70
    implicitHeight: KitTheme.unit * 80

    function refreshed() {
        if (shapes) {
            count = BrushManager.getPresetShapeCount()
        } else {
            names = BrushManager.getPresetTextureNameList()
            count = names.length
        }
    }

    function choose(index) {
        if (!brush)
            return
        const path = BrushManager.getPresetPathByIndex(index, shapes)
        if (path === "")
            return
        if (shapes) {
            brush.maskTexPath = path
            brush.useShape = true
        } else {
            brush.texPath = path
            brush.useTex = true
        }
        picked()
    }

    function chooseFile(url) {
        const path = KitFiles.localPath(url)
        if (!brush || path === "")
            return
        const before = shapes ? brush.maskTexPath : brush.texPath
        if (shapes)
            brush.maskTexPath = path
        else
            brush.texPath = path
        const after = shapes ? brush.maskTexPath : brush.texPath
        // The brush refuses a file it cannot read as a picture.
        if (after === before || after === path) {
            problem.text = qsTr("This file cannot be used as a picture.")
            return
        }
        problem.text = ""
        if (shapes)
            brush.useShape = true
        else
            brush.useTex = true
        picked()
    }

    Component.onCompleted: images.sendImage(cell, cell, shapes)

    Connections {
        target: picker.images
        function onCallQmlRefeshImg() { picker.refreshed() }
    }

    KitButton {
        id: ownButton
        objectName: picker.shapes ? "brushShapeOwnPicture" : "brushTextureOwnPicture"
        anchors.top: parent.top
        anchors.left: parent.left
        text: qsTr("Your own picture…")
        onClicked: ownDialog.open()
    }

    Text {
        id: problem
        objectName: "brushPresetPickerProblem"
        anchors.left: ownButton.right
        anchors.leftMargin: KitTheme.unit * 2
        anchors.right: parent.right
        anchors.verticalCenter: ownButton.verticalCenter
        visible: text !== ""
        color: KitTheme.dangerColor
        font.pixelSize: KitTheme.fontPixelSize - 1
        wrapMode: Text.Wrap
    }

    KitFileDialog {
        id: ownDialog
        objectName: picker.shapes ? "brushShapeFileDialog" : "brushTextureFileDialog"
        title: picker.shapes ? qsTr("A picture for the brush tip") : qsTr("A picture for the brush texture")
        fileMode: KitFileDialog.OpenFile
        nameFilters: [qsTr("Pictures (*.png *.jpg *.jpeg *.bmp *.webp)")]
        onAccepted: picker.chooseFile(selectedFile)
    }

    GridView {
        id: grid
        objectName: picker.shapes ? "brushShapeGrid" : "brushTextureGrid"
        anchors.top: ownButton.bottom
        anchors.topMargin: KitTheme.unit * 2
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        cellWidth: picker.cell + KitTheme.unit * 2
        cellHeight: picker.cell + KitTheme.unit * (picker.shapes ? 2 : 6)
        model: picker.count
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: tile
            required property int index
            readonly property string path: BrushManager.getPresetPathByIndex(index, picker.shapes)
            objectName: (picker.shapes ? "brushShape_" : "brushTexture_") + index
            width: grid.cellWidth
            height: grid.cellHeight
            padding: KitTheme.unit
            onClicked: picker.choose(index)

            contentItem: Column {
                spacing: KitTheme.unit
                // Tips are dark pictures: a light ground keeps them readable
                // in the dark theme.
                Rectangle {
                    width: picker.cell
                    height: picker.cell
                    radius: KitTheme.radius
                    color: KitTheme.checkerLightColor

                    Image {
                        anchors.fill: parent
                        anchors.margins: picker.shapes ? KitTheme.unit : 0
                        fillMode: Image.PreserveAspectFit
                        cache: false
                        asynchronous: true
                        source: "image://" + picker.providerName + "/" + tile.index
                    }
                }
                Text {
                    width: picker.cell
                    visible: !picker.shapes
                    text: picker.names[tile.index] !== undefined ? picker.names[tile.index] : ""
                    color: KitTheme.secondaryTextColor
                    font.pixelSize: KitTheme.fontPixelSize - 3
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                }
            }
            background: Rectangle {
                radius: KitTheme.radius
                color: tile.path !== "" && tile.path === picker.chosenPath ? KitTheme.pressedColor
                     : tile.hovered ? KitTheme.hoverColor : "transparent"
                border.width: tile.path !== "" && tile.path === picker.chosenPath ? 1 : 0
                border.color: KitTheme.primaryColor
            }
        }

        Text {
            anchors.centerIn: parent
            visible: picker.count === 0
            text: qsTr("Loading…")
            color: KitTheme.secondaryTextColor
            font.pixelSize: KitTheme.fontPixelSize - 1
        }
    }
}
