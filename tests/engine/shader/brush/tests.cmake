orv_add_test(brush_variant_test
  SOURCES brush/brush_variant_test.cpp
  LIBS orv_engine_shader LABELS unit)

orv_add_test(brush_stamp_test
  SOURCES brush/brush_stamp_test.cpp brush/brush_dab_reference.h brush/brush_dab_reference.cpp
          blend_reference.h blend_reference.cpp
  LIBS orv_shader_test_support LABELS gl)

# Compiles and links every feature of the brush stamping program through the
# GL self-test and writes its report.
orv_add_test(brush_harness_test
  SOURCES brush/brush_harness_test.cpp
  LIBS orv_shader_test_support LABELS gl)

foreach(_test IN ITEMS brush_stamp_test brush_harness_test)
  target_include_directories(${_test} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endforeach()

orv_add_test(stroke_merge_test
  SOURCES brush/stroke_merge_test.cpp blend_reference.h blend_reference.cpp
  LIBS orv_shader_test_support LABELS gl)
target_include_directories(stroke_merge_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

orv_add_test(liquify_shader_test
  SOURCES brush/liquify_shader_test.cpp
  LIBS orv_shader_test_support LABELS gl)
target_include_directories(liquify_shader_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

orv_add_test(legacy_brush_test
  SOURCES brush/legacy_brush_test.cpp brush/brush_dab_reference.h brush/brush_dab_reference.cpp
  LIBS orv_shader_test_support LABELS gl)
target_include_directories(legacy_brush_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
