# Merging, flipping and stamping layers in a view hosted in a real window:
# composites compared before and after, refusals, records and pixels.
orv_add_test(paint_layer_merge_test
  SOURCES layer_merge_fixture.h layer_merge_fixture.cpp layer_merge_numeric_test.cpp layer_merge_edits_test.cpp
  LIBS orv_undo_test_support LABELS qml)
