# The frame list of frame-by-frame animations with its frame objects and
# their canvas cache. Built into the canvas view's library, which uses it.
set(_model ${CMAKE_CURRENT_LIST_DIR})
target_sources(orv_engine_paint PRIVATE
  ${_model}/GifMakeData.cpp
  ${_model}/GifMakeData.h
  ${_model}/OrvGifFrame.h
)
target_include_directories(orv_engine_paint PUBLIC ${_model})
