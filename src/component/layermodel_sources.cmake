target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DraftLayerOrGroupModel.h ${CMAKE_CURRENT_LIST_DIR}/DraftLayerOrGroupModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AssistLineParamsModel.h ${CMAKE_CURRENT_LIST_DIR}/AssistLineParamsModel.cpp
)
