# The base of the server API controllers.
target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BaseController.h
  ${CMAKE_CURRENT_LIST_DIR}/BaseController.cpp
)
