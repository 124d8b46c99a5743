list(APPEND ORV_APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/settings_sandbox.h
  ${CMAKE_CURRENT_LIST_DIR}/settings_store_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/secret_service.h
  ${CMAKE_CURRENT_LIST_DIR}/settings_secrets_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/secret_service_bus.cpp
)
# GLib's headers name a member "signals", which Qt's keyword macro takes.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/secret_service_bus.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
