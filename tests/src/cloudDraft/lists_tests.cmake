# The list entries, the cover cache and the manager's services.
list(APPEND ORV_CLOUD_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/common/cover_cache_test.cpp
)
