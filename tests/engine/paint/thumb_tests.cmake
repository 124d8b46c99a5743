# Thumbnails, frame bitmaps, the brush cursor and the layer notifications,
# on the view hosted in a real window.
orv_add_test(paint_thumb_test
  SOURCES thumb_bitmaps_test.cpp cursor_overlay_test.cpp notify_layers_test.cpp
  LIBS orv_view_test_support LABELS qml)
target_include_directories(paint_thumb_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../render)
