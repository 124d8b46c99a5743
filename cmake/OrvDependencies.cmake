# Every library the deliverables use, found once for the whole build.
set(QT_NO_PRIVATE_MODULE_WARNING ON)
find_package(Qt6 6.4 REQUIRED COMPONENTS
  Core Gui Quick Qml Widgets Network Sql Multimedia Concurrent OpenGL Svg
  WebChannel Core5Compat Test)
qt_standard_project_setup()
set(CMAKE_AUTOMOC ON)

# Qt's test library defines each target's source and build folders for
# QFINDTESTDATA, which no test of ours uses. As absolute paths they made the
# objects of every binary linking it differ between clones, so a fresh clone
# compiled them again instead of taking them from ccache.
get_target_property(_orv_qt_test_defines Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER _orv_qt_test_defines EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS ${_orv_qt_test_defines})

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
