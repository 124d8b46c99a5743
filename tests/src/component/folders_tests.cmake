list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/folders_support.h
  ${CMAKE_CURRENT_LIST_DIR}/folders_draw_path_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folders_theme_image_test.cpp
)
