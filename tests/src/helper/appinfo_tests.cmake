list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/main_thread_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qml_callback_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app_info_test.cpp
)
