# Layer count, insertion and clipping masks, with their undo and redo.
list(APPEND ORV_PAINT_SOURCES
  OrvGLView_layerShared.cpp
  OrvGLView_layerInsert.cpp
  OrvGLView_layerClip.cpp
  OrvGLView_undoInsert.cpp
)
