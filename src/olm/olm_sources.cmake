target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QOlmBase.h ${CMAKE_CURRENT_LIST_DIR}/QOlmBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QOlm.h
)
