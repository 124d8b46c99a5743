# Merging, flipping and stamping layers, with their undo and redo.
list(APPEND ORV_PAINT_SOURCES
  OrvGLView_layerMerge.cpp
  OrvGLView_layerMergeCompose.cpp
  OrvGLView_layerFlip.cpp
  OrvGLView_undoMerge.cpp
)
