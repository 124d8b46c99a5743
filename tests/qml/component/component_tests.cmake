list(APPEND ORV_SCREENS_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/display_surface_watch_test.cpp)
