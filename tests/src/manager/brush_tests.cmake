list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/brush_store_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brush_store_engine_test.cpp
)
# The tests script the engine's brush library through its service table or
# run its real one on an engine database.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/brush_store_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brush_store_engine_test.cpp
  PROPERTIES INCLUDE_DIRECTORIES
  "$<TARGET_PROPERTY:Qt6::Sql,INTERFACE_INCLUDE_DIRECTORIES>;$<FILTER:$<TARGET_PROPERTY:orv_engine_paint,INTERFACE_INCLUDE_DIRECTORIES>,INCLUDE,^${PROJECT_SOURCE_DIR}/engine/>")
