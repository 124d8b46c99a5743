# The HTTP client: requests, the reply cache and resumable downloads.
target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Network.h
  ${CMAKE_CURRENT_LIST_DIR}/Network.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetworkInternal.h
  ${CMAKE_CURRENT_LIST_DIR}/NetworkRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetworkDownload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetworkReplyWatch.cpp
)
target_link_libraries(orvina_app PUBLIC Qt6::Network)
