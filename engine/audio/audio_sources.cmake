# Audio of the timeline: slices and their waveforms, decoding and playing,
# the mixer, AAC encoding, recording and the slices' edit records. Built
# into the canvas view's library, whose paint context holds the slices.
target_sources(orv_engine_paint PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AACAudioEncoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AACAudioEncoder.h
  ${CMAKE_CURRENT_LIST_DIR}/AudioEncoders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AudioEncoders.h
  ${CMAKE_CURRENT_LIST_DIR}/AudioMixer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AudioMixer.h
  ${CMAKE_CURRENT_LIST_DIR}/AudioPlayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AudioPlayer.h
  ${CMAKE_CURRENT_LIST_DIR}/AudioPlayerDecode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FfmpegLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FfmpegLog.h
  ${CMAKE_CURRENT_LIST_DIR}/NewAnimAudioActionsManager.h
  ${CMAKE_CURRENT_LIST_DIR}/OrvAudioTrackSlice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvAudioTrackSlice.h
  ${CMAKE_CURRENT_LIST_DIR}/PlaybackPacer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlaybackPacer.h
  ${CMAKE_CURRENT_LIST_DIR}/RecordAudio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordAudio.h
)
target_include_directories(orv_engine_paint PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(orv_engine_paint PUBLIC Qt6::Multimedia PkgConfig::ORV_FFMPEG)
