# The gradient fill tool.
target_sources(orv_engine_paint PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/GradientModule.h
  ${CMAKE_CURRENT_LIST_DIR}/GradientModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GradientModuleRender.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvGLView_gradient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvPaintView_gradient.cpp
)
