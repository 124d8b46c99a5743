# Attribute edits of the view: recording of drags and picks, the background,
# refusals, undo notices, statistics and what the host is told.
orv_add_test(paint_layer_attribute_test
  SOURCES layer_attribute_view_test.cpp layer_attribute_notice_test.cpp
  LIBS orv_undo_test_support LABELS qml)
