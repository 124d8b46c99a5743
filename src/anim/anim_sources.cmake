target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AnimLog.h ${CMAKE_CURRENT_LIST_DIR}/AnimView.h
  ${CMAKE_CURRENT_LIST_DIR}/AnimSoundRecorder.h ${CMAKE_CURRENT_LIST_DIR}/AnimSoundRecorder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnimTrackManager.h ${CMAKE_CURRENT_LIST_DIR}/AnimTrackManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnimFrameModel.h ${CMAKE_CURRENT_LIST_DIR}/AnimFrameModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnimTrackModel.h ${CMAKE_CURRENT_LIST_DIR}/AnimTrackModel.cpp
)
