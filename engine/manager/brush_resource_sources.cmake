# Built-in brushes' resources and brush thumbnails.
set(ORV_BRUSH_RESOURCE_SOURCES
  BrushThumbs.h BrushWraperThumb.cpp BuiltinBrushes.h BuiltinBrushes.cpp
)
