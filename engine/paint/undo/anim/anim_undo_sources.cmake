# Undo and redo of timeline records, built with the canvas view they drive.
set(_animundo ${CMAKE_CURRENT_LIST_DIR})
target_sources(orv_engine_paint PRIVATE
  ${_animundo}/AnimUndoHandlers.h
  ${_animundo}/AnimUndoSupport.h
  ${_animundo}/AnimUndoHandlers.cpp
  ${_animundo}/AnimUndoTrackHandlers.cpp
  ${_animundo}/AnimUndoFrameHandlers.cpp
)
target_include_directories(orv_engine_paint PUBLIC ${_animundo})
