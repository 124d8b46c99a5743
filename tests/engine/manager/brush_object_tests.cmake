# Test sources of the brush library (object part): brush objects, usage
# scores and the start-up preload, the brush file container.
set(ORV_BRUSH_OBJECT_TESTS
  brush_object_test_support.h brush_object_test_support.cpp
  brush_object_wraper_test.cpp brush_object_params_test.cpp brush_object_assist_test.cpp
  brush_object_rules_test.cpp
  brush_usage_scores_test.cpp brush_usage_preload_test.cpp brush_usage_preload_gl_test.cpp
  brush_file_test_support.h brush_file_test_support.cpp
  brush_file_container_test.cpp
)
# The preload's render-thread job is checked against the real texture cache
# and brush programs.
cmake_language(DEFER CALL target_link_libraries brush_test PRIVATE orv_engine_canvas orv_engine_shader)
