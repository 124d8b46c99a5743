list(APPEND ORV_APP_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/brush_settings_benchmark_test.cpp)
# The benchmark runs the fixture that hosts the real panel, kept beside the
# test; named by its path inside the source tree (orv::test::sourceDir()).
file(RELATIVE_PATH _brush_settings_fixture "${PROJECT_SOURCE_DIR}"
  "${CMAKE_CURRENT_LIST_DIR}/brush_settings_fixture.qml")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/brush_settings_benchmark_test.cpp PROPERTIES
  COMPILE_DEFINITIONS "ORV_BRUSH_SETTINGS_FIXTURE=\"${_brush_settings_fixture}\"")
