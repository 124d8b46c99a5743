# Strokes of the canvas view: tool dispatch of single-pointer input, stroke
# begin, move and end, and the submission into the layer with its undo step.
list(APPEND ORV_PAINT_SOURCES
  OrvGLView_strokeDispatch.cpp
  OrvGLView_stroke.cpp
  OrvGLView_strokeDraw.cpp
  OrvGLView_strokeSubmit.cpp
)
list(APPEND ORV_PAINT_LINKS orv_engine_document orv_engine_render)
