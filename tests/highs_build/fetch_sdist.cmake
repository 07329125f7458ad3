# Runs quorlix_highs_fetch_sdist as highs_from_source.cmake does, with the pins
# and places given on the command line:
#   cmake -DQUORLIX_HIGHS_VERSION=... -DQUORLIX_HIGHS_SHA256=... -Dsdist_name=...
#         -Dhighs_root=... -DPython_EXECUTABLE=... -Ddestination=... -P fetch_sdist.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../../copt-highs/cmake/highs_sdist.cmake")
quorlix_highs_fetch_sdist("${destination}")
