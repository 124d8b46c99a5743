# Every library the deliverables use, found once for the whole build.
set(QT_NO_PRIVATE_MODULE_WARNING ON)
find_package(Qt6 6.4 REQUIRED COMPONENTS
  Core Gui Quick Qml Widgets Network Sql Multimedia Concurrent OpenGL Svg
  WebChannel Core5Compat Test QuickTest)
qt_standard_project_setup()
set(CMAKE_AUTOMOC ON)

# Qt's test library defines each target's source and build folders for
# QFINDTESTDATA, which no test of ours uses. As absolute paths they made the
# objects of every binary linking it differ between clones, so a fresh clone
# compiled them again instead of taking them from ccache.
get_target_property(_orv_qt_test_defines Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER _orv_qt_test_defines EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS ${_orv_qt_test_defines})

# rcc and qmlcachegen wrote sources that differed in every clone (file times,
# the order of declarations), so their objects missed ccache; each runs
# through a wrapper that makes its output follow its input alone (see
# stable_qt_tool.sh.in). Everything that runs the tool by its target
# (qt_add_resources, qt_add_qml_module) takes the wrapper.
foreach(ORV_QT_TOOL IN ITEMS rcc qmlcachegen)
  get_target_property(ORV_QT_TOOL_PATH Qt6::${ORV_QT_TOOL} LOCATION)
  set(_orv_wrapper "${CMAKE_BINARY_DIR}/qt_tools/${ORV_QT_TOOL}")
  configure_file("${CMAKE_CURRENT_LIST_DIR}/stable_qt_tool.sh.in" "${_orv_wrapper}" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                     WORLD_READ WORLD_EXECUTE)
  get_target_property(_orv_configs Qt6::${ORV_QT_TOOL} IMPORTED_CONFIGURATIONS)
  set_property(TARGET Qt6::${ORV_QT_TOOL} PROPERTY IMPORTED_LOCATION "${_orv_wrapper}")
  foreach(_orv_config IN LISTS _orv_configs)
    set_property(TARGET Qt6::${ORV_QT_TOOL} PROPERTY IMPORTED_LOCATION_${_orv_config} "${_orv_wrapper}")
  endforeach()
endforeach()

find_package(Threads REQUIRED)
find_package(Protobuf REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(QuaZip-Qt6 REQUIRED)
find_package(tinyxml2 REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ORV_ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(ORV_LZ4 REQUIRED IMPORTED_TARGET liblz4)
pkg_check_modules(ORV_LCMS2 REQUIRED IMPORTED_TARGET lcms2)
pkg_check_modules(ORV_QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
pkg_check_modules(ORV_FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libavutil libswscale libswresample)
