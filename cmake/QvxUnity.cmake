# Batched compiles: the sources of a library or program are compiled a few at
# a time, each batch as one file that includes them. Most of a compile here is
# the toolkit's and GoogleTest's headers and the code their templates bring,
# which a batch parses and emits once for all its files (a library of twelve
# files: 141 CPU s one by one, 44 s in two batches).
#
# CMake's own unity builds include the sources by absolute path, which the
# compiler cache cannot make relative: no clone would reuse another's compiles.
# Our batch files name each source from the source root, found through the
# root's include path, so a batch compiles the same in every clone.
#
# A source with compile definitions or options of its own keeps its own
# compile, as does one outside the source tree (generated). The batches are
# made once the directory is read, when those properties are known.
option(QVX_UNITY "Compile the sources of each library and program in batches" ON)
set(QVX_UNITY_BATCH 8 CACHE STRING "Most sources in one batched compile")
if(QVX_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC takes a source included by a batch for a header and warns at each of
  # its types that uses the file's anonymous namespace.
  target_compile_options(qvx_build_flags INTERFACE -Wno-subobject-linkage)
endif()

function(qvx_unity target)
  if(QVX_UNITY)
    # A deferred call reads its arguments when it runs: the name goes in as text.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL qvx_unity_batches [[${target}]])")
  endif()
endfunction()

function(qvx_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  set(batched)
  set(kept)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
    set(own_flags)
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES SKIP_UNITY_BUILD_INCLUSION)
      get_source_file_property(value ${source} ${property})
      if(value)
        set(own_flags ON)
      endif()
    endforeach()
    if(source MATCHES "\\.cpp$" AND NOT relative MATCHES "^\\.\\./" AND NOT own_flags
       AND NOT path MATCHES "^${CMAKE_BINARY_DIR}/")
      list(APPEND batched ${relative})
    else()
      list(APPEND kept ${source})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  # Batches of even size, none above the limit.
  math(EXPR batches "(${count} + ${QVX_UNITY_BATCH} - 1) / ${QVX_UNITY_BATCH}")
  set(index 0)
  set(files)
  foreach(batch RANGE 1 ${batches})
    math(EXPR end "${count} * ${batch} / ${batches}")
    set(content "// Made by cmake/QvxUnity.cmake: sources of ${target} compiled as one.\n")
    while(index LESS end)
      list(GET batched ${index} relative)
      string(APPEND content "#include \"${relative}\"\n")
      math(EXPR index "${index} + 1")
    endwhile()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/batches/${target}_${batch}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
    list(APPEND files ${file})
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${files})
endfunction()
