# Test sources of the brush library (resource part).
set(ORV_BRUSH_RESOURCE_TESTS
)
