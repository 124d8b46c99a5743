import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina
import "../component"

// The program's settings: the look, the pen (pressure curve, a pad to try
// it, the tablet interface), the drawing preferences, where the data is
// kept, help (the maker's messages, sending logs) and, for an administrator,
// the replay of a published work. The home and draw screens each create one
// and show() it.
KitWindow {
    id: window

    objectName: "settingsWindow"
    // "appearance", "pen", "drawing", "data", "help", "shortcuts" or, for
    // an administrator, "replay".
    property string page: "appearance"
    readonly property bool isAdmin: typeof AppInfo !== "undefined" && AppInfo !== null && AppInfo.isAdmin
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

    // A screen whose work must be closed first (the drawing window asks to
    // save) hands its own way to restart; otherwise the program ends with
    // the code that has start-up launch it again.
    // Records the graphics device's report on this window's OpenGL context.
    OrvOpenGLView {
        objectName: "deviceInfoProbe"
        width: 1
        height: 1
    }

    property var restartHandler: null

    function restartProgram() {
        if (typeof restartHandler === "function")
            restartHandler()
        else
            FluRouter.exit(777)
    }

    // The dark or light theme, shown through the circular reveal from the
    // switch: the old look covers the window while the new one opens under it.
    function switchTheme(dark, from) {
        if (!window.visible || window.width <= 0 || window.height <= 0) {
            DrawThemeManager.setDark(dark)
            return
        }
        themeReveal.dark = dark
        themeReveal.center = from
        if (themeReveal.active && themeReveal.item)
            themeReveal.begin()
        else
            themeReveal.active = true
    }

    // The picture the file dialog handed over; the page says why one is refused.
    function chooseBackground(url) {
        const error = DrawThemeManager.chooseBackgroundImage(url)
        backgroundMessage.error = error !== ""
        backgroundMessage.text = error
    }

    // The pen page shows the curve the settings keep; the appearance page the
    // scale this run has and the theme's picture.
    onVisibleChanged: {
        if (visible) {
            DrawThemeManager.loadFontDPI()
            DrawThemeManager.loadPersonalTheme()
            curveEditor.load(DrawThemeManager.savedPressCtrls())
        }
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

    // A choice that waits for the next start, and that start offered now.
    component RestartOffer: Rectangle {
        id: offer
        property alias text: offerText.text
        signal restartAsked()
        Layout.fillWidth: true
        implicitHeight: offerRow.implicitHeight + KitTheme.unit * 4
        radius: KitTheme.radius
        color: KitTheme.selectionColor
        RowLayout {
            id: offerRow
            anchors.fill: parent
            anchors.margins: KitTheme.unit * 2
            anchors.leftMargin: KitTheme.unit * 3
            spacing: KitTheme.unit * 3
            KitText {
                id: offerText
                objectName: offer.objectName + "Text"
                Layout.fillWidth: true
            }
            KitButton {
                objectName: offer.objectName + "Button"
                highlighted: true
                text: qsTr("Restart now")
                onClicked: offer.restartAsked()
            }
        }
    }

    // What the reveal captures shows the window's own colour, not nothing.
    Rectangle {
        anchors.fill: parent
        z: -1
        color: KitTheme.windowColor
    }

    // The theme switch's reveal, over the whole window, title bar too.
    Loader {
        id: themeReveal
        objectName: "themeReveal"
        property bool dark: true
        property point center: Qt.point(0, 0)
        parent: window.contentItem
        anchors.fill: parent
        z: 100
        active: false
        function begin() {
            const c = center
            const far = Math.hypot(Math.max(c.x, width - c.x), Math.max(c.y, height - c.y))
            item.start(Math.round(width * Screen.devicePixelRatio), Math.round(height * Screen.devicePixelRatio),
                       Qt.point(Math.round(c.x), Math.round(c.y)), Math.ceil(far))
        }
        sourceComponent: CircularReveal {
            target: window.contentItem
            // The old look now covers the window: the new one goes underneath.
            onImageChanged: DrawThemeManager.setDark(themeReveal.dark)
            onAnimationFinished: themeReveal.active = false
        }
        onLoaded: begin()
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
                NavEntry {
                    key: "shortcuts"; icon: "keyboard"; label: qsTr("Shortcuts")
                    current: window.page === key
                    onActivated: window.page = key
                }
                NavEntry {
                    key: "replay"; icon: "time-lapse"; label: qsTr("Replay a work")
                    visible: window.isAdmin
                    current: window.page === key
                    onActivated: window.page = key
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
                          : window.page === "drawing" ? 4 : window.page === "replay" && window.isAdmin ? 5
                          : window.page === "shortcuts" ? 6 : 0

            // Appearance. Scrolls on a short window; drags and the wheel move it.
            Flickable {
                id: appearancePage
                objectName: "appearancePage"
                clip: true
                contentWidth: width
                contentHeight: appearanceColumn.implicitHeight
                boundsBehavior: Flickable.StopAtBounds

                ColumnLayout {
                    id: appearanceColumn
                    width: appearancePage.width
                    height: Math.max(implicitHeight, appearancePage.height)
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
                        KitSwitch {
                            id: themeSwitch
                            objectName: "themeSwitch"
                            checked: KitTheme.dark
                            // The circle opens where the pointer is; from the
                            // keyboard, from the switch's middle.
                            onToggled: {
                                const from = switchPointer.hovered ? switchPointer.point.position
                                                                   : Qt.point(width / 2, height / 2)
                                window.switchTheme(checked, mapToItem(window.contentItem, from.x, from.y))
                            }
                            HoverHandler { id: switchPointer }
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

                    SectionTitle { text: qsTr("Background picture") }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: KitTheme.unit * 4
                        Rectangle {
                            objectName: "themeBackgroundPreview"
                            implicitWidth: KitTheme.unit * 40
                            implicitHeight: KitTheme.unit * 24
                            radius: KitTheme.radius
                            color: KitTheme.inputColor
                            border.width: 1
                            border.color: KitTheme.dividerColor
                            clip: true
                            Image {
                                objectName: "themeBackgroundPreviewImage"
                                anchors.fill: parent
                                anchors.margins: 1
                                source: DrawThemeManager.backgroundSource
                                fillMode: Image.PreserveAspectCrop
                                sourceSize.width: KitTheme.unit * 80
                            }
                            KitText {
                                anchors.centerIn: parent
                                visible: DrawThemeManager.backgroundSource === ""
                                color: KitTheme.secondaryTextColor
                                text: qsTr("None")
                            }
                        }
                        ColumnLayout {
                            spacing: KitTheme.unit * 2
                            KitButton {
                                objectName: "themeBackgroundChoose"
                                text: qsTr("Choose picture…")
                                onClicked: backgroundDialog.open()
                            }
                            KitButton {
                                objectName: "themeBackgroundRemove"
                                enabled: DrawThemeManager.backgroundSource !== ""
                                text: qsTr("Remove")
                                onClicked: {
                                    backgroundMessage.text = ""
                                    DrawThemeManager.removeBackgroundImage()
                                }
                            }
                        }
                        Item { Layout.fillWidth: true }
                    }
                    Hint {
                        id: backgroundMessage
                        objectName: "themeBackgroundMessage"
                        property bool error: false
                        visible: text !== ""
                        color: error ? KitTheme.dangerColor : KitTheme.secondaryTextColor
                    }
                    Hint {
                        text: qsTr("Shown behind your drafts on the home screen. PNG or JPEG; a large picture is made smaller.")
                    }

                    SectionTitle { text: qsTr("Interface scale") }
                    Flow {
                        Layout.fillWidth: true
                        spacing: KitTheme.unit * 2
                        Repeater {
                            model: [
                                { value: "0", label: "跟随系统" },
                                { value: "96", label: qsTr("%1%").arg(100) },
                                { value: "120", label: qsTr("%1%").arg(125) },
                                { value: "144", label: qsTr("%1%").arg(150) },
                                { value: "168", label: qsTr("%1%").arg(175) },
                                { value: "192", label: qsTr("%1%").arg(200) }
                            ]
                            KitButton {
                                required property var modelData
                                objectName: "interfaceScale_" + modelData.value
                                text: modelData.label
                                highlighted: DrawThemeManager.fontDPI === modelData.value
                                onClicked: DrawThemeManager.setFontDPI(modelData.value)
                            }
                        }
                    }
                    RestartOffer {
                        objectName: "scaleRestart"
                        visible: DrawThemeManager.fontDPIRestartRequired
                        text: qsTr("The new scale takes effect when Orvina starts again.")
                        onRestartAsked: window.restartProgram()
                    }
                    Item { Layout.fillHeight: true }

                    KitFileDialog {
                        id: backgroundDialog
                        objectName: "themeBackgroundDialog"
                        title: qsTr("Choose a background picture")
                        fileMode: KitFileDialog.OpenFile
                        nameFilters: [qsTr("Pictures (*.png *.jpg *.jpeg)")]
                        onAccepted: window.chooseBackground(selectedFile)
                    }
                }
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
                        KitComboBox {
                            id: tabletPreference
                            objectName: "tabletPreference"
                            Layout.preferredWidth: KitTheme.unit * 50
                            model: [qsTr("Windows Ink"), qsTr("WinTab")]
                            currentIndex: TabletInputManager.preferredApi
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
                    RestartOffer {
                        objectName: "tabletRestart"
                        visible: TabletInputManager.restartRequired
                        text: qsTr("Orvina can start again now to use it.")
                        onRestartAsked: window.restartProgram()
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

            WorkReplaySection {
                objectName: "workReplaySection"
                Layout.fillWidth: true
                Layout.fillHeight: true
            }

            SettingsShortcutsPage {
                objectName: "shortcutsPage"
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }
}
