set(ORV_BRUSHMODEL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/brushmodel_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/brushmodel_params_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brushmodel_links_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brushmodel_package_test.cpp
  # The engine tests' fixture of a real brush library, shared, not copied.
  ${PROJECT_SOURCE_DIR}/tests/engine/manager/brush_manager_test_support.cpp
)
list(APPEND ORV_APP_TEST_SOURCES ${ORV_BRUSHMODEL_TEST_SOURCES})
set_source_files_properties(${ORV_BRUSHMODEL_TEST_SOURCES}
  PROPERTIES INCLUDE_DIRECTORIES
  "${PROJECT_SOURCE_DIR}/tests/engine/manager;$<TARGET_PROPERTY:Qt6::Sql,INTERFACE_INCLUDE_DIRECTORIES>;$<FILTER:$<TARGET_PROPERTY:orv_engine_paint,INTERFACE_INCLUDE_DIRECTORIES>,INCLUDE,^${PROJECT_SOURCE_DIR}/engine/>")
