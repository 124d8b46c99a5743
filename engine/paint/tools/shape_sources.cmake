# The shape tool, its geometry, recognised shapes and stroke to shape.
target_sources(orv_engine_paint PRIVATE
)
