add_library(orv_view_test_support STATIC view_test_support.h view_test_support.cpp)
target_link_libraries(orv_view_test_support PUBLIC orv_engine_paint orv_test_quick)
# The brush library and key-value stand-ins of the engine tests.
target_include_directories(orv_view_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/../paint_engine)

# The view hosted in a real window: job queue, start-up, render pass, state.
orv_add_test(paint_view_test
  SOURCES view_queue_test.cpp view_render_test.cpp view_state_test.cpp view_assist_test.cpp view_shader_test.cpp
    view_frame_inputs_test.cpp
  LIBS orv_view_test_support LABELS qml)

# Layer-tree path helpers of the render pass.
orv_add_test(paint_view_paths_test
  SOURCES view_paths_test.cpp
  LIBS orv_engine_paint orv_layer_test_support orv_test_gl LABELS gl)
