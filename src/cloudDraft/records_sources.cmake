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
    ${CMAKE_CURRENT_LIST_DIR}/model/CloudFolderMaker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/CloudFolderMaker.h
    ${CMAKE_CURRENT_LIST_DIR}/model/DraftAndFolderModifyRecord.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/DraftAndFolderModifyRecord.h
    ${CMAKE_CURRENT_LIST_DIR}/model/DraftAndFolderModifyRecordPair.h
    ${CMAKE_CURRENT_LIST_DIR}/common/DatabaseUpdater.cpp
    ${CMAKE_CURRENT_LIST_DIR}/common/DatabaseUpdater.h
    ${CMAKE_CURRENT_LIST_DIR}/dao/CloudDraftDao.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dao/CloudDraftDao.h
    ${CMAKE_CURRENT_LIST_DIR}/dao/CloudDraftDaoManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dao/CloudDraftDaoManager.h
    ${CMAKE_CURRENT_LIST_DIR}/dao/CloudDraftDbManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dao/CloudDraftDbManager.h
    ${CMAKE_CURRENT_LIST_DIR}/dao/CloudDraftFileDao.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dao/CloudDraftFileDao.h
    ${CMAKE_CURRENT_LIST_DIR}/dao/CloudDraftFolderDao.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dao/CloudDraftFolderDao.h
    ${CMAKE_CURRENT_LIST_DIR}/dao/DaoSupport.h
    ${CMAKE_CURRENT_LIST_DIR}/dao/DraftCloudFileTaskDao.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dao/DraftCloudFileTaskDao.h
    ${CMAKE_CURRENT_LIST_DIR}/dao/DraftCloudServiceRecordDao.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dao/DraftCloudServiceRecordDao.h
    ${CMAKE_CURRENT_LIST_DIR}/manager/CloudDraftImplManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/manager/CloudDraftImplManager.h
)
target_link_libraries(orvina_app PUBLIC Qt6::Sql)
