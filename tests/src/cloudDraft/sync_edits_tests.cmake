# Sync: edits.
list(APPEND ORV_SYNC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/sync_edits_test.cpp
)
