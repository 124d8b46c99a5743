# The sync manager's upload, download and queued edits, the replayer of
# queued edits and the cloud draft server calls.
target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/manager/CloudDraftImplManagerUpload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/CloudDraftImplManagerDownload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/DraftDownloadSwap.h
  ${CMAKE_CURRENT_LIST_DIR}/manager/DraftDownloadSwap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/CloudDraftImplManagerEdits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/DraftAndFolderCloudServiceTaskManager.h
  ${CMAKE_CURRENT_LIST_DIR}/manager/DraftAndFolderCloudServiceTaskManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../controller/CloudDraftController.h
  ${CMAKE_CURRENT_LIST_DIR}/../controller/CloudDraftController.cpp
)
