# The colour picker's images and conversions, the hue ring, and the overlay
# and image items.
target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DrawColorViewImpl.h
  ${CMAKE_CURRENT_LIST_DIR}/DrawColorViewImpl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DrawColorCMYK.h
  ${CMAKE_CURRENT_LIST_DIR}/DrawColorCMYK.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DrawHueRing.h
  ${CMAKE_CURRENT_LIST_DIR}/DrawHueRing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HighlightOverlay.h
  ${CMAKE_CURRENT_LIST_DIR}/HighlightOverlay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageItem.h
  ${CMAKE_CURRENT_LIST_DIR}/ImageItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Manager.h
  ${CMAKE_CURRENT_LIST_DIR}/Manager.cpp
)
