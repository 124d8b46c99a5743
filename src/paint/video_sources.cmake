target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OrvPaintVideoView.h
  ${CMAKE_CURRENT_LIST_DIR}/OrvPaintVideoView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvPaintVideoView_callbacks.cpp
)
