# The list entries, the cover cache and the manager's services.
list(APPEND ORV_CLOUD_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/common/cover_cache_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/list_entries_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/list_services_test.cpp
)
