# The frame source of the animation exports and the callbacks every export
# task reports through.
set(_video ${CMAKE_CURRENT_LIST_DIR})
target_sources(orv_engine_paint PRIVATE
  ${_video}/IBitmapProvider.h
  ${_video}/ExportTaskCallbacks.h
  ${_video}/BitmapProvider.h
)
target_include_directories(orv_engine_paint PUBLIC ${_video})
# The animation video encoder (MP4 and MOV, with the mixed sound) and the
# streaming H.264 encoder of the time-lapse export.
target_sources(orv_engine_paint PRIVATE
  ${_video}/AvcEncoder.h
  ${_video}/AvcEncoder.cpp
  ${_video}/AvcStreamEncoder.h
)
