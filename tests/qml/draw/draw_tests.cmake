list(APPEND ORV_SCREENS_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/draw_screen_test.cpp
  # Brush files for the brush panel's import, written by the brush file tests' writer.
  ${PROJECT_SOURCE_DIR}/tests/engine/psbrush/abr_test_writer.cpp)
# The long-save case holds the open view's IO thread.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/draw_screen_test.cpp
  PROPERTIES INCLUDE_DIRECTORIES
  "$<FILTER:$<TARGET_PROPERTY:orv_engine_paint,INTERFACE_INCLUDE_DIRECTORIES>,INCLUDE,^${PROJECT_SOURCE_DIR}/engine/>;${PROJECT_SOURCE_DIR}/tests/engine/psbrush")
