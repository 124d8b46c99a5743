set(_orv_pad_thumb_test ${CMAKE_CURRENT_LIST_DIR}/pad_thumb_items_test.cpp)
list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/pad_text_preview_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pad_pressure_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pad_user_notifier_test.cpp
  ${_orv_pad_thumb_test}
)
# The pen preview test reads the engine's preview node.
set_property(SOURCE ${_orv_pad_thumb_test} APPEND PROPERTY INCLUDE_DIRECTORIES
  "$<FILTER:$<TARGET_PROPERTY:orv_engine_paint,INTERFACE_INCLUDE_DIRECTORIES>,INCLUDE,/engine>")
