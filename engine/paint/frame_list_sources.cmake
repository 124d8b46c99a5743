# Legacy frame list edits with their change notifications, the wiggly
# animation and the filter mode of the canvas view.
list(APPEND ORV_PAINT_SOURCES
  OrvGLView_frames.cpp
  OrvGLView_framesNotify.cpp
  OrvGLView_wiggly.cpp
  OrvGLView_filter.cpp
  OrvGLView_filterPass.cpp
  OrvGLView_filterCentre.cpp
)
