# The undo and redo commands of the view hosted in a real window: pixel
# steps recorded as the stroke code records them, undone and redone. The
# fixtures also serve the layer-tree edit tests.
add_library(orv_undo_test_support STATIC undo_fixture.h undo_fixture.cpp tree_edit_fixture.h tree_edit_fixture.cpp)
target_link_libraries(orv_undo_test_support PUBLIC orv_view_test_support)
orv_add_test(paint_undo_test
  SOURCES undo_commands_test.cpp undo_liquefy_test.cpp
  LIBS orv_undo_test_support LABELS qml)
