# Sync: download.
list(APPEND ORV_SYNC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/sync_download_test.cpp
)
