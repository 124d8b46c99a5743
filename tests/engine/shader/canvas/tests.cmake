orv_add_test(shader_canvas_layout_test
  SOURCES canvas/canvas_layout_test.cpp
  LIBS orv_engine_shader LABELS unit)

orv_add_test(shader_canvas_program_test
  SOURCES canvas/canvas_program_test.cpp
  LIBS orv_filter_test_support LABELS gl)
