target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DrawPath.h ${CMAKE_CURRENT_LIST_DIR}/DrawPath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThemeImage.h ${CMAKE_CURRENT_LIST_DIR}/ThemeImage.cpp
)
