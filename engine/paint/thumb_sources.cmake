# Thumbnails, frame bitmaps, the brush cursor and the layer notifications of
# the canvas view.
list(APPEND ORV_PAINT_SOURCES
  OrvGLView_thumb.cpp
  OrvGLView_thumbBrush.cpp
  OrvGLView_cursor.cpp
  OrvGLView_layerNotify.cpp
)
