target_sources(paint_test PRIVATE
)
