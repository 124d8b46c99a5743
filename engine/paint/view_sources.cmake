# The canvas view: the render node, its job queue, start-up, render pass and
# view state.
list(APPEND ORV_PAINT_SOURCES
  OrvPaintCallback.h OrvViewLog.h
  OrvGLView.h OrvGLView.cpp
  OrvGLView_queueEvent.cpp
  OrvGLView_init.cpp
  OrvGLView_render.cpp
  OrvGLView_state.cpp
  OrvGLView_assist.cpp
  OrvGLView_shader.cpp
)
list(APPEND ORV_PAINT_LINKS
  orv_engine_manager orv_engine_layer orv_engine_shader orv_engine_canvas orv_engine_core orv_engine_common
  Qt6::Quick Qt6::OpenGL
)
