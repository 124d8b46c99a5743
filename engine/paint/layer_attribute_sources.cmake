# Layer attributes, renames, statistics and canvas settings, with their undo
# and redo, and the undo of masks, selections, transforms and liquify.
list(APPEND ORV_PAINT_SOURCES
  OrvGLView_layerAttr.cpp
  OrvGLView_layerAttrNames.cpp
  OrvGLView_undoAttr.cpp
  OrvGLView_undoMasks.cpp
)
