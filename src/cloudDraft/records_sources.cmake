# The cloud draft records, the local database and its access objects.
target_sources(orvina_app PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/model/CloudDraft.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/CloudDraft.h
    ${CMAKE_CURRENT_LIST_DIR}/model/CloudDraftFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/CloudDraftFile.h
    ${CMAKE_CURRENT_LIST_DIR}/model/CloudDraftFileTask.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/CloudDraftFileTask.h
    ${CMAKE_CURRENT_LIST_DIR}/model/CloudDraftFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/CloudDraftFolder.h
    ${CMAKE_CURRENT_LIST_DIR}/model/CloudDraftFolderContent.h
    ${CMAKE_CURRENT_LIST_DIR}/model/DraftAndFolderModifyRecord.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/DraftAndFolderModifyRecord.h
    ${CMAKE_CURRENT_LIST_DIR}/model/DraftAndFolderModifyRecordPair.h
)
target_link_libraries(orvina_app PUBLIC Qt6::Sql)
