# Warnings, sanitizers and the fuzzing instrumentation, for our own targets only.
add_library(qvx_build_flags INTERFACE)
target_compile_options(qvx_build_flags INTERFACE -Wall -Wextra)

set(QVX_SANITIZER_FLAGS "")
if(QVX_SANITIZE)
  set(QVX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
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
