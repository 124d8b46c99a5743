# orv_add_test(<name> SOURCES <src>... [LIBS <lib>...] [LABELS unit|gl|qml|slow ...]
#              [TIMEOUT <s>])
# One GoogleTest binary, registered with CTest as one test. Tests labelled
# "gl" or "qml" get a GUI application in their main and run on the shared
# Xvfb display that the "xvfb" CTest fixture starts for the test run.
set(ORV_XVFB_DIR "${CMAKE_BINARY_DIR}/xvfb")
set(ORV_XVFB_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/../tests/support/xvfb")

function(orv_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  set(_display OFF)
  if("gl" IN_LIST ARG_LABELS OR "qml" IN_LIST ARG_LABELS)
    set(_display ON)
  endif()

  add_executable(${name} ${ARG_SOURCES})
  if(_display)
    target_link_libraries(${name} PRIVATE orv_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE orv_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)

  if(_display)
    add_test(NAME ${name}
      COMMAND ${ORV_XVFB_SCRIPTS}/with_display.sh ${ORV_XVFB_DIR} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED xvfb)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABELS}"
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "ORV_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR};ORV_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
