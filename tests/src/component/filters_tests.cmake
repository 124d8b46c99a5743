# The tests read the filter record the engine view declares.
list(APPEND ORV_APP_ENGINE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/filters_param_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filters_curve_test.cpp
)
