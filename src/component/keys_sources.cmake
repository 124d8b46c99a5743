# The drawing window's application-wide key listener.
find_package(X11 REQUIRED)
target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/GlobalKeyListener.h ${CMAKE_CURRENT_LIST_DIR}/GlobalKeyListener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GlobalKeyListener_linux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShortcutStore.h ${CMAKE_CURRENT_LIST_DIR}/ShortcutStore.cpp
)
target_link_libraries(orvina_app PRIVATE X11::X11)
# Xlib's macros (KeyPress, None, Bool) must not reach the other sources of a
# unity batch.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/GlobalKeyListener_linux.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
