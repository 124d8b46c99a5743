# Tests of orv_engine_common.
orv_add_test(engine_common_threads_test
  SOURCES threads_test.cpp thread_test_util.h
  LIBS orv_engine_common LABELS unit)
orv_add_test(engine_common_files_test
  SOURCES file_helper_test.cpp file_write_test.cpp zip_test.cpp file_test_util.h tool_runner.h
  LIBS orv_engine_common Qt6::Gui LABELS unit)
orv_add_test(engine_common_log_test
  SOURCES log_test.cpp
  LIBS orv_engine_common LABELS unit)
orv_add_test(engine_common_helpers_test
  SOURCES helpers_test.cpp
  LIBS orv_engine_common LABELS unit)
orv_add_test(engine_common_image_test
  SOURCES image_test.cpp
  LIBS orv_engine_common LABELS gl)
