# Canvas composition and tool overlay programs, and the uniform-table base
# that they and the filter programs share.
target_sources(orv_engine_shader PRIVATE
  canvas/UniformTableShader.h canvas/UniformTableShader.cpp
)
target_include_directories(orv_engine_shader PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_sources(orv_engine_shader PRIVATE
  canvas/CompositionShaders.h canvas/CompositionShaders.cpp
)
target_sources(orv_engine_shader PRIVATE
  canvas/OverlayShaders.h canvas/OverlayShaders.cpp
  canvas/CanvasProgramSlots.h
)
