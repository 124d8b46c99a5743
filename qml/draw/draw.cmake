# The drawing window's own parts (Draw.qml itself is listed with the
# program's screens).
qt_add_resources(orvina_app "orvina_qml_draw"
  PREFIX "/"
  BASE ${PROJECT_SOURCE_DIR}/qml
  FILES
    ${PROJECT_SOURCE_DIR}/qml/draw/DrawIconButton.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/DrawToolBar.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/DrawToolOptions.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/DrawTextPanel.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/DrawPanelSection.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/DrawResourceCheck.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/DrawSnapshotLayer.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/DrawTopBar.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/DrawCanvasSizeBar.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/DrawMessageDialog.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/DrawGradientStops.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/GifExportChoices.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/DrawCanvasOffers.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/TimelinePanel.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/TimelineOnionPopup.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/FrameStripPanel.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/panels/RecordSaveStep.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/DrawListEditor.qml
    ${PROJECT_SOURCE_DIR}/qml/draw/DrawQuickMenu.qml
)
