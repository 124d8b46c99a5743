# Brush stamping programs of every stroke generation, the liquify programs
# and the stroke merge programs.
target_sources(orv_engine_shader PRIVATE
  brush/BrushStampRequest.h brush/BrushStampRequest.cpp
  brush/BrushShader2.h brush/BrushShader2.cpp
  brush/BrushProgramSlots.h brush/BrushProgramSlots.cpp
  brush/BrushDabBatch.h brush/BrushDabBatch.cpp
  brush/StrokeMergeShaders.h brush/StrokeMergeShaders.cpp
  brush/LiquifyShaders.h brush/LiquifyShaders.cpp
  brush/LegacyBrushShaders.h brush/LegacyBrushShaders.cpp
  brush/OrvGLTest.h brush/OrvGLTest.cpp
)
target_include_directories(orv_engine_shader PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(orv_engine_shader PUBLIC orv_engine_document)
