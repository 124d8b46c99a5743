# The timeline controller of an animation draft, its frame renderer and the
# draft-record services it installs as the engine library loads.
set(_animctl ${CMAKE_CURRENT_LIST_DIR})
target_sources(orv_engine_paint PRIVATE
  ${_animctl}/AnimController.h
  ${_animctl}/AnimController.cpp
  ${_animctl}/AnimClipboard.cpp
  ${_animctl}/AnimServices.h
  ${_animctl}/AnimServices.cpp
  ${_animctl}/OrvFrameRender.h
)
