# Animated GIF and image sequence exports: the colour quantizer, the GIF
# writer and the two export tasks.
set(_animExport ${CMAKE_CURRENT_LIST_DIR})
target_sources(orv_engine_paint PRIVATE
  ${_animExport}/ExportTaskCallbacks.h
  ${_animExport}/GIFExecuteAsyncTask.h
  ${_animExport}/ImageSequenceAsyncTask.h
)
