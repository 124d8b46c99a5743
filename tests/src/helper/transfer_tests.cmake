list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/transfer_copy_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transfer_move_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transfer_screen_test.cpp
)
