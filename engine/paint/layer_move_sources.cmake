# Moving, grouping, ungrouping and reordering items, with their undo and redo.
list(APPEND ORV_PAINT_SOURCES
  OrvGLView_undoMove.cpp
)
