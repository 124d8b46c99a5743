# The timeline controller without a canvas: tracks of sound lists.
orv_add_test(anim_controller_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/anim_controller_test.cpp
  LIBS orv_engine_paint
  LABELS unit)
