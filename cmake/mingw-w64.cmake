# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64),
# on its own Windows headers and import libraries as installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_orv_mingw x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${_orv_mingw}-gcc-win32 ${_orv_mingw}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${_orv_mingw}-g++-win32 ${_orv_mingw}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${_orv_mingw}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${_orv_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
