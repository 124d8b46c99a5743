# Legacy frame list edits with their change sets, the wiggly animation and
# the filter mode, on the view hosted in a real window.
orv_add_test(paint_frames_test
  SOURCES frames_list_test.cpp wiggly_anim_test.cpp
  LIBS orv_undo_test_support LABELS qml)
orv_add_test(paint_filter_mode_test
  SOURCES filter_mode_test.cpp
  LIBS orv_undo_test_support LABELS qml)
