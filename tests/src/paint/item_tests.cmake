set(_orv_paint_view_item_test ${CMAKE_CURRENT_LIST_DIR}/paint_view_item_test.cpp)
list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/callback_proxy_test.cpp
  ${_orv_paint_view_item_test}
  ${CMAKE_CURRENT_LIST_DIR}/anim_track_signals_stub.h
)
# The item test hands the callbacks a stroke's brush record.
set_property(SOURCE ${_orv_paint_view_item_test} APPEND PROPERTY INCLUDE_DIRECTORIES
  "$<FILTER:$<TARGET_PROPERTY:orv_engine_records,INTERFACE_INCLUDE_DIRECTORIES>,INCLUDE,proto_gen>")
