list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/covers_loopback_server.h
  ${CMAKE_CURRENT_LIST_DIR}/covers_provider_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/covers_items_test.cpp
)
