target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OrvPaintView.h
  ${CMAKE_CURRENT_LIST_DIR}/OrvPaintView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvPaintView_callbacks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvPaintCallbackProxy.h
  ${CMAKE_CURRENT_LIST_DIR}/OrvPaintCallbackProxy.cpp
)
# The engine reports a finished stroke with its brush record.
target_include_directories(orvina_app PRIVATE
  $<TARGET_PROPERTY:orv_engine_records,INTERFACE_INCLUDE_DIRECTORIES>)
