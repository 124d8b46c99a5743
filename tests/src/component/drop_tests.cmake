list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/drop_test_util.h
  ${CMAKE_CURRENT_LIST_DIR}/drop_loopback_server.h
  ${CMAKE_CURRENT_LIST_DIR}/drop_recognise_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drop_decode_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drop_download_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drop_providers_test.cpp
)
# The canvas test opens a draft through the engine's own layer tree.
list(APPEND ORV_APP_ENGINE_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/drop_canvas_test.cpp)
