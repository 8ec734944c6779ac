# Warnings, sanitizers and the fuzzing instrumentation, for our own targets only.
option(QVX_WERROR "Treat warnings in our own code as errors (CI)" OFF)
option(QVX_TSAN "Build with ThreadSanitizer (the tests of the lock-free code only, see QvxTargets.cmake)" OFF)

add_library(qvx_build_flags INTERFACE)
target_compile_options(qvx_build_flags INTERFACE -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # The same warnings as GCC's -Wall: clang's also flags a method that shares
  # a name with one of wxWidgets' virtual ones (Update, SetCursor, Layout).
  target_compile_options(qvx_build_flags INTERFACE -Wno-overloaded-virtual)
endif()
if(QVX_WERROR)
  target_compile_options(qvx_build_flags INTERFACE -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 misreads the standard library's inlined string copies at -O3 (a
    # memcpy of "9223372036854775810 bytes"), and under the sanitizers it takes
    # std::regex's moved-from states for uninitialised: still shown, but not fatal.
    target_compile_options(qvx_build_flags INTERFACE -Wno-error=restrict -Wno-error=stringop-overflow
                           -Wno-error=stringop-overread -Wno-error=maybe-uninitialized)
  endif()
endif()

if(QVX_SANITIZE AND QVX_TSAN)
  message(FATAL_ERROR "QVX_SANITIZE and QVX_TSAN exclude each other: one tree each")
endif()
set(QVX_SANITIZER_FLAGS "")
if(QVX_SANITIZE)
  set(QVX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
endif()
if(QVX_TSAN)
  set(QVX_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The one fence of the tree orders a seqlock read of a block that another
    # process writes; ThreadSanitizer sees no other process anyway.
    target_compile_options(qvx_build_flags INTERFACE -Wno-tsan)
  endif()
endif()
if(QVX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QVX_FUZZ needs clang (configure with CXX=clang++ CC=clang)")
  endif()
  set(QVX_SANITIZER_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
endif()
if(QVX_SANITIZER_FLAGS)
  # Applied globally so that every library and test links one runtime.
  add_compile_options(${QVX_SANITIZER_FLAGS})
  add_link_options(${QVX_SANITIZER_FLAGS})
endif()

# lld links the many sanitizer test programs several times faster than the
# default linker; the result is the same.
option(QVX_LLD "Link with lld when it is installed" ON)
if(QVX_LLD)
  find_program(QVX_LLD_PROGRAM NAMES ld.lld)
  if(QVX_LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
