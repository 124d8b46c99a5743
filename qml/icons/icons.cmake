# The program's icons: our own drawings on a 24x24 box with one stroke
# weight, in plain black so the screens tint them. They sit in the resource
# tree as "qrc:/icons/<name>.svg"; the names are the screens' vocabulary.
set(ORV_ICON_NAMES
  # tools
  brush eraser smudge liquefy
  select-rectangle select-ellipse select-lasso select-polygon
  select-magic-wand select-brush
  transform fill gradient
  shape-line shape-rectangle shape-ellipse shape-polygon
  guides eyedropper hand rotate zoom leaf text
  # canvas and history
  undo redo save export import new-canvas publish
  flip-horizontal flip-vertical resize-canvas reset-view hide-panels
  # drafts and folders
  folder folder-new folder-move file copy rename delete recycle-bin recover
  delete-forever back home
  # layers
  layers layer-add group duplicate merge-down clip mask lock unlock
  eye eye-off opacity blend-mode drag-handle
  # panels
  navigator reference filters brush-settings colour-panel hue-ring
  recent-colours
  # general
  settings more close check search sort grid-view
  pressure tablet theme-light theme-dark data-folder
  warning error info keyboard
  # animation
  play stop record sound onion-skin frame-add frames loop cut paste
  light-table track-add
  frame-insert frame-remove play-range split-sound
  # time-lapse
  pause skip-start skip-end time-lapse
  # cloud drafts
  cloud
)
set(ORV_ICON_FILES ${ORV_ICON_NAMES})
list(TRANSFORM ORV_ICON_FILES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM ORV_ICON_FILES APPEND .svg)
qt_add_resources(orvina_app "orvina_icons"
  PREFIX "/"
  BASE ${PROJECT_SOURCE_DIR}/qml
  FILES ${ORV_ICON_FILES}
)
