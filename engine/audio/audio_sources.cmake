# Audio slices of the timeline and their waveforms: built into the canvas
# view's library, whose paint context holds the slice registry.
target_sources(orv_engine_paint PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OrvAudioTrackSlice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvAudioTrackSlice.h
  ${CMAKE_CURRENT_LIST_DIR}/RecordAudio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordAudio.h
)
target_include_directories(orv_engine_paint PUBLIC ${CMAKE_CURRENT_LIST_DIR})
