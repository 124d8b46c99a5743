# Animated GIF and image sequence exports: the colour quantizer, the GIF
# writer and the two export tasks.
set(_animExport ${CMAKE_CURRENT_LIST_DIR})
target_sources(orv_engine_paint PRIVATE
  ${_animExport}/ExportTaskCallbacks.h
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
