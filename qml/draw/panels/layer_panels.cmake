qt_add_resources(orvina_app "orvina_qml_layer_panels"
  PREFIX "/"
  BASE ${PROJECT_SOURCE_DIR}/qml
  FILES
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/LayerPanel.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/NavigatorPanel.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/ReferencePanel.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/FilterPanel.qml
)
