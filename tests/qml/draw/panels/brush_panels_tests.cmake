# The panels' tests give the engine's brush library a package of their own
# through its service table, as the brush singleton's tests do.
list(APPEND ORV_SCREENS_ENGINE_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/brush_colour_panels_test.cpp)
