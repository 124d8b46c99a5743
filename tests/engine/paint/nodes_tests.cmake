# The pen-preview and canvas-thumbnail nodes: their geometry without GL, and
# the nodes hosted beside a view in a real window.
orv_add_test(paint_nodes_geometry_test
  SOURCES canvas_thumb_transform_test.cpp pen_preview_path_test.cpp
  LIBS orv_engine_paint LABELS unit)
target_include_directories(paint_nodes_geometry_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../render)

orv_add_test(paint_nodes_test
  SOURCES node_host_item.h pen_preview_node_test.cpp canvas_thumb_node_test.cpp
  LIBS orv_view_test_support LABELS qml)
target_include_directories(paint_nodes_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../render)
