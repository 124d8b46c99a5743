set(_orv_paint_view_item_test ${CMAKE_CURRENT_LIST_DIR}/paint_view_item_test.cpp)
list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/callback_proxy_test.cpp
  ${_orv_paint_view_item_test}
  ${CMAKE_CURRENT_LIST_DIR}/anim_track_signals_stub.h
)
# The item test hands the callbacks a stroke's brush record.
set_property(SOURCE ${_orv_paint_view_item_test} APPEND PROPERTY INCLUDE_DIRECTORIES
  "$<FILTER:$<TARGET_PROPERTY:orv_engine_records,INTERFACE_INCLUDE_DIRECTORIES>,INCLUDE,proto_gen>")
# The edit-draft test makes real drafts through the store fixture, whose
# engine database header names Qt's SQL classes.
list(APPEND ORV_APP_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/paint_view_edit_draft_test.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/paint_view_edit_draft_test.cpp
  PROPERTIES INCLUDE_DIRECTORIES "$<TARGET_PROPERTY:Qt6::Sql,INTERFACE_INCLUDE_DIRECTORIES>")
