qt_add_resources(orvina_app "orvina_qml_brush_panels"
  PREFIX "/"
  BASE ${PROJECT_SOURCE_DIR}/qml
  FILES
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/BrushPanel.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/BrushSettingsView.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/BrushSettingsPage.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/BrushSettingsPageLoader.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/BrushSettingsRows.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/BrushPresetPicker.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/BrushPresetPopup.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/BrushPicture.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/BrushSlider.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/BrushIconButton.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/BrushLibraryDialog.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/BrushKeyDialog.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/BrushRecents.js
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/ColourPanel.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/ColourPicker.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/ColourEyedropper.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/ColourSwatch.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/ColourRecents.js
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/ColourCard.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/ConfigFile.js
)
