target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AnimationManager.h
  ${CMAKE_CURRENT_LIST_DIR}/AnimationManager.cpp
)
