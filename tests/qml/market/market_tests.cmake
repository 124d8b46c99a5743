list(APPEND ORV_SCREENS_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/market_driver.h
  ${CMAKE_CURRENT_LIST_DIR}/market_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/market_window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desk_window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/classroom_window_test.cpp)
