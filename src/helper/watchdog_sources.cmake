# The hang watchdog. The GUI thread's stack is resolved with backward-cpp
# through libdw, as the crash handlers' traces are.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ORV_WATCHDOG_DW REQUIRED IMPORTED_TARGET libdw)
target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/HangWatchdog.h
  ${CMAKE_CURRENT_LIST_DIR}/HangWatchdog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HangWatchdogStack.h
  ${CMAKE_CURRENT_LIST_DIR}/HangWatchdogStack_linux.cpp
)
target_link_libraries(orvina_app PRIVATE PkgConfig::ORV_WATCHDOG_DW)
