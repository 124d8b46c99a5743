qt_add_resources(orvina_app "orvina_qml_brush_panels"
  PREFIX "/"
  BASE ${PROJECT_SOURCE_DIR}/qml
  FILES
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/BrushPanel.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/ColourPanel.qml
)
