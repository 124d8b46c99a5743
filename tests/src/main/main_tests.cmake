list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/qml_test_util.h
  ${CMAKE_CURRENT_LIST_DIR}/qml_test_util.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qml_registration_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kit_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/launcher_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/self_test_run_test.cpp ${CMAKE_CURRENT_LIST_DIR}/self_test_sampling_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_options_test.cpp ${CMAKE_CURRENT_LIST_DIR}/startup_guard_test.cpp ${CMAKE_CURRENT_LIST_DIR}/startup_program_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/translations_test.cpp
)
# Xlib.h's macros (None, Bool, Status, True, False) break the Qt code batched after it.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/startup_program_test.cpp PROPERTIES
  SKIP_UNITY_BUILD_INCLUSION ON)
