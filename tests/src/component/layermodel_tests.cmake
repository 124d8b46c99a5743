# The canvas fixture (tests/src/manager) opens a draft through the engine's
# own layer tree.
list(APPEND ORV_APP_ENGINE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/layermodel_layer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layermodel_assist_test.cpp
)
list(APPEND ORV_APP_ENGINE_TEST_DIRS ${PROJECT_SOURCE_DIR}/tests/src/manager)
