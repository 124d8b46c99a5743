# The market screens' product uploads and the publish panel's controller.
target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ProductController.h
  ${CMAKE_CURRENT_LIST_DIR}/ProductController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProductUploadSteps.h
  ${CMAKE_CURRENT_LIST_DIR}/ProductUploadSteps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VideoFrameImage.h
  ${CMAKE_CURRENT_LIST_DIR}/VideoFrameImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PublishController.h
  ${CMAKE_CURRENT_LIST_DIR}/PublishController.cpp
)
# The video thumbnail plays the file through Qt Multimedia.
target_link_libraries(orvina_app PUBLIC Qt6::Multimedia PRIVATE Qt6::Concurrent)
