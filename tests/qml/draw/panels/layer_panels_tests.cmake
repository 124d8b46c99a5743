# The tests open a draft through the engine's own layer tree and read its
# pixels back.
list(APPEND ORV_SCREENS_ENGINE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/layer_panel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_panel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/navigator_panel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reference_panel_test.cpp
)
