# The canvas item's input conversion and the pen mouse-echo filter.
target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OrvPaintView_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StylusMouseFilter.h
  ${CMAKE_CURRENT_LIST_DIR}/StylusMouseFilter.cpp
)
