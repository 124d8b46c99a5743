qt_add_resources(orvina_app "orvina_qml_home"
  PREFIX "/"
  BASE ${PROJECT_SOURCE_DIR}/qml
  FILES
    ${PROJECT_SOURCE_DIR}/qml/home/CrashHelpPrompt.qml
    ${PROJECT_SOURCE_DIR}/qml/home/DraftCover.qml
    ${PROJECT_SOURCE_DIR}/qml/home/FolderColumn.qml
    ${PROJECT_SOURCE_DIR}/qml/home/HomeBanners.qml
    ${PROJECT_SOURCE_DIR}/qml/home/FolderPickerDialog.qml
    ${PROJECT_SOURCE_DIR}/qml/home/HandOffWatch.qml
    ${PROJECT_SOURCE_DIR}/qml/home/HomeIcon.qml
    ${PROJECT_SOURCE_DIR}/qml/home/HomeIconButton.qml
    ${PROJECT_SOURCE_DIR}/qml/home/HomeMessageDialog.qml
    ${PROJECT_SOURCE_DIR}/qml/home/HomePopup.qml
    ${PROJECT_SOURCE_DIR}/qml/home/HomeScreen.qml
    ${PROJECT_SOURCE_DIR}/qml/home/NameDialog.qml
    ${PROJECT_SOURCE_DIR}/qml/home/NewCanvasDialog.qml
    ${PROJECT_SOURCE_DIR}/qml/home/RestoreDraftsDialog.qml
    ${PROJECT_SOURCE_DIR}/qml/home/StartCalls.qml
    ${PROJECT_SOURCE_DIR}/qml/home/StartNotice.qml
)
include(${CMAKE_CURRENT_LIST_DIR}/cloud/cloud.cmake)
