# Strokes recognised as shapes and stroke to shape.
target_sources(orv_engine_paint PRIVATE
  ShapeMorph.h ShapeMorph.cpp
  ShapeOutlineLayout.h ShapeModuleRecognitionLayout.cpp
  ShapeModuleRecognition.cpp
  OrvGLView_line2shape.cpp OrvPaintView_line2shape.cpp
)
