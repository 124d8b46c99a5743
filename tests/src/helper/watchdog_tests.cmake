list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/watchdog_hang_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/watchdog_child_test.cpp
)
