target_sources(paint_test PRIVATE
  mirror_module_test.cpp
  mirror_view_test.cpp
  mirror_stroke_test.cpp
)
