list(APPEND ORV_SCREENS_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/layer_panel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_panel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/navigator_panel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reference_panel_test.cpp
)
# The tests open a draft through the engine's own layer tree and read its
# pixels back.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/layer_panel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_panel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/navigator_panel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reference_panel_test.cpp
  PROPERTIES INCLUDE_DIRECTORIES
  "$<FILTER:$<TARGET_PROPERTY:orv_engine_paint,INTERFACE_INCLUDE_DIRECTORIES>,INCLUDE,^${PROJECT_SOURCE_DIR}/engine/>")
