# The loopback API server: tests link this to use ApiServer.h.
add_library(orv_test_apiserver INTERFACE)
target_include_directories(orv_test_apiserver INTERFACE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(orv_test_apiserver INTERFACE Qt6::Core Qt6::Network)
target_compile_definitions(orv_test_apiserver INTERFACE
  ORV_APISERVER_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/apiserver.py")
