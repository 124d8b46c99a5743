# Merging, flipping and stamping layers, with their undo and redo.
list(APPEND ORV_PAINT_SOURCES
  OrvGLView_undoMerge.cpp
)
