target_sources(paint_test PRIVATE
  gradient_module_test.cpp
  gradient_view_test.cpp
  gradient_slots_test.cpp
  gradient_model_test.cpp
)
