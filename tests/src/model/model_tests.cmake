list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/paper_list_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_list_model_test.cpp
)
# The panel test opens a draft through the engine's own layer tree.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/paper_list_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_list_model_test.cpp
  PROPERTIES INCLUDE_DIRECTORIES
  "$<FILTER:$<TARGET_PROPERTY:orv_engine_paint,INTERFACE_INCLUDE_DIRECTORIES>,INCLUDE,^${PROJECT_SOURCE_DIR}/engine/>")
list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/audio_model_test.cpp
)
