qt_add_resources(orvina_app "orvina_qml_settings"
  PREFIX "/"
  BASE ${PROJECT_SOURCE_DIR}/qml
  FILES
    ${PROJECT_SOURCE_DIR}/qml/settings/SettingsWindow.qml
    ${PROJECT_SOURCE_DIR}/qml/settings/SettingsIcon.qml
    ${PROJECT_SOURCE_DIR}/qml/settings/PressureCurveEditor.qml
    ${PROJECT_SOURCE_DIR}/qml/settings/PressureTestArea.qml
    ${PROJECT_SOURCE_DIR}/qml/settings/DataFolderSection.qml
    ${PROJECT_SOURCE_DIR}/qml/settings/HelpSection.qml
    ${PROJECT_SOURCE_DIR}/qml/settings/SettingsDrawingPage.qml
    ${PROJECT_SOURCE_DIR}/qml/settings/WorkReplaySection.qml
    ${PROJECT_SOURCE_DIR}/qml/settings/SettingsShortcutsPage.qml
)
