import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import "../home"

// The desk's categories, its search, and what can be started here.
RowLayout {
    id: bar

    property var categories: []
    property int cate: 0
    property bool uploading: false

    signal cateChosen(int value)
    signal newFolderAsked()
    signal uploadAsked()
    signal searchAsked(string text)

    function clearSearch() {
        searchField.text = ""
    }

    spacing: KitTheme.unit * 2

    Repeater {
        model: bar.categories
        KitButton {
            required property var modelData
            objectName: "deskCate_" + modelData.cate
            text: modelData.name
            highlighted: bar.cate === modelData.cate
            onClicked: bar.cateChosen(modelData.cate)
        }
    }
    Item { Layout.fillWidth: true }
    KitTextField {
        id: searchField
        objectName: "deskSearchField"
        Layout.preferredWidth: KitTheme.unit * 50
        placeholderText: qsTr("Search files")
        color: KitTheme.textColor
        placeholderTextColor: KitTheme.secondaryTextColor
        font.pixelSize: KitTheme.fontPixelSize
        selectByMouse: true
        onAccepted: bar.searchAsked(text)
        background: Rectangle {
            implicitHeight: KitTheme.unit * 8
            radius: KitTheme.radius
            color: KitTheme.inputColor
            border.width: 1
            border.color: searchField.activeFocus ? KitTheme.primaryColor : KitTheme.dividerColor
        }
    }
    HomeIconButton {
        objectName: "deskSearchButton"
        iconName: "search"
        tip: qsTr("Search")
        onClicked: bar.searchAsked(searchField.text)
    }
    HomeIconButton {
        objectName: "deskNewFolderButton"
        iconName: "folder-new"
        text: qsTr("New folder")
        onClicked: bar.newFolderAsked()
    }
    HomeIconButton {
        objectName: "deskUploadButton"
        iconName: "upload"
        text: bar.cate === 2 ? qsTr("Upload pictures") : bar.cate === 3 ? qsTr("Upload drafts")
            : bar.cate === 5 ? qsTr("Upload leaf brushes") : qsTr("Upload brushes")
        highlighted: true
        enabled: !bar.uploading
        onClicked: bar.uploadAsked()
    }
}
