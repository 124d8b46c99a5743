list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/pad_text_preview_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pad_pressure_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pad_user_notifier_test.cpp
)
# The pen preview test reads the engine's preview node.
list(APPEND ORV_APP_ENGINE_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/pad_thumb_items_test.cpp)
