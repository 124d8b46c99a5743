# The per-view paint context and its links to the canvas view and the host.
list(APPEND ORV_CORE_SOURCES
  PaintContextLinks.h
  CorePaintContext.h CorePaintContext.cpp
  PaintContext.h PaintContext.cpp
)
list(APPEND ORV_CORE_LINKS orv_engine_common orv_engine_records Qt6::OpenGL)
