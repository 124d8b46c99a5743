# Sync: core.
list(APPEND ORV_SYNC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/manager/sync_core_test.cpp
)
# It includes the engine's own draft catalogue (see lists_tests.cmake).
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/manager/sync_core_test.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
