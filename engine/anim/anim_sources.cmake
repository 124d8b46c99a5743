# The animation model: frame content lists, tracks, the frame groups of the
# layer tree and the recorders of track timeline edits. Built into the canvas
# view's library, which uses it.
set(_anim ${CMAKE_CURRENT_LIST_DIR})
target_sources(orv_engine_paint PRIVATE
  ${_anim}/DrawableProperty.cpp ${_anim}/DrawableProperty.h
  ${_anim}/FrameContentList.cpp ${_anim}/FrameContentList.h
  ${_anim}/FrameRender.h
  ${_anim}/LayersFrameContentList.h
  ${_anim}/TimelineLink.h
  ${_anim}/Track.cpp ${_anim}/Track.h
  ${_anim}/ActionRecordersAnim.cpp
)
target_include_directories(orv_engine_paint PUBLIC ${_anim})
