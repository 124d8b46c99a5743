# The tests script the engine's brush library through its service table or
# run its real one on an engine database.
list(APPEND ORV_APP_ENGINE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/brush_store_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brush_store_engine_test.cpp
)
