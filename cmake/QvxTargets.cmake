# Helpers that every subsystem uses to declare its libraries, programs, tests,
# benchmarks and fuzz targets the same way.
#
#   qvx_library(name [GUI] SOURCES ... [LIBS ...])
#   qvx_program(name [GUI] SOURCES ... [LIBS ...])
#   qvx_test(name [GUI [BARE_DISPLAY] [SCREENS WxHxD ...]] [NO_GTEST_MAIN] SOURCES ... [LIBS ...] [ENV k=v ...]
#            [LABELS ...] [TIMEOUT s])
#   qvx_test_library(name [GUI] SOURCES ... [LIBS ...])
#   qvx_benchmark(name SOURCES ... [LIBS ...])
#   qvx_fuzzer(name SOURCES ... [LIBS ...] [RUNS n])
#
# A GUI test runs on an Xvfb display of its own under the openbox window manager
# (cmake/run_gui_test.sh); BARE_DISPLAY leaves out the window manager. SCREENS
# runs the program once more on a display of each size given, as the test
# name_WxH.
#
# Include paths start at the source root: #include "libqvxcommon/core/LogEvent.h".
#
# No path of the source or build tree goes onto the command line of a test or
# benchmark compile: the compiler cache would then serve none of them to another
# clone of the tree. Tests and benchmarks link qvx_treefolders and ask
# libqvxcommon/testing/TreeFolders.h for the tree's folders; its one file holds
# the paths, as files/FilePaths.cpp does for the programs.
#
# A ThreadSanitizer tree (QVX_TSAN) runs only the tests whose names match
# QVX_TSAN_TESTS: the ones over the lock-free code (fifo, reader threads, shared
# counters) and the programs they start. The target qvx_tsan_tests builds just
# those and `ctest -L tsan` runs them; qvx_fuzzers builds just the fuzz targets
# of a fuzz tree.

set(QVX_TSAN_TESTS "^(device_|qvxrecorder_|qvxcommon_test_shared)" CACHE STRING
    "Tests of a ThreadSanitizer tree (a regular expression over test names)")
set(QVX_TEST_TIMEOUT 1800 CACHE STRING "Least timeout of a test program, in seconds")

# GUI test programs that still fail under a window manager and pass on a bare
# display. Each names a fault of the program under openbox, to be mended and
# taken off this list (none now).
set(QVX_BARE_DISPLAY_TESTS)
if(QVX_TSAN)
  add_custom_target(qvx_tsan_tests)
endif()
if(QVX_FUZZ)
  add_custom_target(qvx_fuzzers)
endif()

# Precompiled headers: the system headers that most of our files include and
# that cost the most to parse, compiled once per tree and kind of target by a
# target of their own (qvx_pch_<kind>) and reused by every target of that kind.
# A precompiled header only serves compiles of the same flags: libraries (-fPIC)
# and programs (-fPIE) need one each, the GUI ones add wxWidgets' windows, the
# tests GoogleTest. No header here defines a macro that our code tests. Boost
# and Lua stay out: Boost is included by three files, Lua's headers parse in
# milliseconds. QVX_PCH=OFF builds without them (every header then has to name
# what it uses, which the precompiled headers would hide).
option(QVX_PCH "Precompile the heavy system headers" ON)
if(QVX_PCH AND QVX_CCACHE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # The compiler cache then sees which precompiled header a compile used.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
endif()
set(QVX_PCH_HEADLESS <algorithm> <array> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
  <memory> <optional> <stdexcept> <string> <string_view> <unordered_map> <utility> <vector> <wx/string.h>)
set(QVX_PCH_GUI ${QVX_PCH_HEADLESS} <wx/wx.h>)
set(QVX_PCH_TEST <gtest/gtest.h> <chrono> <filesystem> <fstream> <thread>)

# The compile flags that every precompiled header was built with (wxWidgets'
# defines and -pthread): a target that links no toolkit gets them too, or the
# compiler refuses the header. Where a linked library brings them already they
# are the same flags and change nothing.
add_library(qvx_pch_flags INTERFACE)
target_compile_definitions(qvx_pch_flags INTERFACE $<TARGET_PROPERTY:qvx_wxbase,INTERFACE_COMPILE_DEFINITIONS>)
target_compile_options(qvx_pch_flags INTERFACE $<TARGET_PROPERTY:qvx_wxbase,INTERFACE_COMPILE_OPTIONS>)
target_include_directories(qvx_pch_flags SYSTEM INTERFACE $<TARGET_PROPERTY:qvx_wxbase,INTERFACE_INCLUDE_DIRECTORIES>)

# A test program's own code calls the code under test, which its libraries
# hold optimised; optimising the test bodies (GoogleTest's macros) costs a
# third of their compile and gains the run nothing. Its precompiled header
# is built the same way.
function(qvx_test_body_flags target)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# kind: lib, exe, test, each also as <kind>_gui.
function(qvx_pch_owner kind)
  set(name qvx_pch_${kind})
  set(headers ${QVX_PCH_HEADLESS})
  set(libs qvx::wxbase)
  if(kind MATCHES "_gui$")
    set(headers ${QVX_PCH_GUI})
    list(APPEND libs qvx::wxgui)
  endif()
  set(source ${CMAKE_BINARY_DIR}/pch/${kind}.cpp)
  if(kind MATCHES "^lib")
    file(CONFIGURE OUTPUT ${source} CONTENT "// Builds the precompiled header of the libraries.\n")
    add_library(${name} STATIC ${source})
  else()
    file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
    add_executable(${name} ${source})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
  endif()
  if(kind MATCHES "^test")
    list(APPEND headers ${QVX_PCH_TEST})
    list(APPEND libs GTest::gtest GTest::gmock)
    qvx_test_body_flags(${name})
  endif()
  target_link_libraries(${name} PRIVATE ${libs} qvx_build_flags)
  target_precompile_headers(${name} PRIVATE ${headers})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND QVX_CCACHE)
    # Without it the header records its build time, and no compile that uses
    # it is ever found in the compiler cache. Only a build in the same folder
    # hits all the same: CMake hands clang the header's paths behind -Xclang,
    # which the cache takes as they stand (it makes only the compiler's own
    # path options relative), and the header records the folder it was built
    # in, which the cache hashes with each compile that uses it. No flag of
    # clang 14 leaves that folder out (-relocatable-pch makes paths relative to
    # the system root only), so the fuzz tree hits across clones only for its
    # files without a precompiled header.
    target_compile_options(${name} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
endfunction()

# Makes target use the precompiled header of its kind (lib, exe, test; the GUI
# one when gui is true), declaring its owner on first use.
function(qvx_use_pch target kind gui)
  if(NOT QVX_PCH)
    return()
  endif()
  if(gui)
    string(APPEND kind _gui)
  endif()
  if(NOT TARGET qvx_pch_${kind})
    qvx_pch_owner(${kind})
  endif()
  target_precompile_headers(${target} REUSE_FROM qvx_pch_${kind})
  target_link_libraries(${target} PRIVATE qvx_pch_flags)
endfunction()

function(qvx_library name)
  cmake_parse_arguments(A "GUI" "" "SOURCES;LIBS" ${ARGN})
  if(NOT A_SOURCES)
    # A library whose sources are still to come: headers and dependencies only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  qvx_unity(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS} PRIVATE qvx_build_flags)
  # A library that links nothing sees no toolkit header.
  if(A_LIBS)
    qvx_use_pch(${name} lib "${A_GUI}")
  endif()
endfunction()

function(qvx_program name)
  cmake_parse_arguments(A "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  qvx_unity(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} qvx_build_flags)
  qvx_use_pch(${name} exe "${A_GUI}")
  # A program of a build tree finds its German texts in the tree's "locale".
  if(A_GUI AND TARGET qvx_catalogue)
    add_dependencies(${name} qvx_catalogue)
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

# The tests of one folder are linked into one program, one for the headless
# tests and one for the GUI tests, their files compiled in batches as a
# library's are: a test file's compile is mostly the code that GoogleTest's
# and the toolkit's templates bring, and its link pulls in the same libraries
# again. Each file keeps its CTest entry (its name, environment, display,
# labels and timeout), which runs only that file's tests (see
# libqvxcommon/testing/TestSourceFilter.h). The test's name stays a target that
# its program depends on, so dependencies declared on it still hold. A
# ThreadSanitizer tree groups only the tests it runs.
option(QVX_TEST_GROUPS "Link the tests of a folder into one program" ON)

function(qvx_test name)
  if(NOT QVX_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "GUI;BARE_DISPLAY;NO_GTEST_MAIN" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS;SCREENS" ${ARGN})
  if(QVX_TSAN AND NOT name MATCHES "${QVX_TSAN_TESTS}")
    # Neither built nor run here; the name stays for dependencies declared on it.
    add_custom_target(${name})
    return()
  endif()
  # A GUI test's main() is the harness's; a headless test with a main of its
  # own keeps its program.
  set(env ${A_ENV} "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  if(QVX_TEST_GROUPS AND (A_GUI OR NOT A_NO_GTEST_MAIN))
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" program "testgroup_${folder}")
    if(A_GUI)
      string(APPEND program "_gui")
    endif()
    if(NOT TARGET ${program})
      add_executable(${program})
      qvx_test_program(${program} "${A_GUI}")
      if(NOT A_GUI)
        target_link_libraries(${program} PRIVATE qvx_testgroup_main)
      endif()
    endif()
    set(files)
    foreach(source IN LISTS A_SOURCES)
      get_filename_component(path ${source} ABSOLUTE)
      target_sources(${program} PRIVATE ${path})
      get_filename_component(file ${source} NAME)
      list(APPEND files ${file})
    endforeach()
    target_link_libraries(${program} PRIVATE ${A_LIBS})
    add_custom_target(${name})
    add_dependencies(${program} ${name})
    list(JOIN files "," files)
    list(APPEND env "QVX_TEST_SOURCES=${files}")
  else()
    set(program ${name})
    add_executable(${name} ${A_SOURCES})
    qvx_test_program(${name} "${A_GUI}")
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    if(NOT A_NO_GTEST_MAIN)
      target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
  endif()
  if(QVX_TSAN)
    add_dependencies(qvx_tsan_tests ${program})
    list(APPEND A_LABELS tsan)
    list(APPEND env "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
  endif()
  if(A_GUI)
    # openbox is looked for when the test runs, which names it if it is missing.
    if(NOT QVX_XVFB)
      message(FATAL_ERROR "GUI tests need Xvfb (bash scripts/install-deps.sh --tests installs it)")
    endif()
    # The toolkit's own allocations at exit would drown any real leak report.
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0" "NO_AT_BRIDGE=1")
    set(display)
    if(A_BARE_DISPLAY OR name IN_LIST QVX_BARE_DISPLAY_TESTS)
      set(display --bare)
    endif()
    add_test(NAME ${name} COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/run_gui_test.sh ${display} $<TARGET_FILE:${program}>)
    set(test_names ${name})
    foreach(screen IN LISTS A_SCREENS)
      string(REGEX REPLACE "x[0-9]+$" "" size "${screen}")
      add_test(NAME ${name}_${size}
        COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/run_gui_test.sh ${display} --screen ${screen} $<TARGET_FILE:${program}>)
      list(APPEND test_names ${name}_${size})
    endforeach()
    list(APPEND A_LABELS gui)
  else()
    add_test(NAME ${name} COMMAND ${program})
    set(test_names ${name})
  endif()
  # The timeout catches a hang, not a slow machine: a GUI program of many tests
  # that needs two minutes alone takes ten on a busy two-core machine.
  if(NOT A_TIMEOUT OR A_TIMEOUT LESS QVX_TEST_TIMEOUT)
    set(A_TIMEOUT ${QVX_TEST_TIMEOUT})
  endif()
  set_tests_properties(${test_names} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${A_TIMEOUT} LABELS "${A_LABELS}")
endfunction()

# What every test program has: the tree's folders, GoogleTest, the precompiled
# header of its kind, batched compiles and unoptimised test bodies.
function(qvx_test_program program gui)
  qvx_unity(${program})
  target_include_directories(${program} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${program} PRIVATE qvx_treefolders GTest::gtest GTest::gmock qvx_build_flags)
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  qvx_use_pch(${program} test "${gui}")
  qvx_test_body_flags(${program})
endfunction()

# The fixtures that several test programs share: compiled once, as the tests are.
function(qvx_test_library name)
  if(NOT QVX_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "GUI" "" "SOURCES;LIBS" ${ARGN})
  set(gui)
  if(A_GUI)
    set(gui GUI)
  endif()
  qvx_library(${name} ${gui} SOURCES ${A_SOURCES} LIBS ${A_LIBS} qvx_treefolders)
endfunction()

function(qvx_benchmark name)
  if(NOT QVX_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} qvx_treefolders qvx_build_flags)
  if(benchmark_FOUND)
    target_link_libraries(${name} PRIVATE benchmark::benchmark)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  qvx_use_pch(${name} exe OFF)
endfunction()

function(qvx_fuzzer name)
  if(NOT QVX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "RUNS" "SOURCES;LIBS" ${ARGN})
  if(NOT A_RUNS)
    set(A_RUNS 20000)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  qvx_use_pch(${name} exe OFF)
  add_dependencies(qvx_fuzzers ${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  set(work ${CMAKE_BINARY_DIR}/fuzz-work/${name})
  file(MAKE_DIRECTORY ${work})
  set(corpora ${work})
  if(EXISTS ${corpus})
    list(APPEND corpora ${corpus})
  endif()
  # The bounds catch hangs and leaks, not a slow machine: an input runs for
  # milliseconds, the timeout allows 30 s; no run needs 512 MB, a leak soon does
  # (and LeakSanitizer names it first). A small quarantine still finds a use after
  # free of the same input, without the allocator work of 256 MB kept per process.
  add_test(NAME ${name} COMMAND ${name} -runs=${A_RUNS} -max_len=4096 -timeout=30 -rss_limit_mb=512 -seed=1 ${corpora})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${QVX_TEST_TIMEOUT} LABELS fuzz
    ENVIRONMENT "ASAN_OPTIONS=quarantine_size_mb=16:malloc_context_size=10")
endfunction()
