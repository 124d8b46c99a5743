# The mirror guide.
target_sources(orv_engine_paint PRIVATE
)
