# Brush objects: the wrapper, its keyed parameters, assist and stroke brushes.
set(ORV_BRUSH_OBJECT_SOURCES
)
