# Which compilers build HiGHS. Included by highs_from_source.cmake; sets
# highs_c_compiler, highs_cxx_compiler, highs_compiler_version (all three are
# part of the build's cache key) and highs_compiler_options.
#
# HiGHS's own release wheels are built by GCC 14. The same HiGHS built by GCC 12
# executes about 9% more instructions in a simplex solve than those wheels, and
# takes about that much longer; built by Clang 19 it executes about as many as
# they do (bench/solve_parity.py). So HiGHS is built by Clang, version 19 or
# newer, when one is on PATH and our own code is built by GCC; else by the
# compilers that build our code. Clang compiles against the same libstdc++ as
# GCC, so the two sides of libcopt.so share one C++ library.
#
# Settings (environment):
#   QUORLIX_HIGHS_CC, QUORLIX_HIGHS_CXX   the C and C++ compilers for HiGHS (both
#                                         or neither), e.g. gcc and g++ to keep
#                                         HiGHS with our own compiler

set(highs_compiler_options "")

function(quorlix_highs_compiler_version program variable)
  execute_process(COMMAND "${program}" -dumpversion RESULT_VARIABLE code OUTPUT_VARIABLE version
                  ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT code EQUAL 0 OR version STREQUAL "")
    set(version "")
  endif()
  set(${variable} "${version}" PARENT_SCOPE)
endfunction()

if(DEFINED ENV{QUORLIX_HIGHS_CC} OR DEFINED ENV{QUORLIX_HIGHS_CXX})
  if("$ENV{QUORLIX_HIGHS_CC}" STREQUAL "" OR "$ENV{QUORLIX_HIGHS_CXX}" STREQUAL "")
    message(FATAL_ERROR "HiGHS: set both QUORLIX_HIGHS_CC and QUORLIX_HIGHS_CXX, or neither")
  endif()
  foreach(kind CC CXX)
    find_program(chosen NAMES "$ENV{QUORLIX_HIGHS_${kind}}" NO_CACHE)
    if(NOT chosen)
      message(FATAL_ERROR "HiGHS: QUORLIX_HIGHS_${kind} ($ENV{QUORLIX_HIGHS_${kind}}) is not a program found on PATH")
    endif()
    set(highs_${kind}_program "${chosen}")
    unset(chosen)
  endforeach()
  set(highs_c_compiler "${highs_CC_program}")
  set(highs_cxx_compiler "${highs_CXX_program}")
  quorlix_highs_compiler_version("${highs_cxx_compiler}" highs_compiler_version)
else()
  set(highs_c_compiler "${CMAKE_C_COMPILER}")
  set(highs_cxx_compiler "${CMAKE_CXX_COMPILER}")
  set(highs_compiler_version "${CMAKE_CXX_COMPILER_VERSION}")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    foreach(name clang++ clang++-22 clang++-21 clang++-20 clang++-19)
      find_program(clang_cxx NAMES ${name} NO_CACHE)
      if(NOT clang_cxx)
        continue()
      endif()
      get_filename_component(directory "${clang_cxx}" DIRECTORY)
      get_filename_component(file "${clang_cxx}" NAME)
      string(REPLACE "clang++" "clang" c_file "${file}")
      quorlix_highs_compiler_version("${clang_cxx}" version)
      unset(clang_cxx)
      if(version VERSION_GREATER_EQUAL 19 AND EXISTS "${directory}/${c_file}")
        set(highs_c_compiler "${directory}/${c_file}")
        set(highs_cxx_compiler "${directory}/${file}")
        set(highs_compiler_version "clang-${version}")
        set(highs_compiler_options "-DCMAKE_CXX_FLAGS=-stdlib=libstdc++")
        break()
      endif()
    endforeach()
  endif()
endif()
message(STATUS "HiGHS ${QUORLIX_HIGHS_VERSION}: built by ${highs_cxx_compiler} (${highs_compiler_version})")
