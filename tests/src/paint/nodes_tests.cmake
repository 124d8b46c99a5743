set(_orv_nodes_item_test ${CMAKE_CURRENT_LIST_DIR}/nodes_item_test.cpp)
list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/nodes_token_test.cpp
  ${_orv_nodes_item_test}
)
# The item tests ready the engine's view on its render thread: they need the
# view's own headers and the engine tests' brush stand-ins.
set_property(SOURCE ${_orv_nodes_item_test} APPEND PROPERTY INCLUDE_DIRECTORIES
  "$<FILTER:$<TARGET_PROPERTY:orv_engine_paint,INTERFACE_INCLUDE_DIRECTORIES>,INCLUDE,/engine>"
  ${PROJECT_SOURCE_DIR}/tests/engine/paint_engine)
