target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QmlRegistration.h
  ${CMAKE_CURRENT_LIST_DIR}/QmlRegistration.cpp
)
