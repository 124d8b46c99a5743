# Strokes of the canvas view: tool dispatch, stroke steps and submission on
# a view hosted in a real window.
orv_add_test(paint_stroke_test
  SOURCES stroke_view_test.cpp stroke_kinds_test.cpp
  LIBS orv_view_test_support LABELS qml)
target_include_directories(paint_stroke_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../render)
# Painting a filter in with the pen, undo and redo of its strokes, and the
# view change recorded ahead of a stroke.
orv_add_test(paint_filter_pen_test
  SOURCES filter_pen_test.cpp undo_filter_draw_test.cpp stroke_scale_action_test.cpp
  LIBS orv_undo_test_support LABELS qml)
target_include_directories(paint_filter_pen_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../render)
