# Which compilers build HiGHS. Included by highs_from_source.cmake; sets
# highs_c_compiler, highs_cxx_compiler, highs_compiler_version (all three are
# part of the build's cache key), highs_cxx_flags, and highs_profile_tool: the
# llvm-profdata that merges the training profile of a profile-guided build
# (highs_training.cmake), or empty for a build without one.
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
#   QUORLIX_HIGHS_PROFILE                 "off" builds the Clang-built HiGHS once,
#                                         without the training; unset, empty or
#                                         "on": trained when llvm-profdata is found

set(highs_cxx_flags "")
set(highs_profile_tool "")
set(highs_profile "$ENV{QUORLIX_HIGHS_PROFILE}")
string(TOLOWER "${highs_profile}" highs_profile)
if(NOT highs_profile MATCHES "^(|on|off)$")
  message(FATAL_ERROR "HiGHS: QUORLIX_HIGHS_PROFILE is \"$ENV{QUORLIX_HIGHS_PROFILE}\"; set it to on or off")
endif()

# The llvm-profdata of Clang's own LLVM version, which reads the profiles that
# Clang writes; empty when there is none, or when Clang cannot link an
# instrumented program (its profile runtime is a package of its own on some
# systems).
function(quorlix_highs_profile_tool clang major variable)
  set(${variable} "" PARENT_SCOPE)
  get_filename_component(clang_directory "${clang}" DIRECTORY)
  find_program(tool NAMES "llvm-profdata-${major}" llvm-profdata
               HINTS "${clang_directory}" "/usr/lib/llvm-${major}/bin" NO_CACHE NO_DEFAULT_PATH)
  if(NOT tool)
    return()
  endif()
  execute_process(COMMAND "${tool}" --version RESULT_VARIABLE code OUTPUT_VARIABLE said ERROR_QUIET)
  if(NOT code EQUAL 0 OR NOT said MATCHES "LLVM version ${major}\\.")
    return()
  endif()
  set(probe "${CMAKE_BINARY_DIR}/highs_profile_probe")
  file(WRITE "${probe}.cpp" "int main() { return 0; }\n")
  execute_process(COMMAND "${clang}" ${highs_cxx_flags} -fprofile-generate "${probe}.cpp" -o "${probe}"
                  RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
  file(REMOVE "${probe}.cpp" "${probe}")
  if(code EQUAL 0)
    set(${variable} "${tool}" PARENT_SCOPE)
  endif()
endfunction()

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
        set(highs_cxx_flags "-stdlib=libstdc++")
        break()
      endif()
    endforeach()
  endif()
endif()
message(STATUS "HiGHS ${QUORLIX_HIGHS_VERSION}: built by ${highs_cxx_compiler} (${highs_compiler_version})")
if(NOT highs_profile STREQUAL "off")
  execute_process(COMMAND "${highs_cxx_compiler}" --version RESULT_VARIABLE code OUTPUT_VARIABLE said ERROR_QUIET)
  if(code EQUAL 0 AND said MATCHES "clang version ([0-9]+)\\.")
    quorlix_highs_profile_tool("${highs_cxx_compiler}" "${CMAKE_MATCH_1}" highs_profile_tool)
    if(NOT highs_profile_tool)
      message(STATUS "HiGHS ${QUORLIX_HIGHS_VERSION}: not profile-guided: no llvm-profdata of LLVM "
                     "${CMAKE_MATCH_1} found, or Clang cannot link an instrumented program")
    endif()
  endif()
  if(highs_profile STREQUAL "on" AND NOT highs_profile_tool)
    message(FATAL_ERROR "HiGHS: QUORLIX_HIGHS_PROFILE is on, but ${highs_cxx_compiler} is not a Clang "
                        "with the llvm-profdata of its own version beside it and its profile runtime")
  endif()
endif()
if(highs_profile_tool)
  message(STATUS "HiGHS ${QUORLIX_HIGHS_VERSION}: profile-guided, trained on highs_training.cpp, "
                 "the profile merged by ${highs_profile_tool}")
endif()
