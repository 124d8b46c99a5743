import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina
import "../component"

// The program's settings: the look, the pen (pressure curve, a pad to try
// it, the tablet interface), the drawing preferences, where the data is
// kept, and help (the maker's messages, sending logs). The home and draw screens each create one and
// show() it.
KitWindow {
    id: window

    objectName: "settingsWindow"
    // "appearance", "pen", "drawing", "data" or "help".
    property string page: "appearance"
    // The maker's messages not read yet, as the start screen was told.
    property int unreadMessages: 0

    // Fits a small or highly scaled screen; the pen page scrolls there.
    width: Math.min(800, Math.max(minimumWidth, Screen.desktopAvailableWidth - KitTheme.unit * 10))
    height: Math.min(640, Math.max(minimumHeight, Screen.desktopAvailableHeight - KitTheme.unit * 10))
    minimumWidth: 600
    minimumHeight: 400
    title: qsTr("Settings")
    framelessHelper.useQtFrameless: typeof SettingsHelper !== "undefined" && SettingsHelper !== null
                                    && typeof SettingsHelper.useQtFrameless === "function"
                                    ? SettingsHelper.useQtFrameless() : true

    // The pen page shows the curve the settings keep.
    onVisibleChanged: {
        if (visible)
            curveEditor.load(DrawThemeManager.savedPressCtrls())
        if (visible && page === "help")
            helpSection.refresh()
    }
    onPageChanged: if (page === "help" && visible) helpSection.refresh()

    // Inline components do not see this file's ids: the page comes in and
    // the choice goes out.
    component NavEntry: Rectangle {
        id: entry
        required property string key
        required property string icon
        required property string label
        property bool current: false
        signal activated()

        objectName: "settingsNav_" + key
        Layout.fillWidth: true
        implicitHeight: KitTheme.unit * 10
        radius: KitTheme.radius
        color: current ? KitTheme.selectionColor : navArea.containsMouse ? KitTheme.hoverColor : "transparent"

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: KitTheme.unit * 3
            anchors.rightMargin: KitTheme.unit * 3
            spacing: KitTheme.unit * 3
            SettingsIcon {
                name: entry.icon
                color: entry.current ? KitTheme.primaryColor : KitTheme.iconColor
            }
            KitText {
                Layout.fillWidth: true
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                text: entry.label
            }
        }
        MouseArea {
            id: navArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: entry.activated()
        }
    }

    component SectionTitle: KitText {
        Layout.fillWidth: true
        font.pixelSize: KitTheme.titlePixelSize
    }

    component Hint: KitText {
        Layout.fillWidth: true
        color: KitTheme.secondaryTextColor
        font.pixelSize: KitTheme.smallPixelSize
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillHeight: true
            // Narrower on a small window, so the pages keep their room.
            Layout.preferredWidth: Math.min(KitTheme.unit * 50, Math.round(window.width * 0.28))
            color: KitTheme.panelColor

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: KitTheme.unit * 2
                spacing: KitTheme.unit

                NavEntry {
                    key: "appearance"; icon: "theme-dark"; label: qsTr("Appearance")
                    current: window.page === key
                    onActivated: window.page = key
                }
                NavEntry {
                    key: "pen"; icon: "pressure"; label: qsTr("Pen and tablet")
                    current: window.page === key
                    onActivated: window.page = key
                }
                NavEntry {
                    key: "drawing"; icon: "brush"; label: qsTr("Drawing")
                    current: window.page === key
                    onActivated: window.page = key
                }
                NavEntry {
                    key: "data"; icon: "data-folder"; label: qsTr("Data folder")
                    current: window.page === key
                    onActivated: window.page = key
                }
                NavEntry {
                    key: "help"; icon: "info"
                    label: window.unreadMessages > 0 ? qsTr("Help (%1 new)").arg(window.unreadMessages) : qsTr("Help")
                    current: window.page === key
                    onActivated: {
                        window.page = key
                        window.unreadMessages = 0
                    }
                }
                Item { Layout.fillHeight: true }
            }
            Rectangle {
                anchors.right: parent.right
                width: 1
                height: parent.height
                color: KitTheme.dividerColor
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: KitTheme.unit * 6
            currentIndex: window.page === "pen" ? 1 : window.page === "data" ? 2 : window.page === "help" ? 3
                          : window.page === "drawing" ? 4 : 0

            // Appearance
            ColumnLayout {
                spacing: KitTheme.unit * 4
                SectionTitle { text: qsTr("Appearance") }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: KitTheme.unit * 3
                    SettingsIcon { name: KitTheme.dark ? "theme-dark" : "theme-light" }
                    KitText {
                        Layout.fillWidth: true
                        text: qsTr("Dark theme")
                    }
                    Switch {
                        id: themeSwitch
                        objectName: "themeSwitch"
                        checked: KitTheme.dark
                        onToggled: DrawThemeManager.setDark(checked)
                        indicator: Rectangle {
                            implicitWidth: KitTheme.unit * 11
                            implicitHeight: KitTheme.unit * 6
                            x: themeSwitch.leftPadding
                            y: (themeSwitch.height - height) / 2
                            radius: height / 2
                            color: themeSwitch.checked ? KitTheme.primaryColor : KitTheme.borderColor
                            Rectangle {
                                x: themeSwitch.checked ? parent.width - width - 2 : 2
                                y: 2
                                width: parent.height - 4
                                height: width
                                radius: width / 2
                                color: KitTheme.textOnPrimaryColor
                                Behavior on x { NumberAnimation { duration: 120 } }
                            }
                        }
                    }
                }
                Hint {
                    text: qsTr("The dark theme keeps the area around the canvas neutral and calm, so colours are easier to judge.")
                }
                Item { Layout.fillHeight: true }
            }

            // Pen and tablet. Not flicked by drags, which belong to the curve
            // and the test pad; the bar and the wheel scroll it.
            Flickable {
                id: penPage
                clip: true
                interactive: false
                contentWidth: width
                contentHeight: penColumn.implicitHeight
                ScrollBar.vertical: ScrollBar {
                    id: penScrollBar
                    objectName: "penPageScrollBar"
                    policy: penPage.contentHeight > penPage.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }
                WheelHandler {
                    onWheel: (event) => {
                        const most = Math.max(0, penPage.contentHeight - penPage.height)
                        penPage.contentY = Math.min(most, Math.max(0, penPage.contentY - event.angleDelta.y / 2))
                    }
                }

                ColumnLayout {
                    id: penColumn
                    // Room for the scroll bar whether it shows or not: its
                    // showing depends on this column's height.
                    width: penPage.width - KitTheme.unit * 4
                    // The curve and the pad side by side, square, as large as fits.
                    readonly property real boxSide: Math.min(KitTheme.unit * 60,
                                                             Math.floor((width - KitTheme.unit * 4) / 2))
                    spacing: KitTheme.unit * 3
                    SectionTitle { text: qsTr("Pressure curve") }
                    Hint {
                        text: qsTr("Left to right: how hard you press. Bottom to top: how strong the stroke gets. Press to add a point, drag to shape, double-click a point to remove it.")
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: KitTheme.unit * 4

                        ColumnLayout {
                            Layout.alignment: Qt.AlignTop
                            spacing: KitTheme.unit * 2
                            PressureCurveEditor {
                                id: curveEditor
                                objectName: "pressureCurve"
                                Layout.preferredWidth: penColumn.boxSide
                                Layout.preferredHeight: penColumn.boxSide
                                onEdited: DrawThemeManager.savePressCurve(points(), tableText())
                            }
                            KitButton {
                                objectName: "pressureCurveReset"
                                text: qsTr("Straight line")
                                onClicked: curveEditor.reset()
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            spacing: KitTheme.unit * 2
                            PressureTestArea {
                                id: testArea
                                Layout.fillWidth: true
                                Layout.preferredHeight: penColumn.boxSide
                            }
                            KitButton {
                                objectName: "pressureTestClear"
                                text: qsTr("Clear")
                                onClicked: testArea.clear()
                            }
                        }
                    }

                    SectionTitle { text: qsTr("Tablet") }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: KitTheme.unit * 3
                        SettingsIcon { name: "tablet" }
                        KitText {
                            text: qsTr("Tablet interface")
                            wrapMode: Text.NoWrap
                        }
                        ComboBox {
                            id: tabletPreference
                            objectName: "tabletPreference"
                            Layout.preferredWidth: KitTheme.unit * 50
                            model: [qsTr("Windows Ink"), qsTr("WinTab")]
                            currentIndex: TabletInputManager.preferredApi
                            // An input's colours; the rest are the window's.
                            palette.base: KitTheme.inputColor
                            palette.light: KitTheme.surfaceColor
                            palette.mid: KitTheme.hoverColor
                            palette.dark: KitTheme.borderColor
                            onActivated: (index) => TabletInputManager.requestPreferredApi(index)
                        }
                        Item { Layout.fillWidth: true }
                    }
                    Hint {
                        objectName: "tabletHint"
                        text: TabletInputManager.restartRequired
                              ? qsTr("The new choice takes effect when Orvina starts again.")
                              : !TabletInputManager.switchSupported
                                ? qsTr("This system offers one tablet interface; the choice is kept for the systems that offer both.")
                                : qsTr("Try the other interface when the pen lags or has no pressure.")
                    }
                }
            }

            // Data folder
            ColumnLayout {
                spacing: KitTheme.unit * 4
                SectionTitle { text: qsTr("Data folder") }
                DataFolderSection {
                    id: dataFolder
                    objectName: "dataFolderSection"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
            }

            // Help
            HelpSection {
                id: helpSection
                objectName: "helpSection"
                Layout.fillWidth: true
                Layout.fillHeight: true
            }

            SettingsDrawingPage {
                objectName: "drawingPage"
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }
}
