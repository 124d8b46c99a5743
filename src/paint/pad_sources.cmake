# The text preview, the pressure test pad, the thumbnail and preview items
# and the login notifier.
target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OrvTextPreview.h
  ${CMAKE_CURRENT_LIST_DIR}/OrvTextPreview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PressureTestPad.h
  ${CMAKE_CURRENT_LIST_DIR}/PressureTestPad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvThumbItems.h
  ${CMAKE_CURRENT_LIST_DIR}/OrvThumbItems.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvFrameThumbView.h
  ${CMAKE_CURRENT_LIST_DIR}/OrvFrameThumbView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../manager/UserManager.h
  ${CMAKE_CURRENT_LIST_DIR}/../manager/UserManager.cpp
)
