qt_add_resources(orvina_app "orvina_qml_layer_panels"
  PREFIX "/"
  BASE ${PROJECT_SOURCE_DIR}/qml
  FILES
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/LayerPanel.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/NavigatorPanel.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/ReferencePanel.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/FilterPanel.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/GradientMapPresets.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/LayerLookup.js
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/LayerIconButton.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/LayerGlyph.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/LayerRow.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/LayerMenu.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/LayerPaperPopup.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/FilterSlider.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/FilterCurves.qml
)
