# The timeline controller without a view: tracks of sound lists over a bare
# paint context, which needs a GL context; its edits and the clipboard.
orv_add_test(anim_controller_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/anim_controller_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/anim_edit_test.cpp
  LIBS orv_engine_paint orv_engine_color_manager orv_test_gl
  LABELS gl)
