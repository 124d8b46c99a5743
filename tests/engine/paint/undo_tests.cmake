# The undo and redo commands of the view hosted in a real window: pixel
# steps recorded as the stroke code records them, undone and redone.
orv_add_test(paint_undo_test
  SOURCES undo_fixture.h undo_fixture.cpp undo_commands_test.cpp undo_liquefy_test.cpp
  LIBS orv_view_test_support LABELS qml)
