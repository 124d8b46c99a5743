import QtQuick
import QtQuick.Layouts
import OrvKit
import "../course"
import "../web"

// A course: its name, teacher and counts, the user's praise and collection
// marks, and its introduction in the web view. Opened with {courseId}.
KitWindow {
    id: window

    objectName: "courseDetailWindow"
    property bool introductionEmpty: false

    width: 960
    height: 720
    minimumWidth: 560
    minimumHeight: 420
    title: details.course !== null && details.course.name ? String(details.course.name) : qsTr("Course")
    framelessHelper.useQtFrameless: typeof SettingsHelper !== "undefined" && SettingsHelper !== null
                                    && typeof SettingsHelper.useQtFrameless === "function"
                                    ? SettingsHelper.useQtFrameless() : true

    CourseDetailState {
        id: details
        onPhaseChanged: if (phase === "ready") window.showIntroduction()
    }

    function webBase() {
        return typeof AppInfo !== "undefined" && AppInfo !== null ? AppInfo.h5Url + "/" : "about:blank"
    }

    function showIntroduction() {
        const html = details.course.richTextIntroduce ? String(details.course.richTextIntroduce) : ""
        introduction.openHtml(html !== "" ? html : "<!doctype html><html><body></body></html>", webBase())
        introductionEmpty = html === ""
    }

    function teacherLine(course) {
        const user = course !== null && course.user ? course.user : {}
        const parts = [user.nick, user.teacherDesc].filter(p => p !== undefined && p !== null && String(p) !== "")
        return parts.map(String).join(" · ")
    }

    onInitArgument: (argument) => {
        const id = argument ? Number(argument.courseId !== undefined ? argument.courseId : argument.id) : 0
        details.load(Number.isInteger(id) ? id : 0)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: KitTheme.unit * 6
            spacing: KitTheme.unit * 2

            KitText {
                objectName: "courseTitle"
                Layout.fillWidth: true
                font.pixelSize: KitTheme.headlinePixelSize
                textFormat: Text.PlainText
                text: details.phase === "ready" ? String(details.course.name || "") : qsTr("Course")
            }
            KitText {
                objectName: "courseTeacher"
                Layout.fillWidth: true
                visible: details.phase === "ready" && text !== ""
                color: KitTheme.secondaryTextColor
                textFormat: Text.PlainText
                text: window.teacherLine(details.course)
            }
            RowLayout {
                Layout.fillWidth: true
                visible: details.phase === "ready"
                spacing: KitTheme.unit * 2

                KitText {
                    objectName: "courseCounts"
                    Layout.fillWidth: true
                    color: KitTheme.secondaryTextColor
                    text: details.phase === "ready"
                          ? qsTr("%1 learned · %2 praised · %3 collected")
                                .arg(Number(details.course.learnedCount) || 0)
                                .arg(details.praiseCount).arg(details.collectCount)
                          : ""
                }
                KitButton {
                    objectName: "praiseButton"
                    highlighted: details.praised
                    enabled: details.pending === ""
                    text: details.praised ? qsTr("Praised") : qsTr("Praise")
                    onClicked: details.togglePraise()
                }
                KitButton {
                    objectName: "collectButton"
                    highlighted: details.collected
                    enabled: details.pending === ""
                    text: details.collected ? qsTr("Collected") : qsTr("Collect")
                    onClicked: details.toggleCollect()
                }
            }
            KitText {
                objectName: "courseMessage"
                Layout.fillWidth: true
                visible: text !== ""
                color: details.phase === "signedOut" ? KitTheme.secondaryTextColor : KitTheme.dangerColor
                textFormat: Text.PlainText
                text: details.phase === "signedOut" ? qsTr("Sign in to see this course.")
                    : details.phase === "loading" ? ""
                    : details.message
            }
            KitButton {
                objectName: "courseRetryButton"
                visible: details.phase === "failed" || details.phase === "verify"
                text: qsTr("Try again")
                onClicked: details.load(details.courseId)
            }
            KitText {
                objectName: "courseLoading"
                visible: details.phase === "loading"
                color: KitTheme.secondaryTextColor
                text: qsTr("Loading the course…")
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: KitTheme.dividerColor
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            WebPage {
                id: introduction
                objectName: "courseIntroduction"
                anchors.fill: parent
                visible: details.phase === "ready"
            }
            KitText {
                objectName: "courseNoIntroduction"
                anchors.centerIn: parent
                visible: details.phase === "ready" && window.introductionEmpty
                color: KitTheme.secondaryTextColor
                text: qsTr("This course has no introduction yet.")
            }
        }
    }
}
