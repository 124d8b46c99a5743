target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BrushStoreManager.h ${CMAKE_CURRENT_LIST_DIR}/BrushStoreManager.cpp
)
