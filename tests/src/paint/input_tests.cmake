list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/stylus_filter_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_convert_test.cpp
)
# The stroke test readies the engine's view on its render thread: it needs
# the view's own headers and the engine tests' brush stand-ins.
list(APPEND ORV_APP_ENGINE_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/input_stroke_test.cpp)
list(APPEND ORV_APP_ENGINE_TEST_DIRS
  ${PROJECT_SOURCE_DIR}/tests/engine/paint_engine
  ${PROJECT_SOURCE_DIR}/tests/engine/render)
