# The tests run the engine's real brush library through its own headers.
list(APPEND ORV_APP_ENGINE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/brushmodel_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/brushmodel_params_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brushmodel_links_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brushmodel_package_test.cpp
  # The engine tests' fixture of a real brush library, shared, not copied.
  ${PROJECT_SOURCE_DIR}/tests/engine/manager/brush_manager_test_support.cpp
)
list(APPEND ORV_APP_ENGINE_TEST_DIRS ${PROJECT_SOURCE_DIR}/tests/engine/manager)
