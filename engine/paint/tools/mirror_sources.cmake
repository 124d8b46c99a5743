# The mirror guide.
target_sources(orv_engine_paint PRIVATE
  MirrorModule.h MirrorModule.cpp
  OrvGLView_mirror.cpp
  OrvPaintView_mirror.cpp
)
