# Image filter programs and the passes that drive them.
target_sources(orv_engine_shader PRIVATE
  filter/FilterShader.h filter/FilterShader.cpp
  filter/FilterShaders.h filter/FilterShaders.cpp
  filter/FilterTableShaders.h filter/FilterTableShaders.cpp
  filter/FilterPrograms.h
  filter/FilterPasses.h filter/FilterPasses.cpp filter/FilterPassesMulti.cpp
)
target_include_directories(orv_engine_shader PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(orv_engine_shader PUBLIC orv_engine_records)
