target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DraftStoreManager.h ${CMAKE_CURRENT_LIST_DIR}/DraftStoreManager.cpp
)
