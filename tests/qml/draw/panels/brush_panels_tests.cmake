list(APPEND ORV_SCREENS_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/brush_colour_panels_test.cpp)
# The panels' tests give the engine's brush library a package of their own
# through its service table, as the brush singleton's tests do.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/brush_colour_panels_test.cpp
  PROPERTIES INCLUDE_DIRECTORIES
  "$<TARGET_PROPERTY:Qt6::Sql,INTERFACE_INCLUDE_DIRECTORIES>;$<FILTER:$<TARGET_PROPERTY:orv_engine_paint,INTERFACE_INCLUDE_DIRECTORIES>,INCLUDE,^${PROJECT_SOURCE_DIR}/engine/>")
