list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/crash_history_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crash_report_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crash_child_test.cpp
)
