target_sources(paint_test PRIVATE
  persp_guides_test.cpp
  persp_view_test.cpp
  persp_slots_test.cpp
)
