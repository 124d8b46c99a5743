# The server's records and their conversions, paths and the store record.
list(APPEND ORV_CLOUD_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/common/cloud_common_support.h
  ${CMAKE_CURRENT_LIST_DIR}/common/cloud_common_params_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/common/cloud_blocking_queue_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/common/cloud_model_convert_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/cloud_remote_records_test.cpp
)
# The local drafts and folders come from the engine's own draft store.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/model/cloud_remote_records_test.cpp
  PROPERTIES INCLUDE_DIRECTORIES
  "${PROJECT_SOURCE_DIR}/engine/manager;$<TARGET_PROPERTY:Qt6::Sql,INTERFACE_INCLUDE_DIRECTORIES>")
