target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DrawImageDropArea.h ${CMAKE_CURRENT_LIST_DIR}/DrawImageDropArea.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageProvider.h ${CMAKE_CURRENT_LIST_DIR}/ImageProvider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShowImage.h ${CMAKE_CURRENT_LIST_DIR}/ShowImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageListProvider.h ${CMAKE_CURRENT_LIST_DIR}/ImageListProvider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShowImageList.h ${CMAKE_CURRENT_LIST_DIR}/ShowImageList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageListModel.h ${CMAKE_CURRENT_LIST_DIR}/ImageListModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenImages.h ${CMAKE_CURRENT_LIST_DIR}/ScreenImages.cpp
)
# Dropped images are decoded on the global pool.
target_link_libraries(orvina_app PUBLIC Qt6::Network PRIVATE Qt6::Concurrent)
