target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QmlRegistration.h
  ${CMAKE_CURRENT_LIST_DIR}/QmlRegistration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QmlLoadSelfTest.h ${CMAKE_CURRENT_LIST_DIR}/QmlLoadSelfTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StartupOptions.h ${CMAKE_CURRENT_LIST_DIR}/StartupOptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StartupGuard.h ${CMAKE_CURRENT_LIST_DIR}/StartupGuard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StartupWebView.h ${CMAKE_CURRENT_LIST_DIR}/StartupWebView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StartupProgram.h ${CMAKE_CURRENT_LIST_DIR}/StartupProgram.cpp
)
target_link_libraries(orvina_app PRIVATE Qt6::Widgets Qt6::Network orvwebview_exports)
