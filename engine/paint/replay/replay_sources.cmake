# The replay of a draft's recorded actions. It drives the canvas view, so it
# lives and builds with the view.
set(_replay ${CMAKE_CURRENT_LIST_DIR})
target_include_directories(orv_engine_paint PUBLIC ${_replay})
target_sources(orv_engine_paint PRIVATE
  ${ORV_ENGINE_DIR}/api/OrvReplayListener.h
  ${_replay}/ReplayManager.h
  ${_replay}/ReplayManager.cpp
  ${_replay}/ReplayManager_sub.cpp
  ${_replay}/ReplayManager_draw.cpp
  ${_replay}/ReplayManager_dispatch.cpp
  ${_replay}/ReplayManager_place.cpp
  ${_replay}/ReplayManager_fill.cpp
  ${_replay}/ReplayManager_timeline.cpp
  ${_replay}/ReplayManager_repair.cpp
  ${_replay}/ReplayManager_seek.cpp
  ${_replay}/ReplayBranch.h
  ${_replay}/ReplayDispatch.h
  ${_replay}/ReplayStrokePacing.h
  ${_replay}/ReplayStrokePacing.cpp
  ${_replay}/ReplayManager_stroke.cpp
  ${_replay}/ReplayTexts.h
  ${ORV_ENGINE_DIR}/paint/view/OrvGLView_replay.cpp
  ${ORV_ENGINE_DIR}/paint/view/OrvGLView_replayRepair.cpp
  ${ORV_ENGINE_DIR}/paint/view/OrvPaintView_replay.cpp
)
# The replay's video export and its streaming H.264 encoder, which takes the
# frames from the view.
target_sources(orv_engine_paint PRIVATE ${_replay}/ReplayManager_export.cpp ${_replay}/AvcStreamEncoder.cpp)
