# Compiler launcher, warnings and sanitizers shared by every target.

# Paths inside the source tree reach the compiler and the object files
# relative to it, so a clone in another folder (CI's fresh clone) compiles
# to the same objects and hits the same ccache entries.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.)

# ccache when present. The cache lives outside the clone (CCACHE_DIR, else
# ccache's own ~/.cache/ccache) so every clone of the machine shares it;
# precompiled headers are only cacheable with the pch sloppiness, and only
# within their own folder (cmake/ccache_compile.sh).
find_program(ORV_CCACHE ccache)
set(ORV_CCACHE_MAXSIZE "20G" CACHE STRING "Size limit of the ccache folder")
if(ORV_CCACHE)
  set(_orv_launcher ${CMAKE_COMMAND} -E env
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    CCACHE_MAXSIZE=${ORV_CCACHE_MAXSIZE}
    /bin/sh ${CMAKE_SOURCE_DIR}/cmake/ccache_compile.sh ${CMAKE_SOURCE_DIR} ${ORV_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_orv_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_orv_launcher})
endif()

# A precompiled header holds the absolute paths of what it includes, so the
# objects built with one differ from clone to clone and miss the shared
# cache. With ccache in use the build goes without them: the cache already
# makes rebuilds cheap, and a fresh clone then takes its objects from the
# local build. A build without ccache (a cold CI machine) precompiles.
if(ORV_CCACHE AND NOT "$ENV{CCACHE_DISABLE}")
  set(_orv_pch_default OFF)
else()
  set(_orv_pch_default ON)
endif()
option(ORV_PCH "Precompile the headers most files include" ${_orv_pch_default})
if(NOT ORV_PCH)
  set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
endif()

# Every build links with lld (Debian's lld, installed by the dependency
# script): gold takes over twenty minutes for the sanitizer build's engine
# library, which lld links in a few. A compiler that cannot use it stops the
# configure here rather than falling back to a linker that never finishes.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -fuse-ld=lld -Wl,--version
                OUTPUT_VARIABLE _orv_lld ERROR_QUIET)
if(NOT _orv_lld MATCHES "LLD")
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} cannot link with lld (-fuse-ld=lld): "
                      "install Debian's lld (scripts/install-deps.sh)")
endif()
add_link_options(-fuse-ld=lld)

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# Unity builds: each target compiles its sources in batches, so the Qt and
# engine headers are parsed once a batch instead of once a file. A source
# that cannot share a batch sets SKIP_UNITY_BUILD_INCLUSION and says why.
# Batches of 32 generate the templates and inline functions their files
# share once for twice as many files; a batch then needs about 2 GB.
option(ORV_UNITY_BUILD "Compile each target's sources in batches" ON)
set(ORV_UNITY_BATCH_SIZE 32 CACHE STRING "Sources in one unity batch")
set(CMAKE_UNITY_BUILD ${ORV_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ORV_UNITY_BATCH_SIZE})
if(ORV_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC takes the batched .cpp files for headers and warns about their
  # file-local types used in tests' fixture classes.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # The canvas view answers its interface's calls with overloads of its own
  # that hide the others by design; GCC's -Wall does not warn of it either.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-overloaded-virtual>)
endif()

# The test build is a Debug build: line tables and function names are enough
# for its backtraces and cost half the compile of full debug info. Pass
# -DORV_DEBUG_INFO=-g for a build to step through in a debugger.
set(ORV_DEBUG_INFO "-g1" CACHE STRING "Debug information of Debug builds")
set(CMAKE_C_FLAGS_DEBUG "-O0 ${ORV_DEBUG_INFO}")
set(CMAKE_CXX_FLAGS_DEBUG "-O0 ${ORV_DEBUG_INFO}")
# An optimised build, as a person's program is built, still names in its
# crash and hang reports where it died: frame pointers keep the stack walk
# whole, calls in tail position keep their caller's frame, and line tables
# with the inlined calls let libdw name a function the optimiser folded
# into its caller.
set(_orv_report_frames "-g1 -fno-omit-frame-pointer -fno-optimize-sibling-calls")
set(CMAKE_C_FLAGS_RELEASE "-O3 -DNDEBUG ${_orv_report_frames}")
set(CMAKE_CXX_FLAGS_RELEASE "-O3 -DNDEBUG ${_orv_report_frames}")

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
# The fuzz targets' build: every object carries the coverage the fuzzer
# steers by (tests/fuzz).
if(ORV_BUILD_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link)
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
