list(APPEND ORV_NET_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/network_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/network_model_test.cpp
)
