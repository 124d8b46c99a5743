# The object-store wrapper: key layouts and the transfer backend.
target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OssManager.h
  ${CMAKE_CURRENT_LIST_DIR}/OssManager.cpp
)
