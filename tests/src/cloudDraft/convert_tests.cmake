# The server's records and their conversions, paths and the store record.
list(APPEND ORV_CLOUD_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/common/cloud_common_support.h
  ${CMAKE_CURRENT_LIST_DIR}/common/cloud_common_params_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/common/cloud_blocking_queue_test.cpp
)
