list(APPEND ORV_SCREENS_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drawing_settings_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/work_replay_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shortcuts_settings_test.cpp)
