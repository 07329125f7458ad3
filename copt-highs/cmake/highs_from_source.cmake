# HiGHS built from its source as a static library, for linking into libcopt.so.
#
# The source is the highspy source distribution (it carries the whole HiGHS
# tree), fetched through pip at a pinned version and checked against its hash;
# it is never part of our repository. The build is kept in the user's cache
# directory, keyed by version, compiler and options, so that a re-install (or
# a second checkout) reuses it instead of compiling HiGHS again.
#
# Settings (environment):
#   QUORLIX_CACHE_DIR    where the HiGHS builds are kept; default
#                        $XDG_CACHE_HOME/quorlix-copt, else ~/.cache/quorlix-copt
#   QUORLIX_HIGHS_SDIST  a highspy-<version>.tar.gz already on disk, used
#                        instead of fetching one (its hash is checked all the same)
#
# Defines the imported target highs::highs and QUORLIX_HIGHS_SOURCE_DIR.

set(QUORLIX_HIGHS_VERSION 1.16.1)
set(QUORLIX_HIGHS_SHA256 09d0f85d61ca8b1caa0b7bcaa02e75a51d11aaa5ff789b9d19637a99db6c56d4)
set(sdist_name "highspy-${QUORLIX_HIGHS_VERSION}.tar.gz")

if(DEFINED ENV{QUORLIX_CACHE_DIR} AND NOT "$ENV{QUORLIX_CACHE_DIR}" STREQUAL "")
  set(cache_root "$ENV{QUORLIX_CACHE_DIR}")
elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(cache_root "$ENV{XDG_CACHE_HOME}/quorlix-copt")
elseif(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
  set(cache_root "$ENV{HOME}/.cache/quorlix-copt")
else()
  set(cache_root "${CMAKE_BINARY_DIR}/quorlix-cache")
endif()

# Static, position-independent and hidden: every HiGHS symbol stays inside
# libcopt.so, so another HiGHS in the same process is never bound to ours.
set(highs_options
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON
  -DCMAKE_C_VISIBILITY_PRESET=hidden
  -DCMAKE_CXX_VISIBILITY_PRESET=hidden
  -DCMAKE_VISIBILITY_INLINES_HIDDEN=ON
  -DBUILD_TESTING=OFF
  -DBUILD_EXAMPLES=OFF
  -DBUILD_CXX_EXE=OFF
  -DBUILD_SHARED_EXTRAS_LIB=OFF
  -DHIPO=OFF
  -DZLIB=OFF
  -DFAST_BUILD=ON)
string(SHA256 build_key
  "${QUORLIX_HIGHS_SHA256};${CMAKE_CXX_COMPILER};${CMAKE_CXX_COMPILER_VERSION};${CMAKE_C_COMPILER};${highs_options}")
string(SUBSTRING "${build_key}" 0 16 build_key)
set(highs_root "${cache_root}/highs-${QUORLIX_HIGHS_VERSION}-${build_key}")
set(highs_prefix "${highs_root}/install")
set(highs_stamp "${highs_root}/complete")
set(QUORLIX_HIGHS_SOURCE_DIR "${highs_root}/src/highspy-${QUORLIX_HIGHS_VERSION}")

function(quorlix_highs_run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "HiGHS ${QUORLIX_HIGHS_VERSION}: ${what} failed (${code}):\n${out}")
  endif()
endfunction()

function(quorlix_highs_fetch_sdist destination)
  set(download_dir "${highs_root}/download")
  file(REMOVE_RECURSE "${download_dir}")
  if(DEFINED ENV{QUORLIX_HIGHS_SDIST} AND NOT "$ENV{QUORLIX_HIGHS_SDIST}" STREQUAL "")
    file(COPY_FILE "$ENV{QUORLIX_HIGHS_SDIST}" "${download_dir}/${sdist_name}")
  else()
    message(STATUS "HiGHS ${QUORLIX_HIGHS_VERSION}: fetching its source with pip")
    # Only highspy from source; its metadata is read without a build
    # environment of its own, which would compile its build tools from source.
    quorlix_highs_run("fetching ${sdist_name} (set QUORLIX_HIGHS_SDIST to a copy on disk to build offline)"
      ${Python_EXECUTABLE} -m pip download --quiet --no-deps --no-binary highspy --no-build-isolation
      "highspy==${QUORLIX_HIGHS_VERSION}" --dest "${download_dir}")
  endif()
  file(SHA256 "${download_dir}/${sdist_name}" actual)
  if(NOT actual STREQUAL QUORLIX_HIGHS_SHA256)
    message(FATAL_ERROR "HiGHS ${QUORLIX_HIGHS_VERSION}: ${sdist_name} has SHA-256 ${actual}, "
                        "expected ${QUORLIX_HIGHS_SHA256}; refusing to build it")
  endif()
  file(RENAME "${download_dir}/${sdist_name}" "${destination}")
  file(REMOVE_RECURSE "${download_dir}")
endfunction()

function(quorlix_highs_build)
  set(sdist "${highs_root}/${sdist_name}")
  if(EXISTS "${sdist}")
    file(SHA256 "${sdist}" cached)
    if(NOT cached STREQUAL QUORLIX_HIGHS_SHA256)
      file(REMOVE "${sdist}")
    endif()
  endif()
  if(NOT EXISTS "${sdist}")
    quorlix_highs_fetch_sdist("${sdist}")
  endif()

  file(REMOVE_RECURSE "${highs_root}/src" "${highs_root}/build" "${highs_prefix}")
  file(ARCHIVE_EXTRACT INPUT "${sdist}" DESTINATION "${highs_root}/src")
  # The Python source distribution leaves out HiGHS's command-line program and
  # its pkg-config template, which HiGHS's own build still names.
  if(NOT EXISTS "${QUORLIX_HIGHS_SOURCE_DIR}/app/CMakeLists.txt")
    file(WRITE "${QUORLIX_HIGHS_SOURCE_DIR}/app/CMakeLists.txt" "")
  endif()
  if(NOT EXISTS "${QUORLIX_HIGHS_SOURCE_DIR}/highs.pc.in")
    file(WRITE "${QUORLIX_HIGHS_SOURCE_DIR}/highs.pc.in" "")
  endif()

  message(STATUS "HiGHS ${QUORLIX_HIGHS_VERSION}: building into ${highs_root} (once per compiler and version)")
  set(generator -G "${CMAKE_GENERATOR}")
  if(CMAKE_MAKE_PROGRAM)
    list(APPEND generator "-DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}")
  endif()
  quorlix_highs_run("configuring"
    ${CMAKE_COMMAND} -S "${QUORLIX_HIGHS_SOURCE_DIR}" -B "${highs_root}/build" ${generator}
    "-DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}"
    "-DCMAKE_INSTALL_PREFIX=${highs_prefix}" ${highs_options})
  quorlix_highs_run("building" ${CMAKE_COMMAND} --build "${highs_root}/build" --parallel)
  quorlix_highs_run("installing" ${CMAKE_COMMAND} --install "${highs_root}/build")
  file(REMOVE_RECURSE "${highs_root}/build")
  file(WRITE "${highs_stamp}" "${QUORLIX_HIGHS_VERSION}\n")
endfunction()

file(MAKE_DIRECTORY "${highs_root}")
# Two installs at once build HiGHS once: the second waits for the first.
file(LOCK "${highs_root}/lock" GUARD FILE TIMEOUT 7200 RESULT_VARIABLE lock_result)
if(NOT lock_result EQUAL 0)
  message(FATAL_ERROR "HiGHS ${QUORLIX_HIGHS_VERSION}: could not lock ${highs_root}/lock: ${lock_result}")
endif()
if(NOT EXISTS "${highs_stamp}" OR NOT EXISTS "${QUORLIX_HIGHS_SOURCE_DIR}/LICENSE.txt")
  quorlix_highs_build()
else()
  message(STATUS "HiGHS ${QUORLIX_HIGHS_VERSION}: using the build in ${highs_root}")
endif()
file(LOCK "${highs_root}/lock" RELEASE)

find_package(highs ${QUORLIX_HIGHS_VERSION} EXACT CONFIG REQUIRED PATHS "${highs_prefix}" NO_DEFAULT_PATH)
