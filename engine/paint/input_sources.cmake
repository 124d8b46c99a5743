# Input of the canvas view: input records and jobs, pressure, gestures and
# view changes, paint-time accounting.
list(APPEND ORV_PAINT_SOURCES
  OrvInputEvents.h
  OrvGLView_Event.cpp
  OrvGLView_EventPress.cpp
  OrvGLView_EventGesture.cpp
  OrvGLView_EventTime.cpp
)
list(APPEND ORV_PAINT_LINKS orv_engine_render)
