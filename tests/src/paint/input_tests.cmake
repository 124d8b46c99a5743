set(_orv_input_stroke_test ${CMAKE_CURRENT_LIST_DIR}/input_stroke_test.cpp)
list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/stylus_filter_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_convert_test.cpp
  ${_orv_input_stroke_test}
)
# The stroke test readies the engine's view on its render thread: it needs
# the view's own headers and the engine tests' brush stand-ins.
set_property(SOURCE ${_orv_input_stroke_test} APPEND PROPERTY INCLUDE_DIRECTORIES
  "$<FILTER:$<TARGET_PROPERTY:orv_engine_paint,INTERFACE_INCLUDE_DIRECTORIES>,INCLUDE,/engine>"
  ${PROJECT_SOURCE_DIR}/tests/engine/paint_engine
  ${PROJECT_SOURCE_DIR}/tests/engine/render)
