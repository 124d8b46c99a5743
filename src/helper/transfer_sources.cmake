# Data root location, move and repair.
target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DataFolder.h
  ${CMAKE_CURRENT_LIST_DIR}/DataFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataFolderTransfer.cpp
)
