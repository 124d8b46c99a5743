# Compiler launcher, warnings and sanitizers shared by every target.

find_program(ORV_CCACHE ccache)
if(ORV_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${ORV_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ORV_CCACHE})
endif()

# Linking with gold/lld is much faster than bfd for the large test binaries.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -fuse-ld=gold -Wl,--version
                OUTPUT_VARIABLE _orv_gold ERROR_QUIET)
if(_orv_gold MATCHES "GNU gold")
  add_link_options(-fuse-ld=gold)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# The test build is a Debug build: line tables and function names are enough
# for its backtraces and cost half the compile of full debug info. Pass
# -DORV_DEBUG_INFO=-g for a build to step through in a debugger.
set(ORV_DEBUG_INFO "-g1" CACHE STRING "Debug information of Debug builds")
set(CMAKE_C_FLAGS_DEBUG "-O0 ${ORV_DEBUG_INFO}")
set(CMAKE_CXX_FLAGS_DEBUG "-O0 ${ORV_DEBUG_INFO}")

if(ORV_SANITIZE)
  set(_orv_san_flags "")
  foreach(s IN LISTS ORV_SANITIZE)
    list(APPEND _orv_san_flags "-fsanitize=${s}")
  endforeach()
  list(JOIN _orv_san_flags " " _orv_san)
  message(STATUS "Sanitizers: ${_orv_san}")
  add_compile_options(${_orv_san_flags} -fno-omit-frame-pointer)
  add_link_options(${_orv_san_flags})
endif()

# Every target reports as the same product.
add_compile_definitions(ORV_VERSION_STRING="${PROJECT_VERSION}")

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt.
function(orv_add_subdirectories)
  file(GLOB _entries LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT _entries)
  foreach(e IN LISTS _entries)
    if(IS_DIRECTORY "${e}" AND EXISTS "${e}/CMakeLists.txt")
      add_subdirectory("${e}")
    endif()
  endforeach()
endfunction()
