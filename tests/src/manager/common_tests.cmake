list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/common_fakes.h
  ${CMAKE_CURRENT_LIST_DIR}/common_settings_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paint_common_colour_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crash_upload_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color_space_test.cpp
)
# The view test reaches into the engine's paint engine and brush library.
list(APPEND ORV_APP_ENGINE_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/paint_common_view_test.cpp)
