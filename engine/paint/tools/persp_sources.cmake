# Perspective and assist guides, stroke snapping and their drawing.
target_sources(orv_engine_paint PRIVATE
  AssistLineParams.h
  AssistLineModule.h AssistLineModule.cpp AssistLineModule_snap.cpp AssistLineModule_draw.cpp
  OrvGLView_assistLine.cpp
  OrvPaintView_assistLine.cpp
)
