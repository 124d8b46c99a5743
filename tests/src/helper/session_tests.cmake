list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/session_fakes.h
  ${CMAKE_CURRENT_LIST_DIR}/session_state_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_refresh_test.cpp
)
