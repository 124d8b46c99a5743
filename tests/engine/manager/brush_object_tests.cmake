# Test sources of the brush library (object part).
set(ORV_BRUSH_OBJECT_TESTS
)
