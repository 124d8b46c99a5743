import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import OrvKit
import "../course"
import "../web"

// A course: its name, teacher (with the teacher's picture) and counts, the
// user's praise and collection marks, its video, and its introduction in
// the web view. Opened with {courseId}.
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

    // The course's video: "videoObj" as an object or its JSON text, with the
    // address under "url" (or "videoUrl", "playUrl", "src") and the cover
    // under "cover" (or "coverUrl"). Only web addresses are played.
    function videoOf(course) {
        let video = course !== null && course.videoObj !== undefined ? course.videoObj : null
        if (typeof video === "string") {
            try {
                video = JSON.parse(video)
            } catch (e) {
                video = null
            }
        }
        const pick = (keys) => {
            for (const key of keys)
                if (video && typeof video[key] === "string" && /^https?:\/\/[^\s]+$/i.test(video[key]))
                    return video[key]
            return ""
        }
        return video && typeof video === "object"
            ? { url: pick(["url", "videoUrl", "playUrl", "src"]), cover: pick(["cover", "coverUrl"]) }
            : { url: "", cover: "" }
    }
    readonly property var video: details.phase === "ready" ? videoOf(details.course) : { url: "", cover: "" }
    // Type 1 is a video course: without a video to play, the window says so.
    readonly property bool videoCourse: details.phase === "ready" && Number(details.course.type) === 1
    readonly property string avatar: {
        const user = details.phase === "ready" && details.course.user ? details.course.user : null
        const url = user && typeof user.avatar === "string" ? user.avatar : ""
        return /^https?:\/\/[^\s]+$/i.test(url) ? url : ""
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
            RowLayout {
                Layout.fillWidth: true
                visible: details.phase === "ready" && (teacher.text !== "" || window.avatar !== "")
                spacing: KitTheme.unit * 2
                Image {
                    id: avatarImage
                    objectName: "courseTeacherAvatar"
                    Layout.preferredWidth: KitTheme.unit * 10
                    Layout.preferredHeight: KitTheme.unit * 10
                    visible: window.avatar !== ""
                    source: window.avatar
                    sourceSize: Qt.size(width, height)
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    layer.enabled: true
                    layer.effect: OpacityMask {
                        maskSource: Rectangle {
                            width: avatarImage.width
                            height: avatarImage.height
                            radius: width / 2
                        }
                    }
                }
                KitText {
                    id: teacher
                    objectName: "courseTeacher"
                    Layout.fillWidth: true
                    color: KitTheme.secondaryTextColor
                    textFormat: Text.PlainText
                    text: window.teacherLine(details.course)
                }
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
        // Made only for a course with a video: a media player is no small thing.
        Loader {
            objectName: "courseVideo"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.round(window.height * 0.45)
            Layout.leftMargin: KitTheme.unit * 6
            Layout.rightMargin: KitTheme.unit * 6
            Layout.bottomMargin: KitTheme.unit * 4
            active: window.video.url !== ""
            visible: active
            sourceComponent: CourseVideo {
                source: window.video.url
                cover: window.video.cover
            }
        }
        KitText {
            objectName: "courseNoVideo"
            Layout.leftMargin: KitTheme.unit * 6
            Layout.bottomMargin: KitTheme.unit * 4
            visible: window.videoCourse && window.video.url === ""
            color: KitTheme.secondaryTextColor
            text: qsTr("This course's video is not available.")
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
