list(APPEND ORV_APP_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/video_view_item_test.cpp)
