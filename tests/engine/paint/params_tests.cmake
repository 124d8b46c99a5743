# The paint parameters: pools, clear list, paper and frame data; the render
# assists.
orv_add_test(paint_params_test
  SOURCES paint_params_test.cpp
  LIBS orv_layer_test_support orv_shader_test_support LABELS gl)
target_include_directories(paint_params_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../shader)
