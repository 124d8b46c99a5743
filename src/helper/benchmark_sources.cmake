# The brush-settings benchmark the start-up runs instead of the screens.
target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BrushSettingsBenchmark.h
  ${CMAKE_CURRENT_LIST_DIR}/BrushSettingsBenchmark.cpp
)
