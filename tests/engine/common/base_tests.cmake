# Tests of orv_engine_base.
orv_add_test(engine_base_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/math_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/geometry_records_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/geometry_helpers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/constants_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display_units_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/event_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/random_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mem_blocks_test.cpp
  LIBS orv_engine_base
  LABELS unit)
