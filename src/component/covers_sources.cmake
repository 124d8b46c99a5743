target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ImageFetchLimits.h
  ${CMAKE_CURRENT_LIST_DIR}/BoundedDownload.h ${CMAKE_CURRENT_LIST_DIR}/BoundedDownload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DraftCoverStore.h ${CMAKE_CURRENT_LIST_DIR}/DraftCoverStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoundedImageProvider.h ${CMAKE_CURRENT_LIST_DIR}/RoundedImageProvider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TintedIconProvider.h ${CMAKE_CURRENT_LIST_DIR}/TintedIconProvider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AsyncImageResponseRunnable.h ${CMAKE_CURRENT_LIST_DIR}/AsyncImageResponseRunnable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AsyncImageResponse.h ${CMAKE_CURRENT_LIST_DIR}/AsyncImageResponse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DraftImageAsyncProvider.h ${CMAKE_CURRENT_LIST_DIR}/DraftImageAsyncProvider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CircularReveal.h ${CMAKE_CURRENT_LIST_DIR}/CircularReveal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorConvert.h ${CMAKE_CURRENT_LIST_DIR}/ColorConvert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WhiteBlackFilter.h ${CMAKE_CURRENT_LIST_DIR}/WhiteBlackFilter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CloudFileProductUser.h
  ${CMAKE_CURRENT_LIST_DIR}/CloudFileProduct.h
  ${CMAKE_CURRENT_LIST_DIR}/CloudFileInfo.h
  ${CMAKE_CURRENT_LIST_DIR}/CloudFolderInfo.h
)
