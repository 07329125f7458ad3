# HiGHS built from its source as a static library, for linking into libcopt.so.
#
# The source is the highspy source distribution (it carries the whole HiGHS
# tree), fetched through pip at a pinned version and checked against its hash
# (highs_sdist.cmake); it is never part of our repository. Four small patches
# of ours are applied to it, in this order (each one's header says what and
# why): highs_interrupt_checks.patch (the user's interrupt reaches the MIP
# solver's LP solves, sub-MIPs, workers and feasibility jump),
# highs_feasibility_jump_draws.patch (feasibility jump's random draws without
# the logarithms Clang leaves in them), highs_assessment_loops.patch (the
# passes over the model and its solution in every run, as tight under Clang as
# under GCC) and highs_random_draws.patch (HiGHS's own random draws, likewise).
# Built by Clang, HiGHS is profile-guided: trained on a workload of its own
# first (highs_training.cmake).
# The build is kept in the user's cache directory, keyed by version, patches,
# compiler (highs_compiler.cmake), options and training, so that a re-install
# (or a second checkout) reuses it instead of compiling HiGHS again.
# A build is reused only while it holds exactly the files, by SHA-256, recorded
# when it was made, and only from directories no one else can write to
# (highs_cache.py checks both).
#
# Settings (environment):
#   QUORLIX_CACHE_DIR    where the HiGHS builds are kept; default
#                        $XDG_CACHE_HOME/quorlix-copt, else ~/.cache/quorlix-copt
#   QUORLIX_HIGHS_SDIST  a highspy-<version>.tar.gz already on disk, used
#                        instead of fetching one (its hash is checked all the same)
#
# Defines the imported target highs::highs and QUORLIX_HIGHS_SOURCE_DIR.

include("${CMAKE_CURRENT_LIST_DIR}/highs_sdist.cmake")
set(highs_cache_tool "${CMAKE_CURRENT_LIST_DIR}/highs_cache.py")
set(highs_patch_tool "${CMAKE_CURRENT_LIST_DIR}/highs_patch.py")
set(highs_patches
  "${CMAKE_CURRENT_LIST_DIR}/highs_interrupt_checks.patch"
  "${CMAKE_CURRENT_LIST_DIR}/highs_feasibility_jump_draws.patch"
  "${CMAKE_CURRENT_LIST_DIR}/highs_assessment_loops.patch"
  "${CMAKE_CURRENT_LIST_DIR}/highs_random_draws.patch")
set(highs_patch_sha256 "")
foreach(patch IN LISTS highs_patches)
  file(SHA256 "${patch}" sha256)
  list(APPEND highs_patch_sha256 "${sha256}")
endforeach()

set(QUORLIX_HIGHS_VERSION 1.16.1)
set(QUORLIX_HIGHS_SHA256 09d0f85d61ca8b1caa0b7bcaa02e75a51d11aaa5ff789b9d19637a99db6c56d4)
set(sdist_name "highspy-${QUORLIX_HIGHS_VERSION}.tar.gz")
include("${CMAKE_CURRENT_LIST_DIR}/highs_compiler.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/highs_training.cmake")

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
  -DFAST_BUILD=ON
  -DCMAKE_INSTALL_LIBDIR=lib)
# How a build directory is laid out (its record of contents); a checkout whose
# code expects another layout keeps to its own directory.
set(highs_cache_layout recorded-contents)
string(SHA256 build_key
  "${QUORLIX_HIGHS_SHA256};${highs_patch_sha256};${highs_cxx_compiler};${highs_compiler_version};${highs_c_compiler};${highs_options};${highs_cxx_flags};${highs_profile_key};${highs_cache_layout}")
string(SUBSTRING "${build_key}" 0 16 build_key)
set(highs_root "${cache_root}/highs-${QUORLIX_HIGHS_VERSION}-${build_key}")
set(highs_prefix "${highs_root}/install")
# The SHA-256 of every file below install and src, written last by a build.
set(highs_record "${highs_root}/contents.json")
set(highs_recorded_trees install src)
set(QUORLIX_HIGHS_SOURCE_DIR "${highs_root}/src/highspy-${QUORLIX_HIGHS_VERSION}")

# quorlix_highs_check(<reason variable> <highs_cache.py arguments>...): empty
# when the check holds, else why not.
function(quorlix_highs_check reason_variable)
  execute_process(COMMAND ${Python_EXECUTABLE} "${highs_cache_tool}" ${ARGN}
    RESULT_VARIABLE code OUTPUT_VARIABLE reason ERROR_VARIABLE reason OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(code EQUAL 0)
    set(reason "")
  elseif(reason STREQUAL "")
    set(reason "highs_cache.py ${ARGV1} ended with ${code}")
  endif()
  set(${reason_variable} "${reason}" PARENT_SCOPE)
endfunction()

# Whoever can write to the cache could hand us their own HiGHS to link in.
function(quorlix_highs_refuse_unless_private)
  quorlix_highs_check(refusal guard ${ARGN})
  if(refusal)
    message(FATAL_ERROR "HiGHS ${QUORLIX_HIGHS_VERSION}: refusing the build cache ${cache_root}: ${refusal}. "
                        "Make it writable by you alone (chmod go-w), or set QUORLIX_CACHE_DIR to a "
                        "directory that is")
  endif()
endfunction()

# A directory made here is writable by its owner only, whatever the umask.
function(quorlix_highs_private_directory directory)
  if(NOT EXISTS "${directory}")
    file(MAKE_DIRECTORY "${directory}")
    file(CHMOD "${directory}" DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
  quorlix_highs_refuse_unless_private("${directory}")
endfunction()

# quorlix_highs_configure(<what> <build directory> <install prefix> <flags>):
# configures HiGHS with our options and compilers, <flags> added to both
# languages' own.
function(quorlix_highs_configure what build prefix flags)
  set(generator -G "${CMAKE_GENERATOR}")
  if(CMAKE_MAKE_PROGRAM)
    list(APPEND generator "-DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}")
  endif()
  string(STRIP "${highs_cxx_flags} ${flags}" cxx_flags)
  quorlix_highs_run("${what}"
    ${CMAKE_COMMAND} -S "${QUORLIX_HIGHS_SOURCE_DIR}" -B "${build}" ${generator}
    "-DCMAKE_C_COMPILER=${highs_c_compiler}" "-DCMAKE_CXX_COMPILER=${highs_cxx_compiler}"
    "-DCMAKE_INSTALL_PREFIX=${prefix}" ${highs_options} "-DCMAKE_CXX_FLAGS=${cxx_flags}" "-DCMAKE_C_FLAGS=${flags}")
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

  file(REMOVE "${highs_record}")
  file(REMOVE_RECURSE "${highs_root}/src" "${highs_root}/build" "${highs_root}/training" "${highs_prefix}")
  file(ARCHIVE_EXTRACT INPUT "${sdist}" DESTINATION "${highs_root}/src")
  # The Python source distribution leaves out HiGHS's command-line program and
  # its pkg-config template, which HiGHS's own build still names.
  if(NOT EXISTS "${QUORLIX_HIGHS_SOURCE_DIR}/app/CMakeLists.txt")
    file(WRITE "${QUORLIX_HIGHS_SOURCE_DIR}/app/CMakeLists.txt" "")
  endif()
  if(NOT EXISTS "${QUORLIX_HIGHS_SOURCE_DIR}/highs.pc.in")
    file(WRITE "${QUORLIX_HIGHS_SOURCE_DIR}/highs.pc.in" "")
  endif()
  # Strictly: a source a patch was not written for stops the build here.
  foreach(patch IN LISTS highs_patches)
    quorlix_highs_run("patching it with ${patch}"
      ${Python_EXECUTABLE} "${highs_patch_tool}" "${QUORLIX_HIGHS_SOURCE_DIR}" "${patch}")
  endforeach()

  message(STATUS "HiGHS ${QUORLIX_HIGHS_VERSION}: building into ${highs_root} (once per compiler and version)")
  set(profile_flags "")
  if(highs_profile_tool)
    quorlix_highs_train(profile)
    set(profile_flags "-fprofile-use=${profile}")
  endif()
  quorlix_highs_configure("configuring" "${highs_root}/build" "${highs_prefix}" "${profile_flags}")
  quorlix_highs_run("building" ${CMAKE_COMMAND} --build "${highs_root}/build" --parallel)
  quorlix_highs_run("installing" ${CMAKE_COMMAND} --install "${highs_root}/build")
  file(REMOVE_RECURSE "${highs_root}/build" "${highs_root}/training")
  quorlix_highs_check(failure record "${highs_root}" "${highs_record}" ${highs_recorded_trees})
  if(failure)
    message(FATAL_ERROR "HiGHS ${QUORLIX_HIGHS_VERSION}: cannot record the build in ${highs_root}: ${failure}")
  endif()
endfunction()

quorlix_highs_private_directory("${cache_root}")
quorlix_highs_private_directory("${highs_root}")
set(highs_lock "${highs_root}/lock")
if(NOT EXISTS "${highs_lock}")
  file(TOUCH "${highs_lock}")
  file(CHMOD "${highs_lock}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
# Two installs at once build HiGHS once: the second waits for the first.
file(LOCK "${highs_lock}" GUARD FILE TIMEOUT 7200 RESULT_VARIABLE lock_result)
if(NOT lock_result EQUAL 0)
  message(FATAL_ERROR "HiGHS ${QUORLIX_HIGHS_VERSION}: could not lock ${highs_lock}: ${lock_result}")
endif()
if(NOT EXISTS "${highs_record}")
  quorlix_highs_build()
else()
  set(reused ${highs_recorded_trees})
  list(TRANSFORM reused PREPEND "${highs_root}/")
  quorlix_highs_refuse_unless_private(--tree "${highs_record}" ${reused})
  quorlix_highs_check(mismatch verify "${highs_root}" "${highs_record}" ${highs_recorded_trees})
  if(mismatch)
    message(WARNING "HiGHS ${QUORLIX_HIGHS_VERSION}: the build in ${highs_root} differs from what was "
                    "recorded when it was made (${mismatch}); building it again")
    quorlix_highs_build()
  else()
    message(STATUS "HiGHS ${QUORLIX_HIGHS_VERSION}: using the build in ${highs_root}")
  endif()
endif()
file(LOCK "${highs_lock}" RELEASE)

# Looked up anew each time: a build directory made before the key changed has
# the old build's location cached.
unset(highs_DIR CACHE)
find_package(highs ${QUORLIX_HIGHS_VERSION} EXACT CONFIG REQUIRED PATHS "${highs_prefix}" NO_DEFAULT_PATH)
