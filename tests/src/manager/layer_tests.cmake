list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/layer_view_fixture.h
)
# The fixture opens a draft through the engine's own layer tree; the
# frame-animation singleton runs on a frame-list draft of the engine.
list(APPEND ORV_APP_ENGINE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/layer_manager_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_manager_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation_manager_test.cpp
)
