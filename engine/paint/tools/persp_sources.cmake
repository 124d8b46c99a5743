# Perspective and assist guides, stroke snapping and their drawing.
target_sources(orv_engine_paint PRIVATE
)
