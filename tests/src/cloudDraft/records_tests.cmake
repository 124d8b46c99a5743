# The records, the database and the access objects.
list(APPEND ORV_CLOUD_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/cloud_program_env.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/records_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dao/cloud_db_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/dao/database_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dao/dao_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dao/dao_thread_test.cpp
)
list(APPEND ORV_CLOUD_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/manager/manager_runs_test.cpp
)
