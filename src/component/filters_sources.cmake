target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DraftFilterParamModel.h ${CMAKE_CURRENT_LIST_DIR}/DraftFilterParamModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChannelData.h ${CMAKE_CURRENT_LIST_DIR}/ChannelData.cpp
)
# The filter record is the engine view's own struct, declared beside it.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/DraftFilterParamModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChannelData.cpp
  PROPERTIES INCLUDE_DIRECTORIES
  "$<FILTER:$<TARGET_PROPERTY:orv_engine_paint,INTERFACE_INCLUDE_DIRECTORIES>,INCLUDE,^${PROJECT_SOURCE_DIR}/engine/>")
