list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/audio_model_test.cpp
)
# The panel tests open a draft through the engine's own layer tree.
list(APPEND ORV_APP_ENGINE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/paper_list_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_list_model_test.cpp
)
