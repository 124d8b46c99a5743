# The server's records, their conversions, the cloud draft paths and the
# store record, the edit queue.
target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/common/BlockingQueue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/common/BlockingQueue.h
  ${CMAKE_CURRENT_LIST_DIR}/common/CommonCallback.h
  ${CMAKE_CURRENT_LIST_DIR}/common/CommonParams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/common/CommonParams.h
  ${CMAKE_CURRENT_LIST_DIR}/common/ModelConvert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/common/ModelConvert.h
  ${CMAKE_CURRENT_LIST_DIR}/common/ModelConvertLocal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/RemoteCloudDraft.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/RemoteCloudDraft.h
  ${CMAKE_CURRENT_LIST_DIR}/model/RemoteCloudDraftFolder.h
  ${CMAKE_CURRENT_LIST_DIR}/model/RemoteDraftCloudStoreInfo.h
  ${CMAKE_CURRENT_LIST_DIR}/model/ResultBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/ResultBase.h
)
