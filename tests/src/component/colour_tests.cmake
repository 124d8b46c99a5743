list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/colour_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/colour_items_test.cpp
)
# These build a colour-space manager of the engine's own.
list(APPEND ORV_APP_ENGINE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/colour_picker_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/colour_render_test.cpp
)
