target_sources(paint_test PRIVATE
  shape_module_test.cpp
  shape_view_test.cpp
  shape_slots_test.cpp
  degenerate_input_test.cpp
)
