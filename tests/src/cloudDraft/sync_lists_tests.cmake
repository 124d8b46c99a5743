# Sync: lists.
set(ORV_SYNC_LISTS_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/manager/sync_lists_merge_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/sync_lists_server_test.cpp
)
list(APPEND ORV_SYNC_TEST_SOURCES ${ORV_SYNC_LISTS_TEST_SOURCES})
# They include the engine's own draft catalogue (see lists_tests.cmake).
set_source_files_properties(${ORV_SYNC_LISTS_TEST_SOURCES} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
