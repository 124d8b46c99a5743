list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/draft_engine_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draft_qml_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tablet_input_test.cpp
)
# The open-draft test makes the engine's database tables in its own work
# root, as the engine's own tests do.
list(APPEND ORV_APP_ENGINE_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/draft_paint_test.cpp)
