list(APPEND ORV_SCREENS_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/route_window.h ${CMAKE_CURRENT_LIST_DIR}/suite_server.h
  ${CMAKE_CURRENT_LIST_DIR}/update_window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_windows_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/developer_windows_test.cpp
  # Signed installers for the hand-over to the built update helper.
  ${PROJECT_SOURCE_DIR}/tests/upgrade_helper/signing_support.cpp)
set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/upgrade_helper/signing_support.cpp PROPERTIES
  SKIP_UNITY_BUILD_INCLUSION ON)

# The test binary is made after every fragment is read.
function(_orv_window_tests_setup)
  target_include_directories(screens_test PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/upgrade_helper ${PROJECT_SOURCE_DIR}/upgrade_helper)
  target_link_libraries(screens_test PRIVATE orv_test_apiserver OpenSSL::Crypto)
  add_dependencies(screens_test orvina_upgrade_helper)
  orv_test_built_files(screens_test ORV_UPGRADE_HELPER=orvina_upgrade_helper)
endfunction()
cmake_language(DEFER CALL _orv_window_tests_setup)
