target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BackGroundParamModel.h ${CMAKE_CURRENT_LIST_DIR}/BackGroundParamModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BackGroundParamListModel.h ${CMAKE_CURRENT_LIST_DIR}/BackGroundParamListModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BackGroundParamListModel2.h ${CMAKE_CURRENT_LIST_DIR}/BackGroundParamListModel2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AudioWaveModel.h ${CMAKE_CURRENT_LIST_DIR}/AudioWaveModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StoreProperty.h
  ${CMAKE_CURRENT_LIST_DIR}/FrameListModel.h ${CMAKE_CURRENT_LIST_DIR}/FrameListModel.cpp
)
# The sound slices of the frame animation.
target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AudioModel.h ${CMAKE_CURRENT_LIST_DIR}/AudioModel.cpp
)
