# The draft list entries, the cover cache, the cloud event objects and the
# synchronisation manager's first services.
target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/common/DraftCoverCache.h ${CMAKE_CURRENT_LIST_DIR}/common/DraftCoverCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/common/Params.h ${CMAKE_CURRENT_LIST_DIR}/common/Params.cpp
  ${CMAKE_CURRENT_LIST_DIR}/common/OssCallback.h
  ${CMAKE_CURRENT_LIST_DIR}/common/SimpleDraftEventListener.h
  ${CMAKE_CURRENT_LIST_DIR}/model/OssTaskModel.h
  ${CMAKE_CURRENT_LIST_DIR}/model/ListPairs.h
  ${CMAKE_CURRENT_LIST_DIR}/model/Draft.h ${CMAKE_CURRENT_LIST_DIR}/model/Draft.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/DraftFolder.h ${CMAKE_CURRENT_LIST_DIR}/model/DraftFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/CloudDraftLists.h ${CMAKE_CURRENT_LIST_DIR}/manager/CloudDraftLists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/CloudDraftListsRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/CloudDraftImplManagerLists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/CloudDraftImplManagerTree.cpp
)
