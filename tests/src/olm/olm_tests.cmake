list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/qolm_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qolm_test_items.h
)
