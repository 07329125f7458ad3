// Clamping into COPT's range, shared by columns and rows, and COPT's form of an empty array.
#pragma once

#include <algorithm>
#include <span>

#include "copt_abi/entry_points.h"

namespace nax::copt {

// Infinities become COPT's infinity; finite values beyond it are cut to it.
[[nodiscard]] inline double clamp_to_copt(double bound) {
    return std::min(NAX_COPT_INFINITY, std::max(-NAX_COPT_INFINITY, bound));
}

// Whether every bound already lies in [-1e30, 1e30] (NaN does not), in one vectorized pass.
[[nodiscard]] inline bool in_copt_range(std::span<const double> bounds) {
    bool inside = true;
    for (const double bound : bounds) inside &= bound >= -NAX_COPT_INFINITY && bound <= NAX_COPT_INFINITY;
    return inside;
}

// COPT reads an empty array as a null pointer.
template <class Vector>
[[nodiscard]] auto data_or_null(const Vector& values) -> decltype(values.data()) {
    return values.empty() ? nullptr : values.data();
}
template <class Vector>
[[nodiscard]] auto data_or_null(Vector& values) -> decltype(values.data()) {
    return values.empty() ? nullptr : values.data();
}

}  // namespace nax::copt
