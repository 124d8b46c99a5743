list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/callback_proxy_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paint_view_item_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/anim_track_signals_stub.h
  ${CMAKE_CURRENT_LIST_DIR}/paint_view_edit_draft_test.cpp
)
