# orv_add_test(<name> SOURCES <src>... [LIBS <lib>...] [LABELS unit|gl|qml|slow ...]
#              [TIMEOUT <s>] [SHARDS <n>] [EXCLUDE <gtest pattern>...] [RUNS_ONLY]
#              [PCH <header>] [COST <s>] [STARTS_PROCESSES <gtest pattern>...])
# One GoogleTest binary per test folder. CTest runs it as <n> tests, each
# taking its share of the cases (GoogleTest sharding), so a big folder still
# spreads over every core. Binaries labelled "gl" or "qml" get a GUI
# application in their main and each test process runs on an Xvfb display
# of its own (tests/support/xvfb/with_display.sh). Cases matching an EXCLUDE
# pattern, and every case of a RUNS_ONLY binary, run only through the runs
# orv_add_test_run() gives them. A binary with a PCH header of its own (one
# that includes test_pch.h and the folder's heavy headers) precompiles it
# instead of reusing the shared one. CTest starts the costliest tests first,
# by the times it kept from earlier runs; a fresh clone has none, so a
# binary whose runs are long gives their COST (about their seconds on two
# cores) and they start ahead of the short ones. The cases STARTS_PROCESSES
# names start child processes: a thread-sanitized build leaves them out, as
# the sanitizer's runtime (LLVM 14) fails its own check in the child of
# every process Qt starts.
#
# orv_add_test_run(<name> <run> FILTER <gtest filter> [ENV <var=value>...]
#                  [FAILING_ALLOCATIONS])
# One more CTest test on binary <name>: the cases the filter names, in a
# process of their own with the given environment. FAILING_ALLOCATIONS: the
# cases ask for impossible allocations and see them fail in a sanitized
# build too.
#
# orv_test_environment(<name> <var=value>...)
# Adds the variables to every CTest test registered so far on binary <name>
# (each shard and each run).
#
# orv_test_built_files(<name> <VAR>=<target>...)
# Defines VAR in binary <name> as the path of <target>'s file inside the build
# tree; orv::test::builtFile() makes it whole at run time. A path inside the
# tree is the same in every clone, where an absolute one would make the
# binary's objects differ and miss ccache in each fresh clone.
set(ORV_XVFB_DIR "${CMAKE_BINARY_DIR}/xvfb")
set(ORV_XVFB_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/../tests/support/xvfb")

# Test binaries and their support libraries share the tests' precompiled
# headers; GCC takes them only where the same macros are defined, so each
# target links what the header was built with.
function(orv_use_test_pch target)
  target_link_libraries(${target} PRIVATE orv_test_pch_usage)
  target_precompile_headers(${target} REUSE_FROM orv_test_pch)
endfunction()

function(_orv_register_test test_name binary labels timeout)
  get_target_property(_display ${binary} ORV_TEST_DISPLAY)
  if(_display)
    add_test(NAME ${test_name}
      COMMAND ${ORV_XVFB_SCRIPTS}/with_display.sh ${ORV_XVFB_DIR} $<TARGET_FILE:${binary}> ${ARGN})
  else()
    add_test(NAME ${test_name} COMMAND ${binary} ${ARGN})
  endif()
  if(ORV_SANITIZE)
    # Sanitized code runs several times slower; the deadline scales with it.
    math(EXPR timeout "${timeout} * 4")
  endif()
  set_tests_properties(${test_name} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout})
  get_target_property(_cost ${binary} ORV_TEST_COST)
  if(_cost)
    set_tests_properties(${test_name} PROPERTIES COST ${_cost})
  endif()
  set_property(TEST ${test_name} APPEND PROPERTY ENVIRONMENT
    "ORV_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "ORV_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}")
  set_property(TARGET ${binary} APPEND PROPERTY ORV_TEST_NAMES ${test_name})
  _orv_binary_asan_options(_asan ${binary})
  orv_sanitizer_environment(${test_name} ${_asan})
endfunction()

function(_orv_tsan_options out_var)
  set(${out_var} "halt_on_error=1:ignore_noninstrumented_modules=1:suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp"
      PARENT_SCOPE)
endfunction()

function(_orv_binary_asan_options out_var binary)
  get_target_property(_asan ${binary} ORV_TEST_ASAN_OPTIONS)
  if(NOT _asan)
    set(_asan "")
  endif()
  set(${out_var} ${_asan} PARENT_SCOPE)
endfunction()

# orv_sanitizer_environment(<test> [<AddressSanitizer option>...])
# What a test of a sanitized build runs with; the options given join those
# every test has. orv_add_test's tests have it already; a test added with
# add_test calls it.
function(orv_sanitizer_environment test_name)
  _orv_tsan_options(_orv_tsan_options)
  if("address" IN_LIST ORV_SANITIZE)
    # Leaks are checked; what the system libraries keep until exit is not ours.
    # The sanitizer's own alternate signal stacks on new threads are too
    # small for the crash handler, which then dies without its report.
    # Every process of the run, children included, keeps Mesa's driver
    # mapped, so what it keeps is reported under its name
    # (tests/support/gl_driver_keep_preload.cpp).
    set(_options use_sigaltstack=0 ${ARGN})
    list(JOIN _options ":" _options)
    set_property(TEST ${test_name} APPEND PROPERTY ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
      "ASAN_OPTIONS=${_options}"
      "LD_PRELOAD=${CMAKE_BINARY_DIR}/tests/lib/orv_gl_driver_keep_preload.so")
  endif()
  if("undefined" IN_LIST ORV_SANITIZE)
    # A finding fails its test instead of scrolling past in a passing one;
    # what system headers do is listed in tests/ubsan.supp.
    set_property(TEST ${test_name} APPEND PROPERTY ENVIRONMENT "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=${PROJECT_SOURCE_DIR}/tests/ubsan.supp")
  endif()
  if("thread" IN_LIST ORV_SANITIZE)
    # A race fails its test; what happens inside system libraries is listed
    # in tests/tsan.supp. The system libraries are not instrumented (Qt,
    # Mesa): the C library calls they make are not checked, as the
    # sanitizer cannot see how they synchronise.
    set_property(TEST ${test_name} APPEND PROPERTY ENVIRONMENT "TSAN_OPTIONS=${_orv_tsan_options}")
  endif()
endfunction()

# orv_test_asan_options(<name> <option>...)
# AddressSanitizer options of every test of binary <name>, besides those
# every test has: for what the binary's own processes need of it.
function(orv_test_asan_options name)
  set_property(TARGET ${name} APPEND PROPERTY ORV_TEST_ASAN_OPTIONS ${ARGN})
  if(NOT "address" IN_LIST ORV_SANITIZE)
    return()
  endif()
  get_target_property(_tests ${name} ORV_TEST_NAMES)
  if(NOT _tests)
    return()
  endif()
  _orv_binary_asan_options(_all ${name})
  foreach(_test IN LISTS _tests)
    get_property(_own TEST ${_test} PROPERTY ORV_TEST_OWN_ASAN_OPTIONS)
    set(_options use_sigaltstack=0 ${_all} ${_own})
    list(JOIN _options ":" _options)
    # Later in the list, so it is the value the test gets.
    set_property(TEST ${_test} APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=${_options}")
  endforeach()
endfunction()

function(orv_test_environment name)
  get_target_property(_tests ${name} ORV_TEST_NAMES)
  if(_tests)
    set_property(TEST ${_tests} APPEND PROPERTY ENVIRONMENT ${ARGN})
  endif()
endfunction()

function(orv_test_built_files name)
  foreach(_pair IN LISTS ARGN)
    if(NOT _pair MATCHES "^([A-Za-z0-9_]+)=(.+)$")
      message(FATAL_ERROR "orv_test_built_files: '${_pair}' is not VAR=target")
    endif()
    target_compile_definitions(${name} PRIVATE
      "${CMAKE_MATCH_1}=\"$<PATH:RELATIVE_PATH,$<TARGET_FILE:${CMAKE_MATCH_2}>,${CMAKE_BINARY_DIR}>\"")
  endforeach()
endfunction()

function(orv_add_test name)
  cmake_parse_arguments(ARG "RUNS_ONLY" "TIMEOUT;SHARDS;PCH;COST" "SOURCES;LIBS;LABELS;EXCLUDE;STARTS_PROCESSES"
                        ${ARGN})
  if("thread" IN_LIST ORV_SANITIZE)
    list(APPEND ARG_EXCLUDE ${ARG_STARTS_PROCESSES})
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(_display OFF)
  if("gl" IN_LIST ARG_LABELS OR "qml" IN_LIST ARG_LABELS)
    set(_display ON)
  endif()

  add_executable(${name} ${ARG_SOURCES})
  if("address" IN_LIST ORV_SANITIZE)
    add_dependencies(${name} orv_gl_driver_keep_preload)
  endif()
  if(_display)
    target_link_libraries(${name} PRIVATE orv_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE orv_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(ARG_PCH)
    target_link_libraries(${name} PRIVATE orv_test_pch_usage)
    target_precompile_headers(${name} PRIVATE ${ARG_PCH})
  else()
    orv_use_test_pch(${name})
  endif()
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin
    ORV_TEST_DISPLAY ${_display}
    ORV_TEST_LABELS "${ARG_LABELS}"
    ORV_TEST_TIMEOUT ${ARG_TIMEOUT}
    ORV_TEST_COST "${ARG_COST}")

  set(_filter "")
  if(ARG_EXCLUDE)
    list(JOIN ARG_EXCLUDE ":" _excluded)
    set(_filter --gtest_filter=-${_excluded})
  endif()
  if(ARG_RUNS_ONLY)
    return()
  elseif(ARG_SHARDS EQUAL 1)
    _orv_register_test(${name} ${name} "${ARG_LABELS}" ${ARG_TIMEOUT} ${_filter})
    return()
  endif()
  math(EXPR _last "${ARG_SHARDS} - 1")
  foreach(i RANGE ${_last})
    math(EXPR _n "${i} + 1")
    set(_test ${name}.${_n}of${ARG_SHARDS})
    _orv_register_test(${_test} ${name} "${ARG_LABELS}" ${ARG_TIMEOUT} ${_filter})
    set_property(TEST ${_test} APPEND PROPERTY ENVIRONMENT
      "GTEST_TOTAL_SHARDS=${ARG_SHARDS}" "GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()

# The engine's own folders that the given targets and what they link publish,
# in the order a compiler sees them, for tests that reach past the public API into
# the engine. Read from the targets themselves, not through a generator
# expression, which would mark Qt's targets as seen and drop their folders.
function(orv_engine_include_dirs out_var)
  set(_seen "")
  set(_dirs "")
  set(_queue ${ARGN})
  while(_queue)
    list(POP_FRONT _queue _t)
    if(NOT TARGET ${_t} OR _t IN_LIST _seen OR NOT _t MATCHES "^orv")
      continue()
    endif()
    list(APPEND _seen ${_t})
    get_target_property(_inc ${_t} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(_d IN LISTS _inc)
      if(_d MATCHES "^${PROJECT_SOURCE_DIR}/engine/" AND NOT _d MATCHES "\\$<")
        list(APPEND _dirs ${_d})
      endif()
    endforeach()
    get_target_property(_links ${_t} INTERFACE_LINK_LIBRARIES)
    foreach(_l IN LISTS _links)
      if(NOT _l MATCHES "\\$<")
        list(APPEND _queue ${_l})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES _dirs)
  set(${out_var} ${_dirs} PARENT_SCOPE)
endfunction()

# Sources of test <target> that need include folders of their own (DIRS, put
# ahead of the target's) compile as one object library beside it, so they
# share unity batches with each other instead of compiling one by one. Call
# it once the target has its own folders and libraries.
function(orv_add_test_objects target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DIRS" ${ARGN})
  set(_lib ${target}_${name})
  add_library(${_lib} OBJECT ${ARG_SOURCES})
  get_target_property(_own ${target} INCLUDE_DIRECTORIES)
  if(NOT _own)
    set(_own "")
  endif()
  target_include_directories(${_lib} PRIVATE ${ARG_DIRS} ${_own})
  get_target_property(_links ${target} LINK_LIBRARIES)
  list(REMOVE_ITEM _links orv_test_pch_usage)
  target_link_libraries(${_lib} PRIVATE ${_links})
  orv_use_test_pch(${_lib})
  get_target_property(_moc ${target} AUTOMOC)
  set_target_properties(${_lib} PROPERTIES AUTOMOC "${_moc}")
  target_link_libraries(${target} PRIVATE ${_lib})
endfunction()

function(orv_add_test_run name run)
  cmake_parse_arguments(ARG "FAILING_ALLOCATIONS" "FILTER" "ENV" ${ARGN})
  get_target_property(_labels ${name} ORV_TEST_LABELS)
  get_target_property(_timeout ${name} ORV_TEST_TIMEOUT)
  _orv_register_test(${name}.${run} ${name} "${_labels}" ${_timeout} --gtest_filter=${ARG_FILTER})
  if(ARG_FAILING_ALLOCATIONS)
    # Its cases ask for impossible allocations on purpose. The sanitizer's
    # allocator then answers null, as the system's does, instead of ending
    # the process, so the program's own handling of the failure is what
    # the cases see in every build.
    set_property(TEST ${name}.${run} PROPERTY ORV_TEST_OWN_ASAN_OPTIONS allocator_may_return_null=1)
    if("thread" IN_LIST ORV_SANITIZE)
      _orv_tsan_options(_orv_tsan_options)
      set_property(TEST ${name}.${run} APPEND PROPERTY ENVIRONMENT
        "TSAN_OPTIONS=${_orv_tsan_options}:allocator_may_return_null=1")
    endif()
    if("address" IN_LIST ORV_SANITIZE)
      _orv_binary_asan_options(_asan ${name})
      set(_options use_sigaltstack=0 ${_asan} allocator_may_return_null=1)
      list(JOIN _options ":" _options)
      set_property(TEST ${name}.${run} APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=${_options}")
    endif()
  endif()
  if(ARG_ENV)
    set_property(TEST ${name}.${run} APPEND PROPERTY ENVIRONMENT ${ARG_ENV})
  endif()
endfunction()

# The library the hostile-input tests of a reader of outside files link:
# in an ordinary build, a copy of <library> built with AddressSanitizer and
# UndefinedBehaviorSanitizer (stopping at the first finding), so a read past
# a buffer or an overflowing size fails the ordinary suite too; in a
# sanitized build the library itself. Sets <out_var> to the target to link.
function(orv_asan_copy library out_var)
  if(ORV_SANITIZE)
    set(${out_var} ${library} PARENT_SCOPE)
    return()
  endif()
  set(_copy ${library}_asan)
  set(${out_var} ${_copy} PARENT_SCOPE)
  if(TARGET ${_copy})
    return()
  endif()
  get_target_property(_sources ${library} SOURCES)
  get_target_property(_dir ${library} SOURCE_DIR)
  set(_asan_sources "")
  foreach(_s IN LISTS _sources)
    cmake_path(ABSOLUTE_PATH _s BASE_DIRECTORY ${_dir} OUTPUT_VARIABLE _abs)
    list(APPEND _asan_sources ${_abs})
    # Source properties belong to their folder: a source the library keeps
    # out of its unity batches stays out of the copy's too.
    get_source_file_property(_skip ${_abs} DIRECTORY ${_dir} SKIP_UNITY_BUILD_INCLUSION)
    if(_skip)
      set_source_files_properties(${_abs} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  add_library(${_copy} STATIC ${_asan_sources})
  foreach(_p INCLUDE_DIRECTORIES COMPILE_DEFINITIONS LINK_LIBRARIES
             INTERFACE_INCLUDE_DIRECTORIES INTERFACE_LINK_LIBRARIES)
    get_target_property(_v ${library} ${_p})
    if(_v)
      set_property(TARGET ${_copy} PROPERTY ${_p} "${_v}")
    endif()
  endforeach()
  target_compile_options(${_copy} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined
                                           -fno-omit-frame-pointer)
  target_link_options(${_copy} INTERFACE -fsanitize=address,undefined)
endfunction()

# orv_wine_test(<name>)
# The tests of binary <name> run Windows programs of the cross build
# (ORV_WINDOWS_BUILD_DIR) under Wine, in the prefix the "wine_prefix" test
# prepares first.
function(orv_wine_test name)
  get_target_property(_tests ${name} ORV_TEST_NAMES)
  set_tests_properties(${_tests} PROPERTIES FIXTURES_REQUIRED wine)
  set_property(TEST ${_tests} APPEND PROPERTY ENVIRONMENT
    "ORV_TEST_WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix" "ORV_WINDOWS_BIN=${ORV_WINDOWS_BUILD_DIR}/bin")
  add_dependencies(${name} orv_windows_forms)
endfunction()
