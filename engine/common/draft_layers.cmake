# orv_engine_draftlayers: the per-view storage object of the canvas view —
# layer pixel files saved from the GPU canvases (compressed on a worker
# pool), cleaning and listing of draft files, and the restore point.
add_library(orv_engine_draftlayers STATIC
  SaveDraftLayersDataUtil.h SaveDraftLayersDataUtil.cpp
  SaveDraftLayersDataUtil_saveAll.cpp
  SaveDraftLayersDataUtil_prepare.cpp
  DraftFiles.h DraftFiles.cpp
  DraftRestorePoint.h DraftRestorePoint.cpp
  DraftSaveBackup.h DraftSaveBackup.cpp
  LayerFilePool.h LayerFilePool.cpp
  LayerFileWriter.h LayerFileWriter.cpp
  LayerFilePrefetch.h LayerFilePrefetch.cpp
  FolderSwap.h FolderSwap.cpp
)
orv_engine_module(orv_engine_draftlayers)
target_include_directories(orv_engine_draftlayers PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orv_engine_draftlayers
  PUBLIC orv_engine_manager orv_engine_common orv_engine_core orv_engine_records orv_engine_base Qt6::Core
  PRIVATE orv_engine_canvas orv_engine_layer orv_engine_drafts orv_engine_document)
