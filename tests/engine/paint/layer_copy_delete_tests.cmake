# Copying and deleting items of the layer tree through the view: refusals,
# the active item, clipping repair and the recorded steps.
orv_add_test(paint_layer_copy_delete_test
  SOURCES layer_copy_delete_test.cpp
  LIBS orv_undo_test_support LABELS qml)
