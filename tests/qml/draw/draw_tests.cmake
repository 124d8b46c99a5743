list(APPEND ORV_SCREENS_TEST_SOURCES
  # Brush files for the brush panel's import, written by the brush file tests' writer.
  ${PROJECT_SOURCE_DIR}/tests/engine/psbrush/abr_test_writer.cpp)
# The long-save case holds the open view's IO thread.
list(APPEND ORV_SCREENS_ENGINE_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/draw_screen_test.cpp)
list(APPEND ORV_SCREENS_ENGINE_TEST_DIRS ${PROJECT_SOURCE_DIR}/tests/engine/psbrush)
list(APPEND ORV_SCREENS_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tool_bar_quick_menu_test.cpp)
