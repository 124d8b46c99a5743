# Sync: api.
list(APPEND ORV_SYNC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/sync_api_requests_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sync_api_replies_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sync_api_wait_test.cpp
)
