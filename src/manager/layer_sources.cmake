target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AsyncWaiter.h
  ${CMAKE_CURRENT_LIST_DIR}/DraftLayerManager.h ${CMAKE_CURRENT_LIST_DIR}/DraftLayerManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DraftToolManager.h ${CMAKE_CURRENT_LIST_DIR}/DraftToolManager.cpp
)
