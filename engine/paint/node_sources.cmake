# The auxiliary render nodes that follow the current canvas view: the pen
# preview and the canvas thumbnail.
list(APPEND ORV_PAINT_SOURCES
  OrvRender.h
  OrvBrushPreview.h OrvBrushPreview.cpp
  OrvCanvasThumbRender.h
  CanvasThumbTransform.h CanvasThumbTransform.cpp
  OrvCanvasThumb.h OrvCanvasThumb.cpp
)
