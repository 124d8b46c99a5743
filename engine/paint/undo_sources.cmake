# The undo and redo commands of the canvas view and their dispatch by edit type.
list(APPEND ORV_PAINT_SOURCES
  OrvGLView_undo.cpp
  OrvGLView_undoDispatch.cpp
  OrvGLView_undoLiquefy.cpp
  OrvGLView_undoFilterDraw.cpp
  OrvGLView_undoStep.h
)
