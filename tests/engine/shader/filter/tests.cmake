orv_add_test(shader_filter_table_test
  SOURCES filter/filter_table_test.cpp
  LIBS orv_engine_shader LABELS unit)

add_library(orv_filter_test_support STATIC filter/filter_fixture.h filter/filter_fixture.cpp)
target_link_libraries(orv_filter_test_support PUBLIC orv_shader_test_support)
# The shared shader test helpers and the small canvas fixture of the
# filter and canvas program tests.
target_include_directories(orv_filter_test_support
  PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/filter)

orv_add_test(shader_filter_pass_test
  SOURCES filter/filter_pass_test.cpp filter/filter_behaviour_test.cpp
  LIBS orv_filter_test_support LABELS gl)

orv_add_test(shader_filter_build_all_test
  SOURCES filter/filter_build_all_test.cpp
  LIBS orv_filter_test_support LABELS gl)
