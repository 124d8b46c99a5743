list(APPEND ORV_SCREENS_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/account_windows_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/account_profile_test.cpp ${CMAKE_CURRENT_LIST_DIR}/account_scale_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/account_walk_test.cpp ${CMAKE_CURRENT_LIST_DIR}/account_fixture.h)
# The account windows talk to the loopback API server and object store.
function(_orv_account_screens_setup)
  target_link_libraries(screens_test PRIVATE orv_test_apiserver)
endfunction()
cmake_language(DEFER CALL _orv_account_screens_setup)
