# Copying and deleting layers and groups, with their undo and redo.
list(APPEND ORV_PAINT_SOURCES
  OrvGLView_layerCopy.cpp
  OrvGLView_layerDelete.cpp
  OrvGLView_undoCopyDelete.cpp
)
