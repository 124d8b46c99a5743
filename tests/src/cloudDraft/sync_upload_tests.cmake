# Sync: upload.
set(ORV_SYNC_UPLOAD_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/sync/sync_upload_test.cpp
)
list(APPEND ORV_SYNC_TEST_SOURCES ${ORV_SYNC_UPLOAD_TEST_SOURCES})
# It includes the engine's own draft catalogue (through the file task
# fixture), whose class name a neighbouring file of the unity source could
# make ambiguous.
set_source_files_properties(${ORV_SYNC_UPLOAD_TEST_SOURCES} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
