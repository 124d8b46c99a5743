target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ExportParams.h
  ${CMAKE_CURRENT_LIST_DIR}/DraftPaintManager.h ${CMAKE_CURRENT_LIST_DIR}/DraftPaintManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DraftEngineManager.h ${CMAKE_CURRENT_LIST_DIR}/DraftEngineManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TabletApiSwitch.h
  ${CMAKE_CURRENT_LIST_DIR}/TabletInputManager.h ${CMAKE_CURRENT_LIST_DIR}/TabletInputManager.cpp
  # The platform's tablet switch; only Qt's Windows integration has one.
  ${CMAKE_CURRENT_LIST_DIR}/TabletApiSwitch_linux.cpp
)
