# Moving, grouping, ungrouping and reordering items of the layer tree.
orv_add_test(paint_layer_move_test
  SOURCES layer_move_tree_test.cpp layer_move_group_test.cpp
  LIBS orv_undo_test_support LABELS qml)
