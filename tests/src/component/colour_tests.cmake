set(_orv_colour_engine_tests
  ${CMAKE_CURRENT_LIST_DIR}/colour_picker_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/colour_render_test.cpp
)
list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/colour_fixture.h
  ${_orv_colour_engine_tests}
  ${CMAKE_CURRENT_LIST_DIR}/colour_items_test.cpp
)
# These build a colour-space manager of the engine's own.
set_property(SOURCE ${_orv_colour_engine_tests} APPEND PROPERTY INCLUDE_DIRECTORIES
  "$<FILTER:$<TARGET_PROPERTY:orv_engine_color_manager,INTERFACE_INCLUDE_DIRECTORIES>,INCLUDE,/engine>")
