list(APPEND ORV_NET_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/network_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/network_model_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/network_request_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/network_download_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/network_common_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/network_oss_test.cpp
)
