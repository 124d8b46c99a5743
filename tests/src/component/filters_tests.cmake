list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/filters_param_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filters_curve_test.cpp
)
# The tests read the filter record the engine view declares.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/filters_param_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filters_curve_test.cpp
  PROPERTIES INCLUDE_DIRECTORIES
  "$<FILTER:$<TARGET_PROPERTY:orv_engine_paint,INTERFACE_INCLUDE_DIRECTORIES>,INCLUDE,^${PROJECT_SOURCE_DIR}/engine/>")
