list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/keys_listener_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keys_hotkey_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keys_shortcut_store_test.cpp
)
# Xlib.h's macros (KeyPress, None, Bool) break the Qt code batched after it.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/keys_hotkey_test.cpp PROPERTIES
  SKIP_UNITY_BUILD_INCLUSION ON)
