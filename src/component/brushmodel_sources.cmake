target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BrushModel.h ${CMAKE_CURRENT_LIST_DIR}/BrushModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BrushPackage.h ${CMAKE_CURRENT_LIST_DIR}/BrushPackage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BrushBlendTypeModel.h
)
