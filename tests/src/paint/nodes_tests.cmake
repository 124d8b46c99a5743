list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/nodes_token_test.cpp
)
# The item tests ready the engine's view on its render thread: they need the
# view's own headers and the engine tests' brush stand-ins.
list(APPEND ORV_APP_ENGINE_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/nodes_item_test.cpp)
list(APPEND ORV_APP_ENGINE_TEST_DIRS ${PROJECT_SOURCE_DIR}/tests/engine/paint_engine)
