list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/layer_view_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/layer_manager_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_manager_test.cpp
)
# The fixture opens a draft through the engine's own layer tree.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/layer_manager_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_manager_test.cpp
  PROPERTIES INCLUDE_DIRECTORIES
  "$<FILTER:$<TARGET_PROPERTY:orv_engine_paint,INTERFACE_INCLUDE_DIRECTORIES>,INCLUDE,^${PROJECT_SOURCE_DIR}/engine/>")
# The frame-animation singleton on a frame-list draft of the engine.
list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/animation_manager_test.cpp
)
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/animation_manager_test.cpp
  PROPERTIES INCLUDE_DIRECTORIES
  "$<FILTER:$<TARGET_PROPERTY:orv_engine_paint,INTERFACE_INCLUDE_DIRECTORIES>,INCLUDE,^${PROJECT_SOURCE_DIR}/engine/>")
