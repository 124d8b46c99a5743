# Animated GIF and image sequence exports: the colour quantizer, the GIF
# writer and the two export tasks.
set(_animExport ${CMAKE_CURRENT_LIST_DIR})
target_sources(orv_engine_paint PRIVATE
  ${_animExport}/NeuQuant.h
  ${_animExport}/NeuQuant.cpp
  ${_animExport}/GifColourSearch.h
  ${_animExport}/GifColourSearch.cpp
  ${_animExport}/GifLzw.h
  ${_animExport}/GifLzw.cpp
  ${_animExport}/GifWorkers.h
  ${_animExport}/GifWorkers.cpp
  ${_animExport}/AnimatedGifEncoder.h
  ${_animExport}/AnimatedGifEncoder.cpp
  ${_animExport}/GIFExecuteAsyncTask.h
  ${_animExport}/GIFExecuteAsyncTask.cpp
  ${_animExport}/ImageSequenceAsyncTask.h
  ${_animExport}/ImageSequenceAsyncTask.cpp
)
# The per-pixel loops of the quantizer, the colour search, the LZW coder and
# the frame conversion are optimised in a debug build too: unoptimised, a full
# HD export there takes about ten times as long as in the program, and the
# tests and the screen walks that export such frames run in that build. Out of
# the batches and without the precompiled header, which was made unoptimised
# and is refused where the optimiser is on.
set_source_files_properties(
  ${_animExport}/NeuQuant.cpp
  ${_animExport}/GifColourSearch.cpp
  ${_animExport}/GifLzw.cpp
  ${_animExport}/AnimatedGifEncoder.cpp
  PROPERTIES COMPILE_OPTIONS "$<$<CONFIG:Debug>:-O2>" SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
