qt_add_resources(orvina_app "orvina_qml_home_cloud"
  PREFIX "/"
  BASE ${PROJECT_SOURCE_DIR}/qml
  FILES
    ${PROJECT_SOURCE_DIR}/qml/home/cloud/CloudBadge.qml
    ${PROJECT_SOURCE_DIR}/qml/home/cloud/CloudBar.qml
    ${PROJECT_SOURCE_DIR}/qml/home/cloud/CloudDraftMenu.qml
    ${PROJECT_SOURCE_DIR}/qml/home/cloud/CloudMenuItem.qml
    ${PROJECT_SOURCE_DIR}/qml/home/cloud/CloudSync.qml
    ${PROJECT_SOURCE_DIR}/qml/home/cloud/SetAsideEdits.qml
)
