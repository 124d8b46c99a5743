# The list entries, the cover cache and the manager's services.
list(APPEND ORV_CLOUD_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/common/cover_cache_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/list_entries_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/list_services_test.cpp
)
# These include the engine's own draft catalogue, whose class name a
# namespace-wide using directive in a neighbouring file of the same unity
# source would make ambiguous.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/model/list_entries_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/list_services_test.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
