# Test sources of the brush library (manager part).
set(ORV_BRUSH_MANAGER_TESTS
)
