list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/anim_recording_view.h
  ${CMAKE_CURRENT_LIST_DIR}/track_manager_test.cpp
)
# The models' test opens an animation draft through the engine's own view.
list(APPEND ORV_APP_ENGINE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/track_models_test.cpp
)
