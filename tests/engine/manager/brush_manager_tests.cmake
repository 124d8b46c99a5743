# Test sources of the brush library (manager part).
set(ORV_BRUSH_MANAGER_TESTS
  brush_manager_test_support.h brush_manager_test_support.cpp
  brush_manager_startup_test.cpp brush_manager_package_test.cpp
  brush_manager_selection_test.cpp brush_manager_queries_test.cpp
  brush_manager_saves_test.cpp brush_manager_changes_test.cpp
  brush_create_test.cpp brush_share_test.cpp
)
