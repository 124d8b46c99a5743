list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/store_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/store_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_import_test.cpp
)
# The fixture gives each test a fresh engine database, whose header names
# Qt's SQL classes.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/store_test.cpp ${CMAKE_CURRENT_LIST_DIR}/store_import_test.cpp
  PROPERTIES INCLUDE_DIRECTORIES "$<TARGET_PROPERTY:Qt6::Sql,INTERFACE_INCLUDE_DIRECTORIES>")
