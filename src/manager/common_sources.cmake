target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PaintCommonManager.h
  ${CMAKE_CURRENT_LIST_DIR}/PaintCommonManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PaintCommonManager_crash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommonSettingManager.h
  ${CMAKE_CURRENT_LIST_DIR}/CommonSettingManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorSpaceManager.h
  ${CMAKE_CURRENT_LIST_DIR}/ColorSpaceManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GuiThreadObject.h
)
