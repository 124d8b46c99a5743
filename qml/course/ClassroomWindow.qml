import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "../account"
import "../home"
import "../product"

// The classroom: the course categories as tabs, led by the guide with the
// courses the server recommends, and the chosen tab's courses as cards that
// load page by page. A course opens its detail for a signed-in user.
KitWindow {
    id: window

    objectName: "classroomWindow"
    // The guide is ours, not the server's; it shows the recommended courses.
    readonly property int guideId: 0
    property var categories: []
    property int categoryId: guideId
    property var courses: []
    // The last page asked for, and whether another may follow.
    property int pageNo: 0
    property bool hasMore: false
    property string problem: ""
    property bool loading: false
    // Counts up with every fresh list so that late answers of an earlier
    // tab are dropped.
    property int generation: 0
    readonly property bool signedIn: typeof UserHelper !== "undefined" && UserHelper !== null && UserHelper.isLogin

    width: 1080
    height: 720
    minimumWidth: 640
    minimumHeight: 480
    title: qsTr("Classroom")
    framelessHelper.useQtFrameless: typeof SettingsHelper !== "undefined" && SettingsHelper !== null
                                    && typeof SettingsHelper.useQtFrameless === "function"
                                    ? SettingsHelper.useQtFrameless() : true

    CourseController { id: api }
    ServerCall { id: calls }

    Component.onCompleted: showCategory(guideId)

    function listOf(value) {
        return Array.isArray(value) ? value.filter(r => r !== null && typeof r === "object") : []
    }

    function showCategory(id) {
        categoryId = id
        courses = []
        pageNo = 0
        hasMore = false
        generation += 1
        loadNext()
    }

    function loadNext() {
        problem = ""
        loading = true
        const page = pageNo + 1
        const asked = generation
        const cate = categoryId
        const done = function(data) {
            if (asked !== window.generation)
                return
            window.loading = false
            let list = []
            if (cate === window.guideId) {
                const start = data !== null && typeof data === "object" ? data : {}
                if (page === 1)
                    window.categories = [{ id: window.guideId, name: qsTr("Guide") }]
                        .concat(listOf(start.cates).filter(c => Number(c.id) !== window.guideId))
                list = listOf(start.recommend)
            } else {
                list = listOf(data)
            }
            window.pageNo = page
            window.courses = window.courses.concat(list)
            window.hasMore = list.length > 0
        }
        const failed = function(text) {
            if (asked !== window.generation)
                return
            window.loading = false
            window.problem = text
        }
        if (cate === guideId)
            calls.send(c => api.index(page, c), done, failed)
        else
            calls.send(c => api.getByCateId(page, cate, c), done, failed)
    }

    function openCourse(course) {
        if (!signedIn) {
            AccountWindows.openLogin()
            return
        }
        FluRouter.navigate("/course/detail", { courseId: Number(course.id) })
    }

    function countsOf(course) {
        return qsTr("%1 learned · %2 praised").arg(Number(course.learnedCount) || 0).arg(Number(course.praiseCount) || 0)
    }

    function coverOf(course) {
        const cover = course.cover || course.coverUrl || ""
        return /^https?:\/\//i.test(String(cover)) ? String(cover) : ""
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 4
        spacing: KitTheme.unit * 3

        Flow {
            objectName: "courseCategories"
            Layout.fillWidth: true
            spacing: KitTheme.unit * 2
            Repeater {
                model: window.categories
                delegate: KitButton {
                    required property var modelData
                    objectName: "courseCategory_" + Number(modelData.id)
                    text: String(modelData.name || "")
                    highlighted: Number(modelData.id) === window.categoryId
                    onClicked: if (Number(modelData.id) !== window.categoryId) window.showCategory(Number(modelData.id))
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: window.problem.length > 0
            spacing: KitTheme.unit * 2
            KitText {
                objectName: "classroomError"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                color: KitTheme.dangerColor
                text: window.problem
            }
            KitButton {
                objectName: "classroomRetryButton"
                text: qsTr("Try again")
                onClicked: window.loadNext()
            }
        }

        GridView {
            id: grid
            objectName: "courseGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            cellWidth: Math.max(KitTheme.unit * 56, width / Math.max(1, Math.floor(width / (KitTheme.unit * 56))))
            cellHeight: KitTheme.unit * 56
            model: window.courses
            // Scrolling to the end asks for the next page.
            onAtYEndChanged: if (atYEnd && contentHeight > height && window.hasMore && !window.loading
                                     && window.problem === "")
                                 window.loadNext()
            delegate: Item {
                id: cell
                required property var modelData
                width: grid.cellWidth
                height: grid.cellHeight

                Rectangle {
                    objectName: "courseCard_" + Number(cell.modelData.id)
                    anchors.fill: parent
                    anchors.margins: KitTheme.unit * 2
                    radius: KitTheme.radius
                    color: area.containsMouse ? KitTheme.hoverColor : KitTheme.surfaceColor
                    border.width: 1
                    border.color: KitTheme.dividerColor

                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: KitTheme.unit * 2
                        spacing: KitTheme.unit
                        Item {
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            Image {
                                id: cover
                                objectName: "courseCardCover"
                                anchors.fill: parent
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                                clip: true
                                source: window.coverOf(cell.modelData)
                                sourceSize.width: width
                            }
                            HomeIcon {
                                anchors.centerIn: parent
                                visible: cover.status !== Image.Ready
                                name: "course"
                                color: KitTheme.secondaryTextColor
                            }
                        }
                        KitText {
                            objectName: "courseCardName"
                            Layout.fillWidth: true
                            wrapMode: Text.NoWrap
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            font.bold: true
                            text: String(cell.modelData.name || "")
                        }
                        KitText {
                            objectName: "courseCardCounts"
                            Layout.fillWidth: true
                            wrapMode: Text.NoWrap
                            elide: Text.ElideRight
                            color: KitTheme.secondaryTextColor
                            font.pixelSize: KitTheme.smallPixelSize
                            text: window.countsOf(cell.modelData)
                        }
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: window.openCourse(cell.modelData)
                    }
                }
            }
            footer: Item {
                width: grid.width
                height: window.hasMore ? KitTheme.unit * 14 : 0
                KitButton {
                    objectName: "courseMoreButton"
                    anchors.centerIn: parent
                    visible: window.hasMore && window.problem === ""
                    enabled: !window.loading
                    text: qsTr("Show more")
                    onClicked: window.loadNext()
                }
            }
            KitText {
                objectName: "courseEmpty"
                anchors.centerIn: parent
                visible: window.courses.length === 0 && !window.loading && window.problem.length === 0
                color: KitTheme.secondaryTextColor
                text: qsTr("No courses here yet.")
            }
            BusyIndicator {
                anchors.centerIn: parent
                running: window.loading && window.courses.length === 0
                visible: running
            }
        }
    }
}
