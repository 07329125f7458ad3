# A profile-guided HiGHS. Included by highs_from_source.cmake, and used when
# HiGHS is built by a Clang with its llvm-profdata (highs_compiler.cmake): HiGHS
# is built once instrumented, highs_training.cpp solves its own models with it,
# and what it counted decides how the build that is kept lays out and inlines
# HiGHS's code. The profile changes no result, only how fast the same steps
# run.

set(highs_training_source "${CMAKE_CURRENT_LIST_DIR}/highs_training.cpp")
if(highs_profile_tool)
  file(SHA256 "${highs_training_source}" sha256)
  set(highs_profile_key "trained;${sha256}")
else()
  set(highs_profile_key "untrained")
endif()

# quorlix_highs_train(<variable>): builds HiGHS instrumented in
# ${highs_root}/training, runs the training against it, and sets <variable> to
# the merged profile there. The caller removes the directory once its own
# build has read the profile.
function(quorlix_highs_train profile_variable)
  set(training "${highs_root}/training")
  set(raw "${training}/raw")
  file(REMOVE_RECURSE "${training}")
  quorlix_highs_configure("configuring the instrumented build" "${training}/build" "${training}/install"
                          "-fprofile-generate=${raw}")
  quorlix_highs_run("building the instrumented build" ${CMAKE_COMMAND} --build "${training}/build" --parallel)
  quorlix_highs_run("installing the instrumented build" ${CMAKE_COMMAND} --install "${training}/build")

  set(libraries "")
  foreach(name highs highs_extras)
    if(EXISTS "${training}/install/lib/lib${name}.a")
      list(APPEND libraries "${training}/install/lib/lib${name}.a")
    endif()
  endforeach()
  separate_arguments(cxx_flags UNIX_COMMAND "${highs_cxx_flags}")
  set(program "${training}/highs_training")
  quorlix_highs_run("compiling the training"
    "${highs_cxx_compiler}" -O2 -std=c++17 ${cxx_flags} "-fprofile-generate=${raw}"
    "-I${training}/install/include/highs" "${highs_training_source}" ${libraries} -lpthread -ldl -o "${program}")
  message(STATUS "HiGHS ${QUORLIX_HIGHS_VERSION}: training the instrumented build")
  quorlix_highs_run("training (${program})" "${program}")

  file(GLOB counted "${raw}/*.profraw")
  if(NOT counted)
    message(FATAL_ERROR "HiGHS ${QUORLIX_HIGHS_VERSION}: the training wrote no profile into ${raw}")
  endif()
  quorlix_highs_run("merging the profile" "${highs_profile_tool}" merge -o "${training}/highs.profdata" ${counted})
  set(${profile_variable} "${training}/highs.profdata" PARENT_SCOPE)
endfunction()
