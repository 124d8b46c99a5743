target_sources(paint_test PRIVATE
  recognition_layout_test.cpp
  recognition_shape_test.cpp
  recognition_view_test.cpp
)
