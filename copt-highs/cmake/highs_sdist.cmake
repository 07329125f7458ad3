# Getting HiGHS's source: the highspy source distribution at the pinned version,
# checked against its pinned SHA-256 before anything from it runs or is
# extracted. Included by highs_from_source.cmake, which sets
# QUORLIX_HIGHS_VERSION, QUORLIX_HIGHS_SHA256, sdist_name and highs_root;
# Python_EXECUTABLE runs pip.

function(quorlix_highs_run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "HiGHS ${QUORLIX_HIGHS_VERSION}: ${what} failed (${code}):\n${out}")
  endif()
endfunction()

# quorlix_highs_fetch_sdist(<destination>): the checked archive at <destination>,
# copied from $QUORLIX_HIGHS_SDIST when set, else fetched with pip.
function(quorlix_highs_fetch_sdist destination)
  set(download_dir "${highs_root}/download")
  file(REMOVE_RECURSE "${download_dir}")
  file(MAKE_DIRECTORY "${download_dir}")
  if(DEFINED ENV{QUORLIX_HIGHS_SDIST} AND NOT "$ENV{QUORLIX_HIGHS_SDIST}" STREQUAL "")
    file(COPY_FILE "$ENV{QUORLIX_HIGHS_SDIST}" "${download_dir}/${sdist_name}" RESULT copied)
    if(NOT copied EQUAL 0)
      message(FATAL_ERROR "HiGHS ${QUORLIX_HIGHS_VERSION}: cannot copy QUORLIX_HIGHS_SDIST "
                          "($ENV{QUORLIX_HIGHS_SDIST}): ${copied}")
    endif()
  else()
    message(STATUS "HiGHS ${QUORLIX_HIGHS_VERSION}: fetching its source with pip")
    # pip checks a required hash as soon as it has the archive, before it
    # prepares the archive's metadata, which runs the archive's own build code.
    # Only highspy, from source; its metadata is read without a build
    # environment of its own, which would compile its build tools from source.
    set(requirement "${download_dir}/requirement.txt")
    file(WRITE "${requirement}" "highspy==${QUORLIX_HIGHS_VERSION} --hash=sha256:${QUORLIX_HIGHS_SHA256}\n")
    quorlix_highs_run("fetching ${sdist_name} (set QUORLIX_HIGHS_SDIST to a copy on disk to build offline)"
      ${Python_EXECUTABLE} -m pip download --quiet --no-deps --no-binary highspy --no-build-isolation
      --require-hashes -r "${requirement}" --dest "${download_dir}")
  endif()
  file(SHA256 "${download_dir}/${sdist_name}" actual)
  if(NOT actual STREQUAL QUORLIX_HIGHS_SHA256)
    message(FATAL_ERROR "HiGHS ${QUORLIX_HIGHS_VERSION}: ${sdist_name} has SHA-256 ${actual}, "
                        "expected ${QUORLIX_HIGHS_SHA256}; refusing to build it")
  endif()
  file(RENAME "${download_dir}/${sdist_name}" "${destination}")
  file(REMOVE_RECURSE "${download_dir}")
endfunction()
