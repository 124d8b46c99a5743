# The gradient fill tool.
target_sources(orv_engine_paint PRIVATE
)
