# Moving, grouping, ungrouping and reordering items, with their undo and redo.
list(APPEND ORV_PAINT_SOURCES
  OrvGLView_layerMove.cpp
  OrvGLView_layerGroup.cpp
  OrvGLView_layerReorder.cpp
  OrvGLView_undoMove.cpp
)
