list(APPEND ORV_NET_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/account_support.h
  ${CMAKE_CURRENT_LIST_DIR}/account_update_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/account_user_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/account_common_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/account_media_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/account_login_test.cpp
  # Signed installers for the hand-over to the built update helper.
  ${PROJECT_SOURCE_DIR}/tests/upgrade_helper/signing_support.cpp
)
set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/upgrade_helper/signing_support.cpp PROPERTIES
  SKIP_UNITY_BUILD_INCLUSION ON)

# The test binary is made after every fragment is read.
function(_orv_account_tests_setup)
  target_include_directories(net_test PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/upgrade_helper ${PROJECT_SOURCE_DIR}/upgrade_helper)
  target_link_libraries(net_test PRIVATE OpenSSL::Crypto Qt6::Multimedia)
  add_dependencies(net_test orvina_upgrade_helper)
  orv_test_built_files(net_test ORV_UPGRADE_HELPER=orvina_upgrade_helper)
endfunction()
cmake_language(DEFER CALL _orv_account_tests_setup)
