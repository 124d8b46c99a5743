# The layer count and its limit, insertion of layers and groups and clipping
# masks, on a view hosted in a real window.
orv_add_test(paint_layer_insert_test
  SOURCES layer_insert_limit_test.cpp layer_insert_clip_test.cpp layer_insert_undo_test.cpp
  LIBS orv_undo_test_support LABELS qml)
