# Crash handlers, crash history and crash report files. Stack traces come
# from backward-cpp, resolved through libdw.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ORV_LIBDW REQUIRED IMPORTED_TARGET libdw)
target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CrashMgr.h
  ${CMAKE_CURRENT_LIST_DIR}/CrashMgr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CrashHistory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CrashReport.h
  ${CMAKE_CURRENT_LIST_DIR}/CrashReport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CrashReportTrace.cpp
)
target_link_libraries(orvina_app PRIVATE PkgConfig::ORV_LIBDW ${CMAKE_DL_LIBS})
