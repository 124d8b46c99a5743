target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OrvRenderNodeHost.h
  ${CMAKE_CURRENT_LIST_DIR}/OrvRenderNodeHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvThumbPointerItem.h
  ${CMAKE_CURRENT_LIST_DIR}/OrvThumbPointerItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvCanvasThumbView.h
  ${CMAKE_CURRENT_LIST_DIR}/OrvCanvasThumbView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvNavigatorView.h
  ${CMAKE_CURRENT_LIST_DIR}/OrvNavigatorView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvReferImagesView.h
  ${CMAKE_CURRENT_LIST_DIR}/OrvReferImagesView.cpp
)
