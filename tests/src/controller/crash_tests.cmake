list(APPEND ORV_NET_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/crash_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/crash_report_calls_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crash_upload_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crash_cloud_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crash_course_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crash_work_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crash_qml_test.cpp
)
