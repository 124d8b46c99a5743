target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DraftModel.h ${CMAKE_CURRENT_LIST_DIR}/DraftModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DraftFolderModel.h ${CMAKE_CURRENT_LIST_DIR}/DraftFolderModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewDraftParamsModel.h ${CMAKE_CURRENT_LIST_DIR}/NewDraftParamsModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DrawReferInfo.h
  ${CMAKE_CURRENT_LIST_DIR}/HomeItemsModel.h ${CMAKE_CURRENT_LIST_DIR}/HomeItemsModel.cpp
)
