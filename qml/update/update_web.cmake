# The update window and its checker, the web page, classroom and course windows' parts,
# and the developer and test pages' parts.
qt_add_resources(orvina_app "orvina_qml_update_web"
  PREFIX "/"
  BASE ${PROJECT_SOURCE_DIR}/qml
  FILES
    ${PROJECT_SOURCE_DIR}/qml/window/UpdateWindow.qml
    ${PROJECT_SOURCE_DIR}/qml/update/UpdateChecker.qml
    ${PROJECT_SOURCE_DIR}/qml/update/UpdateDownload.qml
    ${PROJECT_SOURCE_DIR}/qml/update/UpdateInfo.js
    ${PROJECT_SOURCE_DIR}/qml/update/UpdateProgressBar.qml
    ${PROJECT_SOURCE_DIR}/qml/web/WebAddress.js
    ${PROJECT_SOURCE_DIR}/qml/web/WebPage.qml
    ${PROJECT_SOURCE_DIR}/qml/course/CourseDetailState.qml
    ${PROJECT_SOURCE_DIR}/qml/course/ClassroomWindow.qml
    ${PROJECT_SOURCE_DIR}/qml/course/CourseVideo.qml
    ${PROJECT_SOURCE_DIR}/qml/icons/course.svg
    ${PROJECT_SOURCE_DIR}/qml/devtools/DevSection.qml
    ${PROJECT_SOURCE_DIR}/qml/devtools/DevSwitch.qml
    ${PROJECT_SOURCE_DIR}/qml/devtools/InfoRow.qml
)
