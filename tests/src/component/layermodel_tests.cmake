list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/layermodel_layer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layermodel_assist_test.cpp
)
# The canvas fixture opens a draft through the engine's own layer tree.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/layermodel_layer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layermodel_assist_test.cpp
  PROPERTIES INCLUDE_DIRECTORIES
  "${CMAKE_CURRENT_LIST_DIR}/../manager;$<FILTER:$<TARGET_PROPERTY:orv_engine_paint,INTERFACE_INCLUDE_DIRECTORIES>,INCLUDE,^${PROJECT_SOURCE_DIR}/engine/>")
