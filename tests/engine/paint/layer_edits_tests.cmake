# Layer-tree edits done, undone and redone through the view, one table over
# every family of edits; each family lists its cases in its own file.
orv_add_test(paint_layer_edits_test
  SOURCES layer_edits_test.cpp layer_edits_insert_cases.cpp layer_edits_copy_delete_cases.cpp
          layer_edits_move_cases.cpp layer_edits_merge_cases.cpp layer_edits_attribute_cases.cpp
          layer_edits_mask_cases.cpp
  LIBS orv_undo_test_support LABELS qml)
