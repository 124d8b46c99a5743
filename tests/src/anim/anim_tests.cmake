list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/anim_recording_view.h
  ${CMAKE_CURRENT_LIST_DIR}/track_manager_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/track_models_test.cpp
)
# The models' test opens an animation draft through the engine's own view.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/track_models_test.cpp
  PROPERTIES INCLUDE_DIRECTORIES
  "$<FILTER:$<TARGET_PROPERTY:orv_engine_paint,INTERFACE_INCLUDE_DIRECTORIES>,INCLUDE,^${PROJECT_SOURCE_DIR}/engine/>")
