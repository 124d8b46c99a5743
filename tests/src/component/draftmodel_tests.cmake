list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/draftmodel_log.h
)
# The tests run on the engine's own draft store in a fresh work root; one
# test reaches a draft's stored record.
list(APPEND ORV_APP_ENGINE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/draftmodel_draft_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draftmodel_folder_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draftmodel_params_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draftmodel_refer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draftmodel_qml_test.cpp
)
