# Strokes recognised as shapes and stroke to shape.
target_sources(orv_engine_paint PRIVATE
)
