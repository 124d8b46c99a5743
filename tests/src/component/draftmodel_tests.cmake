list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/draftmodel_log.h
  ${CMAKE_CURRENT_LIST_DIR}/draftmodel_draft_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draftmodel_folder_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draftmodel_params_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draftmodel_refer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draftmodel_qml_test.cpp
)
# The tests run on the engine's own draft store in a fresh work root, whose
# fixture names Qt's SQL classes; one test reaches a draft's stored record.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/draftmodel_draft_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draftmodel_folder_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draftmodel_params_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draftmodel_refer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draftmodel_qml_test.cpp
  PROPERTIES INCLUDE_DIRECTORIES
  "${PROJECT_SOURCE_DIR}/engine/manager;$<TARGET_PROPERTY:Qt6::Sql,INTERFACE_INCLUDE_DIRECTORIES>")
