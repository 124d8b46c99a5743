# The shape tool, its geometry, recognised shapes and stroke to shape.
target_sources(orv_engine_paint PRIVATE
  ShapeModule.h ShapeModule.cpp ShapeGeometry.cpp ShapeModuleDraw.cpp ShapeModuleBridge.cpp
  OrvGLView_shape.cpp OrvPaintView_shape.cpp
)
