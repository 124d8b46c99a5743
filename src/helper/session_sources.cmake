# The user session.
target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/UserHelper.h
  ${CMAKE_CURRENT_LIST_DIR}/UserHelper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UserHelperServices.h
  ${CMAKE_CURRENT_LIST_DIR}/UserHelperServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UserHelperNetwork.h
  ${CMAKE_CURRENT_LIST_DIR}/UserHelperNetwork.cpp
)
target_link_libraries(orvina_app PUBLIC Qt6::Network PRIVATE Qt6::Concurrent)
