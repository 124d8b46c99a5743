# Test sources of the brush library (resource part).
set(ORV_BRUSH_RESOURCE_TESTS
  brush_resource_builtin_test.cpp brush_resource_thumbs_test.cpp
)
